// The end-position filter: the window of half-moves in which a game must
// reach the reference game's end position, the numbering of the games
// written, and the reference file's failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "commands/filter/position_window.h"
#include "support/support.h"
#include "support_files/filter_fixtures.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

using testing::databaseText;
using testing::GameSpec;
using testing::runFilter;
using testing::TempDir;

// The window rule as written, over every recorded position: true when one
// of a game's positions from its last down to index referenceCount - 4
// (and not below 0) has the reference placement; referenceCount is the
// number of positions the reference game recorded.
bool reachesEndPosition(std::span<const FENString> positions, std::string_view reference,
                        std::size_t referenceCount) {
    const std::size_t lowest = referenceCount >= 4 ? referenceCount - 4 : 0;
    for (std::size_t at = positions.size(); at > lowest;) {
        --at;
        if (placementText(positions[at]) == reference) return true;
    }
    return false;
}

FENString fenOf(const std::string& text) {
    FENString fen;
    std::copy(text.begin(), text.end(), fen.text.begin());
    return fen;
}

// A game whose positions are "x" except "R" after the given half-moves.
std::vector<FENString> gameReaching(std::size_t length, std::vector<std::size_t> plies) {
    std::vector<FENString> positions(length, fenOf("x"));
    for (std::size_t ply : plies) positions[ply - 1] = fenOf("R");
    return positions;
}

TEST(PositionWindow, FromTheEndOfTheGameDownToThreeHalfMovesShort) {
    struct Case {
        const char* name;
        std::size_t referenceLength;
        std::vector<FENString> game;
        bool matches;
    };
    const std::vector<Case> cases = {
        {"at the reference length", 10, gameReaching(12, {10}), true},
        {"three half-moves short", 10, gameReaching(12, {7}), true},
        {"four half-moves short", 10, gameReaching(12, {6}), false},
        {"long after", 10, gameReaching(40, {33}), true},
        {"at the very end", 10, gameReaching(12, {12}), true},
        {"game shorter than the window", 10, gameReaching(6, {6}), false},
        {"short reference: every half-move", 2, gameReaching(5, {1}), true},
        {"reference of four: every half-move", 4, gameReaching(5, {1}), true},
        {"reference of five: not the first", 5, gameReaching(5, {1}), false},
        {"no position", 1, {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reachesEndPosition(c.game, "R", c.referenceLength), c.matches) << c.name;
}

// The reference game reaches, after ten half-moves, the placement of
// 1. e4 e5 (its knights go out and back twice). The database's games reach
// it by other routes and at other lengths.
const std::string reference = "1. e4 e5 2. Nf3 Nf6 3. Ng1 Ng8 4. Nf3 Nf6 5. Ng1 Ng8 *";
const std::vector<GameSpec> positionGames = {
    {"Six", "X", "C20", "1. e4 e5 2. Nf3 Nf6 3. Ng1 Ng8 4. d4 *"},         // after 2 and 6 only
    {"Seven", "X", "C20", "1. e4 e5 2. Qh5 Nf6 3. Qf3 Ng8 4. Qd1 Nc6 *"},  // after 7
    {"Itself", "X", "C20", reference},                                     // after 10
    {"Short", "X", "C20", "1. e4 e5 *"},                                   // after 2
    {"Later", "X", "C20",
     "1. e4 e5 2. Nc3 Nc6 3. Nb1 Nb8 4. Bc4 Bc5 5. Bf1 Bf8 6. Nf3 *"},  // 6, 10
    {"Failing", "X", "C20", "1. e4 e5 2. Qh5 Nf6 3. Qf3 Ng8 4. Qd1 Nc6 5. Nd6 *"},
};

TEST(PositionFilter, SelectsGamesThatReachTheEndPositionLateEnough) {
    TempDir dir;
    const std::string db = dir.file("games.pgn");
    testing::writeFile(db, databaseText(positionGames));
    testing::writeFile(dir.file("end.pgn"),
                       "[Event \"ref\"]\n\n" + reference + "\n\n[Event \"x\"]\n\n1. d4 *\n");
    const auto run = runFilter(dir, db, "position=" + dir.file("end.pgn"));
    const std::string shownDb = toUpper(db);
    // "Seven" stands there after half-move 7 with Black to move, where the
    // reference has White to move; "Later" after half-move 10 by another
    // route; "Failing" before its failed move. The numbers keep each game's place.
    EXPECT_EQ(run.console, "Filtering file " + shownDb + " (" +
                               std::to_string(databaseText(positionGames).size()) + " bytes)...\n" +
                               "Using end-position from " + toUpper(dir.file("end.pgn")) +
                               " for search...\n" +
                               "0000002> Seven vs. X, Ev 2001.01.01 [ECO=C20]\n"
                               "0000003> Itself vs. X, Ev 2001.01.01 [ECO=C20]\n"
                               "0000005> Later vs. X, Ev 2001.01.01 [ECO=C20]\n"
                               "0000006> Failing vs. X, Ev 2001.01.01 [ECO=C20]\n"
                               "Scanned 6 games.\n\rFound 4 games in " +
                               shownDb + "\n");
    EXPECT_EQ(run.output, testing::withCrLf(testing::gameText(positionGames[1]) +
                                            testing::gameText(positionGames[2]) +
                                            testing::gameText(positionGames[4]) +
                                            testing::gameText(positionGames[5])));
    EXPECT_EQ(run.status, 0);
}

TEST(PositionFilter, ReferenceFilesThatGiveNoPosition) {
    TempDir dir;
    const std::string db = dir.file("games.pgn");
    testing::writeFile(db, databaseText(positionGames));
    testing::writeFile(dir.file("empty.pgn"), "no game here\n");
    testing::writeFile(dir.file("tags.pgn"), "[Event \"no moves\"]\n\n*\n");
    std::filesystem::create_directory(dir.file("folder"));
    struct Case {
        std::string file;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"missing.pgn", "Error accessing " + dir.file("missing.pgn") + "\n"},
        {"folder", "Error opening " + toUpper(dir.file("folder")) + " for reading.\n"},
        {"empty.pgn", "Unable to read end-position from " + toUpper(dir.file("empty.pgn")) + ".\n"},
        {"tags.pgn",
         "Unable to determine end-position from " + toUpper(dir.file("tags.pgn")) + ".\n"},
    };
    for (const auto& c : cases) {
        const auto run = runFilter(dir, db, "position=" + dir.file(c.file));
        const std::string shownDb = toUpper(db);
        EXPECT_EQ(run.console, "Filtering file " + shownDb + " (" +
                                   std::to_string(databaseText(positionGames).size()) +
                                   " bytes)...\n" + c.message + "\rFound 0 games in " + shownDb +
                                   "\n")
            << c.file;
        EXPECT_EQ(run.output, "") << c.file;
        EXPECT_EQ(run.status, 1) << c.file;
    }
}

}  // namespace
}  // namespace gambix

