// LIST: one summary line per game, in index order when a usable index
// exists, otherwise in file order (the games read on every thread).
#include "commands/databases/databases.h"
#include "commands/indexing/indexing.h"
#include "index/index.h"
#include "pgn/pgn.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

namespace {

// One game of the listing: its summary line, or with --json its object.
void listGame(long number, std::string_view white, std::string_view black, std::string_view event,
              std::string_view date, std::string_view eco) {
    if (!jsonOutput()) {
        printGameSummary(number, white, black, event, date, eco);
        return;
    }
    Console::instance().putData(JsonLine()
                                    .number("game", number)
                                    .text("white", white)
                                    .text("black", black)
                                    .text("event", event)
                                    .text("date", date)
                                    .text("eco", eco)
                                    .finish());
}

// What the summary lines of a chunk's games show (White, Black, Event,
// Date, ECO), one value after another.
struct ChunkSummaries {
    static constexpr std::size_t fields = 5;
    std::string values;
    std::vector<std::size_t> ends;  // where each value ends in values
    Game game;                      // kept with its buffers for the next chunk

    std::size_t games() const { return ends.size() / fields; }
    // Value `which` (0 .. 4, in the order above) of game k of the chunk.
    std::string_view field(std::size_t k, std::size_t which) const {
        const std::size_t at = k * fields + which;
        const std::size_t begin = at == 0 ? 0 : ends[at - 1];
        return std::string_view(values).substr(begin, ends[at] - begin);
    }
};

void summarizeChunk(const GameChunk& chunk, ChunkSummaries& out) {
    out.values.clear();
    out.ends.clear();
    TextReader in;
    chunk.openIn(in);
    PGNGameReader reader;
    while (reader.readNextGame(in, out.game)) {
        const HeaderText& h = out.game.headers;
        for (std::string_view value :
             {std::string_view(h.white), std::string_view(h.black), std::string_view(h.event),
              std::string_view(h.date), std::string_view(h.eco)}) {
            out.values.append(value);
            out.ends.push_back(out.values.size());
        }
    }
}

}  // namespace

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
            listGame(static_cast<long>(k), entry.white.view(), entry.black.view(),
                     entry.event.view(), entry.date.view(), entry.eco.view());
        }
        return;
    }
    GameChunkReader chunks;
    if (const platform::Done opened = chunks.open(path); !opened) {
        reportFailure(path, opened.failure());
        context.console.markFailure();
        return;
    }
    // The games are read on every thread; their lines are numbered and
    // printed in file order.
    long n = 0;
    forEachGameChunk<ChunkSummaries>(
        chunks, summarizeChunk, [&n](const GameChunk&, const ChunkSummaries& chunk) {
            for (std::size_t k = 0; k < chunk.games(); ++k) {
                listGame(++n, chunk.field(k, 0), chunk.field(k, 1), chunk.field(k, 2),
                         chunk.field(k, 3), chunk.field(k, 4));
            }
            return true;
        });
    reportReadFailure(chunks, database, PathName::shown);
}

}  // namespace gambix
