/*
 * Checks how Board::executeMove plays a single token: which man it picks, what it takes off the
 * board and what it leaves alone. The tests set up a board with play(), from a FEN, or man by man
 * after clear(), execute tokens for a stated side and compare the last recorded placement. Where
 * that says too little, they count men or positions, or compare the text a TextTrace gathered.
 * Several expected results are illegal in chess and pin the engine's own rules.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess/chess.h"

namespace gambix {
namespace {

// Gives an empty string when nothing was recorded, so the comparison fails instead of back() being
// called on an empty list. The text is copied because the list is local to this function.
std::string lastPlacement(const Board& board) {
    const auto positions = board.positions();
    return positions.empty() ? std::string() : std::string(placementText(positions.back()));
}

// Plays tokens from the initial position, White first, stopping at the
// first that fails; returns how many were played.
std::size_t play(Board& board, const std::vector<std::string>& tokens) {
    board.setUpInitialPosition();
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        // The side follows from the index alone: token 0 is White's, token 1 Black's. A result
        // takes up a turn as well, so in e4, 1-0, 1/2-1/2 the last token is executed for White.
        const ManColour side = i % 2 == 0 ? ManColour::white : ManColour::black;
        if (!board.executeMove(tokens[i], side, nullptr)) return i;
    }
    return tokens.size();
}

struct MoveCase {
    const char* name;
    std::vector<std::string> tokens;
    const char* placement;  // after the last token
};

TEST(MoveExecutionTest, PlaysMovesAsTheRulesSay) {
    // In the pinned-knight row the bishop on b4 holds the c3 knight to the king on e1, so Ne2 is
    // played from g1. With two free knights, b1 and f3 both reach d2 and the one from b1 goes. Ba3
    // takes the c1 bishop past the pawn on b2, which stays.
    const MoveCase cases[] = {
        {"pawn two squares when none stands one back",
         {"e4"},
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR/"},
        {"pawn one square", {"e3"}, "rnbqkbnr/pppppppp/8/8/8/4P3/PPPP1PPP/RNBQKBNR/"},
        {"the knight that can jump there",
         {"Nf3"},
         "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R/"},
        {"queen's knight", {"Nc3"}, "rnbqkbnr/pppppppp/8/8/8/2N5/PPPPPPPP/R1BQKBNR/"},
        {"short castling with check mark",
         {"e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5", "O-O+"},
         "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1/"},
        {"short castling with zeros",
         {"e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5", "0-0"},
         "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1/"},
        {"long castling with zeros for Black",
         {"d4", "d5", "e4", "Nc6", "e5", "Bf5", "f4", "Qd7", "g4", "0-0-0"},
         "2kr1bnr/pppqpppp/2n5/3pPb2/3P1PP1/8/PPP4P/RNBQKBNR/"},
        {"en passant",
         {"e4", "a6", "e5", "d5", "exd6"},
         "rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR/"},
        {"en passant written with ep",
         {"e4", "a6", "e5", "d5", "exd6ep"},
         "rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR/"},
        {"two knights can go: the first in the list",
         {"Nf3", "e5", "d3", "d5", "Nd2"},
         "rnbqkbnr/ppp2ppp/8/3pp3/8/3P1N2/PPPNPPPP/R1BQKB1R/"},
        {"a pinned knight stays: the other one goes",
         {"d4", "Nf6", "c4", "e6", "Nc3", "Bb4", "e3", "O-O", "Ne2"},
         "rnbq1rk1/pppp1ppp/4pn2/8/1bPP4/2N1P3/PP2NPPP/R1BQKB1R/"},
        {"a lone bishop moves through men",
         {"Ba3"},
         "rnbqkbnr/pppppppp/8/8/8/B7/PPPPPPPP/RN1QKBNR/"},
        {"a named source square moves whatever stands there",
         {"e2-e4", "Ng8-f6", "Ng1f3"},
         "rnbqkb1r/pppppppp/5n2/8/4P3/5N2/PPPP1PPP/RNBQKB1R/"},
        {"results change nothing",
         {"e4", "1-0", "1/2-1/2", "21-0"},
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR/"},
    };
    for (const MoveCase& c : cases) {
        Board board;
        EXPECT_EQ(play(board, c.tokens), c.tokens.size()) << c.name;
        EXPECT_EQ(lastPlacement(board), c.placement) << c.name;
    }
}

TEST(MoveExecutionTest, ResultsRecordNoPosition) {
    Board board;
    // The count below needs all four tokens accepted: a run that stopped after e4 would also have
    // one position.
    ASSERT_EQ(play(board, {"e4", "1-0", "1/2-1/2", "21-0"}), 4U);
    EXPECT_EQ(board.positions().size(), 1U);
}

// The equals sign may be missing and a check mark may follow, but the piece letter has to be a
// capital: with e8=q the move still succeeds and the pawn stands on e8 as a pawn.
TEST(MoveExecutionTest, Promotion) {
    const struct {
        const char* token;
        const char* placement;
    } cases[] = {
        {"e8=Q", "4Q2k/8/8/8/8/8/8/K7/"}, {"e8Q", "4Q2k/8/8/8/8/8/8/K7/"},
        {"e8Q+", "4Q2k/8/8/8/8/8/8/K7/"}, {"e8=N", "4N2k/8/8/8/8/8/8/K7/"},
        {"e8=q", "4P2k/8/8/8/8/8/8/K7/"},  // a lower-case letter names no piece
    };
    for (const auto& c : cases) {
        Board board;
        board.clear();
        board.addMan(Square::named('e', '7'), ManColour::white, ManKind::pawn);
        board.addMan(Square::named('h', '8'), ManColour::black, ManKind::king);
        board.addMan(Square::named('a', '1'), ManColour::white, ManKind::king);
        EXPECT_TRUE(board.executeMove(c.token, ManColour::white, nullptr)) << c.token;
        EXPECT_EQ(lastPlacement(board), c.placement) << c.token;
    }
}

TEST(MoveExecutionTest, CapturesTakeWhateverStandsOnTheTarget) {
    // The king takes on e2, first a Black man, then a White one.
    for (const ManColour colour : {ManColour::black, ManColour::white}) {
        Board board;
        board.clear();
        board.addMan(Square::named('e', '1'), ManColour::white, ManKind::king);
        board.addMan(Square::named('e', '2'), colour, ManKind::knight);
        board.addMan(Square::named('e', '8'), ManColour::black, ManKind::king);
        ASSERT_TRUE(board.executeMove("Kxe2", ManColour::white, nullptr));
        EXPECT_EQ(lastPlacement(board), "4k3/8/8/8/8/8/4K3/8/");
        // Three men were added and one was taken. The count looks at the list of men itself, not
        // only at its picture in the placement.
        EXPECT_EQ(board.men().size(), 2U);
    }
}

TEST(MoveExecutionTest, CastlingRemovesAManLeftOnTheKingsSquare) {
    Board board;
    board.clear();
    board.addMan(Square::named('e', '1'), ManColour::white, ManKind::king);
    board.addMan(Square::named('h', '1'), ManColour::white, ManKind::rook);
    board.addMan(Square::named('g', '1'), ManColour::white, ManKind::knight);
    ASSERT_TRUE(board.executeMove("O-O", ManColour::white, nullptr));
    EXPECT_EQ(lastPlacement(board), "8/8/8/8/8/8/8/5RK1/");
}

// Both rooks can reach d1; the king stands on e8 to keep the way from h1 open. The order of the
// addMan calls decides, so swapping them would change which rook moves.
TEST(MoveExecutionTest, TheFirstRookWithAClearLineMoves) {
    Board board;
    board.clear();
    board.addMan(Square::named('a', '1'), ManColour::white, ManKind::rook);
    board.addMan(Square::named('h', '1'), ManColour::white, ManKind::rook);
    board.addMan(Square::named('e', '8'), ManColour::white, ManKind::king);
    ASSERT_TRUE(board.executeMove("Rd1", ManColour::white, nullptr));
    EXPECT_EQ(lastPlacement(board), "4K3/8/8/8/8/8/8/3R3R/");
}

// Both bishops stand on the long diagonal with d4 between them. The pawn on b2 shuts off a1, so
// the one on h8 goes, although it is second in the list. The move is played without any king on
// the board.
TEST(MoveExecutionTest, AmongBishopsTheOneWithAClearLineMoves) {
    Board board;
    board.clear();
    board.addMan(Square::named('a', '1'), ManColour::white,
                 ManKind::bishop);  // a1, first in the list
    board.addMan(Square::named('h', '8'), ManColour::white, ManKind::bishop);  // h8
    board.addMan(Square::named('b', '2'), ManColour::black, ManKind::pawn);    // b2 blocks a1
    ASSERT_TRUE(board.executeMove("Bd4", ManColour::white, nullptr));
    EXPECT_EQ(lastPlacement(board), "8/8/8/8/3B4/8/1p6/B7/");
}

TEST(MoveExecutionTest, ABishopSentOffTheBoardIsNotTakenForAHintedOne) {
    // "Bb9" sends the c8 bishop to row -1, off the board; "Bd6" names no
    // row, and a row not named matches no man, so the bishop that reaches
    // d6 plays it.
    Board board;
    ASSERT_EQ(play(board, {"e4", "Bb9", "d4", "Bd6"}), 4u);
    // Bb9 has left c8 empty, and d6 holds the f8 bishop, which got there past the pawn still
    // standing on e7.
    EXPECT_EQ(lastPlacement(board), "rn1qk1nr/pppppppp/3b4/8/3PP3/8/PPP2PPP/RNBQKBNR/");
}

TEST(MoveExecutionTest, HintsAreReadByAllFourSearches) {
    // The men on the named file or rank are tried in list order: the first
    // that can make the move plays it; when none can, the first of them.
    struct Case {
        const char* name;
        const char* fen;
        const char* token;
        const char* placement;
    };
    // In R8xh2 both rooks stand on the eighth rank, but only the one on h8 has the target on its
    // line. In Nbd2 the rook on b8 pins the b3 knight to the king on b2, so b1 moves. R8h2 shows
    // the fallback: the rook from a8 lands on h2 although no rook move leads there, and the h1
    // rook, which could go, stays.
    const Case cases[] = {
        {"rook: the one on the rank that reaches the target", "R6R/8/8/8/8/8/7p/k3K3 w", "R8xh2",
         "R7/8/8/8/8/8/7R/k3K3/"},
        {"bishop: rank hint", "8/B2B4/8/8/8/8/8/k3K3 w", "B7e6", "8/B7/4B3/8/8/8/8/k3K3/"},
        {"bishop: file hint", "8/8/8/8/6p1/7B/8/k2BK3 w", "Bdxg4", "8/8/8/8/6B1/7B/8/k3K3/"},
        {"knight: not the pinned one", "1r5k/8/8/8/8/1N6/1K6/1N6 w", "Nbd2",
         "1r5k/8/8/8/8/1N6/1K1N4/8/"},
        {"queen: not the blocked one", "7k/3Q4/8/3p4/8/8/8/3QK3 w", "Qdd4",
         "7k/3Q4/8/3p4/3Q4/8/8/4K3/"},
        {"none on the rank can: the first there moves", "R7/8/8/8/8/8/8/k3K2R w", "R8h2",
         "8/8/8/8/8/8/7R/k3K2R/"},
        {"none on the rank: the search without hint", "7k/8/8/8/8/1N6/8/4K3 w", "N1d2",
         "7k/8/8/8/8/8/3N4/4K3/"},
    };
    for (const Case& c : cases) {
        Board board;
        ManColour side = ManColour::white;
        ASSERT_TRUE(board.setUpPosition(c.fen, side)) << c.name;
        ASSERT_TRUE(board.executeMove(c.token, side, nullptr)) << c.name;
        EXPECT_EQ(lastPlacement(board), c.placement) << c.name;
    }
}

TEST(MoveExecutionTest, FailedMovesAndBadTokens) {
    // A knight move to an occupied square no knight reaches: the man there
    // is removed, then the move fails.
    {
        Board board;
        board.setUpInitialPosition();
        EXPECT_FALSE(board.executeMove("Nd7", ManColour::white, nullptr));
        // One fewer than the initial 32: the black pawn on d7 is gone. A failed move can therefore
        // leave the board changed.
        EXPECT_EQ(board.men().size(), 31U);
        EXPECT_EQ(board.findMan(Square::named('d', '7')), nullptr);
        EXPECT_TRUE(board.positions().empty());
    }
    // Tokens that fail at once and change nothing; none reads outside the
    // token (the sanitizer build checks that).
    const std::string tooLong(32, 'a');
    for (const std::string& token :
         {std::string("e"), std::string(""), tooLong, std::string("=Q"), std::string("aQ"),
          std::string("ep"), std::string("e=Q"), std::string("Q+")}) {
        Board board;
        board.setUpInitialPosition();
        EXPECT_FALSE(board.executeMove(token, ManColour::white, nullptr)) << token;
        EXPECT_EQ(board.men().size(), 32U) << token;
    }
    // Squares off the board, men that are not there, bytes above 127: the
    // move fails or sends a man off the board, and every text stays whole.
    for (const std::string token : {"Qd4", "Kz9", "e9", "a0", "Nb0", "Rxh9", "\xe9\xe9",
                                    "N\xff"
                                    "d2",
                                    "Bb5x", "xx", "O-O-O-O", "Ke2e4x", "h1=Q"}) {
        Board board;
        board.setUpInitialPosition();
        // The result is left unchecked, since either outcome is allowed. When both sides fail, no
        // position is recorded and the loop below checks nothing.
        board.executeMove(token, ManColour::white, nullptr);
        board.executeMove(token, ManColour::black, nullptr);
        for (const FENString& fen : board.positions()) {
            const std::string_view text = placementText(fen);
            // A placement text closes each of its eight rows with a slash, the last included, so a
            // man off the board must not add or remove a row.
            EXPECT_EQ(std::count(text.begin(), text.end(), '/'), 8) << token;
        }
    }
}

TEST(MoveExecutionTest, TraceOfAMoveAndOfAFailedSearch) {
    Board board;
    board.setUpInitialPosition();
    TextTrace trace;
    ASSERT_TRUE(board.executeMove("e4", ManColour::white, &trace));
    // No black knight reaches c3. The trace gives the target as row and column counted from 0,
    // with the eighth rank as row 0: c3 is row 8 - 3 = 5, column 2. No position is recorded, so no
    // FEN line follows.
    ASSERT_FALSE(board.executeMove("Nc3", ManColour::black, &trace));
    EXPECT_EQ(trace.text(),
              "Execute move #1 = [e4]\n"
              "execute (3)\nexecute (4a)\nexecute (4)\nexecute (5)\nexecute (6)\n"
              "FEN = rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR/\n"
              "Execute move #2 = [Nc3]\n"
              "Unable to locate source chess man [2->5,2].\n"
              "execute (3)\nexecute (4a)\nexecute (4)\nexecute (5)\nexecute (6)\n");
}

TEST(MoveExecutionTest, ALongTokenIsTracedWholeAndChangesNothing) {
    Board board;
    board.setUpInitialPosition();
    // Forty-three characters that begin like the playable Nf3. The token is refused before any
    // step is traced, so the opening line stands alone.
    const std::string token = "Nf3" + std::string(40, 'x');
    TextTrace trace;
    EXPECT_FALSE(board.executeMove(token, ManColour::white, &trace));
    EXPECT_EQ(trace.text(), "Execute move #1 = [" + token + "]\n");
    EXPECT_EQ(board.men().size(), 32U);
}

}  // namespace
}  // namespace gambix
