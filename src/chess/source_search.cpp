// findSource: which man makes a move.
//
// The token may name the source's file and rank (hints, see SanMove). When
// it names both, that square is the source, whatever stands there. Otherwise a
// search per kind runs over the men of the moving side in list order:
//  - pawn: straight ahead of the target (two squares back when the square
//    one back holds no pawn), or from the hinted file for a capture;
//  - king: the side's first king;
//  - knight, bishop, rook, queen: first the men standing on a hinted rank
//    or file, else the men that can reach the target by their move pattern
//    (rooks along a clear line).
// Among the men on the hinted line, the first that reaches the target, has
// a clear line to it and whose move leaves its own king unattacked is
// taken, and when none does, the first man on that line (a hint is trusted
// over the board). Among several men that can reach the target, the first
// that passes the same test is taken; when none passes it, the first that
// can reach it.
#include <cstdlib>
#include <string>

#include "chess/board.h"

namespace gambix {

namespace {

// A move from here moves only a man sent here: the place a failed search
// gives, off the board before file a and beyond rank 8.
constexpr Square noSource(SanMove::noFile, SanMove::noRank);

}  // namespace

Square Board::findSource(const SanMove& move, ManColour colour, Trace* trace) const {
    if (move.namesSource()) return Square(move.fileHint, move.rankHint);

    const ChessMan* found = nullptr;
    switch (move.kind) {
        case ManKind::pawn:
            return findPawnSource(colour, move.fileHint, move.target, move.capture);
        case ManKind::king:
            found = findKingSource(colour);
            break;
        case ManKind::knight:
        case ManKind::bishop:
        case ManKind::rook:
        case ManKind::queen:
            found = findPieceSource(move.kind, colour, move.fileHint, move.rankHint, move.target);
            break;
        case ManKind::none:
            break;
    }
    if (found != nullptr) return found->square;
    if (trace) {
        std::string line = "Unable to locate source chess man [";
        line.append(std::to_string(static_cast<int>(move.kind))).append("->");
        line.append(std::to_string(Square::ranks - 1 - move.target.rank())).append(",");
        line.append(std::to_string(move.target.file())).append("].\n");
        trace->write(line);
    }
    return noSource;
}

Square Board::findPawnSource(ManColour colour, std::int32_t fileHint, Square target,
                             bool capture) const {
    const std::int32_t back = colour == ManColour::black ? 1 : -1;  // in ranks
    Square source(capture ? fileHint : target.file(), target.rank() + back);
    if (!capture) {
        const ChessMan* behind = findMan(target.shifted(0, back));
        if (behind == nullptr || behind->kind != ManKind::pawn) {
            source = Square(target.file(), target.rank() + 2 * back);
        }
    }
    return source;
}

const ChessMan* Board::findKingSource(ManColour colour) const {
    const SlotSet kings = menOf(ManKind::king, colour);
    if (kings == 0) return nullptr;
    return &manIn(firstSlot(kings));
}

// The move pattern alone: a knight's jump, a rook on the target's rank or
// file with a clear path, a queen on its rank, file or a diagonal, a bishop
// on a diagonal. Men in between are not looked at, except for the rook.
// The comparisons combine with | and & rather than || and &&: each is
// cheap, and branches on them would be taken at random from move to move.
// Only the rook's path is looked at behind a branch, as it costs a walk.
bool Board::reaches(const ChessMan& man, Square target) const {
    const Square from = man.square;
    const std::int32_t rankDistance = std::abs(from.rank() - target.rank());
    const std::int32_t fileDistance = std::abs(from.file() - target.file());
    const bool sameRank = from.rank() == target.rank();
    const bool sameFile = from.file() == target.file();
    const bool diagonal = rankDistance == fileDistance;
    switch (man.kind) {
        case ManKind::knight:
            return ((rankDistance == 2) & (fileDistance == 1)) |
                   ((rankDistance == 1) & (fileDistance == 2));
        case ManKind::bishop:
            return diagonal;
        case ManKind::rook:
            return (sameRank && rankPathClear(target.rank(), from.file(), target.file())) ||
                   (sameFile && filePathClear(target.file(), from.rank(), target.rank()));
        case ManKind::queen:
            return sameRank | sameFile | diagonal;
        case ManKind::pawn:
        case ManKind::king:
        case ManKind::none:
            return false;
    }
    return false;
}

const ChessMan* Board::findPieceSource(ManKind kind, ManColour colour, std::int32_t fileHint,
                                       std::int32_t rankHint, Square target) const {
    const SlotSet candidates = menOf(kind, colour);
    const bool fileHinted = fileHint != SanMove::noFile;
    const bool rankHinted = rankHint != SanMove::noRank;
    // Pass 1: the men on the hinted rank or file; of them the first that can
    // make the move, or else the first.
    if (rankHinted | fileHinted) {
        SlotSet hinted = 0;
        for (SlotSet set = candidates; set != 0; set &= set - 1) {
            const Square on = manIn(firstSlot(set)).square;
            const bool onRank = on.rank() == rankHint;
            const bool onFile = on.file() == fileHint;
            if ((rankHinted & onRank) | (fileHinted & onFile)) {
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
