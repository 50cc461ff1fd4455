/*
 * Runs readSanMove on literal tokens and compares the SanMove it returns with expected values. The
 * first test takes tokens of the ordinary form and checks their fields one by one. The second
 * takes results, castling and rejected tokens, where the form and the castling side matter. The
 * last shows where a token ends when its string holds a zero byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "chess/chess.h"

namespace gambix {
namespace {

using Form = SanMove::Form;

// What a token says, field by field, before any board is looked at.
TEST(SanMoveTest, ReadsTheFieldsOfAToken) {
    constexpr std::int32_t noFile = SanMove::noFile;
    constexpr std::int32_t noRank = SanMove::noRank;
    const Square e4 = Square::named('e', '4');
    // Hints count from zero: in "Qh4xe1+" the h gives file hint 7 and the 4 gives rank hint 3. A
    // part the token leaves out is expected as noFile, noRank or ManKind::none.
    struct Case {
        std::string token;
        ManKind kind;
        Square target;
        std::int32_t fileHint;
        std::int32_t rankHint;
        bool capture;
        ManKind promotion;
    };
    // An ordinary form does not promise a square on the board: "Kz9" yields 'z' - 'a' = 25 and '9'
    // - '1' = 8. A promotion letter counts in upper case alone, so "e8=q" keeps its target and
    // promotes to nothing.
    const Case cases[] = {
        {"e4", ManKind::pawn, e4, noFile, noRank, false, ManKind::none},
        {"Nf3", ManKind::knight, Square::named('f', '3'), noFile, noRank, false, ManKind::none},
        {"exd5", ManKind::pawn, Square::named('d', '5'), 4, noRank, true, ManKind::none},
        // A pawn's rank hint needs a fifth character: "e2e4" names the file alone.
        {"e2e4", ManKind::pawn, e4, 4, noRank, false, ManKind::none},
        {"e2-e4", ManKind::pawn, e4, 4, 1, false, ManKind::none},
        {"Ng1f3", ManKind::knight, Square::named('f', '3'), 6, 0, false, ManKind::none},
        {"Nbd2", ManKind::knight, Square::named('d', '2'), 1, noRank, false, ManKind::none},
        {"R8xh2", ManKind::rook, Square::named('h', '2'), noFile, 7, true, ManKind::none},
        {"Bdxg4", ManKind::bishop, Square::named('g', '4'), 3, noRank, true, ManKind::none},
        {"Qh4xe1+", ManKind::queen, Square::named('e', '1'), 7, 3, true, ManKind::none},
        {"e8=Q", ManKind::pawn, Square::named('e', '8'), noFile, noRank, false, ManKind::queen},
        {"e8Q+", ManKind::pawn, Square::named('e', '8'), noFile, noRank, false, ManKind::queen},
        {"dxe8=N#", ManKind::pawn, Square::named('e', '8'), 3, noRank, true, ManKind::knight},
        {"e8=q", ManKind::pawn, Square::named('e', '8'), noFile, noRank, false, ManKind::none},
        {"exd6ep", ManKind::pawn, Square::named('d', '6'), 4, noRank, true, ManKind::none},
        {"Kz9", ManKind::king, Square(25, 8), noFile, noRank, false, ManKind::none},
        // The target is read from the end: a last 'x' stands for its rank.
        {"Bb5x", ManKind::bishop, Square::named('5', 'x'), 1, noRank, true, ManKind::none},
        // An 'x' after the target is no capture.
        {"e8=Qx", ManKind::pawn, Square::named('e', '8'), noFile, noRank, false, ManKind::queen},
        // A rank digit '9' gives the value of no hint.
        {"Na9d2", ManKind::knight, Square::named('d', '2'), 0, noRank, false, ManKind::none},
        {"e9-e4", ManKind::pawn, e4, 4, noRank, false, ManKind::none},
    };
    for (const Case& c : cases) {
        const SanMove move = readSanMove(c.token);
        // A wrong form ends the test here, as the field checks below are meant for an ordinary
        // move.
        ASSERT_EQ(move.form, Form::ordinary) << c.token;
        EXPECT_EQ(move.text, c.token) << c.token;
        EXPECT_EQ(move.kind, c.kind) << c.token;
        EXPECT_EQ(move.target, c.target) << c.token;
        EXPECT_EQ(move.fileHint, c.fileHint) << c.token;
        EXPECT_EQ(move.rankHint, c.rankHint) << c.token;
        EXPECT_EQ(move.capture, c.capture) << c.token;
        EXPECT_EQ(move.promotion, c.promotion) << c.token;
        // Both hints are needed to name a source square: "Ng1f3" has 6 and 0, while "Nbd2" and
        // "R8xh2" each give one half.
        EXPECT_EQ(move.namesSource(), c.fileHint != noFile && c.rankHint != noRank) << c.token;
    }
}

TEST(SanMoveTest, ResultsCastlingAndRejectedTokens) {
    struct Case {
        std::string token;
        Form form;
        bool longCastling;
    };
    // A target needs two characters. "e=Q" and "aQ" leave one once the promotion is taken off, and
    // "=Q" leaves none.
    const Case cases[] = {
        {"1-0", Form::result, false},
        {"21-0", Form::result, false},
        {"1/2-1/2", Form::result, false},
        {"O-O", Form::castling, false},
        {"0-0+", Form::castling, false},
        {"O-O-O", Form::castling, true},
        {"0-0-0#", Form::castling, true},
        {"O-O-O-O", Form::castling, true},
        {"e", Form::rejected, false},
        {"", Form::rejected, false},
        {std::string(32, 'a'), Form::rejected, false},
        {"=Q", Form::rejected, false},
        {"e=Q", Form::rejected, false},
        {"aQ", Form::rejected, false},
        {"ep", Form::rejected, false},
    };
    for (const Case& c : cases) {
        const SanMove move = readSanMove(c.token);
        EXPECT_EQ(move.form, c.form) << c.token;
        EXPECT_EQ(move.longCastling, c.longCastling) << c.token;
    }
}

TEST(SanMoveTest, ATokenReadsUpToAZeroByte) {
    // The length 8 is passed because a string built from the literal alone would stop at the zero
    // byte and lose the tail under test.
    const SanMove move = readSanMove(std::string("Nf3\0-O-O", 8));
    EXPECT_EQ(move.form, Form::ordinary);
    EXPECT_EQ(move.text, "Nf3");
    EXPECT_EQ(move.target, Square::named('f', '3'));
    // The 31 characters before a zero byte are a token short enough.
    const std::string padded = "Nf3" + std::string(28, '+') + std::string(1, '\0') + "xx";
    // The string has 3 + 28 + 1 + 2 = 34 bytes, more than the 32 rejected above, so the length
    // must be taken up to the zero byte.
    EXPECT_EQ(readSanMove(padded).form, Form::ordinary);
}

}  // namespace
}  // namespace gambix
