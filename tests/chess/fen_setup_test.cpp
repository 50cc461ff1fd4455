#include <gtest/gtest.h>

#include <string>

#include "chess/chess.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

// A parser holding a game with the header lines (each ending in LF) and
// move text given.
void readGame(PGNGameParser& parser, const std::string& headerLines, const std::string& moves) {
    parser.headers.clearLines();
    for (std::size_t begin = 0; begin < headerLines.size();) {
        const std::size_t end = headerLines.find('\n', begin);
        const std::size_t next = end == std::string::npos ? headerLines.size() : end + 1;
        parser.headers.addLine(std::string_view(headerLines).substr(begin, next - begin));
        begin = next;
    }
    parser.headers.parseTags();
    parser.moveText = moves;
}

std::string fenLine(const std::string& value) { return "[FEN \"" + value + "\"]\n"; }

TEST(FenSetUpTest, ReadsPlacementAndSideToMove) {
    const char* white = "4k3/3K4/8/8/8/8/8/8/";  // the king goes wherever it is told
    const char* black = "8/3k4/8/8/8/8/8/4K3/";
    struct Case {
        const char* name;
        std::string fen;
        const char* placement;  // after "Kd7", played by the side to move
    };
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
        PGNGameParser parser;
        readGame(parser, fenLine(c.fen), "\nKd7\n");
        EXPECT_TRUE(parser.playMoveText(false)) << c.name;
        ASSERT_EQ(parser.positions().size(), 1U) << c.name;
        EXPECT_EQ(placementText(parser.positions()[0]), c.placement) << c.name;
    }
}

TEST(FenSetUpTest, MenAreListedInTheOrderTheFieldNamesThem) {
    // Rank 8 first: of the two rooks that reach h4 the one on h8 comes
    // first in the list and moves.
    PGNGameParser parser;
    ManColour side = ManColour::black;
    ASSERT_TRUE(parser.setUpPosition("7R/8/8/8/8/8/8/R3K2R w", side));
    EXPECT_EQ(side, ManColour::white);
    const std::vector<ChessMan> men = parser.men();
    ASSERT_EQ(men.size(), 4U);
    EXPECT_EQ(men[0].row, 0);
    EXPECT_EQ(men[0].column, 7);
    EXPECT_EQ(men[1].column, 0);
    EXPECT_EQ(men[2].kind, ManKind::king);
    EXPECT_EQ(men[3].column, 7);
    EXPECT_TRUE(parser.positions().empty());
    ASSERT_TRUE(parser.executeMove("Rh4", ManColour::white, false));
    EXPECT_EQ(placementText(parser.positions()[0]), "8/8/8/8/7R/8/8/R3K2R/");
}

TEST(FenSetUpTest, AnInvalidPlacementFailsAtOnce) {
    const std::string valid = "4k3/8/8/8/8/8/8/4K3";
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
        PGNGameParser parser;
        readGame(parser, fenLine(fen), "\n1. e4\n");
        testing::ConsoleCapture capture;
        EXPECT_FALSE(parser.playMoveText(true)) << fen;
        EXPECT_TRUE(parser.positions().empty()) << fen;
        EXPECT_TRUE(parser.men().empty()) << fen;
        const std::string shown = fen.substr(0, fen.find('\0'));
        EXPECT_EQ(capture.text(),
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
        PGNGameParser parser;
        readGame(parser, c.headers, "\n1. e4 e5\n");
        EXPECT_EQ(parser.playMoveText(false), c.complete) << c.name;
        EXPECT_EQ(parser.positions().size(), c.positions) << c.name;
    }
}

TEST(FenSetUpTest, AGameReadByRangeStartsFromItsFen) {
    // Tag values are not derived for a game read by range: the replay
    // finds the FEN in the header lines themselves.
    const std::string game = "[FEN \"4k3/8/8/8/8/8/8/4K3 b\"]\n\nKd7\n";
    PGNGameParser parser;
    ASSERT_TRUE(parser.readGameBytes(std::span<const char>(game.data(), game.size()), 0));
    ASSERT_TRUE(parser.playMoveText(false));
    ASSERT_EQ(parser.positions().size(), 1U);
    EXPECT_EQ(placementText(parser.positions()[0]), "8/3k4/8/8/8/8/8/4K3/");
}

}  // namespace
}  // namespace gambix
