// LIST: one summary line per game, in index order when a usable index
// exists, otherwise in file order.
#include "commands/databases/databases.h"
#include "commands/indexing/indexing.h"
#include "index/index.h"
#include "pgn/pgn.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

void listCommand(const CommandContext& context, const DatabasePath& database) {
    const std::string& path = database.opened;
    const std::string& shown = database.shown;
    if (!checkDatabaseAccess(database, PathName::named)) return;
    if (isArchivePath(shown)) {
        walkArchive(context, database, listCommand);
        return;
    }
    // Standard input has no index beside it: it is listed in file order.
    auto index = isStandardInput(path) ? nullptr : openAnnouncedIndexFor(path);
    if (index && index->ready()) {
        // The index cannot belong to a compressed file: INDEX refuses one.
        if (refuseCompressed(database)) return;
        // A record whose range cannot be a game of the file is damaged: it
        // gets no line, and the others keep their numbers. The header has
        // been checked against the file's length, so every record is there.
        const auto status = platform::fileStatus(path);
        const std::int64_t size = status ? status->size : 0;
        PGIEntry entry;
        for (std::int64_t k = 1; k <= index->entryCount(); ++k) {
            if (!index->readNextEntry(entry)) {
                context.console.markFailure();
                break;
            }
            if (!entry.rangeLiesWithin(size)) continue;
            printGameSummary(static_cast<long>(k), entry.white.view(), entry.black.view(),
                             entry.event.view(), entry.date.view(), entry.eco.view());
        }
        return;
    }
    TextReader in;
    if (const platform::Done opened = in.open(path); !opened) {
        reportFailure(path, opened.failure());
        context.console.markFailure();
        return;
    }
    PGNGameReader reader;
    Game game;
    long n = 0;
    while (reader.readNextGame(in, game)) {
        const HeaderText& h = game.headers;
        printGameSummary(++n, h.white, h.black, h.event, h.date, h.eco);
    }
    reportReadFailure(in, database, PathName::shown);
}

}  // namespace gambix
