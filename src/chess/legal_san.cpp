// SAN tokens for LegalPosition: how a token is read and why it cannot be
// played (the rules are listed in legal_position.h).
#include <cstdint>
#include <cstdlib>

#include "chess/legal_attacks.h"
#include "chess/legal_position.h"

namespace gambix {

using namespace legal;

namespace {

// A token as read: what moves, from where (when hinted) and to where.
struct SanMove {
    enum Shape { shortCastling, longCastling, pieceMove, pawnPush, pawnCapture } shape = pieceMove;
    int kind = pawn;
    int fromFile = -1, fromRank = -1;  // -1 when not hinted
    int to = 0;
    char promotion = 0;  // as written, upper case; 0 for none
    bool promotionWritten = false;
};

constexpr SquareSet fileSquares = 0x0101010101010101ULL;  // the a file
constexpr SquareSet rankSquares = 0xffULL;                // the first rank

bool isFile(char c) { return c >= 'a' && c <= 'h'; }
bool isRank(char c) { return c >= '1' && c <= '8'; }
// One test for the four marks, all among the 64 bytes from ' ': every
// token is looked at from its end for them.
bool isMark(char c) {
    constexpr std::uint64_t marks =
        std::uint64_t{1} << ('+' - ' ') | std::uint64_t{1} << ('#' - ' ') |
        std::uint64_t{1} << ('!' - ' ') | std::uint64_t{1} << ('?' - ' ');
    const unsigned offset = static_cast<unsigned char>(c) - unsigned{' '};
    return offset < 64 && ((marks >> offset) & 1) != 0;
}

std::string_view withoutMarks(std::string_view text) {
    while (!text.empty() && isMark(text.back())) text.remove_suffix(1);
    return text;
}

int pieceKind(char c) {
    switch (c) {
        case 'N':
            return knight;
        case 'B':
            return bishop;
        case 'R':
            return rook;
        case 'Q':
            return queen;
        case 'K':
            return king;
        default:
            return -1;
    }
}

// Reads a token into san (as it is made); false when it is no SAN.
bool readSan(std::string_view token, SanMove& san) {
    if (token.size() > 24) return false;  // far longer than any SAN move
    // Nearly every token ends in its target, after which only marks may
    // come: such a token is no castling and has no promotion and no "e.p.",
    // and is read here straight from its bytes.
    const char* const t = token.data();
    std::size_t n = token.size();
    while (n > 0 && isMark(t[n - 1])) --n;
    if (n >= 2 && isRank(t[n - 1]) && isFile(t[n - 2])) {
        san.to = squareAt(t[n - 2] - 'a', t[n - 1] - '1');
        std::size_t end = n - 2;
        const bool capture = end > 0 && t[end - 1] == 'x';
        if (capture) --end;
        if (end == 0) {
            san.shape = SanMove::pawnPush;
            return !capture;
        }
        if (isFile(t[0])) {  // a pawn capture: "exd5" or "ed5"
            if (end != 1 || t[0] - 'a' == fileOf(san.to)) return false;
            san.shape = SanMove::pawnCapture;
            san.fromFile = t[0] - 'a';
            return true;
        }
        san.kind = pieceKind(t[0]);
        if (san.kind < 0) return false;
        san.shape = SanMove::pieceMove;
        std::size_t i = 1;
        if (i < end && isFile(t[i])) san.fromFile = t[i++] - 'a';
        if (i < end && isRank(t[i])) san.fromRank = t[i++] - '1';
        return i == end;
    }
    std::string_view core = withoutMarks(token);
    bool passantMark = false;
    if (core.size() >= 4 && core.back() == '.' && core.ends_with("e.p.")) {
        core.remove_suffix(4);
        while (!core.empty() && core.back() == ' ') core.remove_suffix(1);
        core = withoutMarks(core);
        passantMark = true;
    }
    if (!core.empty() && (core[0] == 'O' || core[0] == '0') &&
        (core == "O-O" || core == "0-0" || core == "O-O-O" || core == "0-0-0")) {
        if (passantMark) return false;
        san.shape = core.size() == 3 ? SanMove::shortCastling : SanMove::longCastling;
        return true;
    }
    // The promotion, when written: "=Q", "Q", "=q" or "q" at the end.
    if (core.size() >= 3 && !isRank(core.back())) {
        const char letter = static_cast<char>(
            core.back() >= 'a' && core.back() <= 'z' ? core.back() - 'a' + 'A' : core.back());
        if (std::string_view("QRBNKP").find(letter) == std::string_view::npos) return false;
        san.promotion = letter;
        san.promotionWritten = true;
        core.remove_suffix(1);
        if (!core.empty() && core.back() == '=') core.remove_suffix(1);
    }
    if (core.size() < 2 || !isFile(core[core.size() - 2]) || !isRank(core.back())) {
        return false;
    }
    san.to = squareAt(core[core.size() - 2] - 'a', core.back() - '1');
    core.remove_suffix(2);
    const bool capture = !core.empty() && core.back() == 'x';
    if (capture) core.remove_suffix(1);
    if (core.empty()) {
        if (capture || passantMark) return false;
        san.shape = SanMove::pawnPush;
        return true;
    }
    if (isFile(core[0])) {  // a pawn capture: "exd5" or "ed5"
        if (core.size() != 1 || core[0] - 'a' == fileOf(san.to)) return false;
        san.shape = SanMove::pawnCapture;
        san.fromFile = core[0] - 'a';
        return true;
    }
    san.kind = pieceKind(core[0]);
    if (san.kind < 0 || passantMark) return false;
    san.shape = SanMove::pieceMove;
    core.remove_prefix(1);
    if (!core.empty() && isFile(core[0])) {
        san.fromFile = core[0] - 'a';
        core.remove_prefix(1);
    }
    if (!core.empty() && isRank(core[0])) {
        san.fromRank = core[0] - '1';
        core.remove_prefix(1);
    }
    return core.empty();
}

}  // namespace

MoveFault LegalPosition::playCastling(bool kingSide) {
    const int side = kingSide ? 0 : 1;
    if (!mayCastle(side)) return MoveFault::badCastling;
    const LegalMove move{static_cast<std::uint8_t>(kingSquare(side_)),
                         static_cast<std::uint8_t>(castlingRook_[side_][side]), 0,
                         LegalMove::castling};
    if (!keepsKingSafe(move)) return MoveFault::badCastling;
    apply(move);
    return MoveFault::none;
}

// Flattened: it runs once for every move of every game read, and with the
// king's safety, the slider attacks and the move itself inlined into it a
// run of VALIDATE makes 2.9 % fewer instructions (callgrind, 10,000 games).
[[gnu::flatten]] MoveFault LegalPosition::playSan(std::string_view token) {
    SanMove san;
    if (!readSan(token, san)) return MoveFault::unknownToken;
    if (san.shape == SanMove::shortCastling || san.shape == SanMove::longCastling) {
        return playCastling(san.shape == SanMove::shortCastling);
    }

    const int us = side_;
    const bool pawnMove = san.shape != SanMove::pieceMove;
    const bool toLastRank = rankOf(san.to) == (us == white ? 7 : 0);
    if (san.promotionWritten &&
        (!pawnMove || !toLastRank || san.promotion == 'K' || san.promotion == 'P')) {
        return MoveFault::badPromotion;
    }
    if (pawnMove && toLastRank && !san.promotionWritten) return MoveFault::badPromotion;

    const SquareSet occ = occupied();
    const int forward = us == white ? 8 : -8;
    const int to = san.to;
    // The men of that kind (on the hinted file and rank) that reach the
    // target, ignoring what stands there and the safety of their king.
    SquareSet from = 0;
    std::uint8_t flags = 0;
    switch (san.shape) {
        case SanMove::pieceMove:
            from = menOf(us, san.kind);
            if (san.fromFile >= 0) from &= fileSquares << san.fromFile;
            if (san.fromRank >= 0) from &= rankSquares << (8 * san.fromRank);
            if (san.kind == knight || san.kind == king) {
                from &= pieceAttacks(static_cast<Kind>(san.kind), to, occ);
            } else {
                // A slider reaches the target when it stands on one of the
                // target's lines for its kind with nothing between: one or
                // two men to look at, where the target's attacks would take
                // four or eight rays.
                SquareSet lines = 0;
                if (san.kind != bishop) lines |= attackTables.rookLines[to];
                if (san.kind != rook) lines |= attackTables.bishopLines[to];
                from &= lines;
                for (SquareSet men = from; men != 0; men &= men - 1) {
                    const int square = lowest(men);
                    if ((between(attackTables.direction[to][square], to, square) & occ) != 0)
                        from &= ~bit(square);
                }
            }
            if (from == 0 && san.kind == king) {
                const int kingFrom = kingSquare(us);
                if (rankOf(kingFrom) == rankOf(to) &&
                    std::abs(fileOf(kingFrom) - fileOf(to)) == 2 &&
                    (san.fromFile < 0 || san.fromFile == fileOf(kingFrom)) &&
                    (san.fromRank < 0 || san.fromRank == rankOf(kingFrom))) {
                    return MoveFault::illegalMove;
                }
            }
            break;
        case SanMove::pawnPush: {
            const int one = to - forward;
            if (one < 0 || one > 63) break;
            if ((menOf(us, pawn) & bit(one)) != 0) {
                from = bit(one);
            } else if (rankOf(to) == (us == white ? 3 : 4) && (occ & bit(one)) == 0 &&
                       (menOf(us, pawn) & bit(one - forward)) != 0) {
                from = bit(one - forward);
                flags = LegalMove::doubleStep;
            }
            if (from != 0 && (occ & bit(to)) != 0) return MoveFault::illegalMove;
            break;
        }
        case SanMove::pawnCapture: {
            const int square = to - forward;
            if (square < 0 || square > 63 || std::abs(san.fromFile - fileOf(to)) != 1) break;
            const int pawnFrom = squareAt(san.fromFile, rankOf(square));
            if ((menOf(us, pawn) & bit(pawnFrom)) == 0) break;
            from = bit(pawnFrom);
            if (to == enPassant_) {
                flags = LegalMove::enPassant;
            } else if ((byColour_[us ^ 1] & bit(to)) == 0) {
                return MoveFault::illegalMove;  // onto an empty square, or onto its own man
            }
            break;
        }
        case SanMove::shortCastling:
        case SanMove::longCastling:
            break;
    }
    if (from == 0) return MoveFault::noSuchMan;
    if ((byColour_[us] & bit(to)) != 0) return MoveFault::illegalMove;

    const char promotion =
        san.promotion == 0 ? char{0} : static_cast<char>(san.promotion - 'A' + 'a');
    LegalMove chosen;
    int legal = 0;
    for (; from != 0; from &= from - 1) {
        const LegalMove move{static_cast<std::uint8_t>(lowest(from)), static_cast<std::uint8_t>(to),
                             promotion, flags};
        if (!keepsKingSafe(move)) continue;
        ++legal;
        chosen = move;
    }
    if (legal == 0) return MoveFault::kingLeftInCheck;
    if (legal > 1) return MoveFault::ambiguousMove;
    apply(chosen);
    return MoveFault::none;
}

}  // namespace gambix
