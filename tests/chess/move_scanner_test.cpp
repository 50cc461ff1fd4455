#include <gtest/gtest.h>

#include <string>

#include "chess/chess.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

std::string lastPlacement(const PGNGameParser& parser) {
    const auto positions = parser.positions();
    return positions.empty() ? std::string() : std::string(placementText(positions.back()));
}

struct ScanCase {
    const char* name;
    std::string text;
    bool complete;
    std::size_t positions;
};

TEST(MoveScannerTest, ReadsMovesAsTheScanRulesSay) {
    const std::string castled = "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 ";
    const ScanCase cases[] = {
        {"comment, variation and result",
         "1. e4 e5 2. Nf3 {main line} Nc6 3. Bb5 (3. Bc4 Bc5) a6 1/2-1/2\n", true, 6},
        {"token right after the move number", "1.e4 e5 2.Nf3\n", true, 3},
        {"two blanks after the move number", "1.  e4\n", true, 1},
        {"Black after its own move number", "1. e4 1... e5\n", true, 2},
        {"Black after another number", "1. e4 9... e5\n", true, 2},
        {"Black after a comment", "10. e4 {comment} 10... e5\n", true, 2},
        {"Black after a variation", "10. e4 (10. d4) 10... e5\n", true, 2},
        {"one glyph after White's move", "1. e4 $1 e5\n", true, 2},
        {"two glyphs after White's move", "1. e4 $1 $2 e5\n", false, 1},
        {"asterisk after White's move", "1. e4 *\n", false, 1},
        {"asterisk after Black's move", "1. e4 e5 *\n", true, 2},
        {"semicolon comment up to the next semicolon", "; comment ; 2. d4\n", true, 1},
        {"last White move without a blank after it", "1. e4 e5 2. d4", true, 2},
        {"last Black move without a blank after it", "1. e4 e5", true, 2},
        {"castling after a move number", castled + "4. O-O\n", true, 7},
        {"castling after a comment without a number", castled + "{c} O-O\n", true, 6},
        {"game without moves", "\n", true, 0},
        {"unclosed comment", "1. e4 {never closed\n", true, 1},
        {"unclosed variation", "1. e4 (1. d4 e5\n", true, 1},
        {"nested variations", "1. e4 " + std::string(5000, '(') + std::string(5000, ')') + " e5\n",
         true, 2},
        {"braces inside a variation are not special", "1. e4 ({)} 1... e5\n", true, 2},
        {"a megabyte of comment", "{" + std::string(1 << 20, 'x') + "} 1. e4\n", true, 1},
        {"only a comment", "{nothing but a comment}\n", true, 0},
        {"a token of 40 characters", "1. " + std::string(40, 'a') + " e5\n", false, 0},
        {"a zero byte ends a token", std::string("1. e4\0x e5\n", 11), true, 2},
        {"bytes above 127", "1. e4 \xe9\xe9 e5\n", false, 1},
        {"a zero byte first in Black's token", std::string("1. e4 \0x e5\n", 12), true, 2},
        // The token after Black's number reads as empty, so Black's reply
        // is looked for right after it, and the "*" there fails.
        {"a zero byte first after Black's number", std::string("1. e4 1... \0x *\n", 16), false, 1},
    };
    for (const ScanCase& c : cases) {
        PGNGameParser parser;
        parser.moveText = c.text;
        EXPECT_EQ(parser.playMoveText(false), c.complete) << c.name;
        EXPECT_EQ(parser.positions().size(), c.positions) << c.name;
    }
}

TEST(MoveScannerTest, CastlingTokenIsPlayed) {
    PGNGameParser parser;
    parser.moveText = "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. O-O Nf6\n";
    ASSERT_TRUE(parser.playMoveText(false));
    EXPECT_EQ(lastPlacement(parser), "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1/");
}

TEST(MoveScannerTest, AnEmptyTextKeepsThePreviousReplay) {
    PGNGameParser parser;
    parser.moveText = "1. e4 e5\n";
    ASSERT_TRUE(parser.playMoveText(false));
    parser.moveText.clear();
    testing::ConsoleCapture capture;
    EXPECT_FALSE(parser.playMoveText(true));
    EXPECT_EQ(capture.text(), "Parsing moves...\n");
    EXPECT_EQ(parser.positions().size(), 2U);
}

TEST(MoveScannerTest, EachReplayStartsFromTheInitialPosition) {
    PGNGameParser parser;
    parser.moveText = "1. d4 d5\n";
    ASSERT_TRUE(parser.playMoveText(false));
    parser.moveText = "1. e4\n";
    ASSERT_TRUE(parser.playMoveText(false));
    ASSERT_EQ(parser.positions().size(), 1U);
    EXPECT_EQ(lastPlacement(parser), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR/");
}

TEST(MoveScannerTest, TraceOfAFailingReplay) {
    PGNGameParser parser;
    parser.moveText = "1. e4 $1 $2 e5\n";
    testing::ConsoleCapture capture;
    EXPECT_FALSE(parser.playMoveText(true));
    EXPECT_EQ(capture.text(),
              "Parsing moves...\n"
              "Initializing board...\n"
              "Copying move buffer.\n"
              "Moves:\n1. e4 $1 $2 e5\n\n"
              "Execute move #1 = [e4]\n"
              "execute (3)\nexecute (4a)\nexecute (4)\nexecute (5)\nexecute (6)\n"
              "FEN = rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR/\n"
              "Execute move #2 = [$2]\n"
              "execute (3)\nexecute (4a)\nexecute (4)\nexecute (5)\nexecute (6)\n"
              "BLACK Move execution failed [$2]\n");
}

TEST(MoveScannerTest, TraceOfAFailingWhiteMoveNamesItWhole) {
    PGNGameParser parser;
    const std::string token(40, 'a');
    parser.moveText = "1. " + token + " e5\n";
    testing::ConsoleCapture capture;
    EXPECT_FALSE(parser.playMoveText(true));
    const std::string trace = capture.text();
    EXPECT_NE(trace.find("Execute move #1 = [" + token + "]\n"), std::string::npos);
    EXPECT_TRUE(trace.ends_with("WHITE Move execution failed [" + token + "]\n")) << trace;
}

}  // namespace
}  // namespace gambix
