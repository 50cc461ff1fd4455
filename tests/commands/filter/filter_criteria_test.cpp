// Reading criteria texts and the per-game ECO and player tests.
#include <gtest/gtest.h>

#include "commands/databases/databases.h"
#include "commands/filter/filter_routines.h"
#include "support_files/filter_fixtures.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

// One row of the table below: criteria goes through splitCriteria, and the operator and values
// that come back are compared with op and values. A text with no operator still expects '+', so
// "ECO=B20" counts as a list of one value.
struct SplitCase {
    const char* criteria;
    char op;
    std::vector<std::string> values;
};

// Each row must give a result. Texts that mix operators give none and are left to the next test.
TEST(SplitCriteria, OperatorsAndValues) {
    const SplitCase cases[] = {
        {"ECO=B20", '+', {"B20"}},
        {"player=Vantrell", '+', {"Vantrell"}},
        {"ECO=E60+A20", '+', {"E60", "A20"}},
        {"ECO=A21-A23", '-', {"A21", "A23"}},
        {"player=Vantrell*Morvick", '*', {"Vantrell", "Morvick"}},
        // Empty values stay: after a trailing operator, between two
        // operators, and when nothing follows the '='.
        {"ECO=E60+", '+', {"E60", ""}},
        {"ECO=A00++B00", '+', {"A00", "", "B00"}},
        {"ECO=", '+', {""}},
        {"ECO=-", '-', {"", ""}},
        // Only the first '=' separates the key.
        {"player=a=b+c", '+', {"a=b", "c"}},
    };
    for (const auto& c : cases) {
        testing::ConsoleCapture console;
        // The text is held in a named string so that the very object passed to splitCriteria can
        // be compared with the row afterwards.
        const std::string criteria = c.criteria;
        auto split = splitCriteria(criteria);
        // A fatal check, because the lines after it dereference the optional.
        ASSERT_TRUE(split.has_value()) << c.criteria;
        EXPECT_EQ(split->op, c.op) << c.criteria;
        EXPECT_EQ(split->values, c.values) << c.criteria;
        EXPECT_EQ(criteria, c.criteria) << "criteria text must not be consumed";
        EXPECT_EQ(console.text(), "") << c.criteria;
        EXPECT_EQ(console.exitStatus(), 0) << c.criteria;
    }
}

// Criteria are read once, in silence; the warning belongs to each file
// filtered with them.
TEST(SplitCriteria, MixedOperatorsGiveNothingAndWarnWhenAFileIsFiltered) {
    testing::TempDir dir;
    const std::string db = dir.file("games.pgn");
    // The one game would suit most of these criteria if they were half read: "A00" is its code and
    // "a" and "b" are its players. Empty output below therefore comes from the refusal and not
    // from a search without a match.
    testing::writeFile(db, testing::databaseText({{.white = "a", .black = "b", .eco = "A00"}}));
    const std::string warning = "WARNING: Mixing AND/OR/RANGE search operators is not supported.\n";
    // In "ECO=+-" all three values are empty. It is refused all the same, since the mix is judged
    // by the operators and not by what stands between them.
    for (const char* criteria : {"ECO=A00+B00-C00", "player=a*b+c", "ECO=A-B*C", "ECO=+-"}) {
        {
            // This capture ends with its block, before runFilter collects the console text of its
            // own run.
            testing::ConsoleCapture console;
            EXPECT_FALSE(splitCriteria(criteria).has_value()) << criteria;
            EXPECT_FALSE(parseCriteria(criteria).search.has_value()) << criteria;
            EXPECT_EQ(console.text(), "") << criteria;
            EXPECT_EQ(console.exitStatus(), 0) << criteria;
        }
        const auto run = testing::runFilter(dir, db, criteria);
        const std::size_t at = run.console.find(warning);
        ASSERT_NE(at, std::string::npos) << criteria << "\n" << run.console;
        // The second search starts one past the first hit, so this shows that the warning is
        // printed once for the file and not once per operator or game.
        EXPECT_EQ(run.console.find(warning, at + 1), std::string::npos) << criteria;
        EXPECT_EQ(run.output, "") << criteria;
        EXPECT_EQ(run.status, 1) << criteria;
    }
}

