// Setup: where a replay starts, the initial position or the position of a
// FEN text, and by which rule its castling moves are played.
#pragma once

#include <optional>
#include <string_view>

#include "pgn/pgn.h"

namespace gambix {

struct Setup {
    // No text: the initial position. The text is looked at, not copied: it
    // must outlive the replay.
    std::optional<std::string_view> fen;
    // Castling as in Chess960 (see Board::executeMove): the king and the
    // rook go to the squares of standard castling from wherever they stand.
    bool chess960 = false;

    static Setup initial() { return Setup{}; }
    static Setup fromFen(std::string_view text) { return Setup{text}; }
};

// Whether a Variant tag's value names Chess960: it holds "960" or
// "fischer" in any case ("Chess960", "chess 960", "fischerandom", ...).
bool namesChess960(std::string_view variant);

// The start of a game with these header lines: its FEN tag when it has one
// (the last FEN line counts), the initial position otherwise, and Chess960
// castling when its Variant tag (the last one) names that game. The setup
// looks at the headers' text.
inline Setup setupOf(const HeaderText& headers) {
    const std::optional<std::string_view> variant = headers.findTagValue(Tag::variant);
    return Setup{headers.findTagValue(Tag::fen), variant && namesChess960(*variant)};
}

}  // namespace gambix
