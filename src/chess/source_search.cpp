// findSource: which man makes a move.
//
// The token's prefix may name the source's file and rank (hints). When it
// names both, that square is the source, whatever stands there. Otherwise a
// search per kind runs over the men of the moving side in list order:
//  - pawn: straight ahead of the target (two squares back when the square
//    one back holds no pawn), or from the hinted file for a capture;
//  - king: the side's first king;
//  - knight, bishop, rook, queen: first the men standing on a hinted row
//    or file, else the men that can reach the target by their move pattern
//    (rooks along a clear line).
// Among the men on the hinted line, the first that reaches the target, has
// a clear line to it and whose move leaves its own king unattacked is
// taken, and when none does, the first man on that line (a hint is trusted
// over the board). Among several men that can reach the target, the first
// that passes the same test is taken; when none passes it, the first that
// can reach it.
#include <cstdlib>

#include "base/base.h"
#include "chess/game_parser.h"
#include "support/support.h"

namespace gambix {

Square PGNGameParser::findSource(ManKind kind, ManColour colour, std::int32_t targetRow,
                                 std::int32_t targetColumn, std::string_view prefix, bool verbose) {
    return findSourceOf(kind, colour, Square{targetRow, targetColumn}, prefix,
                        contains(prefix, "x"), verbose);
}

Square PGNGameParser::findSourceOf(ManKind kind, ManColour colour, Square target,
                                   std::string_view prefix, bool capture, bool verbose) {
    const std::int32_t targetRow = target.row;
    const std::int32_t targetColumn = target.column;
    std::int32_t rowHint = -1;
    std::int32_t columnHint = -1;
    if (prefix.size() >= 4) {
        if (kind == ManKind::pawn) {
            columnHint = columnOfFileLetter(prefix[0]);
            if (prefix.size() >= 5 && prefix[1] != 'x') rowHint = rowOfRankDigit(prefix[1]);
        } else if (prefix[1] >= 'a' && prefix[1] <= 'h') {
            columnHint = columnOfFileLetter(prefix[1]);
            if (prefix.size() >= 5 && prefix[2] != 'x') rowHint = rowOfRankDigit(prefix[2]);
        } else if (prefix[1] >= '1' && prefix[1] <= '8') {
            rowHint = rowOfRankDigit(prefix[1]);
        }
    }
    if (rowHint != -1 && columnHint != -1) return Square{rowHint, columnHint};

    const ChessMan* found = nullptr;
    switch (kind) {
        case ManKind::pawn:
            findPawnSource(colour, columnHint, targetRow, targetColumn, capture);
            return Square{sourceScratch.row, sourceScratch.column};
        case ManKind::king:
            found = findKingSource(colour);
            break;
        case ManKind::knight:
        case ManKind::bishop:
        case ManKind::rook:
        case ManKind::queen:
            found = findPieceSource(kind, colour, rowHint, columnHint, target);
            break;
        case ManKind::none:
            break;
    }
    if (found != nullptr) return Square{found->row, found->column};
    if (verbose) {
        printMessage("Unable to locate source chess man [%d->%d,%d].\n", static_cast<int>(kind),
                     targetRow, targetColumn);
    }
    return Square{-1, -1};
}

void PGNGameParser::findPawnSource(ManColour colour, std::int32_t columnHint,
                                   std::int32_t targetRow, std::int32_t targetColumn,
                                   bool capture) {
    const std::int32_t back = colour == ManColour::black ? -1 : 1;
    sourceScratch.column = capture ? columnHint : targetColumn;
    sourceScratch.row = targetRow + back;
    if (!capture) {
        const ChessMan* behind = findMan(targetRow + back, targetColumn);
        if (behind == nullptr || behind->kind != ManKind::pawn)
            sourceScratch.row = targetRow + 2 * back;
    }
}

const ChessMan* PGNGameParser::findKingSource(ManColour colour) {
    const SlotSet kings = menOf(ManKind::king, colour);
    if (kings == 0) return nullptr;
    const ChessMan& king = manIn(firstSlot(kings));
    sourceScratch.row = king.row;
    sourceScratch.column = king.column;
    return &king;
}

// The move pattern alone: a knight's jump, a rook on the target's row or
// file with a clear path, a queen on its row, file or a diagonal, a bishop
// on a diagonal. Men in between are not looked at, except for the rook.
// The comparisons combine with | and & rather than || and &&: each is
// cheap, and branches on them would be taken at random from move to move.
// Only the rook's path is looked at behind a branch, as it costs a walk.
bool PGNGameParser::reaches(const ChessMan& man, Square target) const {
    const std::int32_t rowDistance = std::abs(man.row - target.row);
    const std::int32_t columnDistance = std::abs(man.column - target.column);
    const bool sameRow = man.row == target.row;
    const bool sameColumn = man.column == target.column;
    const bool diagonal = rowDistance == columnDistance;
    switch (man.kind) {
        case ManKind::knight:
            return ((rowDistance == 2) & (columnDistance == 1)) |
                   ((rowDistance == 1) & (columnDistance == 2));
        case ManKind::bishop:
            return diagonal;
        case ManKind::rook:
            return (sameRow && rowPathClear(target.row, man.column, target.column)) ||
                   (sameColumn && columnPathClear(target.column, man.row, target.row));
        case ManKind::queen:
            return sameRow | sameColumn | diagonal;
        case ManKind::pawn:
        case ManKind::king:
        case ManKind::none:
            return false;
    }
    return false;
}

const ChessMan* PGNGameParser::findPieceSource(ManKind kind, ManColour colour, std::int32_t rowHint,
                                               std::int32_t columnHint, Square target) {
    const SlotSet candidates = menOf(kind, colour);
    // Pass 1: the men on the hinted row or file; of them the first that can
    // make the move, or else the first.
    if ((rowHint != -1) | (columnHint != -1)) {
        SlotSet hinted = 0;
        for (SlotSet set = candidates; set != 0; set &= set - 1) {
            const ChessMan& man = manIn(firstSlot(set));
            if (((rowHint != -1) & (man.row == rowHint)) |
                ((columnHint != -1) & (man.column == columnHint))) {
                hinted |= slotBit(firstSlot(set));
            }
        }
        if (hinted != 0) {
            const ChessMan* first = &manIn(firstSlot(hinted));
            if ((hinted & (hinted - 1)) == 0) return first;
            for (SlotSet set = hinted; set != 0; set &= set - 1) {
                const ChessMan& man = manIn(firstSlot(set));
                if (reaches(man, target) && lineClear(man, target) && leavesKingSafe(man, target)) {
                    return &man;
                }
            }
            return first;
        }
    }
    // Pass 2: the men that reach the target; of them the first that can
    // make the move, or else the first.
    SlotSet reaching = 0;
    for (SlotSet set = candidates; set != 0; set &= set - 1) {
        reaching |= static_cast<SlotSet>(reaches(manIn(firstSlot(set)), target)) << firstSlot(set);
    }
    if (reaching == 0) return nullptr;
    const ChessMan* first = &manIn(firstSlot(reaching));
    if ((reaching & (reaching - 1)) == 0) return first;
    for (SlotSet set = reaching; set != 0; set &= set - 1) {
        const ChessMan& man = manIn(firstSlot(set));
        if (lineClear(man, target) && leavesKingSafe(man, target)) return &man;
    }
    return first;
}

}  // namespace gambix
