/*
 * Replays games whose headers carry a FEN and a Variant tag, to check where king and rook end up
 * when castling. The gameWith helper builds the Game from header lines and move text, setupOf
 * turns its headers into a set-up, and Board::replay plays from there. With the Chess960 rule the
 * board looks for the king and a rook on his rank; without it, the fixed squares of standard
 * castling are used. Failed castlings and a board used for several replays are covered too.
 */
#include <gtest/gtest.h>

#include <string>

#include "chess/chess.h"
#include "pgn/pgn.h"

namespace gambix {
namespace {

// Cuts the header text into lines, each keeping its LF, and hands them over one by one. The tags
// are parsed after the last line has been added, so that parsing sees the whole header.
Game gameWith(const std::string& headerLines, const std::string& moves) {
    Game game;
    for (std::size_t begin = 0; begin < headerLines.size();) {
        const std::size_t end = headerLines.find('\n', begin);
        // A last line without LF ends at the end of the text. Adding 1 to npos would wrap to 0 and
        // start the loop again from the beginning, without end.
        const std::size_t next = end == std::string::npos ? headerLines.size() : end + 1;
        game.headers.addLine(std::string_view(headerLines).substr(begin, next - begin));
        begin = next;
    }
    game.headers.parseTags();
    game.moveText = moves;
    return game;
}

const std::string chess960 = "[Variant \"Chess960\"]\n";

std::string fenLine(const std::string& value) { return "[FEN \"" + value + "\"]\n"; }

// The board as it stands now, whether or not the last move was recorded.
std::string boardNow(Board& board) {
    // Appends a position to the board, so call it only after the recorded positions have been
    // checked.
    board.generateFen(nullptr);
    return std::string(placementText(board.positions().back()));
}

TEST(Chess960CastlingTest, KingAndRookGoToTheSquaresOfStandardCastling) {
    struct Case {
        const char* name;
        const char* fen;
        const char* token;
        const char* placement;  // after the castling
    };
    // The side field of the FEN decides who castles. In the first row the b1 king goes to g1 and
    // the h1 rook to f1. Where the two change places, f1 and g1 are exchanged and both men must
    // survive, so neither may be treated as captured by the other. The FENs stop after the side to
    // move, which the replay accepts.
    const Case cases[] = {
        {"White short", "4k3/8/8/8/8/8/8/1K5R w", "O-O", "4k3/8/8/8/8/8/8/5RK1/"},
        {"White long", "4k3/8/8/8/8/8/8/1R4K1 w", "O-O-O", "4k3/8/8/8/8/8/8/2KR4/"},
        {"Black short", "1k5r/8/8/8/8/8/8/4K3 b", "O-O", "5rk1/8/8/8/8/8/8/4K3/"},
        {"Black long with zeros", "r5k1/8/8/8/8/8/8/4K3 b", "0-0-0+", "2kr4/8/8/8/8/8/8/4K3/"},
        {"king already on its square", "4k3/8/8/8/8/8/8/6KR w", "O-O", "4k3/8/8/8/8/8/8/5RK1/"},
        {"rook already on its square", "4k3/8/8/8/8/8/8/3RK3 w", "O-O-O", "4k3/8/8/8/8/8/8/2KR4/"},
        {"king and rook change places", "4k3/8/8/8/8/8/8/5KR1 w", "O-O", "4k3/8/8/8/8/8/8/5RK1/"},
        {"... on the long side", "4k3/8/8/8/8/8/8/2RK4 w", "O-O-O", "4k3/8/8/8/8/8/8/2KR4/"},
        // The g1 rook is the farthest; the e1 rook stays where it is.
        {"the rook farthest from the king", "4k3/8/8/8/8/8/8/1K2R1R1 w", "O-O",
         "4k3/8/8/8/8/8/8/4RRK1/"},
        {"a rook on the other side is not taken", "4k3/8/8/8/8/8/8/R2K3R w", "O-O-O",
         "4k3/8/8/8/8/8/8/2KR3R/"},
        {"on the rank the king stands on", "4k3/8/8/8/1K5R/8/8/R7 w", "O-O",
         "4k3/8/8/8/5RK1/8/8/R7/"},
        {"a man on the king's square is removed", "4k3/8/8/8/8/8/8/1K4nR w", "O-O",
         "4k3/8/8/8/8/8/8/5RK1/"},
        {"the initial position castles as ever", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R w",
         "O-O", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1/"},
    };
    for (const Case& c : cases) {
        Board board;
        const Game game = gameWith(chess960 + fenLine(c.fen), std::string("\n") + c.token + "\n");
        EXPECT_TRUE(board.replay(game.moveText, setupOf(game.headers), nullptr)) << c.name;
        // The starting position is not recorded, so one castling gives exactly one entry. The
        // check stops the test before index 0 is read from an empty list.
        ASSERT_EQ(board.positions().size(), 1U) << c.name;
        EXPECT_EQ(placementText(board.positions()[0]), c.placement) << c.name;
    }
}

TEST(Chess960CastlingTest, WithoutACastlingRookNothingMovesAndTheReplayFails) {
    struct Case {
        const char* name;
        const char* fen;
        const char* token;
    };
    // Each row lacks one thing that the search needs: a rook on the right side of the king, on his
    // rank, of his colour, or the king himself. In the third row the a1 rook is black while White
    // castles.
    const Case cases[] = {
        {"no rook on the castling side", "4k3/8/8/8/8/8/8/R3K3 w", "O-O"},
        {"the rook is on another rank", "4k3/8/8/8/8/8/7R/4K3 w", "O-O"},
        {"the rook is the other side's", "4k3/8/8/8/8/8/8/r3K3 w", "O-O-O"},
        {"no king", "4k3/8/8/8/8/8/8/R6R w", "O-O"},
    };
    for (const Case& c : cases) {
        Board board;
        const Game game = gameWith(chess960 + fenLine(c.fen), std::string("\n") + c.token + "\n");
        EXPECT_FALSE(board.replay(game.moveText, setupOf(game.headers), nullptr)) << c.name;
        // This must come before boardNow, which records a position of its own.
        EXPECT_TRUE(board.positions().empty()) << c.name;
        // The placement of the FEN, written as positions are.
        const std::string start = std::string(c.fen, std::string_view(c.fen).find(' ')) + "/";
        // The expected text is the FEN up to its first blank plus the slash that ends a written
        // placement: "4k3/8/8/8/8/8/8/R3K3 w" becomes "4k3/8/8/8/8/8/8/R3K3/". A king moved before
        // the rook was found would show up here.
        EXPECT_EQ(boardNow(board), start) << c.name;
    }
}

TEST(Chess960CastlingTest, TheVariantTagNamesTheRule) {
    struct Case {
        const char* line;
        bool chess960;
    };
    // In the value, letter case, a blank or a hyphen makes no difference, and "fischerandom" with
    // one r counts as well. The tag name must match exactly, including its case, and the same
    // words under another tag have no effect.
    const Case cases[] = {
        {"[Variant \"Chess960\"]\n", true},     {"[Variant \"chess 960\"]\n", true},
        {"[Variant \"fischerandom\"]\n", true}, {"[Variant \"FischerRandom\"]\n", true},
        {"[Variant \"CHESS-960\"]\n", true},    {"[Variant \"Standard\"]\n", false},
        {"[Variant \"normal\"]\n", false},      {"[Variant \"\"]\n", false},
        {"[variant \"Chess960\"]\n", false},    {"[VariantX \"Chess960\"]\n", false},
        {"[Variation \"Chess960\"]\n", false},  {"[Event \"Chess960 open\"]\n", false},
    };
    // Standard castling fails here (no man on e1); Chess960 castling plays.
    const std::string rest = fenLine("4k3/8/8/8/8/8/8/1K5R w");
    for (const Case& c : cases) {
        const Game game = gameWith(c.line + rest, "\nO-O\n");
        EXPECT_EQ(setupOf(game.headers).chess960, c.chess960) << c.line;
        Board board;
        // One flag serves as both expected results, because the position is chosen so that
        // castling succeeds under one rule and fails under the other.
        EXPECT_EQ(board.replay(game.moveText, setupOf(game.headers), nullptr), c.chess960)
            << c.line;
    }
    // The last Variant line counts.
    const Game twice = gameWith("[Variant \"Chess960\"]\n[Variant \"Standard\"]\n", "");
    EXPECT_FALSE(setupOf(twice.headers).chess960);
}

TEST(Chess960CastlingTest, OtherGamesCastleAsBefore) {
    // The rook in the corner goes to f1 at once and the man on e1 to g1,
    // whatever they are; the b1 king stays.
    Board board;
    const Game game = gameWith(fenLine("4k3/8/8/8/8/8/8/1K2Q2R w"), "\nO-O\n");
    ASSERT_TRUE(board.replay(game.moveText, setupOf(game.headers), nullptr));
    EXPECT_EQ(placementText(board.positions().back()), "4k3/8/8/8/8/8/8/1K3RQ1/");
    // A board keeps no rule from a Chess960 replay into the next.
    const Game fischer = gameWith(chess960 + fenLine("4k3/8/8/8/8/8/8/1K5R w"), "\nO-O\n");
    ASSERT_TRUE(board.replay(fischer.moveText, setupOf(fischer.headers), nullptr));
    // The same board is used again on purpose. Had the Chess960 rule stayed on, the b1 king would
    // castle and the rank would read 4QRK1 instead of 1K3RQ1.
    ASSERT_TRUE(board.replay(game.moveText, setupOf(game.headers), nullptr));
    EXPECT_EQ(placementText(board.positions().back()), "4k3/8/8/8/8/8/8/1K3RQ1/");
}

}  // namespace
}  // namespace gambix
