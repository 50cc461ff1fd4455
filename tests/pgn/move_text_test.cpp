/*
 * Checks the reduction of PGN move text to bare moves and the comparison built on it.
 * normalizeMoves drops blanks, marks, comments and variations and stops at the result;
 * compareBareMoves and Game::sameMoves then ask whether one game's moves begin another's. Fixed
 * cases show the rules, and random texts compare normalizeMoves with plainNormalize, a simple scan
 * kept here as the reference.
 */
#include <gtest/gtest.h>

#include "pgn/pgn.h"

namespace gambix {
namespace {

TEST(NormalizeMoves, BareMoves) {
    struct Case {
        const char* text;
        const char* bare;
    };
    // A variation ends at the first closing bracket, without counting depth: "(a (b) c) d5" leaves
    // "c)d5". Zeros in 0-0 look like the start of a result and end the scan, so "3. d4" after it
    // is lost, while O-O with letters is kept. Tabs and carriage returns stay.
    const Case cases[] = {
        {"\n1. e4 e5 2. Nf3 {good} Nc6 1-0\n", "1.e4e52.Nf3Nc6"},
        {"\n1.e4 e5 2.Nf3 Nc6 0-1\n", "1.e4e52.Nf3Nc6"},
        {"\n1. e4! e5?? 2. Nf3+ $1 Nc6# (2... d6 3. d4) *\n", "1.e4e52.Nf3Nc6"},
        {"\n12. e4 {x} 12... e5 1/2-1/2\n", "12.e412e5"},
        {"\n1. e4 e5 2. O-O 0-0 3. d4\n", "1.e4e52.O-O"},
        {"\n1-0\n", ""},
        {"\n*\n", ""},
        {"\n1. e4 {unclosed comment", "1.e4"},
        {"\n1. e4 (unclosed variation", "1.e4"},
        {"\n1. e4 (a (b) c) d5", "1.e4c)d5"},
        {"\n1. e8=Q\t\r", "1.e8=Q\t\r"},
    };
    for (const auto& c : cases) EXPECT_EQ(normalizeMoves(c.text), c.bare) << c.text;
}

// The scan as first written, one character at a time, for comparison.
std::string plainNormalize(std::string_view text) {
    std::string bare;
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        char c = text[i];
        // Only three dots in a row go: "12... e5" leaves "12e5", while the single dot of "12." is
        // kept.
        if (c == '.' && i + 2 < n && text[i + 1] == '.' && text[i + 2] == '.') {
            i += 3;
            continue;
        }
        if (i + 1 < n && ((c == '1' && (text[i + 1] == '-' || text[i + 1] == '/')) ||
                          (c == '0' && text[i + 1] == '-')))
            break;
        if (c == '\n' || c == ' ' || c == '!' || c == '?' || c == '+' || c == '#') {
            ++i;
        } else if (c == '$' || c == '*') {
            std::size_t blank = text.find(' ', i);
            // Stops on the blank itself, which the next round drops. A newline does not end the
            // skip.
            i = blank == std::string_view::npos ? n : blank;
        } else if (c == '{' || c == '(') {
            std::size_t close = text.find(c == '{' ? '}' : ')', i);
            i = close == std::string_view::npos ? n : close + 1;
        } else {
            bare.push_back(c);
            ++i;
        }
    }
    return bare;
}

TEST(NormalizeMoves, AgreesWithAPlainScanOnRandomTexts) {
    const std::string alphabet = "10/-.$*{}() \n!?+#eN4x=\r\t\xe9";
    // A fixed seed gives the same texts in every run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int length = static_cast<int>(seed % 40);
        for (int k = 0; k < length; ++k) {
            seed = seed * 1103515245u + 12345u;
            // Takes the upper bits, as the low bits of such a generator repeat after few steps.
            text.push_back(alphabet[(seed >> 16) % alphabet.size()]);
        }
        // Moves the seed on even after an empty text; otherwise a length of 0 would make every
        // later round empty too.
        seed = seed * 1103515245u + 12345u;
        ASSERT_EQ(normalizeMoves(text), plainNormalize(text)) << text;
    }
}

// The result is 0 when the second argument begins the first, and positive when the first runs out
// early. At a difference the sign is the reverse of strcmp's: e4 against d4 is negative.
TEST(CompareMoves, OtherIsEqualOrAPrefix) {
    EXPECT_EQ(compareBareMoves("1.e4e5", "1.e4e5"), 0);
    EXPECT_EQ(compareBareMoves("1.e4e5", "1.e4"), 0);
    EXPECT_EQ(compareBareMoves("1.e4e5", ""), 0);
    EXPECT_GT(compareBareMoves("1.e4", "1.e4e5"), 0);
    EXPECT_LT(compareBareMoves("1.e4e5", "1.d4"), 0);
    EXPECT_NE(compareBareMoves("", std::string(1, '\0')), 0);
}

TEST(CompareMoves, SameMovesOfGamesIgnoresAnnotations) {
    Game a;
    Game b;
    a.moveText = "\n1. e4 e5 {a comment} 2. Nf3! $2 Nc6 1-0\n";
    b.moveText = "\n1.e4 e5 2.Nf3 Nc6 (2... d6) 0-1\n";
    EXPECT_TRUE(a.sameMoves(b));
    EXPECT_TRUE(b.sameMoves(a));
    // A game with only a result has no bare moves, and an empty text begins any other. The
    // relation is therefore one-sided, and the order of the two games matters.
    Game onlyResult;
    onlyResult.moveText = "\n*\n";
    EXPECT_TRUE(a.sameMoves(onlyResult));
    EXPECT_FALSE(onlyResult.sameMoves(a));
}

}  // namespace
}  // namespace gambix
