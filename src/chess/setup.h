// Setup: where a replay starts, the initial position or the position of a
// FEN text.
#pragma once

#include <optional>
#include <string_view>

#include "pgn/pgn.h"

namespace gambix {

struct Setup {
    // No text: the initial position. The text is looked at, not copied: it
    // must outlive the replay.
    std::optional<std::string_view> fen;

    static Setup initial() { return Setup{}; }
    static Setup fromFen(std::string_view text) { return Setup{text}; }
};

// The start of a game with these header lines: its FEN tag when it has one
// (the last FEN line counts), the initial position otherwise. The setup
// looks at the headers' text.
inline Setup setupOf(const HeaderText& headers) { return Setup{headers.findTagValue(Tag::fen)}; }

}  // namespace gambix