// The key decides which optional parseCriteria fills: search for ECO and player, referencePath for
// moves and position, neither for an unrecognised key. The ECO key is taken in all capitals or all
// small letters, while "Eco" and "Moves" are refused.
TEST(ParseCriteria, KeyValuesAndReferenceFile) {
    struct Case {
        const char* text;
        FilterKey key;
        std::vector<std::string> values;  // of ECO and player criteria
        // Null means that no reference path is expected. An empty string means that one is
        // expected and is empty, as for "moves=".
        const char* referencePath;        // of moves and position criteria
    };
    const Case cases[] = {
        {"ECO=b20+e6", FilterKey::eco, {"B20", "E6"}, nullptr},  // ECO values upper-cased
        {"eco=a21-a23", FilterKey::eco, {"A21", "A23"}, nullptr},
        {"player=van*Mor", FilterKey::player, {"van", "Mor"}, nullptr},  // names keep their case
        {"moves=Block.pgn", FilterKey::moves, {}, "Block.pgn"},
        {"position=a=b.pgn", FilterKey::position, {}, "a=b.pgn"},
        {"moves=", FilterKey::moves, {}, ""},
        {"Eco=B20", FilterKey::unrecognised, {}, nullptr},
        {"Moves=x.pgn", FilterKey::unrecognised, {}, nullptr},
        {"", FilterKey::unrecognised, {}, nullptr},
    };
    for (const auto& c : cases) {
        testing::ConsoleCapture console;
        const FilterCriteria criteria = parseCriteria(c.text);
        // The text stays as typed even where the values change: "ECO=b20+e6" is kept, while its
        // values become B20 and E6.
        EXPECT_EQ(criteria.text, c.text);
        EXPECT_EQ(criteria.key, c.key) << c.text;
        const bool searches = c.key == FilterKey::eco || c.key == FilterKey::player;
        // Both optionals are checked with ASSERT, for a wrong one would otherwise be dereferenced
        // just below.
        ASSERT_EQ(criteria.search.has_value(), searches) << c.text;
        if (searches) {
            EXPECT_EQ(criteria.search->values, c.values) << c.text;
        }
        ASSERT_EQ(criteria.referencePath.has_value(), c.referencePath != nullptr) << c.text;
        if (c.referencePath != nullptr) {
            EXPECT_EQ(criteria.referencePath->opened, c.referencePath) << c.text;
        }
        EXPECT_EQ(console.text(), "") << c.text;
    }
}

// A list matches when one value occurs anywhere in the game's code, so "6" finds B16. A range
// compares whole codes as text, with both ends included: for A21 to A23, "A2" sorts before A21 and
// "A23a" after A23, so both fall outside.
TEST(EcoMatches, ListsAndRanges) {
    struct Case {
        const char* eco;
        std::vector<std::string> values;
        bool range;
        bool expected;
    };
    const Case cases[] = {
        {"E64", {"E6"}, false, true},
        {"B16", {"6"}, false, true},
        {"B20", {"A00", "B20"}, false, true},
        {"b20", {"B20"}, false, false},  // with case
        {"", {""}, false, true},         // an empty value is in every text
        {"C50", {""}, false, true},
        {"C50", {"C5", "x"}, false, true},
        {"C40", {"C5", "x"}, false, false},
        {"A21", {"A21", "A23"}, true, true},
        {"A22", {"A21", "A23"}, true, true},
        {"A23", {"A21", "A23"}, true, true},
        {"A2", {"A21", "A23"}, true, false},
        {"A23a", {"A21", "A23"}, true, false},
        {"A20", {"A21", "A23"}, true, false},
        {"A22", {"A23", "A21"}, true, false},
        {"A22", {"A21"}, true, false},             // a range needs two codes
        {"B50", {"A00", "C99", "B"}, true, true},  // values after the second are ignored
        {"\xE9", {"A00", "E99"}, true, false},     // bytes compare unsigned
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ecoMatches(c.eco, c.values, c.range ? EcoSearch::range : EcoSearch::anyOf),
                  c.expected)
            << c.eco << (c.range ? " range" : " list");
    }
}

