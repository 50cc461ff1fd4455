/*
 * Pins down how PGN header lines become the fields of a HeaderText. Lines are collected with
 * addLine, parseTags then fills the string fields from them, and the tests look at the fields, at
 * hasTag or at the lines. Lines and fields are separate state: clearLines leaves the fields as
 * they were until the next parseTags, while findTagValue searches the lines without a parse.
 * tagName and isClassificationLine are checked on single lines, without an object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pgn/pgn.h"

namespace gambix {
namespace {

// Adds the newline that the cases leave out, and parses once after the last line, so that a case
// with several lines shows how they act on each other within one parse.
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
        // A pointer to member lets each row choose the one field it checks; a row about another
        // field of the same lines needs a row of its own, as with "ECO C20 cup".
        std::string HeaderText::*field;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"plain white", {"[White \"Kasparov, G\"]"}, &HeaderText::white, "Kasparov, G"},
        {"second date wins",
         {"[Date \"1990.01.01\"]", "[Date \"1991.02.02\"]"},
         &HeaderText::date,
         "1991.02.02"},
        {"EventDate after Date leaves the date",
         {"[Date \"1990.01.01\"]", "[EventDate \"1990.??.??\"]"},
         &HeaderText::date,
         "1990.01.01"},
        {"UTCDate sets no date", {"[UTCDate \"2021.10.01\"]"}, &HeaderText::date, ""},
        {"EventSite sets no site", {"[EventSite \"Here\"]"}, &HeaderText::site, ""},
        {"ICCResult sets no result",
         {"[Result \"1/2-1/2\"]", "[ICCResult \"Game drawn by repetition\"]"},
         &HeaderText::result,
         "1/2-1/2"},
        {"WhiteElo is not White",
         {"[White \"A\"]", "[WhiteElo \"2700\"]"},
         &HeaderText::white,
         "A"},
        {"ECO in an Event value sets the event",
         {"[Event \"ECO C20 cup\"]"},
         &HeaderText::event,
         "ECO C20 cup"},
        {"... and no eco", {"[Event \"ECO C20 cup\"]"}, &HeaderText::eco, ""},
        {"White in an Event value sets no white",
         {"[Event \"White Knights\"]"},
         &HeaderText::white,
         ""},
        {"blanks and tabs after the bracket", {"[ \t White \"A\"]"}, &HeaderText::white, "A"},
        {"a tab after the name", {"[White\t\"A\"]"}, &HeaderText::white, "A"},
        {"a quote right after the name", {"[White\"A\"]"}, &HeaderText::white, "A"},
        {"a name running to the line end", {"[White]"}, &HeaderText::white, ""},
        {"a NUL byte is a byte of the name",
         {std::string("[White\0 \"A\"]", 12)},
         &HeaderText::white,
         ""},
        {"lower-case name not recognised", {"[white \"x\"]"}, &HeaderText::white, ""},
        {"empty value", {"[White \"\"]"}, &HeaderText::white, ""},
        {"no closing quote", {"[White \"Kasparov]"}, &HeaderText::white, ""},
        {"no quotes", {"[White Kasparov]"}, &HeaderText::white, ""},
        {"escaped quote ends the value", {"[White \"a\\\"b\"]"}, &HeaderText::white, "a\\"},
        {"value ends at NUL", {std::string("[White \"ab\0cd\"]", 15)}, &HeaderText::white, "ab"},
        {"bytes above 127 are kept", {"[White \"J\xfcrgen\"]"}, &HeaderText::white, "J\xfcrgen"},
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
        {"site", {"[Site \"Moscow\"]"}, &HeaderText::site, "Moscow"},
        {"fen", {"[FEN \"8/8/8/8/8/8/8/8 w\"]"}, &HeaderText::fen, "8/8/8/8/8/8/8/8 w"},
        {"black", {"[Black \"B\"]", "[BlackElo \"2700\"]"}, &HeaderText::black, "B"},
        {"variant", {"[Variant \"Chess960\"]"}, &HeaderText::variant, "Chess960"},
        {"Variation is not Variant", {"[Variation \"960\"]"}, &HeaderText::variant, ""},
        {"VariantName is not Variant", {"[VariantName \"960\"]"}, &HeaderText::variant, ""},
    };
    // Parses afresh for each row, so no field can carry over from the row before.
    for (const auto& c : cases) EXPECT_EQ(parsed(c.lines).*(c.field), c.value) << c.name;
}

TEST(HeaderText, TagNames) {
    // The name starts after the first bracket, wherever that stands, past blanks and tabs, and
    // runs to a blank, a tab, a quote or the line end. A closing bracket does not end it:
    // "[White]" is named "White]", which is why that line sets no white in the rules above.
    const std::pair<std::string, std::string> cases[] = {
        {"[White \"A\"]\n", "White"}, {"[ \tICCResult \"x\"]\n", "ICCResult"},
        {"[White]\n", "White]"},      {"[White\n", "White"},
        {"no bracket\n", ""},         {"[\n", ""},
        {"x[Date \"1\"]\n", "Date"},  {std::string("[A\0B \"x\"]\n", 11), std::string("A\0B", 3)},
    };
    for (const auto& [line, name] : cases) EXPECT_EQ(tagName(line), name) << line;
}

TEST(HeaderText, ClassificationLinesByName) {
    // The whole name must match, in its exact case: ECOX, eco and SubVariation all fail. Words
    // inside a value or in move text do not count.
    const std::pair<const char*, bool> cases[] = {
        {"[ECO \"A00\"]\n", true},           {"[Opening \"Sicilian\"]\n", true},
        {"[Variation \"Najdorf\"]\n", true}, {"[ ECO\t\"A00\"]\n", true},
        {"[Event \"ECO C20\"]\n", false},    {"[ECOX \"A00\"]\n", false},
        {"[eco \"A00\"]\n", false},          {"[White \"Opening \"]\n", false},
        {"[SubVariation \"x\"]\n", false},   {"1. e4 ECO \n", false},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(isClassificationLine(line), expected) << line;
}

TEST(HeaderText, KnowsWhichTagsALineNamed) {
    HeaderText h = parsed({"[FEN \"\"]", "[White \"A\"]"});
    EXPECT_TRUE(h.hasTag(Tag::fen));  // an empty value is still a FEN tag
    EXPECT_TRUE(h.hasTag(Tag::white));
    EXPECT_FALSE(h.hasTag(Tag::black));
    // The second parse has only the Black line to go by, so the FEN tag seen by the first must be
    // forgotten.
    h.clearLines();
    h.addLine("[Black \"B\"]\n");
    h.parseTags();
    EXPECT_FALSE(h.hasTag(Tag::fen));
    EXPECT_TRUE(h.hasTag(Tag::black));
}

TEST(HeaderText, FindsATagInTheLinesAsTheyAre) {
    HeaderText h;
    // The last FEN line wins, as with parsed fields, and the FENX line between them must not match
    // on its first three letters.
    for (const char* line : {"[FEN \"first\"]\n", "[FENX \"no\"]\n", "[FEN \"second\"]\n"})
        h.addLine(line);
    EXPECT_EQ(h.findTagValue(Tag::fen), "second");  // no parseTags needed
    EXPECT_EQ(h.findTagValue(Tag::white), std::nullopt);
    h.clearLines();
    h.addLine(std::string("[FEN \"a\0b\"]\n", 13));
    EXPECT_EQ(h.findTagValue(Tag::fen), "a");
    h.clearLines();
    // FEN stands here as a value only; the search goes by tag names, so the answer is nullopt and
    // not an empty string.
    h.addLine("[Event \"FEN\"]\n");
    EXPECT_EQ(h.findTagValue(Tag::fen), std::nullopt);
}

TEST(HeaderText, ParseTagsClearsFieldsNoLineSets) {
    HeaderText h = parsed({"[White \"A\"]", "[Black \"B\"]"});
    h.clearLines();
    EXPECT_EQ(h.white, "A");  // clearing lines keeps the values
    // White has no line any more when the second parse runs, so its old value must give way to an
    // empty one instead of leaking into the next game.
    h.addLine("[Black \"C\"]\n");
    h.parseTags();
    EXPECT_EQ(h.white, "");
    EXPECT_EQ(h.black, "C");
}

TEST(HeaderText, LinesAreKeptAsReadWithoutLimit) {
    HeaderText h;
    // With true as its second argument addLine is given lines without a newline, yet they come
    // back with one. It returns the number of lines held after the call, hence i + 1.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(h.addLine("[Tag" + std::to_string(i) + " \"v\"]", true), i + 1);
    EXPECT_EQ(h.lineCount(), 200);
    EXPECT_EQ(h.lineAt(0), "[Tag0 \"v\"]\n");
    EXPECT_EQ(h.lineAt(199), "[Tag199 \"v\"]\n");
    // Valid indexes run from 0 to lineCount() - 1; one past the end and a negative one both give
    // an empty optional.
    EXPECT_FALSE(h.lineAt(200).has_value());
    EXPECT_FALSE(h.lineAt(-1).has_value());
    // Each of the first two lines is 11 characters long with its newline, so 22 characters cover
    // exactly both, joined in order with nothing between them.
    EXPECT_EQ(h.allLines().substr(0, 22), "[Tag0 \"v\"]\n[Tag1 \"v\"]\n");
}

TEST(HeaderText, CopyTagsCopiesValuesNotLines) {
    HeaderText a = parsed({"[White \"A\"]", "[ECO \"B20\"]"});
    HeaderText b;
    b.copyTags(a);
    EXPECT_EQ(b.white, "A");
    EXPECT_EQ(b.eco, "B20");
    EXPECT_EQ(b.lineCount(), 0);
    // Copying an object onto itself must not empty its fields.
    b.copyTags(b);
    EXPECT_EQ(b.white, "A");
}

}  // namespace
}  // namespace gambix
