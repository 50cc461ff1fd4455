#include <gtest/gtest.h>

#include "chess/chess.h"

namespace gambix {
namespace {

std::string lastPlacement(const PGNGameParser& parser) {
    const auto positions = parser.positions();
    return positions.empty() ? std::string() : std::string(placementText(positions.back()));
}

TEST(BoardTest, InitialSetUpHasThe32MenInTheirOrder) {
    PGNGameParser parser;
    const std::vector<ChessMan> expected = {
        {0, 0, ManKind::rook, ManColour::black},   {0, 7, ManKind::rook, ManColour::black},
        {7, 0, ManKind::rook, ManColour::white},   {7, 7, ManKind::rook, ManColour::white},
        {0, 1, ManKind::knight, ManColour::black}, {0, 6, ManKind::knight, ManColour::black},
        {7, 1, ManKind::knight, ManColour::white}, {7, 6, ManKind::knight, ManColour::white},
        {0, 2, ManKind::bishop, ManColour::black}, {0, 5, ManKind::bishop, ManColour::black},
        {7, 2, ManKind::bishop, ManColour::white}, {7, 5, ManKind::bishop, ManColour::white},
        {0, 3, ManKind::queen, ManColour::black},  {0, 4, ManKind::king, ManColour::black},
        {7, 3, ManKind::queen, ManColour::white},  {7, 4, ManKind::king, ManColour::white},
    };
    // Twice: the second set-up starts from a board that a game has changed.
    for (int round = 0; round < 2; ++round) {
        parser.setUpInitialPosition();
        const std::vector<ChessMan> men = parser.men();
        ASSERT_EQ(men.size(), 32U);
        EXPECT_TRUE(parser.positions().empty());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(men[i].row, expected[i].row) << i;
            EXPECT_EQ(men[i].column, expected[i].column) << i;
            EXPECT_EQ(men[i].kind, expected[i].kind) << i;
            EXPECT_EQ(men[i].colour, expected[i].colour) << i;
        }
        for (int column = 0; column < 8; ++column) {
            const ChessMan& black = men[16 + 2 * static_cast<std::size_t>(column)];
            const ChessMan& white = men[17 + 2 * static_cast<std::size_t>(column)];
            EXPECT_EQ(black.row, 1);
            EXPECT_EQ(black.column, column);
            EXPECT_EQ(black.colour, ManColour::black);
            EXPECT_EQ(white.row, 6);
            EXPECT_EQ(white.column, column);
            EXPECT_EQ(white.kind, ManKind::pawn);
        }
        ASSERT_TRUE(parser.executeMove("e4", ManColour::white, false));
        ASSERT_TRUE(parser.executeMove("d5", ManColour::black, false));
        ASSERT_TRUE(parser.executeMove("exd5", ManColour::white, false));
    }
}

TEST(BoardTest, FindManAndPathQueries) {
    PGNGameParser parser;
    parser.setUpInitialPosition();
    EXPECT_EQ(parser.findMan(4, 4), nullptr);
    const ChessMan* king = parser.findMan(7, 4);
    ASSERT_NE(king, nullptr);
    EXPECT_EQ(king->kind, ManKind::king);
    EXPECT_EQ(king->colour, ManColour::white);
    EXPECT_EQ(parser.findMan(8, 0), nullptr);
    EXPECT_EQ(parser.findMan(-1, 3), nullptr);

    EXPECT_FALSE(parser.rowPathClear(7, 4, 7));
    EXPECT_TRUE(parser.rowPathClear(7, 6, 7));
    EXPECT_TRUE(parser.rowPathClear(7, 7, 7));
    EXPECT_TRUE(parser.columnPathClear(0, 2, 5));
    EXPECT_TRUE(parser.columnPathClear(0, 5, 2));
    EXPECT_FALSE(parser.columnPathClear(0, 0, 7));
}

TEST(BoardTest, TwoMenOnOneSquareShowTheEarlierInTheList) {
    // Long castling puts the rook on d1 without looking: the queen stays
    // there too, and the rook, earlier in the list, is the one found.
    PGNGameParser parser;
    parser.clearBoard();
    parser.addMan(7, 0, ManColour::white, ManKind::rook);
    parser.addMan(7, 3, ManColour::white, ManKind::queen);
    parser.addMan(7, 4, ManColour::white, ManKind::king);
    parser.addMan(0, 4, ManColour::black, ManKind::king);
    ASSERT_TRUE(parser.executeMove("O-O-O", ManColour::white, false));
    ASSERT_NE(parser.findMan(7, 3), nullptr);
    EXPECT_EQ(parser.findMan(7, 3)->kind, ManKind::rook);
    EXPECT_EQ(lastPlacement(parser), "4k3/8/8/8/8/8/8/2KR4/");
    // A queen move from d1 finds the queen by her square, and the man found
    // on that square, the rook, is the one that moves.
    ASSERT_TRUE(parser.executeMove("Qd4", ManColour::white, false));
    EXPECT_EQ(lastPlacement(parser), "4k3/8/8/8/3R4/8/8/2KQ4/");
    EXPECT_EQ(parser.men().size(), 4U);
}

TEST(BoardTest, Classifiers) {
    EXPECT_EQ(kindOfLetter('p'), ManKind::none);
    EXPECT_EQ(kindOfLetter('P'), ManKind::pawn);
    EXPECT_EQ(kindOfLetter('K'), ManKind::king);
    EXPECT_TRUE(isPromotionLetter('K'));
    EXPECT_FALSE(isPromotionLetter('P'));
    for (char c : {'O', 'P', '0', '1', 'i', '.'}) EXPECT_FALSE(isMoveStart(c)) << c;
    for (char c : {'a', 'h', 'N', 'Q', 'K'}) EXPECT_TRUE(isMoveStart(c)) << c;
    EXPECT_FALSE(isMoveStart(static_cast<char>(0xE1)));
    for (char c : {'+', '#', '!', '?'}) EXPECT_TRUE(isAnnotationMark(c)) << c;
    EXPECT_FALSE(isAnnotationMark('='));
}

TEST(FenTest, LettersAndPlacementTexts) {
    EXPECT_EQ(fenLetter(ManKind::knight, ManColour::white), 'N');
    EXPECT_EQ(fenLetter(ManKind::knight, ManColour::black), 'n');
    EXPECT_EQ(fenLetter(ManKind::pawn, static_cast<ManColour>(7)), 'p');

    PGNGameParser parser;
    parser.clearBoard();
    parser.generateFen(false);
    EXPECT_EQ(lastPlacement(parser), "8/8/8/8/8/8/8/8/");
    parser.addMan(0, 7, ManColour::black, ManKind::king);
    parser.addMan(7, 0, ManColour::white, ManKind::king);
    parser.addMan(3, 3, ManColour::white, ManKind::queen);
    parser.addMan(9, 9, ManColour::white, ManKind::rook);  // off the board: not written
    parser.generateFen(false);
    EXPECT_EQ(lastPlacement(parser), "7k/8/8/3Q4/8/8/8/K7/");
    EXPECT_EQ(parser.positions().size(), 2U);

    parser.setUpInitialPosition();
    parser.generateFen(false);
    EXPECT_EQ(lastPlacement(parser), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/");
    // The text is followed by zeros in its 128 bytes.
    const FENString& fen = parser.positions().back();
    for (std::size_t i = placementText(fen).size(); i < fen.text.size(); ++i) {
        ASSERT_EQ(fen.text[i], '\0') << i;
    }
}

}  // namespace
}  // namespace gambix