// An AND search needs exactly two names, one in each player, with either colour. An OR search is
// content with one name in one player. Both look for the name inside the player's text, so
// "Vantrell" finds "Vantrell, A".
TEST(PlayersMatch, OrAndAnd) {
    const std::vector<std::string> pair = {"Vantrell", "Morvick"};
    const std::vector<std::string> one = {"Vantrell"};
    const std::vector<std::string> three = {"Vantrell", "Morvick", "Lopez"};
    EXPECT_TRUE(playersMatch("Vantrell, A", "Morvick, B", pair, PlayerSearch::both));
    EXPECT_TRUE(playersMatch("Morvick, B", "Vantrell, A", pair, PlayerSearch::both));
    // One of the two names is present, which would be enough for an OR search but not here.
    EXPECT_FALSE(playersMatch("Vantrell, A", "Lopez", pair, PlayerSearch::both));
    // Each name must be found in a different player.
    EXPECT_FALSE(playersMatch("Vantrell-Morvick", "Lopez", pair, PlayerSearch::both));
    // The number of names is checked as well as the names: one name fails although White holds it,
    // and three fail although the first two are both present.
    EXPECT_FALSE(playersMatch("Vantrell", "Morvick", one, PlayerSearch::both));
    EXPECT_FALSE(playersMatch("Vantrell", "Morvick", three, PlayerSearch::both));

    EXPECT_TRUE(playersMatch("Lopez", "Vantrell, A", pair, PlayerSearch::either));
    EXPECT_TRUE(playersMatch("Morvick", "Lopez", pair, PlayerSearch::either));
    EXPECT_FALSE(playersMatch("Lopez", "Kim", pair, PlayerSearch::either));
    EXPECT_FALSE(playersMatch("vantrell", "morvick", pair, PlayerSearch::either));  // with case
    // An empty name occurs in every text, even in a player's name that is itself empty.
    const std::vector<std::string> empty = {""};
    EXPECT_TRUE(playersMatch("", "", empty, PlayerSearch::either));
}

}  // namespace
}  // namespace gambix

namespace gambix {
namespace {

TEST(GameSummary, NumberAndFieldsAsTheFormatPrintsThem) {
    struct Case {
        long number;
        // A view with its own length lets a row carry bytes after a NUL. A plain C string would
        // already end at "Ki".
        std::string_view white;
        const char* expected;
    };
    // The number has at least seven digits and is never cut: 42 becomes 0000042, while 12345678
    // keeps its eight. A minus sign is not counted as a digit, so -5 becomes -0000005.
    const Case cases[] = {
        {42, "A", "0000042> A vs. B, E D [ECO=C20]\n"},
        {12345678, "A", "12345678> A vs. B, E D [ECO=C20]\n"},
        {0, "A", "0000000> A vs. B, E D [ECO=C20]\n"},
        {-5, "A", "-0000005> A vs. B, E D [ECO=C20]\n"},
        {1, std::string_view("Ki\0m", 4), "0000001> Ki vs. B, E D [ECO=C20]\n"},  // up to a NUL
        {1, "", "0000001>  vs. B, E D [ECO=C20]\n"},
    };
    for (const auto& c : cases) {
        testing::ConsoleCapture console;
        printGameSummary(c.number, c.white, "B", "E", "D", "C20");
        char viaPrintf[128];
        // The same line made by the C format, as a second measure beside the literal text. Passing
        // the name through c_str() ends it at its first NUL, as %s does.
        std::snprintf(viaPrintf, sizeof viaPrintf, "%.7ld> %s vs. %s, %s %s [ECO=%s]\n", c.number,
                      std::string(c.white).c_str(), "B", "E", "D", "C20");
        EXPECT_EQ(console.text(), c.expected) << c.number;
        EXPECT_EQ(console.text(), viaPrintf) << c.number;
    }
}

}  // namespace
}  // namespace gambix
