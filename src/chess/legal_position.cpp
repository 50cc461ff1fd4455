// Move generation and play for LegalPosition.
#include "chess/legal_position.h"

#include "chess/legal_attacks.h"

namespace gambix {

using namespace legal;

std::string_view faultText(MoveFault fault) {
    switch (fault) {
        case MoveFault::none:
            return "";
        case MoveFault::illegalMove:
            return "illegal move";
        case MoveFault::ambiguousMove:
            return "ambiguous move";
        case MoveFault::noSuchMan:
            return "no such man";
        case MoveFault::kingLeftInCheck:
            return "king left in check";
        case MoveFault::badCastling:
            return "bad castling";
        case MoveFault::unknownToken:
            return "unknown token";
        case MoveFault::badPromotion:
            return "bad promotion";
    }
    return "";
}

LegalPosition::LegalPosition() : LegalPosition(initial()) {}

LegalPosition LegalPosition::initial() {
    static const LegalPosition start =
        *fromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false);
    return start;
}

void LegalPosition::put(int square, int colour, int kind) {
    byColour_[colour] |= bit(square);
    byKind_[kind] |= bit(square);
    men_[square] = static_cast<std::uint8_t>(1 + kind + 8 * colour);
}

void LegalPosition::remove(int square) {
    const int man = men_[square];
    if (man == 0) return;
    byColour_[man >> 3] &= ~bit(square);
    byKind_[(man & 7) - 1] &= ~bit(square);
    men_[square] = 0;
}

int LegalPosition::kingSquare(int colour) const { return lowest(menOf(colour, king)); }

bool LegalPosition::attacked(int square, int by, SquareSet occ) const {
    const SquareSet straight = menOf(by, rook) | menOf(by, queen);
    const SquareSet diagonal = menOf(by, bishop) | menOf(by, queen);
    return (attackTables.pawn[by ^ 1][square] & menOf(by, pawn)) != 0 ||
           (attackTables.knight[square] & menOf(by, knight)) != 0 ||
           (attackTables.king[square] & menOf(by, king)) != 0 ||
           (straight != 0 && (rookAttacks(square, occ) & straight) != 0) ||
           (diagonal != 0 && (bishopAttacks(square, occ) & diagonal) != 0);
}

LegalPosition::SquareSet LegalPosition::attackers(int square, int by, SquareSet occ) const {
    const SquareSet straight = menOf(by, rook) | menOf(by, queen);
    const SquareSet diagonal = menOf(by, bishop) | menOf(by, queen);
    return (attackTables.pawn[by ^ 1][square] & menOf(by, pawn)) |
           (attackTables.knight[square] & menOf(by, knight)) |
           (attackTables.king[square] & menOf(by, king)) | (rookAttacks(square, occ) & straight) |
           (bishopAttacks(square, occ) & diagonal);
}

// A check is given by the man that moved, from its new square, or by a
// slider of the same side on the line from the king through the square it
// left (a discovered check).
LegalPosition::SquareSet LegalPosition::checksGiven(int from, int to, int placed) const {
    const int us = side_;
    const int kingAt = kingSquare(us ^ 1);
    const SquareSet occ = occupied();
    SquareSet checks = 0;
    switch (placed) {
        case pawn:
            checks = attackTables.pawn[us][to] & bit(kingAt);
            break;
        case knight:
            checks = attackTables.knight[to] & bit(kingAt);
            break;
        case bishop:
        case rook:
        case queen: {
            const int d = attackTables.direction[kingAt][to];
            if (d >= 0 && (placed == queen || isStraight(d) == (placed == rook)) &&
                (between(d, kingAt, to) & occ) == 0)
                checks = bit(to);
            break;
        }
        case king:
            break;
    }
    const int d = attackTables.direction[kingAt][from];
    if (d >= 0 && attackTables.direction[kingAt][to] != d) {
        const SquareSet sliders =
            (isStraight(d) ? menOf(us, rook) : menOf(us, bishop)) | menOf(us, queen);
        checks |= rayAttacks(d, kingAt, occ) & sliders;
    }
    return checks;
}

