#include "commands/databases/databases.h"
#include "commands/files/files.h"
#include "pgn/pgn.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

void statsCommand(const CommandContext& context, const DatabasePath& database) {
    const std::string& path = database.opened;
    const std::string& shown = database.shown;
    if (isArchivePath(shown)) {
        walkArchive(context, database, statsCommand);
        return;
    }
    long white = 0;
    long black = 0;
    long draws = 0;
    long unknown = 0;
    printMessage("Calculating statistics in %s...", shown.c_str());
    if (!checkDatabaseAccess(database, PathName::shown)) return;
    TextReader in;
    if (const platform::Done opened = in.open(path); !opened) {
        reportFailure(path, opened.failure());
        printFailure("Error opening %s for database statistics\n", shown.c_str());
        return;
    }
    PGNGameReader reader;
    Game game;
    while (reader.readNextGame(in, game)) {
        const std::string& result = game.headers.result;
        if (result == "1-0") {
            ++white;
        } else if (result == "0-1") {
            ++black;
        } else if (result == "1/2-1/2") {
            ++draws;
        } else {
            ++unknown;
        }
    }
    const long total = white + black + draws + unknown;
    // With no games every share is shown as 0.00.
    auto share = [total](long n) {
        return total == 0 ? 0.0 : static_cast<double>(n) * 100.0 / static_cast<double>(total);
    };
    printMessage("\nStatistics\n");
    printMessage("\tWhite:         %ld\t(%.2f%%)\n", white, share(white));
    printMessage("\tBlack:         %ld\t(%.2f%%)\n", black, share(black));
    printMessage("\tDraws:         %ld\t(%.2f%%)\n", draws, share(draws));
    printMessage("\tUnknown:       %ld\t(%.2f%%)\n", unknown, share(unknown));
    printMessage("\tTOTAL:         %ld\t(100%%)\n", total);
    reportReadFailure(in, database, PathName::shown);
}

}  // namespace gambix
