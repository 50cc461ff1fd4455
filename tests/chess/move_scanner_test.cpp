/*
 * Checks how Board::replay cuts a move text into tokens and decides which of them are moves. The
 * first four tests run tables of texts through expectScans(), which replays each on a new board
 * and compares the return value and the number of positions, so a token wrongly skipped or played
 * shows in the count. The remaining tests look at recorded placements or at the trace. In the
 * tables, a true result means that no move failed, even if the text held none.
 */
#include <gtest/gtest.h>

#include <string>

#include "chess/chess.h"

namespace gambix {
namespace {

std::string lastPlacement(const Board& board) {
    const auto positions = board.positions();
    return positions.empty() ? std::string() : std::string(placementText(positions.back()));
}

struct ScanCase {
    const char* name;
    std::string text;
    bool complete;
    std::size_t positions;
};

void expectScans(const ScanCase& c) {
    Board board;
    EXPECT_EQ(board.replay(c.text, Setup::initial(), nullptr), c.complete) << c.name;
    EXPECT_EQ(board.positions().size(), c.positions) << c.name;
}

// Six half-moves that clear f1 and g1 so that White can castle next. Rows built on it count from
// 6: adding 4. O-O makes 7.
const std::string castled = "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 ";

TEST(MoveScannerTest, SeparatesTokensAndSplitsMoveNumbers) {
    // Marks separate tokens even without blanks: 1. e4{c}e5(1... d5)2.Nf3;x gives e4, e5 and Nf3,
    // so 3 positions, and d5 stays unplayed inside the variation.
    const ScanCase cases[] = {
        {"blanks, tabs, CR and LF separate", "1.\te4\r\ne5\r\n2.  Nf3\n", true, 3},
        {"brackets separate", "1. e4{c}e5(1... d5)2.Nf3;x\n", true, 3},
        {"a token right after the number's dot", "1.e4 e5 2.Nf3\n", true, 3},
        {"numbers in a row", "1.2.e4\n", true, 1},
        {"the last token without a blank after it", "1. e4 e5 2. d4", true, 3},
        {"the last Black token without a blank after it", "1. e4 e5", true, 2},
        {"game without moves", "\n", true, 0},
    };
    for (const ScanCase& c : cases) expectScans(c);
}

TEST(MoveScannerTest, PassesOverCommentsVariationsAndEscapeLines) {
    // In (1. d4 {see (a}) the parenthesis inside the comment must not count; if it did, the
    // variation would stay open, e5 would be swallowed and 1 position would be left instead of 2.
    // An unclosed comment or variation runs to the end of the text, and the replay still counts as
    // complete.
    const ScanCase cases[] = {
        {"comment and variation", "1. e4 e5 2. Nf3 {main} Nc6 3. Bb5 (3. Bc4 Bc5) a6 1/2-1/2\n",
         true, 6},
        {"a variation after a comment", "1. e4 {good} (1. d4 d5) e5\n", true, 2},
        {"a comment after a comment", "1. e4 {a} {b e6} e5\n", true, 2},
        {"semicolon comment to the line end", "1. e4 ; d5 ; e6\ne5\n", true, 2},
        {"semicolon comment on the last line without a line end", "1. e4 ; e5", true, 1},
        {"escape line", "\n%e4 d4\n1. e4\n%\n", true, 1},
        {"% in mid-line is a token, skipped", "1. e4 %d5 e5\n", true, 2},
        {"% after blanks is not an escape", "1. e4\n %d5 e5\n", true, 2},
        {"nested variations", "1. e4 (1. d4 (1. c4) d5) e5\n", true, 2},
        {"deep nesting", "1. e4 " + std::string(5000, '(') + std::string(5000, ')') + " e5\n", true,
         2},
        {"a parenthesis in a comment in a variation does not count", "1. e4 (1. d4 {see (a}) e5\n",
         true, 2},
        {"nor one in a ; comment in a variation", "1. e4 (1. d4 ; a)\nd5) e5\n", true, 2},
        {"% is not special in a variation", "1. e4 (1. d4\n%) e5\n", true, 2},
        {"a stray } and )", "1. e4 } ) e5\n", true, 2},
        {"a comment left open", "1. e4 {never closed\n", true, 1},
        {"a variation left open", "1. e4 (1. d4 e5\n", true, 1},
        {"a megabyte of comment", "{" + std::string(1 << 20, 'x') + "} 1. e4\n", true, 1},
        {"only a comment", "{nothing but a comment}\n", true, 0},
    };
    for (const ScanCase& c : cases) expectScans(c);
}

TEST(MoveScannerTest, TellsTokensApart) {
    // In 1. e4 1-0 e5 the result ends the replay with 1 position, while 21-0 is skipped and e5 is
    // still played. In 1.. e5 the dots give the move to Black though White has not moved. The rows
    // with a zero byte state their length, 11 or 12, because a string built from the literal alone
    // would stop at that byte.
    const ScanCase cases[] = {
        {"a result ends the moves", "1. e4 1-0 e5\n", true, 1},
        {"Black's win", "1. e4 0-1 e5\n", true, 1},
        {"a draw", "1. e4 1/2-1/2 e5\n", true, 1},
        {"the asterisk after White's move", "1. e4 e5 2. Nf3 *\n", true, 3},
        {"the asterisk after Black's move", "1. e4 e5 *\n", true, 2},
        {"a result inside a longer token is skipped", "1. e4 21-0 e5\n", true, 2},
        {"castling after a move number", castled + "4. O-O\n", true, 7},
        {"castling after a comment", castled + "4. d3 {book} Nf6 {0.21} O-O\n", true, 9},
        {"Black after its own move number", "1. e4 1... e5\n", true, 2},
        {"Black after another number", "1. e4 9... e5\n", true, 2},
        {"two dots give the move to Black", "1.. e5\n", true, 1},
        {"one dot changes nothing", "1. e4 2. e5\n", true, 2},
        {"a move number without a move", "1. e4 e5 2.\n", true, 2},
        {"a stray number", "1. e4 12 e5\n", true, 2},
        {"dots without a number are skipped whole", "1. e4 ...e5\n", true, 1},
        {"glyphs and symbols", "1. e4 $1 $2 !? +- = e5 -+\n", true, 2},
        {"e.p. and ep standing alone", "1. e4 a6 2. e5 d5 3. exd6 e.p. Nf6 4. d4 ep\n", true, 7},
        {"a word that is no move", "1. e4 Zugzwang e5\n", true, 2},
        {"bytes above 127 begin no move", "1. e4 \xe9\xe9 e5\n", true, 2},
        {"a zero byte ends a move", std::string("1. e4\0x e5\n", 11), true, 2},
        {"a token that begins with a zero byte", std::string("1. e4 \0x e5\n", 12), true, 2},
        {"a failing move ends the replay", "1. e4 Nd4 2. d4\n", false, 1},
    };
    for (const ScanCase& c : cases) expectScans(c);
}

TEST(MoveScannerTest, LongTokens) {
    // Check marks are cut from the end of a token, so a move of 31
    // characters is still played; from 32 characters on, a token fails.
    const ScanCase cases[] = {
        {"31 characters", "1. Nf3" + std::string(28, '+') + "\n", true, 1},
        {"32 characters", "1. Nf3" + std::string(29, '+') + "\n", false, 0},
        {"1000 characters", "1. " + std::string(1000, 'a') + " e5\n", false, 0},
        {"1000 characters that are no move", "1. e4 " + std::string(1000, '!') + " e5\n", true, 2},
    };
    for (const ScanCase& c : cases) expectScans(c);
}

TEST(MoveScannerTest, CastlingGoesToTheSideToMove) {
    Board board;
    const std::string text = "1. e4 e5 2. Nf3 Nf6 3. Bc4 Bc5 4. d3 { book } O-O { 0.21 } 5. O-O\n";
    ASSERT_TRUE(board.replay(text, Setup::initial(), nullptr));
    // The number of positions would not show who castled, so the placement is compared: the first
    // O-O must have moved Black's king, the second White's.
    EXPECT_EQ(lastPlacement(board), "rnbq1rk1/pppp1ppp/5n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQ1RK1/");
}

TEST(MoveScannerTest, ANullMoveRecordsTheUnchangedBoard) {
    Board board;
    const std::string text = "1. e4 -- 2. d4\n";
    ASSERT_TRUE(board.replay(text, Setup::initial(), nullptr));
    const auto positions = board.positions();
    ASSERT_EQ(positions.size(), 3U);
    // The null move uses up Black's turn and records a position of its own, so the d4 that follows
    // is White's.
    EXPECT_EQ(placementText(positions[1]), placementText(positions[0]));
    EXPECT_EQ(placementText(positions[2]), "rnbqkbnr/pppppppp/8/8/3PP3/8/PPP2PPP/RNBQKBNR/");
}

TEST(MoveScannerTest, AnEmptyTextKeepsThePreviousReplay) {
    Board board;
    ASSERT_TRUE(board.replay("1. e4 e5\n", Setup::initial(), nullptr));
    TextTrace trace;
    // An empty text is turned away before the board is set up, so the trace stops after its first
    // line. A text of one line end is different: it completes with no positions.
    EXPECT_FALSE(board.replay("", Setup::initial(), &trace));
    EXPECT_EQ(trace.text(), "Parsing moves...\n");
    EXPECT_EQ(board.positions().size(), 2U);
}

TEST(MoveScannerTest, EachReplayStartsFromTheInitialPosition) {
    Board board;
    ASSERT_TRUE(board.replay("1. d4 d5\n", Setup::initial(), nullptr));
    ASSERT_TRUE(board.replay("1. e4\n", Setup::initial(), nullptr));
    // One position, not three: a new replay drops the earlier positions too.
    ASSERT_EQ(board.positions().size(), 1U);
    EXPECT_EQ(lastPlacement(board), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR/");
}

TEST(MoveScannerTest, AReplayReadsOnlyTheTextItIsGiven) {
    // A beginning of a longer text, cut inside a token and after one: the
    // replay ends at the cut, as at the end of a text of that length.
    const std::string whole = "1. e4 e5 2. Nf3 Nc6\n";
    // Length 7 leaves "1. e4 e" and length 14 leaves "1. e4 e5 2. Nf", so the last token is a
    // fragment and fails. Reading one character past the cut would complete it to e5 or Nf3, and
    // the replay would succeed.
    const struct {
        std::size_t length;
        bool complete;
        std::size_t positions;
    } cases[] = {{5, true, 1}, {7, false, 1}, {8, true, 2}, {14, false, 2}, {15, true, 3}};
    for (const auto& c : cases) {
        Board board;
        TextTrace trace;
        const std::string_view beginning = std::string_view(whole).substr(0, c.length);
        EXPECT_EQ(board.replay(beginning, Setup::initial(), &trace), c.complete) << c.length;
        EXPECT_EQ(board.positions().size(), c.positions) << c.length;
        EXPECT_NE(trace.text().find("Moves:\n" + std::string(beginning) + "\nExecute move #1 ="),
                  std::string::npos)
            << c.length;
    }
}

TEST(MoveScannerTest, TraceCountsPositionsAndShowsOnlyMoves) {
    // A null move, a move number, a glyph and the result print no
    // "Execute move" line; the null move's position is counted all the same.
    Board board;
    const std::string text = "1. e4 -- 2. d4 $1 *\n";
    TextTrace trace;
    EXPECT_TRUE(board.replay(text, Setup::initial(), &trace));
    const std::string steps = "execute (3)\nexecute (4a)\nexecute (4)\nexecute (5)\nexecute (6)\n";
    // The null move repeats the FEN line before it and takes number 2 without printing it, so d4
    // is #3. The empty line after the moves arises because the text's own line end is followed by
    // one more.
    EXPECT_EQ(trace.text(),
              "Parsing moves...\n"
              "Initializing board...\n"
              "Copying move buffer.\n"
              "Moves:\n1. e4 -- 2. d4 $1 *\n\n"
              "Execute move #1 = [e4]\n" +
                  steps +
                  "FEN = rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR/\n"
                  "FEN = rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR/\n"
                  "Execute move #3 = [d4]\n" +
                  steps + "FEN = rnbqkbnr/pppppppp/8/8/3PP3/8/PPP2PPP/RNBQKBNR/\n");
}

TEST(MoveScannerTest, TraceOfAFailingReplay) {
    Board board;
    const std::string text = "1. e4 Nd4\n";
    TextTrace trace;
    EXPECT_FALSE(board.replay(text, Setup::initial(), &trace));
    // No black knight reaches d4, traced as row 8 - 4 = 4, column 3. The closing line with the
    // side's name comes from the replay; a failing executeMove called directly does not print it.
    EXPECT_EQ(trace.text(),
              "Parsing moves...\n"
              "Initializing board...\n"
              "Copying move buffer.\n"
              "Moves:\n1. e4 Nd4\n\n"
              "Execute move #1 = [e4]\n"
              "execute (3)\nexecute (4a)\nexecute (4)\nexecute (5)\nexecute (6)\n"
              "FEN = rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR/\n"
              "Execute move #2 = [Nd4]\n"
              "Unable to locate source chess man [2->4,3].\n"
              "execute (3)\nexecute (4a)\nexecute (4)\nexecute (5)\nexecute (6)\n"
              "BLACK Move execution failed [Nd4]\n");
}

TEST(MoveScannerTest, TraceOfAFailingWhiteMoveNamesItWhole) {
    Board board;
    // Forty characters are over the limit, yet the token begins like a pawn move and so is
    // executed and fails instead of being skipped.
    const std::string token(40, 'a');
    const std::string text = "1. " + token + " e5\n";
    TextTrace trace;
    EXPECT_FALSE(board.replay(text, Setup::initial(), &trace));
    const std::string& traced = trace.text();
    EXPECT_NE(traced.find("Execute move #1 = [" + token + "]\n"), std::string::npos);
    EXPECT_TRUE(traced.ends_with("WHITE Move execution failed [" + token + "]\n")) << traced;
}

}  // namespace
}  // namespace gambix