bool LegalPosition::inCheck() const { return checkers_ != 0; }

void LegalPosition::pseudoMoves(MoveList& list) const {
    const int us = side_;
    const SquareSet own = byColour_[us], theirs = byColour_[us ^ 1], occ = own | theirs;
    const int forward = us == white ? 8 : -8;
    const int lastRank = us == white ? 7 : 0, doubleRank = us == white ? 1 : 6;
    auto addPawn = [&](int from, int to, std::uint8_t flags) {
        if (rankOf(to) == lastRank) {
            for (char piece : {'q', 'r', 'b', 'n'}) list.add(from, to, flags, piece);
        } else {
            list.add(from, to, flags);
        }
    };
    for (SquareSet pawns = menOf(us, pawn); pawns != 0; pawns &= pawns - 1) {
        const int from = lowest(pawns);
        const int to = from + forward;
        if ((occ & bit(to)) == 0) {
            addPawn(from, to, 0);
            if (rankOf(from) == doubleRank && (occ & bit(to + forward)) == 0) {
                list.add(from, to + forward, LegalMove::doubleStep);
            }
        }
        for (SquareSet takes = attackTables.pawn[us][from] & theirs; takes != 0;
             takes &= takes - 1) {
            addPawn(from, lowest(takes), 0);
        }
        if (enPassant_ >= 0 && (attackTables.pawn[us][from] & bit(enPassant_)) != 0) {
            list.add(from, enPassant_, LegalMove::enPassant);
        }
    }
    for (int kind = knight; kind <= king; ++kind) {
        for (SquareSet men = menOf(us, kind); men != 0; men &= men - 1) {
            const int from = lowest(men);
            for (SquareSet to = pieceAttacks(static_cast<Kind>(kind), from, occ) & ~own; to != 0;
                 to &= to - 1) {
                list.add(from, lowest(to));
            }
        }
    }
    castlingMoves(list);
}

// Castling as the rules have it for both standard chess and Chess960: the
// squares the king and the rook cross, their targets included, are empty
// but for the two men, and no square from the king's to its target, both
// included, is attacked (also when the king does not move).
void LegalPosition::castlingMoves(MoveList& list) const {
    for (int side = 0; side < 2; ++side) {
        if (mayCastle(side))
            list.add(kingSquare(side_), castlingRook_[side_][side], LegalMove::castling);
    }
}

bool LegalPosition::mayCastle(int side) const {
    const int us = side_;
    const int rookFrom = castlingRook_[us][side];
    if (rookFrom < 0) return false;
    const int kingFrom = kingSquare(us);
    const int base = us == white ? 0 : 56;
    const int kingTo = base + (side == 0 ? 6 : 2), rookTo = base + (side == 0 ? 5 : 3);
    auto span = [](int a, int b) {  // the squares from a to b, both included
        const int lo = a < b ? a : b, hi = a < b ? b : a;
        return ((~SquareSet{0}) >> (63 - hi)) & ((~SquareSet{0}) << lo);
    };
    const SquareSet mustBeEmpty =
        (span(kingFrom, kingTo) | span(rookFrom, rookTo)) & ~bit(kingFrom) & ~bit(rookFrom);
    if ((occupied() & mustBeEmpty) != 0) return false;
    for (SquareSet path = span(kingFrom, kingTo); path != 0; path &= path - 1) {
        if (attacked(lowest(path), us ^ 1, occupied())) return false;
    }
    return true;
}

