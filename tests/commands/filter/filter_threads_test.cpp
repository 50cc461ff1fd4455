// The filters that read a whole database, on a database of many chunks:
// the games selected, their summary numbers and every byte printed and
// written are those of one thread at any thread count.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pgn/pgn.h"
#include "support/support.h"
#include "support_files/filter_fixtures.h"

namespace gambix {
namespace {

using testing::gamesOf;
using testing::GameSpec;
using testing::runFilter;
using testing::TempDir;
using testing::ThreadCount;

// Gives 12,000 games players, opening codes and moves that follow from their index, so the
// selection expected of a filter can be computed without running it. For each criterion, a run on
// one thread is held against those expected names and numbers, then becomes the standard for runs
// on 2 and 16 threads. If a divisor in gameOf changes, the selects functions of the case table
// must change with it.
const std::string najdorfMoves = "1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6";
const std::string blockMoves = "1. d4 d5 2. c4 e6 1/2-1/2";

enum class Moves { najdorf, block, illegal, other };

// Which moves game i plays; the filters' selections follow from it.
Moves movesOf(int i) {
    // The order of these tests settles common multiples: game 77 plays the najdorf moves, not the
    // block, and game 187 (11 * 17) the block, not the illegal move.
    if (i % 7 == 0) return Moves::najdorf;
    if (i % 11 == 0) return Moves::block;
    if (i % 17 == 0) return Moves::illegal;
    return Moves::other;
}

// The divisors 4, 3 and 5 share no factor, so names and codes meet in every combination. The index
// in White's name identifies a game in the output.
GameSpec gameOf(int i) {
    GameSpec game;
    game.white = (i % 4 == 0 ? "Lopez-" : "W-") + std::to_string(i);
    game.black = i % 3 == 0 ? "Kim" : "B";
    const char* const codes[] = {"B20", "B21", "C50", "", "B2?"};
    game.eco = codes[i % 5];
    switch (movesOf(i)) {
        case Moves::najdorf:
            game.moves = najdorfMoves + " 6. Be2 e5 1-0";
            break;
        case Moves::block:
            game.moves = blockMoves;
            break;
        case Moves::illegal:
            game.moves = "1. e4 e5 2. Ke3 Nf6 0-1";  // the king cannot go there
            break;
        case Moves::other:
            game.moves = "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0";
            break;
    }
    return game;
}

std::string whiteOf(const std::string& game) {
    // The 8 is the length of the text searched for, so start is the first letter of the name. The
    // tag must be present: npos + 8 would wrap round to 7.
    const std::size_t start = game.find("[White \"") + 8;
    return game.substr(start, game.find('"', start) - start);
}

TEST(FilterThreads, ManyChunksGiveTheBytesOfOneThread) {
    TempDir dir;
    const int games = 12000;
    std::string text;
    for (int i = 0; i < games; ++i) {
        const std::string game = testing::gameText(gameOf(i));
        // Some games with CR LF line ends, the last without its final
        // empty line.
        text += i % 13 == 0 ? testing::withCrLf(game) : game;
    }
    // Game 11999 is 13 * 923 and so has CR LF ends: the two bytes cut are one line end. With LF
    // ends the same cut would take two.
    text.resize(text.size() - 2);
    ASSERT_GT(text.size(), 4 * GameChunkReader::defaultChunkSize);
    const std::string db = dir.file("many.pgn");
    testing::writeFile(db, text);
    testing::writeFile(dir.file("block.pgn"), "[Event \"?\"]\n\n" + blockMoves + "\n");
    testing::writeFile(dir.file("end.pgn"), "[Event \"?\"]\n\n" + najdorfMoves + " *\n");

    struct Case {
        std::string criteria;
        bool (*selects)(int i);
        // The summary numbers count the games read, not those written.
        bool numberedAsRead;
    };
    const Case cases[] = {
        {"ECO=B2", [](int i) { return i % 5 == 0 || i % 5 == 1 || i % 5 == 4; }, false},
        // "B2?" lies between the two in byte order.
        {"ECO=B21-C50", [](int i) { return i % 5 == 1 || i % 5 == 2 || i % 5 == 4; }, false},
        {"player=Kim+Lopez", [](int i) { return i % 3 == 0 || i % 4 == 0; }, false},
        {"player=Kim*Lopez", [](int i) { return i % 3 == 0 && i % 4 == 0; }, false},
        {"moves=" + dir.file("block.pgn"), [](int i) { return movesOf(i) == Moves::block; }, true},
        {"position=" + dir.file("end.pgn"), [](int i) { return movesOf(i) == Moves::najdorf; },
         true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> whites;
        std::string numbers;
        for (int i = 0; i < games; ++i) {
            if (!c.selects(i)) continue;
            whites.push_back(gameOf(i).white);
            char number[16];
            // whites already holds this game, so its size counts from 1. The first game for the
            // block is i = 11, shown as 0000012>; the first for ECO=B21-C50 is i = 1, shown as
            // 0000001>.
            std::snprintf(number, sizeof number, "%.7d>",
                          c.numberedAsRead ? i + 1 : static_cast<int>(whites.size()));
            numbers += number;
        }
        testing::FilterRun one;
        {
            const ThreadCount threads(1);
            one = runFilter(dir, db, c.criteria);
        }
        std::vector<std::string> written;
        for (const std::string& game : gamesOf(one.output)) written.push_back(whiteOf(game));
        EXPECT_EQ(written, whites) << c.criteria;
        std::string shownNumbers;
        // substr takes the seven digits before the sign and the sign itself. This needs "> " to
        // appear nowhere else in the console text.
        for (std::size_t at = one.console.find("> "); at != std::string::npos;
             at = one.console.find("> ", at + 1))
            shownNumbers += one.console.substr(at - 7, 8);
        EXPECT_EQ(shownNumbers, numbers) << c.criteria;
        EXPECT_EQ(one.status, 0) << c.criteria;

        for (const int n : {2, 16}) {
            const ThreadCount threads(n);
            const testing::FilterRun many = runFilter(dir, db, c.criteria);
            EXPECT_EQ(many.console, one.console) << c.criteria << " at " << n << " threads";
            EXPECT_TRUE(many.output == one.output) << c.criteria << " at " << n << " threads";
            EXPECT_EQ(many.status, one.status) << c.criteria;
        }
    }
}

}  // namespace
}  // namespace gambix
