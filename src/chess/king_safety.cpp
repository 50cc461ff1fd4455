// The test that picks, among several men that can reach a target, one
// that can really make the move: its line to the target is clear and the
// move does not leave its own king attacked. The board is looked at as it
// would be after the move: the man gone from its square, standing on the
// target, and the man that stood there removed.
#include <algorithm>
#include <cstdlib>

#include "chess/game_parser.h"

namespace gambix {

namespace {

int sign(std::int32_t value) { return (value > 0) - (value < 0); }

constexpr int knightJumps[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2},
                                   {1, -2},  {1, 2},  {2, -1},  {2, 1}};
constexpr int kingSteps[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                 {0, 1},   {1, -1}, {1, 0},  {1, 1}};

}  // namespace

bool PGNGameParser::lineClear(const ChessMan& man, Square target) const {
    if (man.kind == ManKind::knight) return true;
    const std::int32_t rowStep = sign(target.row - man.row);
    const std::int32_t columnStep = sign(target.column - man.column);
    const std::int32_t distance =
        std::max(std::abs(target.row - man.row), std::abs(target.column - man.column));
    for (std::int32_t k = 1; k < distance; ++k) {
        if (findManIndex(man.row + k * rowStep, man.column + k * columnStep) != noMan) return false;
    }
    return true;
}

bool PGNGameParser::leavesKingSafe(const ChessMan& man, Square target) const {
    const SlotSet kings = menOf(ManKind::king, man.colour);
    if (kings == 0) return true;
    const ChessMan* king = &manIn(firstSlot(kings));
    if (!onBoard(king->row, king->column)) return true;
    const int from = onBoard(man.row, man.column) ? squareOf(man.row, man.column) : -1;
    const int to = onBoard(target.row, target.column) ? squareOf(target.row, target.column) : -1;
    return !squareAttacked(Square{king->row, king->column}, man.colour, from, to, slotOf(&man));
}

// The man that would show on a square after the mover went from one square
// to the other.
int PGNGameParser::hypotheticalManAt(int square, int fromSquare, int toSquare,
                                     int moverSlot) const {
    if (square == toSquare) return moverSlot;
    const int index = board_[square];
    if (square != fromSquare || index != moverSlot) return index;
    if (occupants_[square] < 2) return noMan;
    for (SlotSet set = living_ & ~slotBit(moverSlot); set != 0; set &= set - 1) {
        const ChessMan& other = manIn(firstSlot(set));
        if (onBoard(other.row, other.column) && squareOf(other.row, other.column) == square) {
            return firstSlot(set);
        }
    }
    return noMan;
}

bool PGNGameParser::squareAttacked(Square square, ManColour defender, int fromSquare, int toSquare,
                                   int moverSlot) const {
    auto attacker = [&](std::int32_t row, std::int32_t column) -> const ChessMan* {
        if (!onBoard(row, column)) return nullptr;
        const int index = hypotheticalManAt(squareOf(row, column), fromSquare, toSquare, moverSlot);
        if (index == noMan) return nullptr;
        const ChessMan& man = manIn(index);
        return man.colour == defender ? nullptr : &man;
    };
    for (const auto& jump : knightJumps) {
        const ChessMan* man = attacker(square.row + jump[0], square.column + jump[1]);
        if (man != nullptr && man->kind == ManKind::knight) return true;
    }
    for (const auto& step : kingSteps) {
        const ChessMan* man = attacker(square.row + step[0], square.column + step[1]);
        if (man != nullptr && man->kind == ManKind::king) return true;
        // Black pawns take toward row 7, White pawns toward row 0.
        if (man != nullptr && man->kind == ManKind::pawn && step[1] != 0 &&
            step[0] == (man->colour == ManColour::black ? -1 : 1)) {
            return true;
        }
    }
    for (const auto& step : kingSteps) {
        const bool diagonal = step[0] != 0 && step[1] != 0;
        std::int32_t row = square.row + step[0];
        std::int32_t column = square.column + step[1];
        for (; onBoard(row, column); row += step[0], column += step[1]) {
            const int index =
                hypotheticalManAt(squareOf(row, column), fromSquare, toSquare, moverSlot);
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