// Whether the king of the side to move is attacked once the move is made,
// found on the men as they would stand, without making the move: the man
// taken (en passant too) no longer attacks, the squares left and entered
// change the lines of the sliders. Castling is made on a copy.
//
// Out of check, a move other than a king's or an en passant capture can
// only expose its king along the line from the king through the square it
// leaves: when that square is on no such line, or the man stays on it,
// the move is safe; otherwise only the first man beyond it on that line
// can attack.
bool LegalPosition::keepsKingSafe(const LegalMove& move) const {
    const int from = move.from, to = move.to;
    if (checkers_ == 0 && (move.flags & (LegalMove::castling | LegalMove::enPassant)) == 0 &&
        (men_[from] & 7) - 1 != king) {
        const int ownKing = kingSquare(side_);
        const int d = attackTables.direction[ownKing][from];
        if (d < 0 || attackTables.direction[ownKing][to] == d) return true;
        const int them = side_ ^ 1;
        const SquareSet sliders =
            (isStraight(d) ? menOf(them, rook) : menOf(them, bishop)) | menOf(them, queen);
        return (rayAttacks(d, ownKing, occupied() & ~bit(from)) & sliders) == 0;
    }
    return keepsKingSafeInFull(move);
}

// The rest of keepsKingSafe, kept out of line so that the test above stays
// small: in check, king moves, en passant and castling.
[[gnu::noinline]] bool LegalPosition::keepsKingSafeInFull(const LegalMove& move) const {
    const int us = side_, them = side_ ^ 1;
    if ((move.flags & LegalMove::castling) != 0) {
        // The king and the rook on their castled squares, as applyCastling
        // puts them; castling takes no man, so the attackers are those of now.
        const int base = us == white ? 0 : 56;
        const bool kingSide = move.to > move.from;
        const int kingTo = base + (kingSide ? 6 : 2), rookTo = base + (kingSide ? 5 : 3);
        const SquareSet occ =
            (occupied() & ~bit(move.from) & ~bit(move.to)) | bit(kingTo) | bit(rookTo);
        return !attacked(kingTo, them, occ);
    }
    const int from = move.from, to = move.to;
    const bool kingMoves = (men_[from] & 7) - 1 == king;
    const int ownKing = kingSquare(us);
    SquareSet taken = byColour_[them] & bit(to);
    if ((move.flags & LegalMove::enPassant) != 0) taken = bit(us == white ? to - 8 : to + 8);
    const SquareSet occ = ((occupied() & ~bit(from)) & ~taken) | bit(to);
    const int kingAt = kingMoves ? to : ownKing;
    const SquareSet left = ~taken;
    const SquareSet straight = (menOf(them, rook) | menOf(them, queen)) & left;
    const SquareSet diagonal = (menOf(them, bishop) | menOf(them, queen)) & left;
    if ((attackTables.pawn[us][kingAt] & menOf(them, pawn) & left) != 0 ||
        (attackTables.knight[kingAt] & menOf(them, knight) & left) != 0 ||
        (attackTables.king[kingAt] & menOf(them, king)) != 0) {
        return false;
    }
    // A slider attacks the king from one of its lines with nothing between:
    // mostly no man or one to look at, where the king's rook and bishop
    // attacks would walk eight rays.
    const SquareSet lined =
        (straight & attackTables.rookLines[kingAt]) | (diagonal & attackTables.bishopLines[kingAt]);
    for (SquareSet men = lined; men != 0; men &= men - 1) {
        const int square = lowest(men);
        if ((between(attackTables.direction[kingAt][square], kingAt, square) & occ) == 0)
            return false;
    }
    return true;
}

// The king and its rook to their castled squares (the rights and counters
// are apply's); kept out of line, as it is rare.
[[gnu::noinline]] void LegalPosition::applyCastling(const LegalMove& move) {
    const int us = side_;
    const int base = us == white ? 0 : 56;
    const bool kingSide = move.to > move.from;
    remove(move.from);
    remove(move.to);
    put(base + (kingSide ? 6 : 2), us, king);
    put(base + (kingSide ? 5 : 3), us, rook);
    enPassant_ = -1;
    checkers_ = attackers(kingSquare(us ^ 1), us, occupied());
}

