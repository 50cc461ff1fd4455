// The test of the end-position filter: does a game stand in the reference
// game's end position at the reference game's length, three half-moves
// before it, or at any later half-move?
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "chess/chess.h"

namespace gambix {

// True when one of a game's positions from its last down to index
// referenceCount - 4 (and not below 0) has the reference placement.
// referenceCount is the number of positions the reference game recorded.
// Only the placement counts: side to move, castling and en passant are not
// part of the texts.
bool reachesEndPosition(std::span<const FENString> positions, std::string_view reference,
                        std::size_t referenceCount);

}  // namespace gambix
