/*
 * Counts the games in a text file by its runs of lines starting with '[', and passes an archive to
 * walkArchive with this same function as callback.
 */
#include "app/console.h"
#include "commands/commands.h"
#include "platform/platform.h"

namespace gambix {

void countGames(const std::string& workspace, const std::string& path) {
    const std::string shown = toUpper(path);
    if (isArchivePath(shown)) {
        walkArchive(workspace, path, countGames);
        return;
    }
    if (!checkAccess(path, shown)) return;
    printMessage("Counting games in %s...", shown.c_str());
    platform::TextReader in;
    if (!in.open(path)) {
        printFailure("Error opening %s for game count\n", shown.c_str());
        return;
    }
    long count = 0;
    bool inHeader = false;
    platform::TextLine line;
    while (in.nextLine(line)) {
        bool bracket = !line.text.empty() && line.text[0] == '[';
        // Only the first line of a run counts, so seven tag lines make one game; any other line,
        // even an empty one, ends the run.
        if (bracket && !inHeader) ++count;
        inHeader = bracket;
    }
    printMessage("\rFound %ld games in %s\n    ", count, shown.c_str());
}

}  // namespace gambix
