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
// Positions is a sequence of FENString values in half-move order (a
// replay's PositionList, or a plain list in the tests).
template <class Positions>
bool reachesEndPosition(const Positions& positions, std::string_view reference,
                        std::size_t referenceCount) {
    const std::size_t lowest = referenceCount >= 4 ? referenceCount - 4 : 0;
    std::size_t at = 0;
    for (auto it = positions.begin(); it != positions.end(); ++it, ++at) {
        if (at >= lowest && placementText(*it) == reference) return true;
    }
    return false;
}

// The reference of a position search: the end position's board, the men on
// it, and the lowest index of a game's positions that is compared.
struct EndPosition {
    BoardLetters letters{};
    int men = 0;
    std::size_t lowest = 0;
};

// The reference end position of a replayed reference game (its last
// recorded position; the game must have recorded one).
EndPosition endPositionOf(const PGNGameParser& reference);

// Replays the game last read and tells whether it reaches the end
// position as reachesEndPosition says, stopping the replay as soon as the
// answer is known: at the first position compared that matches, or once
// fewer men are left on the list than stand in the end position (no later
// position can show them all again).
bool replayReachesEndPosition(PGNGameParser& game, const EndPosition& end);

}  // namespace gambix
