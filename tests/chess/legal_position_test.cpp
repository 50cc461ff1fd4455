/*
 * Tests LegalPosition, which reads a full FEN, plays SAN tokens under the rules of chess and says
 * by a MoveFault why a token was refused. Move generation is compared with known perft counts.
 * Token tests start from a FEN or the initial position, play some preparing moves with playSan and
 * then try one token, comparing the position through fen() before and after. The last tests cover
 * mate and stalemate, the FENs that are accepted with the form in which they are written back, and
 * those that are refused.
 */
#include "chess/legal_position.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace gambix {
namespace {

// Reports a bad FEN as a test failure and then returns the initial position, so the caller can go
// on with a usable value. ASSERT macros cannot be used here, because they return without a value.
LegalPosition positionOf(const std::string& fen, bool chess960 = false) {
    const std::optional<LegalPosition> position = LegalPosition::fromFen(fen, chess960);
    EXPECT_TRUE(position.has_value()) << fen;
    return position.value_or(LegalPosition::initial());
}

// Published perft counts. The depths keep each row near a second in the
// sanitizer build.
TEST(LegalPositionTest, PerftMatchesPublishedCounts) {
    // The length of counts sets how deep a row is searched, and entry 0 belongs to depth 1. A row
    // needs at least three entries, because the second check reads counts[2].
    struct Case {
        const char* name;
        const char* fen;
        bool chess960;
        std::vector<std::uint64_t> counts;  // depth 1, 2, ...
    };
    // The two rows for position 4 are one position with the colours exchanged, so their equal
    // counts show that White's and Black's moves are generated alike. The five 960 rows name
    // castling rooks by file, as in HFhf for rooks on h and f, and must be read with chess960 set.
    const Case cases[] = {
        {"start",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         false,
         {20, 400, 8902, 197281, 4865609}},
        {"kiwipete",
         "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
         false,
         {48, 2039, 97862, 4085603}},
        {"position 3",
         "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
         false,
         {14, 191, 2812, 43238, 674624}},
        {"position 4",
         "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
         false,
         {6, 264, 9467, 422333}},
        {"position 4 mirrored",
         "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
         false,
         {6, 264, 9467, 422333}},
        {"position 5",
         "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
         false,
         {44, 1486, 62379, 2103487}},
        {"position 6",
         "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
         false,
         {46, 2079, 89890, 3894594}},
        {"960 HFhf",
         "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
         true,
         {21, 528, 12189, 326672}},
        {"960 HEhe",
         "2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9",
         true,
         {21, 807, 18002, 667366}},
        {"960 GE",
         "b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w GE - 1 9",
         true,
         {20, 479, 10471, 273318}},
        {"960 hf",
         "qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w hf - 0 9",
         true,
         {22, 593, 13440, 382958}},
        {"960 queen on e4",
         "1nbbnrkr/p1p1ppp1/3p4/1p3P1p/3Pq2P/8/PPP1P1P1/QNBBNRKR w HFhf - 0 9",
         true,
         {28, 1120, 31058, 1171749}},
    };
    for (const Case& c : cases) {
        const LegalPosition position = positionOf(c.fen, c.chess960);
        for (std::size_t depth = 1; depth <= c.counts.size(); ++depth) {
            EXPECT_EQ(position.perft(static_cast<int>(depth)), c.counts[depth - 1])
                << c.name << " depth " << depth;
        }
        // legalMoves and play agree with perft's own loop.
        std::vector<LegalMove> moves;
        position.legalMoves(moves);
        // Playing each legal move and adding up perft(2) of the results must give perft(3). From
        // the start, the 20 first moves add up to 8902.
        std::uint64_t total = 0;
        for (const LegalMove& move : moves) {
            // play changes the position in place, so each move is tried on a fresh copy.
            LegalPosition after = position;
            after.play(move);
            total += after.perft(2);
        }
        EXPECT_EQ(total, c.counts[2]) << c.name;
    }
}

// Each row plays its moves from the start (or its FEN), then the token.
// A token that fails must leave the position as it was; one that plays
// must give the FEN shown (when shown).
TEST(LegalPositionTest, PlaysSanTokens) {
    using F = MoveFault;
    // The preparing moves are split at blanks and must all succeed, while the token is passed
    // whole and may therefore contain a blank, as "ef6 e.p.+" does. The last two members have
    // defaults, so a row that expects a fault can stop after it.
    struct Case {
        const char* name;
        const char* fen;  // nullptr: the start position
        const char* moves;
        const char* token;
        MoveFault fault;
        const char* after = nullptr;  // the FEN after a played token
        bool chess960 = false;
    };
    // Nothing but kings and rooks, with all four rights, so either side can castle both ways until
    // a prepared move takes a right away.
    const char* castle = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    // Both sides have a pawn one step from promotion: White on b7, Black on g2. For Black's rows
    // the king first steps to d1 to pass the move.
    const char* promote = "4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1";
    // Both knights reach d5, but the e8 rook pins the one on e3 to the king on e1. Plain Nd5 is
    // therefore not ambiguous and moves the c3 knight, while Ned5 names the pinned one and gives
    // kingLeftInCheck.
    const char* pinnedKnight = "k3r3/8/8/8/8/2N1N3/8/4K3 w - - 0 1";
    // The fault depends on how far a token gets. Bc4 from the start finds no bishop with an open
    // line, so it is noSuchMan; Nxd2 finds the b1 knight but its own pawn on the target, so it is
    // illegalMove. A double step blocked on e3 is noSuchMan, one with a man on e4 itself is
    // illegalMove. In the en passant row with the a5 king, exd6 takes both pawns off the fifth
    // rank and opens it to the h5 rook. An ambiguous move needs two legal candidates, not merely
    // two men that reach the square.
    const Case cases[] = {
        // Played, in the ways real files write moves.
        {"pawn push", nullptr, "", "e4", F::none,
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        {"marks", nullptr, "e4!? e5?? Nf3+ Nc6!! Bb5# a6?!", "Ba4!", F::none},
        {"capture without x", nullptr, "e4 d5", "ed5", F::none,
         "rnbqkbnr/ppp1pppp/8/3P4/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2"},
        {"black capture without x", nullptr, "e4 d5 Nc3", "de4", F::none,
         "rnbqkbnr/ppp1pppp/8/8/4p3/2N5/PPPP1PPP/R1BQKBNR w KQkq - 0 3"},
        {"knight x not checked", nullptr, "", "Nxf3", F::none},
        {"over-disambiguated file", nullptr, "", "Ngf3", F::none},
        {"over-disambiguated square", nullptr, "e4", "Ng8f6", F::none},
        {"en passant after a double step", nullptr, "e4 a6 e5 f5", "exf6", F::none,
         "rnbqkbnr/1pppp1pp/p4P2/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3"},
        {"e.p. joined", nullptr, "e4 a6 e5 f5", "exf6e.p.", F::none},
        {"e.p. after a blank", nullptr, "e4 a6 e5 f5", "ef6 e.p.+", F::none},
        {"black en passant from the FEN", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "", "dxe3", F::none,
         "4k3/8/8/8/8/4p3/8/4K3 w - - 0 2"},
        {"promotion =Q", promote, "", "b8=Q+", F::none, "1Q2k3/8/8/8/8/8/6p1/4K3 b - - 0 1"},
        {"promotion without =", promote, "", "b8N", F::none, "1N2k3/8/8/8/8/8/6p1/4K3 b - - 0 1"},
        {"promotion lower case", promote, "", "b8=r", F::none},
        {"black promotion", promote, "Kd1", "g1=B", F::none, "4k3/1P6/8/8/8/8/8/3K2b1 w - - 0 2"},
        {"capturing promotion", "r3k3/1P6/8/8/8/8/8/4K3 w q - 0 1", "", "bxa8=Q", F::none,
         "Q3k3/8/8/8/8/8/8/4K3 b - - 0 1"},
        {"castle short", castle, "", "O-O", F::none, "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1"},
        {"castle long with zeros", castle, "", "0-0-0+", F::none,
         "r3k2r/8/8/8/8/8/8/2KR3R b kq - 1 1"},
        {"black castles long", castle, "Kf1", "O-O-O", F::none,
         "2kr3r/8/8/8/8/8/8/R4K1R w - - 2 2"},
        {"rook crosses an attacked square", "1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "", "O-O-O",
         F::none},
        {"only the unpinned knight counts", pinnedKnight, "", "Nd5", F::none,
         "k3r3/8/8/3N4/8/4N3/8/4K3 b - - 1 1"},
        {"hinted to solve ambiguity", "4k3/8/8/8/8/8/8/N1N1K3 w - - 0 1", "", "Nab3", F::none},
        {"black rook hinted by file", "r3r1k1/8/8/8/8/8/8/7K b - - 0 1", "", "Rad8", F::none},

        // Chess960 castling: king and rook end on the g and f (c and d) files.
        {"960 king already on g", "4k3/8/8/8/8/8/8/6KR w K - 0 1", "", "O-O", F::none,
         "4k3/8/8/8/8/8/8/5RK1 b - - 1 1", true},
        {"960 king and rook swap", "4k3/8/8/8/8/8/8/5KR1 w K - 0 1", "", "O-O", F::none,
         "4k3/8/8/8/8/8/8/5RK1 b - - 1 1", true},
        {"960 long from b1", "4k3/8/8/8/8/8/8/RK6 w Q - 0 1", "", "O-O-O", F::none,
         "4k3/8/8/8/8/8/8/2KR4 b - - 1 1", true},
        {"960 black short from b8", "rk5r/8/8/8/8/8/8/4K3 b kq - 0 1", "", "O-O", F::none,
         "r4rk1/8/8/8/8/8/8/4K3 w - - 1 2", true},
        {"960 target occupied", "4k3/8/8/8/8/8/8/3K2NR w K - 0 1", "", "O-O", F::badCastling,
         nullptr, true},
        {"960 path attacked", "4r1k1/8/8/8/8/8/8/1K5R w K - 0 1", "", "O-O", F::badCastling,
         nullptr, true},
        {"960 in check, rook would block", "k7/8/8/8/8/8/8/r5KR w K - 0 1", "", "O-O",
         F::badCastling, nullptr, true},

        // Not SAN.
        {"empty", nullptr, "", "", F::unknownToken},
        {"lower-case piece", nullptr, "", "nf3", F::unknownToken},
        {"pawn letter", nullptr, "", "Pe4", F::unknownToken},
        {"off the board", nullptr, "", "e9", F::unknownToken},
        {"long algebraic", nullptr, "", "e2e4", F::unknownToken},
        {"dash", nullptr, "", "Ng1-f3", F::unknownToken},
        {"same-file capture", nullptr, "e4 d5", "exe5", F::unknownToken},
        {"null move", nullptr, "", "--", F::unknownToken},
        {"unknown promotion letter", promote, "", "b8=X", F::unknownToken},
        {"castling too long", castle, "", "O-O-O-O", F::unknownToken},
        {"e.p. on a piece move", nullptr, "", "Nf3e.p.", F::unknownToken},

        // No man of that kind reaches the target.
        {"king too far", nullptr, "e4", "Ka8", F::noSuchMan},
        {"bishop through its own pawn", nullptr, "", "Bc4", F::noSuchMan},
        {"black queen blocked", nullptr, "e4", "Qh4", F::noSuchMan},
        {"wrong hint", nullptr, "", "Ndf3", F::noSuchMan},
        {"no pawn behind", nullptr, "", "e5", F::noSuchMan},
        {"double step blocked", "4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", "", "e4", F::noSuchMan},
        {"black pawn captures from nowhere", nullptr, "e4", "fxe4", F::noSuchMan},

        // Reaches, but cannot be played.
        {"pawn onto a man", nullptr, "e4 e5", "e5", F::illegalMove},
        {"black pawn onto a man", nullptr, "e4 e5 Nf3", "e4", F::illegalMove},
        {"double step onto a man", "4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1", "", "e4", F::illegalMove},
        {"capture of its own man", nullptr, "", "Nxd2", F::illegalMove},
        {"black takes its own man", nullptr, "e4", "Qd7", F::illegalMove},
        {"pawn capture onto empty", nullptr, "", "exd3", F::illegalMove},
        {"black pawn capture onto empty", nullptr, "e4", "dxe6", F::illegalMove},
        {"pawn takes its own man", "4k3/8/8/8/8/3N4/4P3/4K3 w - - 0 1", "", "exd3", F::illegalMove},
        {"king two squares", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "", "Kg1", F::illegalMove},
        {"black king two squares", "4k3/8/8/8/8/8/8/4K3 b - - 0 1", "", "Kc8", F::illegalMove},

        // Own king left or put in check.
        {"pinned pawn", "4k3/8/8/8/1b6/8/3P4/4K3 w - - 0 1", "", "d3", F::kingLeftInCheck},
        {"black pinned pawn", "4k3/3p4/8/1B6/8/8/8/4K3 b - - 0 1", "", "d6", F::kingLeftInCheck},
        {"pinned knight hinted", pinnedKnight, "", "Ned5", F::kingLeftInCheck},
        {"king into check", "4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "", "Kd1", F::kingLeftInCheck},
        {"black king into check", "4k3/3R4/8/8/8/8/8/4K3 b - - 0 1", "", "Kf7", F::kingLeftInCheck},
        {"check ignored", nullptr, "e4 e5 Qh5 Nc6 Qxf7+", "a6", F::kingLeftInCheck},
        {"en passant exposing the king", "8/8/8/K2pP2r/8/8/8/4k3 w - d6 0 1", "", "exd6",
         F::kingLeftInCheck},

        // Two legal moves fit.
        {"two knights", "4k3/8/8/8/8/8/8/N1N1K3 w - - 0 1", "", "Nb3", F::ambiguousMove},
        {"two black rooks", "r3r1k1/8/8/8/8/8/8/7K b - - 0 1", "", "Rd8", F::ambiguousMove},
        {"two queens by file", "6k1/8/8/8/Q7/8/8/Q3K3 w - - 0 1", "", "Qa2", F::ambiguousMove},

        // Castling refused.
        {"men in the way", nullptr, "e4 e5", "O-O", F::badCastling},
        {"black men in the way", nullptr, "e4 e5 Nf3", "O-O-O", F::badCastling},
        {"after the king moved", nullptr, "e4 e5 Nf3 Nf6 Bc4 Bc5 Ke2 Ke7 Ke1 Ke8", "O-O",
         F::badCastling},
        {"black after the king moved", castle, "Kd1 Kd8 Ke1 Ke8 Rh2", "O-O", F::badCastling},
        {"after the rook moved", castle, "Rb1 Rb8 Ra1 Ra8", "O-O-O", F::badCastling},
        {"rook captured at home", "r3k2r/8/8/8/8/8/6b1/R3K2R b KQkq - 0 1", "Bxh1", "O-O",
         F::badCastling},
        {"no right in the FEN", "r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "", "O-O", F::badCastling},
        {"through check", "4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", "", "O-O", F::badCastling},
        {"out of check", "4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", "", "O-O-O", F::badCastling},
        {"into check", "4k3/8/8/2b5/8/8/8/R3K2R w KQ - 0 1", "", "O-O", F::badCastling},
        {"black through check", "r3k2r/8/8/8/8/8/8/3RK3 b kq - 0 1", "", "O-O-O", F::badCastling},
        {"knight on b1", "r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", "", "O-O-O", F::badCastling},

        // Promotion faults.
        {"no promotion piece", promote, "", "b8", F::badPromotion},
        {"black without piece", promote, "Kd1", "g1", F::badPromotion},
        {"promotion to king", promote, "", "b8=K", F::badPromotion},
        {"black promotion to pawn", promote, "Kd1", "g1P", F::badPromotion},
        {"promotion before the last rank", nullptr, "", "e4=Q", F::badPromotion},
        {"promotion on a piece move", nullptr, "", "Nf3=Q", F::badPromotion},
    };
    for (const Case& c : cases) {
        // The null pointer must be tested first, because positionOf builds a std::string from its
        // argument.
        LegalPosition position =
            c.fen == nullptr ? LegalPosition::initial() : positionOf(c.fen, c.chess960);
        std::istringstream moves(c.moves);
        for (std::string move; moves >> move;) {
            // A preparing move that fails would leave the token to be tried in the wrong position,
            // so the test stops there.
            ASSERT_EQ(position.playSan(move), MoveFault::none) << c.name << ": " << move;
        }
        // Taken after the preparing moves, so the comparison covers the token alone.
        const std::string before = position.fen();
        // The texts are compared rather than the enum values, so that a mismatch prints words
        // instead of raw values.
        EXPECT_EQ(faultText(position.playSan(c.token)), faultText(c.fault)) << c.name;
        if (c.fault != MoveFault::none) {
            EXPECT_EQ(position.fen(), before) << c.name;
        } else if (c.after != nullptr) {
            // The whole FEN is compared, not just the placement. White's O-O from the castling
            // position must end in "b kq - 1 1": White's rights are gone, the half-move counter
            // has risen from 0 to 1, and the move number stays 1 until Black has moved. After e4
            // from the start the en passant field is e3, although no black pawn can capture there.
            EXPECT_EQ(position.fen(), c.after) << c.name;
        }
    }
}

TEST(LegalPositionTest, RejectsOverlongAndBinaryTokens) {
    LegalPosition position = LegalPosition::initial();
    EXPECT_EQ(position.playSan(std::string(10000, 'e')), MoveFault::unknownToken);
    // Begins and ends like e4, but the marks stand between file and rank. Marks may only follow a
    // move, so they must not be dropped from the middle.
    EXPECT_EQ(position.playSan("e" + std::string(9998, '+') + "4"), MoveFault::unknownToken);
    // The explicit length keeps the zero byte in the string. It counts as a character of the
    // token, so the token is not read as a plain e4.
    EXPECT_EQ(position.playSan(std::string("e4\0", 3)), MoveFault::unknownToken);
    EXPECT_EQ(position.playSan(std::string("\0e4", 3)), MoveFault::unknownToken);
    // A few marks after a move are accepted, as "e4!?" shows elsewhere, but a token of this length
    // is refused although its first two characters are a legal move.
    EXPECT_EQ(position.playSan("e4" + std::string(10000, '!')), MoveFault::unknownToken);
    EXPECT_EQ(position.fen(), LegalPosition::initial().fen());
}

TEST(LegalPositionTest, KnowsMateStalemateAndTheMoveNumber) {
    // The shortest mate: after two moves by each side the number has gone from 1 to 3, since it
    // rises after Black's moves. inCheck and hasLegalMove speak of the side to move, here White.
    LegalPosition mate = LegalPosition::initial();
    for (const char* move : {"f3", "e5", "g4", "Qh4#"})
        ASSERT_EQ(mate.playSan(move), MoveFault::none);
    EXPECT_TRUE(mate.whiteToMove());
    EXPECT_EQ(mate.fullMoveNumber(), 3);
    EXPECT_TRUE(mate.inCheck());
    EXPECT_FALSE(mate.hasLegalMove());

    // Without a legal move, inCheck is what separates mate from stalemate. Here the queen on f7
    // and the king on g6 cover g8, g7 and h7, but nothing attacks h8.
    const LegalPosition stalemate = positionOf("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_FALSE(stalemate.whiteToMove());
    EXPECT_FALSE(stalemate.inCheck());
    EXPECT_FALSE(stalemate.hasLegalMove());
    // The list starts with one entry, so it ends up empty only if legalMoves discards what the
    // caller left in it.
    std::vector<LegalMove> moves{LegalMove{}};
    stalemate.legalMoves(moves);
    EXPECT_TRUE(moves.empty());

    // Being in check is not yet mate: the h8 king can leave the file of the h1 rook.
    const LegalPosition checked = positionOf("7k/8/8/8/8/8/8/4K2R b - - 0 1");
    EXPECT_TRUE(checked.inCheck());
    EXPECT_TRUE(checked.hasLegalMove());
}

TEST(LegalPositionTest, ReadsGoodFens) {
    struct Case {
        const char* name;
        const char* fen;
        bool chess960;
        const char* written;  // as fen() gives it back
    };
    // The written form may differ from the input. Missing counters become 0 and 1, and runs of
    // blanks or tabs become one blank. A right is written as K or Q when its rook is the outermost
    // on that side, so HAha turns into KQkq; with rooks on e1 and h1 and the king on b1, E names
    // the inner rook and must stay a letter, or the right would pass to the h1 rook. An en passant
    // square is kept even when no pawn can capture there, as in the d6 row.
    const Case cases[] = {
        {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false,
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
        {"counters left out, tabs and runs of blanks", "4k3/8/8/8/8/8/8/4K3\tb  -   -", false,
         "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
        {"Shredder letters in standard chess", "r3k2r/8/8/8/8/8/8/R3K2R w HAha - 3 20", false,
         "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 3 20"},
        {"en passant square", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", false,
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        {"960 KQkq are the outermost rooks", "1r2k1rr/8/8/8/8/8/8/RR2K1RR w KQkq - 0 1", true,
         "1r2k1rr/8/8/8/8/8/8/RR2K1RR w KQkq - 0 1"},
        {"960 an inner rook by its letter", "1k2r2r/8/8/8/8/8/8/1K2R2R w Ee - 0 1", true,
         "1k2r2r/8/8/8/8/8/8/1K2R2R w Ee - 0 1"},
        {"960 Shredder letters",
         "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", true,
         "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9"},
        {"in check, to move", "7k/8/8/8/8/8/8/4K2R b K - 0 1", false,
         "7k/8/8/8/8/8/8/4K2R b K - 0 1"},
        {"white may take en passant", "4k3/8/8/3p4/8/8/8/4K3 w - d6 0 1", false,
         "4k3/8/8/3p4/8/8/8/4K3 w - d6 0 1"},
    };
    for (const Case& c : cases) {
        const std::optional<LegalPosition> position = LegalPosition::fromFen(c.fen, c.chess960);
        // Stops before the optional is dereferenced, which would be undefined if the FEN had been
        // refused.
        ASSERT_TRUE(position.has_value()) << c.name;
        EXPECT_EQ(position->fen(), c.written) << c.name;
    }
    EXPECT_EQ(LegalPosition().fen(), cases[0].written);  // the default is the start

    // KQkq in a Chess960 game castles with the outermost rook.
    LegalPosition outer = positionOf("1r2k1rr/8/8/8/8/8/8/RR2K1RR w KQkq - 0 1", true);
    // The b1 rook could castle long here, as c1 and d1 are free. The refusal shows that Q stands
    // for the a1 rook, whose way to d1 crosses b1.
    EXPECT_EQ(outer.playSan("O-O-O"), MoveFault::badCastling);  // b1 is in the way
    EXPECT_EQ(outer.playSan("O-O"), MoveFault::badCastling);    // g1 holds the inner rook
}

TEST(LegalPositionTest, RefusesBadFens) {
    struct Case {
        const char* name;
        const char* fen;
        bool chess960 = false;
    };
    // Four fields or six are accepted, not three or five. Several rows are wrong by a single
    // count: eight pawns plus one on a3 make nine, and eight knights, eight pawns and a king make
    // seventeen men. K and H together name the h1 rook twice. The side that has just moved may not
    // be in check, so White to move with a rook on e7 facing the e8 king is refused. An en passant
    // square needs the passed pawn in front of it, and both the square and the pawn's starting
    // square must be empty.
    const Case cases[] = {
        {"empty", ""},
        {"three fields", "4k3/8/8/8/8/8/8/4K3 w -"},
        {"five fields", "4k3/8/8/8/8/8/8/4K3 w - - 0"},
        {"seven ranks", "4k3/8/8/8/8/8/4K3 w - - 0 1"},
        {"nine ranks", "4k3/8/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"trailing slash", "4k3/8/8/8/8/8/8/4K3/ w - - 0 1"},
        {"nine files", "4k4/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"seven files", "4k2/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"unknown letter", "4k3/8/8/8/8/8/8/4K2X w - - 0 1"},
        {"digit 9", "4k3/9/8/8/8/8/8/4K3 w - - 0 1"},
        {"side x", "4k3/8/8/8/8/8/8/4K3 x - - 0 1"},
        {"counter not a number", "4k3/8/8/8/8/8/8/4K3 w - - a 1"},
        {"negative counter", "4k3/8/8/8/8/8/8/4K3 w - - 0 -1"},
        {"no kings", "8/8/8/8/8/8/8/8 w - - 0 1"},
        {"two white kings", "4k3/8/8/8/8/8/8/3KK3 w - - 0 1"},
        {"no black king", "8/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"nine pawns", "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1"},
        {"seventeen men", "4k3/8/8/8/8/NNNNNNNN/PPPPPPPP/4K3 w - - 0 1"},
        {"pawn on the last rank", "P3k3/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"pawn on the first rank", "4k3/8/8/8/8/8/8/p3K3 w - - 0 1"},
        {"side not to move in check", "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1"},
        {"both kings in check", "4k3/4R3/8/8/8/8/4r3/4K3 b - - 0 1"},
        {"castling without the rook", "4k3/8/8/8/8/8/8/4K3 w K - 0 1"},
        {"castling with the king off e1", "4k3/8/8/8/8/8/8/R2K3R w KQ - 0 1"},
        {"castling with the king off its rank", "4k3/8/8/8/8/8/4K3/R6R w KQ - 0 1", true},
        {"black castling without the rook", "4k3/8/8/8/8/8/8/R3K2R w KQkq - 0 1"},
        {"a right named twice", "r3k2r/8/8/8/8/8/8/R3K2R w KKkq - 0 1"},
        {"K and H together", "r3k2r/8/8/8/8/8/8/R3K2R w KH - 0 1"},
        {"unknown castling letter", "r3k2r/8/8/8/8/8/8/R3K2R w Z - 0 1"},
        {"inner rook in standard chess", "1k2r2r/8/8/8/8/8/8/1K2R2R w Ee - 0 1"},
        {"file letter without a rook", "1k2r2r/8/8/8/8/8/8/1K2R2R w F - 0 1", true},
        {"en passant on the wrong rank",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e6 0 1"},
        {"en passant with no pawn passed",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq d3 0 1"},
        {"en passant square occupied", "4k3/8/8/8/4P3/4N3/8/4K3 b - e3 0 1"},
        {"en passant from an occupied start", "4k3/8/8/8/4P3/8/4N3/4K3 b - e3 0 1"},
        {"en passant not a square", "4k3/8/8/8/8/8/8/4K3 w - z6 0 1"},
    };
    for (const Case& c : cases) {
        // Checks only that no position is returned; fromFen gives no reason for a refusal, so a
        // row should break one rule at a time.
        EXPECT_FALSE(LegalPosition::fromFen(c.fen, c.chess960).has_value()) << c.name;
    }
}

}  // namespace
}  // namespace gambix
