// The test of the end-position filter: does a game stand in the reference
// game's end position at the reference game's length, three half-moves
// before it, or at any later half-move?
#pragma once

#include <cstddef>

#include "chess/chess.h"
#include "pgn/pgn.h"

namespace gambix {

// The reference of a position search: the end position's board, the men on
// it, and the lowest index of a game's positions that is compared.
struct EndPosition {
    BoardLetters letters{};
    int men = 0;
    std::size_t lowest = 0;
};

// The reference end position of a replayed reference game (its last
// recorded position; the game must have recorded one).
EndPosition endPositionOf(const Board& reference);

// Replays the game on the board and tells whether one of its positions from
// index end.lowest on shows the end position (only the placement counts:
// side to move, castling and en passant do not), stopping the replay as
// soon as the answer is known: at the first position compared that matches, or once
// fewer men are left on the list than stand in the end position (no later
// position can show them all again).
bool replayReachesEndPosition(Board& board, const Game& game, const EndPosition& end);

}  // namespace gambix
