// The legality check of one game: its move text played from its start
// position under the full rules, up to the first token that cannot stand.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gambix {

struct Game;
class HeaderText;

// The first bad token of a game, and where it stands.
struct GameFault {
    // A bad FEN is told at its header line: headerLine is then the index of
    // that line among the game's header lines, and line is 0. Otherwise
    // headerLine is -1 and line is the token's line in the move text
    // (line 1 is the text's leading LF, for a Game's move text).
    int headerLine = -1;
    long line = 0;
    int moveNumber = 1;
    bool blackToMove = false;
    std::string token;  // as written
    std::string_view reason;
};

// True when the game's Variant tag (the last line of that name, its name
// matched with case) holds "960" or "fischer" in any case.
bool isChess960(const HeaderText& headers);

// Plays a game from its FEN tag (whatever its SetUp tag says) or from the
// initial position. Nothing when every token stands; otherwise the first
// fault: a bad FEN; a move the rules refuse (with their reason); a move
// after the result or after mate or stalemate ("move after the end"); a
// variation that never closes ("unclosed variation"), which ends the game
// there. Move numbers, NAGs, comments and glyphs are not judged.
// The game's tags need not have been parsed: those it needs are looked up.
std::optional<GameFault> checkGame(const Game& game);

// The same for a game's header lines and a move text held apart from them
// (as the reader finds it in place); a fault's line then counts the lines
// of that text from 1.
std::optional<GameFault> checkGame(const HeaderText& headers, std::string_view moveText);

}  // namespace gambix
