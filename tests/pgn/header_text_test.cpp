#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pgn/pgn.h"

namespace gambix {
namespace {

HeaderText parsed(const std::vector<std::string>& lines) {
    HeaderText h;
    for (const auto& l : lines) h.addLine(l + "\n");
    h.parseTags();
    return h;
}

TEST(HeaderText, TagRules) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string HeaderText::*field;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"plain white", {"[White \"Kasparov, G\"]"}, &HeaderText::white, "Kasparov, G"},
        {"second date wins",
         {"[Date \"1990.01.01\"]", "[Date \"1991.02.02\"]"},
         &HeaderText::date,
         "1991.02.02"},
        {"EventDate sets date",
         {"[Date \"1990.01.01\"]", "[EventDate \"1990.??.??\"]"},
         &HeaderText::date,
         "1990.??.??"},
        {"UTCDate sets date", {"[UTCDate \"2021.10.01\"]"}, &HeaderText::date, "2021.10.01"},
        {"EventSite sets site", {"[EventSite \"Here\"]"}, &HeaderText::site, "Here"},
        {"WhiteElo is not White",
         {"[White \"A\"]", "[WhiteElo \"2700\"]"},
         &HeaderText::white,
         "A"},
        {"BlackElo is not Black",
         {"[Black \"B\"]", "[BlackElo \"2700\"]"},
         &HeaderText::black,
         "B"},
        {"ECO in an Event value sets eco",
         {"[Event \"ECO C20 cup\"]"},
         &HeaderText::eco,
         "ECO C20 cup"},
        {"... and leaves event", {"[Event \"ECO C20 cup\"]"}, &HeaderText::event, ""},
        {"White in an Event value sets white",
         {"[Event \"White Knights\"]"},
         &HeaderText::white,
         "White Knights"},
        {"empty value", {"[White \"\"]"}, &HeaderText::white, ""},
        {"no closing quote", {"[White \"Kasparov]"}, &HeaderText::white, ""},
        {"no quotes", {"[White Kasparov]"}, &HeaderText::white, ""},
        {"lower-case name not recognised", {"[white \"x\"]"}, &HeaderText::white, ""},
        {"escaped quote ends the value", {"[White \"a\\\"b\"]"}, &HeaderText::white, "a\\"},
        {"value ends at NUL", {std::string("[White \"ab\0cd\"]", 15)}, &HeaderText::white, "ab"},
        {"long value kept whole",
         {"[Event \"" + std::string(300, 'e') + "\"]"},
         &HeaderText::event,
         std::string(300, 'e')},
        {"opening and variation",
         {"[Opening \"Sicilian\"]", "[Variation \"Najdorf\"]"},
         &HeaderText::variation,
         "Najdorf"},
        {"result", {"[Result \"1/2-1/2\"]"}, &HeaderText::result, "1/2-1/2"},
        {"round", {"[Round \"3.1\"]"}, &HeaderText::round, "3.1"},
    };
    for (const auto& c : cases) EXPECT_EQ(parsed(c.lines).*(c.field), c.value) << c.name;
}

TEST(HeaderText, ParseTagsClearsFieldsNoLineSets) {
    HeaderText h = parsed({"[White \"A\"]", "[Black \"B\"]"});
    h.clearLines();
    EXPECT_EQ(h.white, "A");  // clearing lines keeps the values
    h.addLine("[Black \"C\"]\n");
    h.parseTags();
    EXPECT_EQ(h.white, "");
    EXPECT_EQ(h.black, "C");
}

TEST(HeaderText, LinesAreKeptAsReadWithoutLimit) {
    HeaderText h;
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(h.addLine("[Tag" + std::to_string(i) + " \"v\"]", true), i + 1);
    EXPECT_EQ(h.lineCount(), 200);
    EXPECT_EQ(h.lineAt(0), "[Tag0 \"v\"]\n");
    EXPECT_EQ(h.lineAt(199), "[Tag199 \"v\"]\n");
    EXPECT_FALSE(h.lineAt(200).has_value());
    EXPECT_FALSE(h.lineAt(-1).has_value());
    EXPECT_EQ(h.allLines().substr(0, 22), "[Tag0 \"v\"]\n[Tag1 \"v\"]\n");
}

TEST(HeaderText, CopyTagsCopiesValuesNotLines) {
    HeaderText a = parsed({"[White \"A\"]", "[ECO \"B20\"]"});
    HeaderText b;
    b.copyTags(a);
    EXPECT_EQ(b.white, "A");
    EXPECT_EQ(b.eco, "B20");
    EXPECT_EQ(b.lineCount(), 0);
    b.copyTags(b);
    EXPECT_EQ(b.white, "A");
}

}  // namespace
}  // namespace gambix