namespace {

int promotedKind(char piece) {
    switch (piece) {
        case 'r':
            return rook;
        case 'b':
            return bishop;
        case 'n':
            return knight;
        default:
            return queen;
    }
}

}  // namespace

void LegalPosition::apply(const LegalMove& move) {
    const int us = side_;
    const int from = move.from, to = move.to;
    const int kind = (men_[from] & 7) - 1;
    bool resetsClock = false;
    if ((move.flags & LegalMove::castling) != 0) {
        applyCastling(move);
    } else {
        // The sets changed in place, with no look at a square twice: this
        // runs once for every move of every game.
        const int them = us ^ 1;
        const int taken = men_[to];
        if (taken != 0) {
            resetsClock = true;
            byColour_[them] &= ~bit(to);
            byKind_[(taken & 7) - 1] &= ~bit(to);
        }
        if ((move.flags & LegalMove::enPassant) != 0) remove(us == white ? to - 8 : to + 8);
        const int placed = move.promotion == 0 ? kind : promotedKind(move.promotion);
        byColour_[us] ^= bit(from) | bit(to);
        byKind_[kind] &= ~bit(from);
        byKind_[placed] |= bit(to);
        men_[from] = 0;
        men_[to] = static_cast<std::uint8_t>(1 + placed + 8 * us);
        // An en passant capture also opens the captured pawn's square: it
        // is rare enough to be looked at in full.
        checkers_ = (move.flags & LegalMove::enPassant) != 0
                        ? attackers(kingSquare(them), us, occupied())
                        : checksGiven(from, to, placed);
        enPassant_ = (move.flags & LegalMove::doubleStep) != 0
                         ? static_cast<std::int8_t>((from + to) / 2)
                         : std::int8_t{-1};
        if (kind == pawn) resetsClock = true;
    }
    // A side's castling rooks stand on its first rank: a move that touches
    // neither first rank, by a man other than a king, changes no right.
    if (kind == king) castlingRook_[us] = {-1, -1};
    const SquareSet touched = bit(from) | bit(to);
    for (int colour = 0; colour < 2; ++colour) {
        constexpr SquareSet firstRank[2] = {0xffULL, 0xff00000000000000ULL};
        if ((touched & firstRank[colour]) == 0) continue;
        for (std::int8_t& rookSquare : castlingRook_[colour]) {
            if (rookSquare == from || rookSquare == to) rookSquare = -1;
        }
    }
    halfMoveClock_ = resetsClock ? 0 : halfMoveClock_ + 1;
    if (us == black) ++fullMove_;
    side_ = static_cast<std::uint8_t>(us ^ 1);
}

void LegalPosition::legalMoves(std::vector<LegalMove>& out) const {
    out.clear();
    MoveList list;
    pseudoMoves(list);
    for (int i = 0; i < list.size; ++i) {
        if (keepsKingSafe(list[i])) out.push_back(list[i]);
    }
}

bool LegalPosition::hasLegalMove() const {
    MoveList list;
    pseudoMoves(list);
    for (int i = 0; i < list.size; ++i) {
        if (keepsKingSafe(list[i])) return true;
    }
    return false;
}

void LegalPosition::play(const LegalMove& move) { apply(move); }

std::uint64_t LegalPosition::perft(int depth) const {
    if (depth <= 0) return 1;
    MoveList list;
    pseudoMoves(list);
    std::uint64_t count = 0;
    // Through keepsKingSafe and the checks apply finds, as the SAN reader
    // plays: the counts check both.
    for (int i = 0; i < list.size; ++i) {
        if (!keepsKingSafe(list[i])) continue;
        if (depth == 1) {
            ++count;
            continue;
        }
        LegalPosition after = *this;
        after.apply(list[i]);
        count += after.perft(depth - 1);
    }
    return count;
}

}  // namespace gambix
