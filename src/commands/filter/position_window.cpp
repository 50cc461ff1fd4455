/*
 * Reduces a replayed reference game to its end position, then replays other games until that
 * position appears or can no longer appear.
 */
#include "commands/filter/position_window.h"

namespace gambix {

EndPosition endPositionOf(const Board& reference) {
    EndPosition end;
    const PositionList positions = reference.positions();
    for (auto it = positions.begin(); it != positions.end(); ++it) end.letters = it.letters();
    for (char letter : end.letters) end.men += letter != 0 ? 1 : 0;
    // With ten recorded positions the lowest index is 6, three before the last index, 9; with
    // fewer than four it is 0.
    end.lowest = positions.size() >= 4 ? positions.size() - 4 : 0;
    return end;
}

bool replayReachesEndPosition(Board& board, const Game& game, const EndPosition& end) {
    bool reached = false;
    board.replay(game.moveText, setupOf(game.headers), nullptr, [&](std::size_t at) {
        if (board.menOnList() < end.men) return false;
        if (at >= end.lowest && board.boardLetters() == end.letters) {
            reached = true;
            return false;
        }
        return true;
    });
    return reached;
}

}  // namespace gambix
