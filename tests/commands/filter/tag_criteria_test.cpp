// The tag and length criteria: which values they take, and which games
// they select.
#include "commands/filter/tag_criteria.h"

#include <gtest/gtest.h>

#include "commands/filter/filter.h"
#include "index/index.h"
#include "pgn/pgn.h"

namespace gambix {
namespace {

// Parses criteria such as date=1990-1999, checking whether the value is accepted and which games
// it then selects. Games are built in memory from tag lines, which are all added before parseTags
// runs, and a move text that defaults to an empty line. An accepted criterion is asked through
// matches, for a game or for an index entry. The counting of half-moves is also tested directly on
// bare move texts.
Game gameWith(std::initializer_list<std::string_view> tagLines, std::string moves = "\n") {
    Game game;
    for (std::string_view line : tagLines) game.headers.addLine(line, true);
    game.headers.parseTags();
    game.moveText = std::move(moves);
    return game;
}

// The key is recognised even when its value is refused, so the result has the key tag, no
// criterion and a reason. A range may be neither open (1990-) nor reversed (2600-2400), and a
// trailing blank spoils a result.
TEST(TagCriteria, ValuesThatMeanNothingAreRefusedWithAReason) {
    const char* bad[] = {"date=1990-",      "date=abcd",      "date=",          "date=1990.13",
                         "date=1990.05.32", "date=1999-1990", "date=1990.?.01", "date=1.2.3.4",
                         "elo=x",           "elo=2600-2400",  "elo=",           "elo=-5",
                         "plies=-5",        "plies=80-40",    "plies=4x",       "result=2-0",
                         "result=",         "result=1-0 ",    "white=",         "event="};
    for (const char* text : bad) {
        const FilterCriteria c = parseCriteria(text);
        EXPECT_EQ(c.key, FilterKey::tag) << text;
        EXPECT_FALSE(c.tag.has_value()) << text;
        EXPECT_FALSE(c.problem.empty()) << text;
    }
    const char* good[] = {
        "date=1990",         "date=1990.05",  "date=1990-1999", "date=1990.05.01-1990.06.30",
        "date=1990.05-1990", "elo=2500",      "elo=2400-2600",  "plies=40-80",
        "plies=0",           "result=1-0",    "result=0-1",     "result=1/2-1/2",
        "result=*",          "white=Carlsen", "black=a b",      "event=Open",
        "site=Wijk"};
    for (const char* text : good) {
        const FilterCriteria c = parseCriteria(text);
        EXPECT_TRUE(c.tag.has_value()) << text << ": " << c.problem;
    }
    // Keys are told by their exact beginning, as the first four are.
    EXPECT_EQ(parseCriteria("White=Carlsen").key, FilterKey::unrecognised);
    EXPECT_EQ(parseCriteria("").key, FilterKey::unrecognised);
}

// One row of the date table. date is the bare tag value, because it is wrapped in a tag line for a
// game but given as it is to an index entry.
struct DateCase {
    const char* criterion;
    const char* date;
    bool selected;
};

TEST(TagCriteria, DatesMatchOnThePartsTheCriterionGivesAndUnknownPartsNeverDo) {
    const DateCase cases[] = {
        {"date=1990", "1990.05.01", true},
        {"date=1990", "1990.??.??", true},
        {"date=1990", "1991.05.01", false},
        {"date=1990", "????.??.??", false},
        {"date=1990.05", "1990.05.17", true},
        {"date=1990.05", "1990.??.??", false},
        {"date=1990.05", "1990.06.01", false},
        {"date=1990-1999", "1990.01.01", true},
        {"date=1990-1999", "1999.12.31", true},
        {"date=1990-1999", "1995.??.??", true},
        {"date=1990-1999", "2000.01.01", false},
        {"date=1990-1999", "1989.12.31", false},
        {"date=1990.05.01-1990.06.30", "1990.06.30", true},
        {"date=1990.05.01-1990.06.30", "1990.05.01", true},
        {"date=1990.05.01-1990.06.30", "1990.04.30", false},
        {"date=1990.05.01-1990.06.30", "1990.07.01", false},
        {"date=1990.05.01-1990.06.30", "1990.05.??", false},
        {"date=1990.05.01-1990.06.30", "1990.??.??", false},
        {"date=1990", "1990", true},
        {"date=1990", "2006/7/12", false},
        {"date=1990", "", false},
    };
    for (const DateCase& c : cases) {
        const FilterCriteria criterion = parseCriteria(c.criterion);
        // tag is optional and is dereferenced below, so a refused criterion must end the test
        // here.
        ASSERT_TRUE(criterion.tag) << c.criterion;
        const std::string line = std::string("[Date \"") + c.date + "\"]";
        EXPECT_EQ(criterion.tag->matches(gameWith({line})), c.selected)
            << c.criterion << " on " << c.date;
        // The index keeps the date whole: its records answer the same.
        PGIEntry entry;
        entry.setTags("", "", "", "", "", c.date, "", "");
        EXPECT_EQ(criterion.tag->matches(entry), c.selected) << c.criterion << " on " << c.date;
    }
}

TEST(TagCriteria, RatingsResultsNamesAndPlies) {
    const Game game =
        gameWith({"[White \"Carlsen, Magnus\"]", "[Black \"Anand, V\"]", "[Event \"Tata Steel\"]",
                  "[Site \"Wijk aan Zee\"]", "[Result \"1-0\"]", "[WhiteElo \"2862\"]",
                  "[BlackElo \"2780\"]", "[BlackElo \"2790\"]"},
                 "1. e4 {a (comment)} e5 2. Nf3 $1 (2. f4 exf4) Nc6 3... Bb5!? 1-0\n");
    struct Case {
        const char* criterion;
        bool selected;
    };
    // A single rating is a lower bound for both players: 2790 and 2862 pass elo=2780, but 2790
    // fails elo=2800. The repeated BlackElo counts with its last value, since 2780 would fall
    // outside 2790-2870. A name may be part of the tag value, but its case counts.
    const Case cases[] = {
        {"white=Carlsen", true},  {"white=Anand", false}, {"black=Anand", true},
        {"black=Carlsen", false}, {"event=Steel", true},  {"event=steel", false},
        {"site=Wijk", true},      {"result=1-0", true},   {"result=0-1", false},
        {"elo=2780", true},       {"elo=2800", false},    {"elo=2790-2870", true},
        {"elo=2700-2789", false}, {"plies=5", true},      {"plies=4-6", true},
        {"plies=6-80", false},
    };
    for (const Case& c : cases) {
        const FilterCriteria criterion = parseCriteria(c.criterion);
        ASSERT_TRUE(criterion.tag) << c.criterion;
        EXPECT_EQ(criterion.tag->matches(game), c.selected) << c.criterion;
    }
    // Without both ratings no rating criterion holds.
    const FilterCriteria elo = parseCriteria("elo=0");
    // elo=0 sets no real bound, so these games fail solely because a rating is absent or not a
    // number.
    EXPECT_FALSE(elo.tag->matches(gameWith({"[WhiteElo \"2500\"]"})));
    EXPECT_FALSE(elo.tag->matches(gameWith({"[WhiteElo \"2500\"]", "[BlackElo \"x\"]"})));
}

// The third text gives e4, e5 and Nf3, as the braces, the variation and the rest of the line after
// the semicolon are skipped. In the last, the null move -- counts but the detached ! and $2 do
// not: e4, e5, -- and Nc6 make 4.
TEST(TagCriteria, PliesCountTheMainLineOnly) {
    EXPECT_EQ(mainLinePlies("\n"), 0);
    EXPECT_EQ(mainLinePlies("1. e4 e5 2. Nf3 1/2-1/2\n"), 3);
    EXPECT_EQ(mainLinePlies("1.e4 1... e5 {2. d4} (1... c5 2. Nf3) ; 2. c3\n2. Nf3 *\n"), 3);
    EXPECT_EQ(mainLinePlies("1. e4 ! e5 $2 2. -- Nc6\n"), 4);
}

}  // namespace
}  // namespace gambix
