// The test that picks, among several men that can reach a target, one
// that can really make the move: its line to the target is clear and the
// move does not leave its own king attacked. The board is looked at as it
// would be after the move: the man gone from its square, standing on the
// target, and the man that stood there removed.
#include <algorithm>
#include <cstdlib>

#include "chess/board.h"

namespace gambix {

namespace {

int sign(std::int32_t value) { return (value > 0) - (value < 0); }

// Steps as (files, ranks).
constexpr int knightJumps[8][2] = {{-1, 2},  {1, 2},  {-2, 1},  {2, 1},
                                   {-2, -1}, {2, -1}, {-1, -2}, {1, -2}};
constexpr int kingSteps[8][2] = {{-1, 1}, {0, 1},   {1, 1},  {-1, 0},
                                 {1, 0},  {-1, -1}, {0, -1}, {1, -1}};

}  // namespace

bool Board::lineClear(const ChessMan& man, Square target) const {
    if (man.kind == ManKind::knight) return true;
    const Square from = man.square;
    const std::int32_t fileStep = sign(target.file() - from.file());
    const std::int32_t rankStep = sign(target.rank() - from.rank());
    const std::int32_t distance =
        std::max(std::abs(target.rank() - from.rank()), std::abs(target.file() - from.file()));
    for (std::int32_t k = 1; k < distance; ++k) {
        if (findManIndex(from.shifted(k * fileStep, k * rankStep)) != noMan) return false;
    }
    return true;
}

bool Board::leavesKingSafe(const ChessMan& man, Square target) const {
    const SlotSet kings = menOf(ManKind::king, man.colour);
    if (kings == 0) return true;
    const ChessMan* king = &manIn(firstSlot(kings));
    if (!king->square.onBoard()) return true;
    const int from = man.square.onBoard() ? man.square.index() : -1;
    const int to = target.onBoard() ? target.index() : -1;
    return !squareAttacked(king->square, man.colour, from, to, slotOf(&man));
}

// The man that would show on a square after the mover went from one square
// to the other.
int Board::hypotheticalManAt(int square, int fromSquare, int toSquare, int moverSlot) const {
    if (square == toSquare) return moverSlot;
    const int index = board_[square];
    if (square != fromSquare || index != moverSlot) return index;
    if (occupants_[square] < 2) return noMan;
    for (SlotSet set = living_ & ~slotBit(moverSlot); set != 0; set &= set - 1) {
        const Square on = manIn(firstSlot(set)).square;
        if (on.onBoard() && on.index() == square) return firstSlot(set);
    }
    return noMan;
}

bool Board::squareAttacked(Square square, ManColour defender, int fromSquare, int toSquare,
                           int moverSlot) const {
    auto attacker = [&](Square from) -> const ChessMan* {
        if (!from.onBoard()) return nullptr;
        const int index = hypotheticalManAt(from.index(), fromSquare, toSquare, moverSlot);
        if (index == noMan) return nullptr;
        const ChessMan& man = manIn(index);
        return man.colour == defender ? nullptr : &man;
    };
    for (const auto& jump : knightJumps) {
        const ChessMan* man = attacker(square.shifted(jump[0], jump[1]));
        if (man != nullptr && man->kind == ManKind::knight) return true;
    }
    for (const auto& step : kingSteps) {
        const ChessMan* man = attacker(square.shifted(step[0], step[1]));
        if (man != nullptr && man->kind == ManKind::king) return true;
        // A Black pawn takes toward rank 1, so it attacks from the rank
        // above; a White pawn from the rank below.
        if (man != nullptr && man->kind == ManKind::pawn && step[0] != 0 &&
            step[1] == (man->colour == ManColour::black ? 1 : -1)) {
            return true;
        }
    }
    for (const auto& step : kingSteps) {
        const bool diagonal = step[0] != 0 && step[1] != 0;
        for (Square on = square.shifted(step[0], step[1]); on.onBoard();
             on = on.shifted(step[0], step[1])) {
            const int index = hypotheticalManAt(on.index(), fromSquare, toSquare, moverSlot);
            if (index == noMan) continue;
            const ChessMan& man = manIn(index);
            if (man.colour != defender &&
                (man.kind == ManKind::queen ||
                 man.kind == (diagonal ? ManKind::bishop : ManKind::rook))) {
                return true;
            }
            break;
        }
    }
    return false;
}

}  // namespace gambix
