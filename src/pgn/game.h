// Game: one PGN game as read, a plain value its caller owns.
//
// A game is its header lines (HeaderText), its move text and its byte
// range in the file it came from. The move text is everything after the
// tag section up to the empty line that ends the game, kept as read: one
// LF standing for the empty line after the tags, then the move lines, each
// with one LF. A game is written back as its header lines, its move text
// and one LF. gameStart is the offset of the game's first '['; gameEnd is
// where its last line ends (see PGNGameReader for the exact rule).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pgn/header_text.h"

namespace gambix {

struct Game {
    std::int64_t gameStart = 0;
    std::int64_t gameEnd = 0;
    HeaderText headers;
    std::string moveText;

    // Appends a piece to the move text.
    void appendMoveText(std::string_view text) { moveText.append(text); }

    std::int64_t moveTextLength() const { return static_cast<std::int64_t>(moveText.size()); }

    // The game as written back: header lines, move text, one LF.
    void appendGameText(std::string& out) const;

    // 0 when the other game's bare moves equal, or are a beginning of, this
    // game's (see compareBareMoves).
    int compareMoves(const Game& other) const;
    bool sameMoves(const Game& other) const { return compareMoves(other) == 0; }
};

}  // namespace gambix
