// The classifier against the literal scan: named cases of the entry rule,
// then seeded random databases and games built to hit it from every side.
#include "commands/eco/eco_classifier.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support_files/eco_reference.h"

namespace gambix {
namespace {

// Copies the characters to the front of the fixed text and leaves the rest as a new FENString has
// it. std::copy checks no bounds, so the text must fit.
FENString fenOf(const std::string& text) {
    FENString fen;
    std::copy(text.begin(), text.end(), fen.text.begin());
    return fen;
}

// Sets the three fields these tests vary and leaves the others at their defaults.
FENEntry entryOf(int plyCount, const std::string& fen, const std::string& eco) {
    FENEntry entry;
    entry.plyCount = plyCount;
    entry.fen = fenOf(fen);
    entry.header.eco = eco;
    return entry;
}

// Index i holds the placement after half-move i + 1, so an entry of n half-moves has its own
// length at index n - 1.
std::vector<FENString> gameOf(const std::vector<std::string>& texts) {
    std::vector<FENString> positions;
    for (const auto& t : texts) positions.push_back(fenOf(t));
    return positions;
}

struct RuleCase {
    const char* name;
    std::vector<FENEntry> entries;
    std::vector<std::string> game;
    int expected;  // entry index, -1 for none
};

// Positions pa pb ... name the game's placements after half-moves 1, 2, ...
// (letters only: the classifier reads a placement text as the board it
// shows, where a digit counts empty squares)
const std::vector<std::string> sixPlies = {"pa", "pb", "pc", "pd", "pe", "pf"};

// An entry of n half-moves can match at index n - 1 or n - 3; with n = 4 these are "pd" and "pb".
// A later entry replaces the current one if its n is greater than the matched index plus one. An
// entry of 6 matched at "pd" (index 3) thus sets the bar at 4: a later entry of 5 gets in and one
// of 4 does not. Where both indexes match, the lower one sets the bar.
TEST(EcoClassifierTest, EntryRule) {
    const std::vector<RuleCase> cases = {
        {"no entry matches", {entryOf(2, "x", "A00"), entryOf(4, "pa", "A01")}, sixPlies, -1},
        {"match at the entry's own length", {entryOf(4, "pd", "A")}, sixPlies, 0},
        {"match two half-moves short", {entryOf(4, "pb", "A")}, sixPlies, 0},
        {"one half-move short does not match", {entryOf(4, "pc", "A")}, sixPlies, -1},
        {"one half-move entry at index 0", {entryOf(1, "pa", "A")}, sixPlies, 0},
        {"entry longer than the game, matching two short", {entryOf(8, "pf", "A")}, sixPlies, 0},
        {"entry longer than the game", {entryOf(9, "pf", "A")}, sixPlies, -1},
        {"B later and longer replaces A at its last index",
         {entryOf(4, "pd", "A"), entryOf(6, "pf", "B")},
         sixPlies,
         1},
        {"B later and longer replaces A two short",
         {entryOf(4, "pd", "A"), entryOf(6, "pd", "B")},
         sixPlies,
         1},
        {"B earlier matching at its last index shuts A out",
         {entryOf(6, "pf", "B"), entryOf(4, "pd", "A")},
         sixPlies,
         0},
        {"B earlier matching two short shuts A out too",
         {entryOf(6, "pd", "B"), entryOf(4, "pd", "A")},
         sixPlies,
         0},
        {"B earlier two short leaves a longer C in",
         {entryOf(6, "pd", "B"), entryOf(5, "pe", "C")},
         sixPlies,
         1},
        {"equal entries: the first wins",
         {entryOf(4, "pd", "A"), entryOf(4, "pd", "B")},
         sixPlies,
         0},
        {"an entry matching at both indexes leaves the lower one",
         {entryOf(5, "pe", "A"), entryOf(4, "pd", "B")},
         {"pa", "pb", "pe", "pd", "pe"},
         1},
        {"without that second match B would be shut out",
         {entryOf(5, "pe", "A"), entryOf(4, "pd", "B")},
         {"pa", "pb", "pc", "pd", "pe"},
         0},
        {"a shorter later entry after a match is passed over",
         {entryOf(6, "pf", "A"), entryOf(2, "pb", "B")},
         sixPlies,
         0},
        {"a game without positions", {entryOf(1, "pa", "A")}, {}, -1},
    };
    for (const auto& c : cases) {
        EcoClassifier classifier(c.entries);
        const auto positions = gameOf(c.game);
        // The reference is held to the same expected index, so a wrong table row or a faulty
        // reference shows up apart from a faulty classifier.
        EXPECT_EQ(testing::literalBestEntry(c.entries, positions), c.expected)
            << "reference: " << c.name;
        EXPECT_EQ(classifier.bestEntry(positions), c.expected) << c.name;
    }
}

// Small alphabets of placements and lengths make entries collide with each
// other and with the games at both of their indexes, in every order.
TEST(EcoClassifierTest, RandomDatabasesAgreeWithTheLiteralScan) {
    // The fixed seed gives the same databases and games on each run, so the round and game in a
    // failure message can be found again.
    std::mt19937 random(20240611);
    int classified = 0;
    for (int round = 0; round < 400; ++round) {
        // Two to six placements, "qa" up to "qf" at most, so few that repeats within a game are
        // common.
        const int placements = 2 + static_cast<int>(random() % 5);
        auto placement = [&] {
            return std::string("q") + static_cast<char>('a' + random() % placements);
        };
        std::vector<FENEntry> entries;
        // 0 to 29 entries, so an empty database is among the rounds.
        const int entryCount = static_cast<int>(random() % 30);
        for (int e = 0; e < entryCount; ++e)
            entries.push_back(entryOf(1 + static_cast<int>(random() % 10), placement(), "E"));
        // One classifier serves all 50 games of a round, so anything it carried over from one game
        // to the next could show as a mismatch.
        EcoClassifier classifier(entries);
        for (int g = 0; g < 50; ++g) {
            std::vector<std::string> game;
            // Games have 0 to 13 positions and entries 1 to 10 half-moves, so empty games and
            // entries longer than the game both occur.
            const int length = static_cast<int>(random() % 14);
            for (int i = 0; i < length; ++i) game.push_back(placement());
            const auto positions = gameOf(game);
            const int expected = testing::literalBestEntry(entries, positions);
            ASSERT_EQ(classifier.bestEntry(positions), expected)
                << "round " << round << " game " << g;
            if (expected >= 0) ++classified;
        }
    }
    // Of 400 * 50 = 20000 games more than 5000 must find an entry. Without this floor the test
    // could pass with both sides answering -1 nearly throughout.
    EXPECT_GT(classified, 5000);  // the cases do reach the rule
}

}  // namespace
}  // namespace gambix
