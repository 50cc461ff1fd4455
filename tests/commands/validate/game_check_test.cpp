/*
 * Feeds small PGN texts to checkGame and compares the first fault it finds, flattened into one
 * string, with the string expected. Each text goes through the real game reader first, so line
 * numbers and header positions are those that reading produces. The second test takes the same
 * path to show that the Variant tag decides which castling rules apply, then checks the
 * recognition of that tag on the headers alone.
 */
#include "commands/validate/game_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pgn/pgn.h"
#include "support/support.h"

namespace gambix {
namespace {

// Reads only the first game of the text. GoogleTest's ASSERT macros cannot be used in a function
// that returns a value, so a failed read is recorded and the caller still goes on with the Game.
Game gameOf(const std::string& text) {
    TextReader in;
    in.openMemory(std::span<const char>(text.data(), text.size()), 0);
    PGNGameReader reader;
    Game game;
    EXPECT_TRUE(reader.readNextGame(in, game));
    return game;
}

// The fault as "LINE MOVE TOKEN: REASON" (the line in the move text, or
// "tag N" for a header line), or "valid".
std::string verdictOf(const std::string& text) {
    const std::optional<GameFault> fault = checkGame(gameOf(text));
    if (!fault) return "valid";
    // Header lines count from 0, so a FEN on the third tag line gives "tag 2", and a negative
    // headerLine means that the fault lies in the moves. Move text lines count from 1 and include
    // the empty line after the tags, so the first line of moves is 2.
    std::string where = fault->headerLine >= 0 ? "tag " + std::to_string(fault->headerLine)
                                               : std::to_string(fault->line);
    return where + " " + std::to_string(fault->moveNumber) + (fault->blackToMove ? "..." : ".") +
           " " + fault->token + ": " + std::string(fault->reason);
}

TEST(GameCheck, FirstBadTokenOfAGame) {
    struct Case {
        const char* name;
        std::string game;
        std::string verdict;
    };
    const std::string tags = "[White \"a\"]\n[Black \"b\"]\n\n";
    // The stalemate case plays Kg8 onto a square the queen attacks, yet expects "move after the
    // end": the end of the game is judged before the move. The unclosed variation is reported at
    // its opening bracket, numbered 2... because White's second move has been played by then.
    const Case cases[] = {
        {"a valid game with everything around its moves",
         tags + "1. e4 {c} e5 $1 (1... c5 2. Nf3) 2. Nf3! ; x\nNc6 3. Bb5 a6 1-0\n", "valid"},
        {"the rules' reason, White", tags + "1. e4 e5 2. Ke3\n", "2 2. Ke3: no such man"},
        {"the rules' reason, Black, on a later line", tags + "1. e4 e5\n2. Nf3 {a\nb} Ke6\n",
         "4 2... Ke6: no such man"},
        {"a move after the result", tags + "1. e4 e5 1-0 2. Nf3\n", "2 2. Nf3: move after the end"},
        {"a move after mate", tags + "1. f3 e5 2. g4 Qh4# 3. a3\n", "2 3. a3: move after the end"},
        {"a move after stalemate", "[FEN \"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\"]\n\n1... Kg8\n",
         "2 1... Kg8: move after the end"},
        {"a variation that never closes", tags + "1. e4 e5\n2. Nf3 (2. d4 Nc6\n",
         "3 2... (: unclosed variation"},
        {"e.p. joined to its move", tags + "1. e4 a6 2. e5 d5 3. exd6 e.p. Qxd6 4. Qd7\n",
         "2 4. Qd7: no such man"},
        {"a game from its FEN, numbered by it",
         "[FEN \"4k3/8/8/8/8/4p3/4P3/4K3 w - - 0 40\"]\n[SetUp \"1\"]\n\n40. Kd1 Kd7 41. e3\n",
         "2 41. e3: illegal move"},
        {"a bad FEN at its tag line",
         "[White \"a\"]\n[Black \"b\"]\n[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n\n1. e4\n",
         "tag 2 1. 8/8/8/8/8/8/8/8 w - - 0 1: bad FEN"},
        {"a bad FEN numbered by its own fields", "[FEN \"k7/8/8/8/8/8/8/K7 b KQ - 0 7\"]\n\n",
         "tag 0 7... k7/8/8/8/8/8/8/K7 b KQ - 0 7: bad FEN"},
        {"an empty FEN", "[FEN \"\"]\n\n1. e4\n", "tag 0 1. : bad FEN"},
    };
    for (const Case& c : cases) EXPECT_EQ(verdictOf(c.game), c.verdict) << c.name;
}

TEST(GameCheck, Chess960ByTheVariantTag) {
    // The king on b1 castles short with the rook on h1: only the 960 rules
    // allow it.
    const std::string fen = "[FEN \"1k5r/8/8/8/8/8/8/1K5R w Hh - 0 1\"]\n";
    // The leading LF makes the empty line that ends the headers, as fen closes only its own line.
    const std::string moves = "\n1. O-O\n";
    EXPECT_EQ(verdictOf("[Variant \"Chess960\"]\n" + fen + moves), "valid");
    EXPECT_EQ(verdictOf("[Variant \"fischerandom\"]\n" + fen + moves), "valid");
    EXPECT_NE(verdictOf(fen + moves), "valid");
    struct Case {
        const char* line;
        bool chess960;
    };
    // The tag's name must match whole and in its letter case, while the value may be written in
    // other cases and spacings.
    const Case cases[] = {
        {"[Variant \"Chess960\"]\n", true},     {"[Variant \"FISCHER random\"]\n", true},
        {"[Variant \"chess 960\"]\n", true},    {"[Variant \"Standard\"]\n", false},
        {"[VariantX \"Chess960\"]\n", false},   {"[variant \"Chess960\"]\n", false},
        {"[Event \"Chess960 open\"]\n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isChess960(gameOf(std::string(c.line) + "\n1. e4\n").headers), c.chess960)
            << c.line;
}

}  // namespace
}  // namespace gambix
