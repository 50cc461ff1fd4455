// LIST: one summary line per game, in index order when a usable index
// exists, otherwise in file order.
#include "commands/databases/databases.h"
#include "commands/indexing/indexing.h"
#include "index/index.h"
#include "pgn/pgn.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

void listCommand(const std::string& workspace, const std::string& path) {
    if (!checkDatabaseAccess(path, path)) return;
    const std::string shown = toUpper(path);
    if (isArchivePath(shown)) {
        walkArchive(workspace, path, listCommand);
        return;
    }
    // Standard input has no index beside it: it is listed in file order.
    auto index = isStandardInput(path) ? nullptr : openAnnouncedIndexFor(path);
    if (index && index->ready()) {
        // The index cannot belong to a compressed file: INDEX refuses one.
        if (refuseCompressed(path, shown)) return;
        // A record whose range cannot be a game of the file is damaged: it
        // gets no line, and the others keep their numbers. The header has
        // been checked against the file's length, so every record is there.
        const auto status = platform::fileStatus(path);
        const std::int64_t size = status ? status->size : 0;
        PGIEntry entry;
        for (std::int64_t k = 1; k <= index->entryCount(); ++k) {
            if (!index->readNextEntry(entry)) {
                Console::instance().markFailure();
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
        Console::instance().markFailure();
        return;
    }
    PGNGameReader reader;
    Game game;
    long n = 0;
    while (reader.readNextGame(in, game)) {
        const HeaderText& h = game.headers;
        printGameSummary(++n, h.white, h.black, h.event, h.date, h.eco);
    }
    reportReadFailure(in, path, shown);
}

}  // namespace gambix