namespace gambix {
namespace {

// The replay that stops once the answer is known agrees with the whole
// replay and the window rule, on real games: end positions taken from the
// games themselves after 8, 20 and 40 half-moves (so that many games reach
// them, by the same moves or others), looked for in every game of the
// medium corpora.
TEST(PositionWindowCorpus, TheStoppedReplayAgreesWithTheWholeOne) {
    const auto root = testing::corpusRoot();
    if (!root) GTEST_SKIP() << testing::corpusMissingNotice;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(*root / "medium"))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    long compared = 0;
    long reached = 0;
    PGNGameReader reader;
    Game game;
    Board board;
    for (const auto& file : files) {
        // The references: games 1, 101, 201 and so on of the file.
        std::vector<EndPosition> ends;
        std::vector<std::string> texts;
        std::vector<std::size_t> lengths;
        {
            TextReader in;
            ASSERT_TRUE(in.open(file.string()));
            for (std::size_t n = 0; ends.size() < 24 && reader.readNextGame(in, game); ++n) {
                if (n % 100 != 0) continue;
                board.replay(game.moveText, setupOf(game.headers), nullptr);
                const PositionList positions = board.positions();
                for (std::size_t length : {8u, 20u, 40u}) {
                    if (positions.size() < length) continue;
                    EndPosition end;
                    std::size_t at = 0;
                    for (auto it = positions.begin(); at < length; ++it, ++at)
                        end.letters = it.letters();
                    for (char letter : end.letters) end.men += letter != 0 ? 1 : 0;
                    end.lowest = length - 4;
                    ends.push_back(end);
                    texts.emplace_back(placementText(placementOf(end.letters)));
                    lengths.push_back(length);
                }
            }
        }
        TextReader in;
        ASSERT_TRUE(in.open(file.string()));
        for (std::size_t n = 0; reader.readNextGame(in, game); ++n) {
            board.replay(game.moveText, setupOf(game.headers), nullptr);
            const std::vector<FENString> whole(board.positions().begin(), board.positions().end());
            for (std::size_t r = 0; r < ends.size(); ++r) {
                const bool literal = reachesEndPosition(whole, texts[r], lengths[r]);
                ASSERT_EQ(replayReachesEndPosition(board, game, ends[r]), literal)
                    << file << " game " << n + 1 << " reference " << r;
                ++compared;
                reached += literal ? 1 : 0;
            }
        }
    }
    // The references must be met often enough for the agreement to mean
    // something.
    EXPECT_GT(compared, 1000000);
    EXPECT_GT(reached, 1000);
}

}  // namespace
}  // namespace gambix
