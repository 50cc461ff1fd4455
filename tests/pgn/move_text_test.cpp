#include <gtest/gtest.h>

#include "pgn/pgn.h"

namespace gambix {
namespace {

TEST(NormalizeMoves, BareMoves) {
    struct Case {
        const char* text;
        const char* bare;
    };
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

TEST(CompareMoves, OtherIsEqualOrAPrefix) {
    EXPECT_EQ(compareBareMoves("1.e4e5", "1.e4e5"), 0);
    EXPECT_EQ(compareBareMoves("1.e4e5", "1.e4"), 0);
    EXPECT_EQ(compareBareMoves("1.e4e5", ""), 0);
    EXPECT_GT(compareBareMoves("1.e4", "1.e4e5"), 0);
    EXPECT_LT(compareBareMoves("1.e4e5", "1.d4"), 0);
    EXPECT_NE(compareBareMoves("", std::string(1, '\0')), 0);
}

TEST(CompareMoves, SameMovesOfGamesIgnoresAnnotations) {
    PGNGameReader a;
    PGNGameReader b;
    a.moveText = "\n1. e4 e5 {a comment} 2. Nf3! $2 Nc6 1-0\n";
    b.moveText = "\n1.e4 e5 2.Nf3 Nc6 (2... d6) 0-1\n";
    EXPECT_TRUE(a.sameMoves(b));
    EXPECT_TRUE(b.sameMoves(a));
    PGNGameReader onlyResult;
    onlyResult.moveText = "\n*\n";
    EXPECT_TRUE(a.sameMoves(onlyResult));
    EXPECT_FALSE(onlyResult.sameMoves(a));
}

}  // namespace
}  // namespace gambix
