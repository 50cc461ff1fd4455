// filterInSequence: the filters that read a whole database, on every
// thread. Each chunk's games are read and tested by one thread, which also
// prepares what the chunk's selected games put out (their bytes and their
// summary lines without numbers); the chunks are then taken in the
// database's order, where the lines get their numbers and everything is
// printed and written.
#include <string>
#include <vector>

#include "commands/databases/databases.h"
#include "commands/filter/filter_routines.h"
#include "pgn/pgn.h"
#include "support/support.h"

namespace gambix {

namespace {

struct ChunkSelection {
    struct Selected {
        long game;               // its place among the chunk's games, from 1
        std::size_t summaryEnd;  // where its line ends in `summaries`
    };
    long games = 0;
    std::string bytes;      // the selected games as they are written
    std::string summaries;  // their summary lines after the numbers
    std::vector<Selected> selected;
    // Kept from chunk to chunk by the slot.
    Game game;
    GameTestScratch scratch;
};

void encodeChunkResult(PartEncoder& out, const ChunkSelection& found) {
    out.number(found.games).text(found.bytes).text(found.summaries);
    out.number(static_cast<std::int64_t>(found.selected.size()));
    for (const ChunkSelection::Selected& s : found.selected)
        out.number(s.game).number(static_cast<std::int64_t>(s.summaryEnd));
}

void decodeChunkResult(PartDecoder& in, ChunkSelection& found) {
    found.games = static_cast<long>(in.number());
    found.bytes = in.text();
    found.summaries = in.text();
    found.selected.clear();
    const std::int64_t selected = in.number();
    for (std::int64_t n = 0; n < selected && !in.broken(); ++n) {
        const long game = static_cast<long>(in.number());
        const auto summaryEnd = static_cast<std::size_t>(in.number());
        if (summaryEnd > found.summaries.size()) {
            in.number();  // past the end: the value is broken
            break;
        }
        found.selected.push_back({game, summaryEnd});
    }
}

void selectGames(const GameChunk& chunk, const GameTest& test, ChunkSelection& found) {
    found.games = 0;
    found.bytes.clear();
    found.summaries.clear();
    found.selected.clear();
    TextReader in;
    chunk.openIn(in);
    PGNGameReader reader;
    Game& game = found.game;
    while (reader.readNextGame(in, game)) {
        ++found.games;
        if (!test(game, found.scratch)) continue;
        const HeaderText& tags = game.headers;
        appendGameText(tags.allLines(), game.moveText, found.bytes);
        appendGameSummaryTail(found.summaries, tags.white, tags.black, tags.event, tags.date,
                              tags.eco);
        found.selected.push_back({found.games, found.summaries.size()});
    }
}

}  // namespace

SequentialCounts filterInSequence(FilterDatabase& database, BufferedOutputFile& output,
                                  SummaryNumber numbering, const GameTest& test) {
    SequentialCounts counts;
    std::string lines;
    forEachTaskChunk<ChunkSelection>(
        database.chunks,
        [&test](const GameChunk& chunk, ChunkSelection& found) { selectGames(chunk, test, found); },
        [&](const GameChunk&, const ChunkSelection& found) {
            lines.clear();
            std::size_t from = 0;
            for (const ChunkSelection::Selected& s : found.selected) {
                ++counts.written;
                appendGameNumber(lines, numbering == SummaryNumber::written ? counts.written
                                                                            : counts.read + s.game);
                lines.append(found.summaries, from, s.summaryEnd - from);
                from = s.summaryEnd;
            }
            counts.read += found.games;
            if (!lines.empty()) Console::instance().putText(lines);
            output.writeText(found.bytes);
            return true;
        });
    return counts;
}

}  // namespace gambix
