/*
 * Counts the results of a database's games and prints the number and percentage of each outcome.
 * The database is read in chunks: countResults tallies one chunk on its own, and statsCommand adds
 * the tallies up before it works out any share. An archive is walked instead, with statsCommand
 * called again on the PGN files in it, so each of them gets its own table.
 */
#include "commands/databases/databases.h"
#include "commands/files/files.h"
#include "pgn/pgn.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

namespace {

struct ResultCounts {
    long white = 0;
    long black = 0;
    long draws = 0;
    long unknown = 0;
    void add(const ResultCounts& other) {
        white += other.white;
        black += other.black;
        draws += other.draws;
        unknown += other.unknown;
    }
};

// The four counts carry no labels, so decodeChunkResult must read them in exactly this order; a
// swap on one side would silently exchange, say, wins and draws.
void encodeChunkResult(PartEncoder& out, const ResultCounts& counts) {
    out.number(counts.white).number(counts.black).number(counts.draws).number(counts.unknown);
}

void decodeChunkResult(PartDecoder& in, ResultCounts& counts) {
    counts.white = static_cast<long>(in.number());
    counts.black = static_cast<long>(in.number());
    counts.draws = static_cast<long>(in.number());
    counts.unknown = static_cast<long>(in.number());
}

void countResults(const GameChunk& chunk, ResultCounts& counts) {
    // Starts from zero whatever the caller's object held, so that no earlier chunk's tally is
    // added twice.
    counts = {};
    TextReader in;
    chunk.openIn(in);
    PGNGameReader reader;
    Game game;
    while (reader.readNextGame(in, game)) {
        const std::string& result = game.headers.result;
        if (result == "1-0") {
            ++counts.white;
        } else if (result == "0-1") {
            ++counts.black;
        } else if (result == "1/2-1/2") {
            ++counts.draws;
        } else {
            // A game with "*", an empty result or any other text lands here, so the four counts
            // add up to the games read.
            ++counts.unknown;
        }
    }
}

}  // namespace

void statsCommand(const CommandContext& context, const DatabasePath& database) {
    const std::string& path = database.opened;
    const std::string& shown = database.shown;
    if (isArchivePath(shown)) {
        walkArchive(context, database, statsCommand);
        return;
    }
    printMessage("Calculating statistics in %s...", shown.c_str());
    if (!checkDatabaseAccess(database, PathName::shown)) return;
    GameChunkReader chunks;
    if (const platform::Done opened = chunks.open(path); !opened) {
        reportFailure(path, opened.failure());
        printFailure("Error opening %s for database statistics\n", shown.c_str());
        return;
    }
    ResultCounts counts;
    forEachTaskChunk<ResultCounts>(chunks, countResults,
                                   [&counts](const GameChunk&, const ResultCounts& chunk) {
                                       // Sums come out the same in whatever order the chunks are
                                       // merged.
                                       counts.add(chunk);
                                       return true;
                                   });
    const long white = counts.white;
    const long black = counts.black;
    const long draws = counts.draws;
    const long unknown = counts.unknown;
    const long total = white + black + draws + unknown;
    // With no games every share is shown as 0.00.
    auto share = [total](long n) {
        return total == 0 ? 0.0 : static_cast<double>(n) * 100.0 / static_cast<double>(total);
    };
    if (jsonOutput()) {
        Console::instance().putData(JsonLine()
                                        .text("file", database.named)
                                        .number("white", white)
                                        .number("black", black)
                                        .number("draws", draws)
                                        .number("unknown", unknown)
                                        .number("total", total)
                                        .finish());
    }
    // The leading line break ends the "Calculating" line, which was left open above.
    printMessage("\nStatistics\n");
    printMessage("\tWhite:         %ld\t(%.2f%%)\n", white, share(white));
    printMessage("\tBlack:         %ld\t(%.2f%%)\n", black, share(black));
    printMessage("\tDraws:         %ld\t(%.2f%%)\n", draws, share(draws));
    printMessage("\tUnknown:       %ld\t(%.2f%%)\n", unknown, share(unknown));
    // The 100% is fixed text: with one win each and one draw the shares print as 33.33, which add
    // up to 99.99.
    printMessage("\tTOTAL:         %ld\t(100%%)\n", total);
    // Comes last, so the table is printed even when reading stopped early and then covers only the
    // games counted.
    reportReadFailure(chunks, database, PathName::shown);
}

}  // namespace gambix
