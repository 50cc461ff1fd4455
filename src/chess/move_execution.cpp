// executeMove: one move token played for one side.
//
// The token is read first (see SanMove); the man that moves is then found
// by findSource. A man on the target square is removed first, whoever it
// belongs to, and so is a pawn taken en passant.
#include <string>

#include "chess/board.h"

namespace gambix {

bool Board::executeMove(std::string_view token, ManColour colour, Trace* trace) {
    const SanMove move = readSanMove(token);
    if (trace) {
        std::string line = "Execute move #";
        line.append(std::to_string(positions_.size() + 1)).append(" = [");
        line.append(move.text).append("]\n");
        trace->write(line);
    }
    return playMove(move, colour, trace);
}

bool Board::playMove(const SanMove& move, ManColour colour, Trace* trace) {
    switch (move.form) {
        case SanMove::Form::rejected:
            return false;
        case SanMove::Form::result:
            return true;
        case SanMove::Form::castling:
            return playCastling(colour, move.longCastling, trace);
        case SanMove::Form::ordinary:
            break;
    }
    const Square source = findSource(move, colour, trace);
    if (trace) trace->write("execute (3)\n");
    return completeMove(move.kind, source, move.target, move.promotion, trace);
}

// The rook goes to its castled square at once, without looking at what
// stands there; the king's move then goes through the ordinary steps.
bool Board::playCastling(ManColour colour, bool longSide, Trace* trace) {
    if (chess960_) return playChess960Castling(colour, longSide, trace);
    const std::int32_t homeRank = colour == ManColour::black ? Square::ranks - 1 : 0;
    const int rook = findManIndex(Square(longSide ? 0 : 7, homeRank));
    if (rook != noMan) moveMan(rook, Square(longSide ? 3 : 5, homeRank));
    return completeMove(ManKind::king, Square(4, homeRank), Square(longSide ? 2 : 6, homeRank),
                        ManKind::none, trace);
}

// In Chess960 the king and the castling rook may start on any squares of
// their rank, and either may already stand where castling puts it, even on
// the other's square: both are lifted before either is put down. The rook
// is put down without looking at its square, as in standard castling; a
// man on the king's square is removed first.
bool Board::playChess960Castling(ManColour colour, bool longSide, Trace* trace) {
    if (trace) trace->write("execute (4a)\n");
    const SlotSet kings = menOf(ManKind::king, colour);
    const int king = kings == 0 ? noMan : firstSlot(kings);
    int rook = noMan;
    Square kingTo;
    Square rookTo;
    if (king != noMan && manIn(king).square.onBoard()) {
        const Square from = manIn(king).square;
        kingTo = Square(longSide ? 2 : 6, from.rank());
        rookTo = Square(longSide ? 3 : 5, from.rank());
        std::int32_t farthest = 0;
        for (SlotSet rooks = menOf(ManKind::rook, colour); rooks != 0; rooks &= rooks - 1) {
            const int slot = firstSlot(rooks);
            const Square on = manIn(slot).square;
            if (!on.onBoard() || on.rank() != from.rank()) continue;
            const std::int32_t distance =
                longSide ? from.file() - on.file() : on.file() - from.file();
            if (distance > farthest) {
                farthest = distance;
                rook = slot;
            }
        }
    }
    int captured = noMan;
    if (rook != noMan) {
        for (SlotSet set = living_; set != 0; set &= set - 1) {
            const int slot = firstSlot(set);
            if (slot != king && slot != rook && manIn(slot).square == kingTo) {
                captured = slot;
                break;
            }
        }
    }
    if (trace) trace->write("execute (4)\n");
    if (captured != noMan) removeMan(captured);
    if (trace) trace->write("execute (5)\n");
    if (rook != noMan) {
        moveMan(rook, rookTo);
        moveMan(king, kingTo);
    }
    if (trace) trace->write("execute (6)\n");
    if (rook == noMan) return false;
    generateFen(trace);
    return true;
}

bool Board::completeMove(ManKind kind, Square source, Square target, ManKind promotion,
                         Trace* trace) {
    if (trace) trace->write("execute (4a)\n");
    int captured = findManIndex(target);
    if (captured == noMan && kind == ManKind::pawn && target.file() != source.file()) {
        // En passant: the pawn beside the source on the target's file,
        // whatever its colour and whatever the token says.
        captured = findManIndex(Square(target.file(), source.rank()));
        if (captured != noMan && manIn(captured).kind != ManKind::pawn) {
            captured = noMan;
        }
    }
    if (trace) trace->write("execute (4)\n");
    if (captured != noMan) removeMan(captured);
    if (trace) trace->write("execute (5)\n");
    const int mover = findManIndex(source);
    if (mover != noMan) {
        moveMan(mover, target);
        if (promotion != ManKind::none) promoteMan(mover, promotion);
    }
    if (trace) trace->write("execute (6)\n");
    if (mover == noMan) return false;
    generateFen(trace);
    return true;
}

}  // namespace gambix
