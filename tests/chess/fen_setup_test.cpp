/*
 * Checks how a FEN in the headers becomes the starting position of a replay. Most tests build a
 * Game with gameWith, then call the local replay helper, which derives the set-up from the headers
 * and passes it to Board::replay with the move text. One test calls setUpPosition directly to see
 * the list of men, and one reads the game through PGNGameReader. Results are judged by the return
 * value, the number of recorded positions and their placement text; for a refused FEN also by the
 * trace.
 */
#include <gtest/gtest.h>

#include <string>

#include "chess/chess.h"
#include "pgn/pgn.h"

namespace gambix {
namespace {

// A game with the header lines (each ending in LF) and move text given.
Game gameWith(const std::string& headerLines, const std::string& moves) {
    Game game;
    for (std::size_t begin = 0; begin < headerLines.size();) {
        const std::size_t end = headerLines.find('\n', begin);
        // Without a closing LF the line runs to the end of the text; npos + 1 would wrap to 0 and
        // the loop would never finish.
        const std::size_t next = end == std::string::npos ? headerLines.size() : end + 1;
        game.headers.addLine(std::string_view(headerLines).substr(begin, next - begin));
        begin = next;
    }
    game.headers.parseTags();
    game.moveText = moves;
    return game;
}

// The set-up is derived from the headers on each call, so the result depends on nothing but the
// board and the game. The trace is needed only where its text is compared.
bool replay(Board& board, const Game& game, Trace* trace = nullptr) {
    return board.replay(game.moveText, setupOf(game.headers), trace);
}

std::string fenLine(const std::string& value) { return "[FEN \"" + value + "\"]\n"; }

TEST(FenSetUpTest, ReadsPlacementAndSideToMove) {
    // Kings on d7 and e8 stand next to each other, which chess forbids; the replay places the king
    // without testing for it. The two texts differ in whose king moved, and so reveal the side to
    // move.
    const char* white = "4k3/3K4/8/8/8/8/8/8/";  // the king goes wherever it is told
    const char* black = "8/3k4/8/8/8/8/8/4K3/";
    struct Case {
        const char* name;
        std::string fen;
        const char* placement;  // after "Kd7", played by the side to move
    };
    // Only the exact field "b" gives Black the move; "B", "black" or no field at all leaves it
    // with White. Digits in a row are added up: 4k12 is 4 + 1 + 1 + 2 = 8 files.
    const Case cases[] = {
        {"White to move", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", white},
        {"Black to move", "4k3/8/8/8/8/8/8/4K3 b - - 0 1", black},
        {"runs of blanks and tabs", "4k3/8/8/8/8/8/8/4K3 \t  b", black},
        {"blanks before the placement", "  4k3/8/8/8/8/8/8/4K3 b", black},
        {"placement alone", "4k3/8/8/8/8/8/8/4K3", white},
        {"only \"b\" gives Black", "4k3/8/8/8/8/8/8/4K3 B", white},
        {"two digits in a row", "4k12/8/8/8/8/8/8/4K3 black", white},
    };
    for (const Case& c : cases) {
        Board board;
        const Game game = gameWith(fenLine(c.fen), "\nKd7\n");
        EXPECT_TRUE(replay(board, game)) << c.name;
        ASSERT_EQ(board.positions().size(), 1U) << c.name;
        EXPECT_EQ(placementText(board.positions()[0]), c.placement) << c.name;
    }
}

TEST(FenSetUpTest, MenAreListedInTheOrderTheFieldNamesThem) {
    // Rank 8 first: of the two rooks that reach h4 the one on h8 comes
    // first in the list and moves.
    Board board;
    // Starts as Black so that the check below proves that setUpPosition wrote White into it.
    ManColour side = ManColour::black;
    ASSERT_TRUE(board.setUpPosition("7R/8/8/8/8/8/8/R3K2R w", side));
    EXPECT_EQ(side, ManColour::white);
    const std::vector<ChessMan> men = board.men();
    ASSERT_EQ(men.size(), 4U);
    EXPECT_EQ(men[0].square, Square::named('h', '8'));
    // Within a rank the men come from file a to file h: a1, e1, h1.
    EXPECT_EQ(men[1].square.file(), 0);
    EXPECT_EQ(men[2].kind, ManKind::king);
    EXPECT_EQ(men[3].square.file(), 7);
    EXPECT_TRUE(board.positions().empty());
    ASSERT_TRUE(board.executeMove("Rh4", ManColour::white, nullptr));
    EXPECT_EQ(placementText(board.positions()[0]), "8/8/8/8/7R/8/8/R3K2R/");
}

TEST(FenSetUpTest, AnInvalidPlacementFailsAtOnce) {
    const std::string valid = "4k3/8/8/8/8/8/8/4K3";
    // Placement text as the board writes it ends in a slash, yet as input that slash makes it
    // invalid, so written text cannot be read back unchanged. The literal with \xe9 is split
    // because a hex escape would take the following 2 as another digit. The last string is given a
    // length, since it would otherwise end at its zero byte.
    const std::string cases[] = {
        "",
        "   ",
        "w",
        "8/8/8/8/8/8/8",
        valid + "/",
        "4k4/8/8/8/8/8/8/4K3",
        "ppppppppp/8/8/8/8/8/8/4K3",
        "4k2/8/8/8/8/8/8/4K3",
        "9/8/8/8/8/8/8/4K3",
        "4k3/08/8/8/8/8/8/4K3",
        "4x3/8/8/8/8/8/8/4K3",
        "4k3/8/8/8/8/8/8/4K3/8",
        "4k3//8/8/8/8/8/4K3",
        "4k3/8/8/8/8/8/8/4K\xe9"
        "2",
        std::string("4k3/8/8/8\0/8/8/8/4K3", 21),
    };
    for (const std::string& fen : cases) {
        Board board;
        const Game game = gameWith(fenLine(fen), "\n1. e4\n");
        TextTrace trace;
        EXPECT_FALSE(replay(board, game, &trace)) << fen;
        EXPECT_TRUE(board.positions().empty()) << fen;
        EXPECT_TRUE(board.men().empty()) << fen;
        // The trace shows the value only up to a zero byte. Where there is none, find gives npos
        // and substr keeps the whole text.
        const std::string shown = fen.substr(0, fen.find('\0'));
        EXPECT_EQ(trace.text(),
                  "Parsing moves...\nInitializing board...\nInvalid FEN [" + shown + "]\n")
            << fen;
    }
}

TEST(FenSetUpTest, WhichHeaderLineGivesThePosition) {
    struct Case {
        const char* name;
        std::string headers;
        bool complete;
        std::size_t positions;
    };
    // The number of positions tells three outcomes apart. The initial position plays both moves
    // and gives 2; the FENs used here have a white e-pawn but no black one, so e4 is recorded, e5
    // fails and the count is 1; an invalid FEN stops before the first move with 0. An invalid FEN
    // does not fall back to the initial position.
    const Case cases[] = {
        {"no FEN line: the initial position", "[White \"a\"]\n", true, 2},
        {"a FEN line", fenLine("4k3/8/8/8/8/8/4P3/4K3 w"), false, 1},
        {"an empty FEN value is invalid", fenLine(""), false, 0},
        {"a FEN line without its closing quote is invalid", "[FEN \"4k3/8\n", false, 0},
        {"the last FEN line counts", fenLine("x") + fenLine("4k3/8/8/8/8/8/4P3/4K3 w"), false, 1},
        {"a tag named otherwise is not a FEN", "[FENX \"x\"]\n[fen \"x\"]\n", true, 2},
        {"a board without kings is valid", fenLine("8/8/8/8/8/8/4P3/8 w"), false, 1},
    };
    for (const Case& c : cases) {
        Board board;
        const Game game = gameWith(c.headers, "\n1. e4 e5\n");
        EXPECT_EQ(replay(board, game), c.complete) << c.name;
        EXPECT_EQ(board.positions().size(), c.positions) << c.name;
    }
}

TEST(FenSetUpTest, AGameReadByRangeStartsFromItsFen) {
    // Tag values are not derived for a game read by range: the replay
    // finds the FEN in the header lines themselves.
    const std::string text = "[FEN \"4k3/8/8/8/8/8/8/4K3 b\"]\n\nKd7\n";
    PGNGameReader reader;
    Game game;
    ASSERT_TRUE(reader.readGameBytes(std::span<const char>(text.data(), text.size()), 0, game));
    Board board;
    // Kd7 moves the black king because the FEN names Black as the side to move, so both the
    // placement and the side must have been found.
    ASSERT_TRUE(replay(board, game));
    ASSERT_EQ(board.positions().size(), 1U);
    EXPECT_EQ(placementText(board.positions()[0]), "8/3k4/8/8/8/8/8/4K3/");
}

}  // namespace
}  // namespace gambix
