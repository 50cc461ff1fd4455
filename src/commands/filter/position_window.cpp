#include "commands/filter/position_window.h"

namespace gambix {

EndPosition endPositionOf(const PGNGameParser& reference) {
    EndPosition end;
    const PositionList positions = reference.positions();
    for (auto it = positions.begin(); it != positions.end(); ++it) end.letters = it.letters();
    for (char letter : end.letters) end.men += letter != 0 ? 1 : 0;
    end.lowest = positions.size() >= 4 ? positions.size() - 4 : 0;
    return end;
}

bool replayReachesEndPosition(PGNGameParser& game, const EndPosition& end) {
    bool reached = false;
    game.playMoveText(false, [&](std::size_t at) {
        if (game.menOnList() < end.men) return false;
        if (at >= end.lowest && game.boardLetters() == end.letters) {
            reached = true;
            return false;
        }
        return true;
    });
    return reached;
}

}  // namespace gambix
