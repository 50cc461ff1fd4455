/*
 * Plays short games on a Board and compares its list of men and its recorded positions with the
 * expected ones. A board is filled by setUpInitialPosition, or by clear followed by addMan;
 * executeMove then changes it and records a position, which positions() gives back in order. The
 * order of men() matters throughout, because it decides which of two men on one square is found.
 * The letter classifiers and fenLetter are checked on their own, without playing a move.
 */
#include <gtest/gtest.h>

#include "chess/chess.h"

namespace gambix {
namespace {

// Gives an empty string when nothing has been recorded, because back() on an empty vector is
// undefined; a comparison then fails with a readable message. The text is copied into a
// std::string while the local list still exists.
std::string lastPlacement(const Board& board) {
    const auto positions = board.positions();
    return positions.empty() ? std::string() : std::string(placementText(positions.back()));
}

TEST(BoardTest, InitialSetUpHasThe32MenInTheirOrder) {
    Board board;
    // The first 16 entries go by kind: rooks, knights and bishops with both black men before both
    // white ones, then Black's queen and king, then White's. Searches that take the first match
    // depend on this order, so changing it can change which man moves.
    const std::vector<ChessMan> expected = {
        {Square::named('a', '8'), ManKind::rook, ManColour::black},
        {Square::named('h', '8'), ManKind::rook, ManColour::black},
        {Square::named('a', '1'), ManKind::rook, ManColour::white},
        {Square::named('h', '1'), ManKind::rook, ManColour::white},
        {Square::named('b', '8'), ManKind::knight, ManColour::black},
        {Square::named('g', '8'), ManKind::knight, ManColour::black},
        {Square::named('b', '1'), ManKind::knight, ManColour::white},
        {Square::named('g', '1'), ManKind::knight, ManColour::white},
        {Square::named('c', '8'), ManKind::bishop, ManColour::black},
        {Square::named('f', '8'), ManKind::bishop, ManColour::black},
        {Square::named('c', '1'), ManKind::bishop, ManColour::white},
        {Square::named('f', '1'), ManKind::bishop, ManColour::white},
        {Square::named('d', '8'), ManKind::queen, ManColour::black},
        {Square::named('e', '8'), ManKind::king, ManColour::black},
        {Square::named('d', '1'), ManKind::queen, ManColour::white},
        {Square::named('e', '1'), ManKind::king, ManColour::white},
    };
    // Twice: the second set-up starts from a board that a game has changed.
    for (int round = 0; round < 2; ++round) {
        board.setUpInitialPosition();
        const std::vector<ChessMan> men = board.men();
        // Stops the test if the count is wrong, since the loops below index the list up to 31.
        ASSERT_EQ(men.size(), 32U);
        EXPECT_TRUE(board.positions().empty());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(men[i].square, expected[i].square) << i;
            EXPECT_EQ(men[i].kind, expected[i].kind) << i;
            EXPECT_EQ(men[i].colour, expected[i].colour) << i;
        }
        // Pawns follow from index 16, a black and a white one in turn for each file. File 3 gives
        // 16 + 6 = 22 for the d7 pawn and 23 for the d2 pawn; ranks count from 0, so rank 7 is 6.
        for (int file = 0; file < Square::files; ++file) {
            const ChessMan& black = men[16 + 2 * static_cast<std::size_t>(file)];
            const ChessMan& white = men[17 + 2 * static_cast<std::size_t>(file)];
            EXPECT_EQ(black.square, Square(file, 6));
            EXPECT_EQ(black.colour, ManColour::black);
            EXPECT_EQ(white.square, Square(file, 1));
            EXPECT_EQ(white.kind, ManKind::pawn);
        }
        // The capture leaves 31 men and three recorded positions, so the second round passes only
        // if the set-up restores the men and empties the record.
        ASSERT_TRUE(board.executeMove("e4", ManColour::white, nullptr));
        ASSERT_TRUE(board.executeMove("d5", ManColour::black, nullptr));
        ASSERT_TRUE(board.executeMove("exd5", ManColour::white, nullptr));
    }
}

TEST(BoardTest, FindManAndPathQueries) {
    Board board;
    board.setUpInitialPosition();
    EXPECT_EQ(board.findMan(Square::named('e', '4')), nullptr);
    const ChessMan* king = board.findMan(Square::named('e', '1'));
    ASSERT_NE(king, nullptr);
    EXPECT_EQ(king->kind, ManKind::king);
    EXPECT_EQ(king->colour, ManColour::white);
    // Ranks run from 0 to 7. A Square can hold -1 or 8, and looking one up gives a null pointer
    // like an empty square.
    EXPECT_EQ(board.findMan(Square(0, -1)), nullptr);
    EXPECT_EQ(board.findMan(Square(3, 8)), nullptr);

    // The end squares do not count: e1 to h1 is blocked by f1 and g1, while g1 to h1 is clear
    // although both are occupied. The two ends may come in either order, as a6 to a3 and back
    // show.
    EXPECT_FALSE(board.rankPathClear(0, 4, 7));
    EXPECT_TRUE(board.rankPathClear(0, 6, 7));
    EXPECT_TRUE(board.rankPathClear(0, 7, 7));
    EXPECT_TRUE(board.filePathClear(0, 5, 2));
    EXPECT_TRUE(board.filePathClear(0, 2, 5));
    EXPECT_FALSE(board.filePathClear(0, 7, 0));
}

TEST(BoardTest, TwoMenOnOneSquareShowTheEarlierInTheList) {
    // Long castling puts the rook on d1 without looking: the queen stays
    // there too, and the rook, earlier in the list, is the one found.
    Board board;
    board.clear();
    board.addMan(Square::named('a', '1'), ManColour::white, ManKind::rook);
    board.addMan(Square::named('d', '1'), ManColour::white, ManKind::queen);
    board.addMan(Square::named('e', '1'), ManColour::white, ManKind::king);
    board.addMan(Square::named('e', '8'), ManColour::black, ManKind::king);
    ASSERT_TRUE(board.executeMove("O-O-O", ManColour::white, nullptr));
    ASSERT_NE(board.findMan(Square::named('d', '1')), nullptr);
    EXPECT_EQ(board.findMan(Square::named('d', '1'))->kind, ManKind::rook);
    EXPECT_EQ(lastPlacement(board), "4k3/8/8/8/8/8/8/2KR4/");
    // A queen move from d1 finds the queen by her square, and the man found
    // on that square, the rook, is the one that moves.
    ASSERT_TRUE(board.executeMove("Qd4", ManColour::white, nullptr));
    // The rook has left d1, so the queen that it hid is now the man written there. All four men
    // are still listed, because sharing a square captured nobody.
    EXPECT_EQ(lastPlacement(board), "4k3/8/8/8/3R4/8/8/2KQ4/");
    EXPECT_EQ(board.men().size(), 4U);
}

TEST(BoardTest, Classifiers) {
    EXPECT_EQ(kindOfLetter('p'), ManKind::none);
    EXPECT_EQ(kindOfLetter('P'), ManKind::pawn);
    EXPECT_EQ(kindOfLetter('K'), ManKind::king);
    EXPECT_TRUE(isPromotionLetter('K'));
    EXPECT_FALSE(isPromotionLetter('P'));
    // Castling tokens begin with 'O' or '0', which are not move starts here, so a caller has to
    // recognise castling separately.
    for (char c : {'O', 'P', '0', '1', 'i', '.'}) EXPECT_FALSE(isMoveStart(c)) << c;
    for (char c : {'a', 'h', 'N', 'Q', 'K'}) EXPECT_TRUE(isMoveStart(c)) << c;
    // 0xE1 is 'a' (0x61) with the top bit set, and is negative where char is signed. It must not
    // be taken for a file letter.
    EXPECT_FALSE(isMoveStart(static_cast<char>(0xE1)));
    for (char c : {'+', '#', '!', '?'}) EXPECT_TRUE(isAnnotationMark(c)) << c;
    EXPECT_FALSE(isAnnotationMark('='));
}

TEST(FenTest, LettersAndPlacementTexts) {
    EXPECT_EQ(fenLetter(ManKind::knight, ManColour::white), 'N');
    EXPECT_EQ(fenLetter(ManKind::knight, ManColour::black), 'n');
    EXPECT_EQ(fenLetter(ManKind::pawn, static_cast<ManColour>(7)), 'p');

    Board board;
    board.clear();
    // Each call appends one position, even with no move played; addMan appends none, hence the
    // count of 2 below. An empty rank is written as 8, and the last rank also ends in a slash.
    board.generateFen(nullptr);
    EXPECT_EQ(lastPlacement(board), "8/8/8/8/8/8/8/8/");
    board.addMan(Square::named('h', '8'), ManColour::black, ManKind::king);
    board.addMan(Square::named('a', '1'), ManColour::white, ManKind::king);
    board.addMan(Square::named('d', '5'), ManColour::white, ManKind::queen);
    board.addMan(Square(9, -2), ManColour::white, ManKind::rook);  // off the board: not written
    board.generateFen(nullptr);
    EXPECT_EQ(lastPlacement(board), "7k/8/8/3Q4/8/8/8/K7/");
    EXPECT_EQ(board.positions().size(), 2U);

    board.setUpInitialPosition();
    board.generateFen(nullptr);
    EXPECT_EQ(lastPlacement(board), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/");
    // The text is followed by zeros in its 128 bytes.
    const FENString& fen = board.positions().back();
    for (std::size_t i = placementText(fen).size(); i < fen.text.size(); ++i) {
        ASSERT_EQ(fen.text[i], '\0') << i;
    }
}

}  // namespace
}  // namespace gambix
