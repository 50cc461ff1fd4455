#include "commands/databases/databases.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

void countGames(const CommandContext& context, const DatabasePath& path) {
    const std::string& shown = path.shown;
    if (isArchivePath(shown)) {
        walkArchive(context, path, countGames);
        return;
    }
    if (!checkAccess(path, PathName::shown)) return;
    printMessage("Counting games in %s...", shown.c_str());
    platform::InputFile in;
    if (const platform::Done opened = in.open(path.opened); !opened) {
        reportFailure(path.named, opened.failure());
        printFailure("Error opening %s for game count\n", shown.c_str());
        return;
    }
    in.adviseSequential();
    const ReadBlock block(1 << 18);
    GameCounter counter;
    for (;;) {
        const platform::Result<std::size_t> got = in.read(block.data(), block.size());
        if (!got) {
            // A read error ends the count where it stands.
            reportFailure(path.named, got.failure());
            Console::instance().markFailure();
            break;
        }
        if (*got == 0) break;
        counter.add(block.data(), *got);
    }
    printMessage("\rFound %ld games in %s\n    ", counter.count(), shown.c_str());
}

void countWrittenGames(const CommandContext& context, BufferedOutputFile& output) {
    const std::string& shown = output.shownPath();
    // The bytes are still in the file written to (a temporary file until
    // the output is closed).
    const std::string& path = output.writtenPath();
    // A device or a FIFO keeps nothing to count, and reading one back might
    // never end (/dev/zero, /dev/full) or wait for a writer forever.
    if (platform::fileKind(path) == platform::FileKind::other) {
        printMessage("Counting games in %s...", shown.c_str());
        printMessage("\rFound 0 games in %s\n    ", shown.c_str());
        return;
    }
    const std::optional<long> count = output.gamesWritten();
    // The count stands for the file only while the file holds just what was
    // written and could be read back; otherwise (a device such as /dev/null,
    // a file removed or changed meanwhile, one that cannot be read) the file
    // itself is counted, with countGames' messages.
    const auto status = platform::fileStatus(path);
    platform::InputFile readable;
    if (!count || isArchivePath(shown) || !status || status->size != output.bytesWritten() ||
        !readable.open(path).ok()) {
        countGames(context, DatabasePath(path, output.path()));
        return;
    }
    printMessage("Counting games in %s...", shown.c_str());
    printMessage("\rFound %ld games in %s\n    ", *count, shown.c_str());
}

}  // namespace gambix
