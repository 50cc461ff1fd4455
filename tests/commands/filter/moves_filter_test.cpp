// The moves filter: the block from the first game of a file, the games
// that begin with it, their numbering, and the block file's failures.
#include <gtest/gtest.h>

#include "support/support.h"
#include "support_files/filter_fixtures.h"

namespace gambix {
namespace {

using testing::databaseText;
using testing::GameSpec;
using testing::runFilter;
using testing::TempDir;

// Runs the filter on six small games, some of which open 1. e4 c5, and checks what it prints and
// writes. Each test puts its database and block file into a temporary directory of its own and
// passes the block's path as the value of moves=. The tests go from a block of two half-moves to
// an empty one and then to paths that yield no block.
const std::vector<GameSpec> moveGames = {
    {"One", "X", "B50", "1. e4 c5 2. Nf3 d6 1-0"},
    {"Two", "X", "D00", "1. d4 d5 0-1"},
    // Comments, variations, annotations and line breaks between the moves.
    {"Three", "X", "B22", "1.e4 {best by test} $1 (1. d4 d5)\nc5!? (1... e5 2. Nf3) 2. c3 *"},
    {"Four", "X", "C20", "1. e4 e5 1/2-1/2"},
    {"Five", "X", "B20", "1. e4\nc5 1-0"},
    {"Six", "X", "", "1. e4 1-0"},  // shorter than the block
};

// One, Three and Five have e4 c5 as their first main-line moves; Two and Four differ, and Six ends
// after e4. The numbers 1, 3 and 5 are places in the database, not a count of games written. If
// the block file's second game were used, Two would be selected.
TEST(MovesFilter, SelectsGamesThatBeginWithTheBlock) {
    TempDir dir;
    const std::string db = dir.file("games.pgn");
    const std::string block = dir.file("block.pgn");
    testing::writeFile(db, databaseText(moveGames));
    // Only the block file's first game counts.
    testing::writeFile(block,
                       "preamble\n[Event \"block\"]\n\n1. e4   c5 *\n\n[Event \"x\"]\n\n1. d4 *\n");
    auto run = runFilter(dir, db, "moves=" + block);
    const std::string shownDb = toUpper(db);
    EXPECT_EQ(run.console, "Filtering file " + shownDb + " (" +
                               std::to_string(databaseText(moveGames).size()) +
                               " bytes)...\n"
                               "Using move block from " +
                               toUpper(block) +
                               " for search...\n"
                               "0000001> One vs. X, Ev 2001.01.01 [ECO=B50]\n"
                               "0000003> Three vs. X, Ev 2001.01.01 [ECO=B22]\n"
                               "0000005> Five vs. X, Ev 2001.01.01 [ECO=B20]\n"
                               "Scanned 6 games.\n"
                               "\rFound 3 games in " +
                               shownDb + "\n");
    // The text of a selected game is kept, Three's comments and variation included, but its line
    // ends become CR LF although the database has LF.
    EXPECT_EQ(run.output,
              testing::withCrLf(testing::gameText(moveGames[0]) + testing::gameText(moveGames[2]) +
                                testing::gameText(moveGames[4])));
    EXPECT_EQ(run.status, 0);
}

// Tag lines alone make a game with no moves, and every game begins with an empty block, even Six.
// Moves without tag lines are refused instead, as BlockFileFailures expects.
TEST(MovesFilter, BlockWithoutMovesSelectsEveryGame) {
    TempDir dir;
    const std::string db = dir.file("games.pgn");
    const std::string block = dir.file("tags-only.pgn");
    testing::writeFile(db, databaseText(moveGames));
    testing::writeFile(block, "[Event \"only tags\"]\n[Result \"*\"]\n");
    auto run = runFilter(dir, db, "moves=" + block);
    EXPECT_NE(run.console.find("Scanned 6 games.\n\rFound 6 games in "), std::string::npos)
        << run.console;
    EXPECT_EQ(run.output, testing::withCrLf(databaseText(moveGames)));
}

TEST(MovesFilter, BlockFileFailures) {
    TempDir dir;
    const std::string db = dir.file("games.pgn");
    testing::writeFile(db, databaseText(moveGames));
    const std::string noGame = dir.file("no-game.pgn");
    testing::writeFile(noGame, "1. e4 c5 *\n");
    const std::string missing = dir.file("missing.pgn");
    const std::string directory = dir.file("blocks.pgn");
    // This path exists but is no file, so it gets the opening message, not the access one.
    std::filesystem::create_directory(directory);
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {missing, "Error accessing " + missing + "\n"},
        {directory, "Error opening " + toUpper(directory) + " for reading.\n"},
        {noGame, "Unable to read a move block from " + toUpper(noGame) + ".\n"},
    };
    for (const auto& c : cases) {
        auto run = runFilter(dir, db, "moves=" + c.path);
        // No "Scanned" line is expected after a failure, yet the closing count is still printed,
        // with 0 games.
        const std::string expected = "Filtering file " + toUpper(db) + " (" +
                                     std::to_string(databaseText(moveGames).size()) +
                                     " bytes)...\n" + c.message + "\rFound 0 games in " +
                                     toUpper(db) + "\n";
        EXPECT_EQ(run.console, expected);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.status, 1) << c.path;
    }
}

}  // namespace
}  // namespace gambix
