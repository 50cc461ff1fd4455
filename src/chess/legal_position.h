// LegalPosition: a chess position under the full rules, beside the replay's
// Board (which keeps its own, looser rules). It reads a FEN, lists the legal
// moves, plays them, reads SAN tokens as real files write them and says why
// a token cannot be played, and counts move paths (perft) to check itself.
//
// The men are kept twice: as 64-bit sets by colour and by kind (for the
// attack tests, which are most of the work) and square by square (to find
// the man on a square at once), with the men that give check to the side
// to move, found after each move from the squares it left and entered. A
// move is tested for the safety of its own king on the men as they would
// stand: out of check, a man that does not stand on a line from its king,
// or moves along it, needs no look at the sliders at all.
//
// Castling is stored as the square of each castling rook (none when the
// right is gone), which serves standard chess and Chess960 alike: a king
// that castles goes to the g or c file and its rook to the f or d file.
//
// SAN tokens (playSan) are read as real files write them:
//   - "O-O", "0-0", "O-O-O", "0-0-0";
//   - a piece letter K Q R B N (upper case only), an optional file and/or
//     rank of the man that moves (also when not needed: "Ngf3", "Ng1f3"),
//     an optional "x" (not checked against the target), the target;
//   - pawn moves "e4", captures "exd5" or "ed5" (the capture either way);
//   - a promotion "=Q", "Q", "=q" or "q" (Q R B N in either case), after the
//     target of a pawn move;
//   - then any run of "+", "#", "!", "?" (check, mate and annotation marks,
//     not checked), and after a pawn capture "e.p." (also after a blank),
//     itself followed by such marks if any.
// Anything else, and "--", is an unknown token. The faults, tried in this
// order once the token is read:
//   badPromotion    (from the token alone) a pawn move to the last rank
//                   without a piece, a piece letter after any other move, or
//                   a promotion to K or P;
//   badCastling     castling without the right, with men between king, rook
//                   and their targets, out of, through or into check;
//   illegalMove     a king moving two files along its rank (castling written
//                   as a king move) where no king reaches in one step;
//   noSuchMan       no man of that kind (and on the hinted file and rank)
//                   moves that way to the target, even ignoring check: a
//                   slider or a pawn's double step blocked on the way counts
//                   as not reaching ("1. Bc4" through the e2 pawn);
//   illegalMove     a man reaches the target but the target holds one of its
//                   own men, or a pawn pushes onto a man, or a pawn captures
//                   onto an empty square that is not the en passant square;
//   kingLeftInCheck every such move leaves or puts its own king in check;
//   ambiguousMove   two or more legal moves fit the token.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gambix {

// Why a move token cannot be played.
enum class MoveFault {
    none,
    illegalMove,
    ambiguousMove,
    noSuchMan,
    kingLeftInCheck,
    badCastling,
    unknownToken,
    badPromotion
};

// "illegal move", "ambiguous move", "no such man", "king left in check",
// "bad castling", "unknown token", "bad promotion" ("" for none).
std::string_view faultText(MoveFault fault);

// A move by its squares, 0 = a1, 1 = b1 .. 8 = a2 .. 63 = h8. A castling
// move goes from the king's square to its castling rook's square (so a
// Chess960 castling whose king stays where it is still has two squares).
struct LegalMove {
    std::uint8_t from = 0, to = 0;
    char promotion = 0;  // 'q', 'r', 'b' or 'n'; 0 for none
    std::uint8_t flags = 0;
    static constexpr std::uint8_t castling = 1, enPassant = 2, doubleStep = 4;
    friend bool operator==(const LegalMove&, const LegalMove&) = default;
};

class LegalPosition {
  public:
    LegalPosition();  // the start position, as initial() gives it
    static LegalPosition initial();
    // A FEN (placement, side, castling: KQkq, '-', or file letters A-H/a-h as
    // Shredder-FEN and X-FEN write them, en passant, the two counters
    // optional); nothing when it is bad: malformed fields, castling rights
    // that do not fit the men, an en passant square no pawn could have
    // passed, more than 8 pawns or 16 men a side, not one king a side, pawns
    // on the first or last rank, the side not to move in check (so also both
    // kings in check). chess960 lets castling rights name any rook of the
    // king's rank (KQkq then mean the outermost rook on that side); without
    // it they must name the a or h rook with the king on the e file.
    static std::optional<LegalPosition> fromFen(std::string_view fen, bool chess960);
    bool chess960() const { return chess960_; }  // as fromFen was told
    bool whiteToMove() const { return side_ == 0; }
    int fullMoveNumber() const { return fullMove_; }
    bool inCheck() const;
    void legalMoves(std::vector<LegalMove>& out) const;  // clears out first
    bool hasLegalMove() const;
    void play(const LegalMove& move);  // a move of legalMoves()
    // Reads one SAN token as real files write it and plays it (see above);
    // MoveFault::none when played, else why not (the position is then
    // unchanged).
    MoveFault playSan(std::string_view token);
    std::uint64_t perft(int depth) const;
    // The position as FEN. Castling rights are written KQkq for the
    // outermost rooks and by file letter for any other; the en passant
    // square is written after every double step.
    std::string fen() const;

  private:
    struct NoMen {};
    explicit LegalPosition(NoMen) {}

    // The moves of one position, on the stack. Making a list writes nothing
    // but its size (one is made at every node of perft and for every
    // hasLegalMove): its slots are plain bytes left as they are, and only
    // the first size of them are ever read.
    struct MoveList {
        struct Slot {
            std::uint8_t from, to;
            char promotion;
            std::uint8_t flags;
        };
        std::array<Slot, 256> slots;  // no position has more than 218 moves
        int size = 0;
        void add(int from, int to, std::uint8_t flags = 0, char promotion = 0) {
            slots[size++] = Slot{static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
                                 promotion, flags};
        }
        LegalMove operator[](int i) const { return std::bit_cast<LegalMove>(slots[i]); }
    };
    using SquareSet = std::uint64_t;

    void put(int square, int colour, int kind);
    void remove(int square);
    int kingSquare(int colour) const;
    SquareSet occupied() const { return byColour_[0] | byColour_[1]; }
    SquareSet menOf(int colour, int kind) const { return byColour_[colour] & byKind_[kind]; }
    bool attacked(int square, int byColour, SquareSet occupied) const;
    SquareSet attackers(int square, int byColour, SquareSet occupied) const;
    // The men of the side that moved that check the other king once the man
    // from `from` stands on `to` as `placed` (not for castling or en passant).
    SquareSet checksGiven(int from, int to, int placed) const;
    void pseudoMoves(MoveList& list) const;
    void castlingMoves(MoveList& list) const;
    // Whether the side to move may castle on that side (0 for the king's
    // side): the right, the squares between empty, none of the king's path
    // attacked; not whether its king is safe once castled.
    bool mayCastle(int side) const;
    bool keepsKingSafe(const LegalMove& move) const;
    bool keepsKingSafeInFull(const LegalMove& move) const;
    void apply(const LegalMove& move);
    void applyCastling(const LegalMove& move);
    int outermostRook(int colour, bool kingSide) const;
    MoveFault playCastling(bool kingSide);

    std::array<SquareSet, 2> byColour_{};
    std::array<SquareSet, 6> byKind_{};
    // Square by square: 0 for empty, else 1 + kind, plus 8 for Black.
    std::array<std::uint8_t, 64> men_{};
    // The castling rook's square by colour, king side first; -1 for none.
    std::array<std::array<std::int8_t, 2>, 2> castlingRook_{{{-1, -1}, {-1, -1}}};
    SquareSet checkers_ = 0;      // the men that check the side to move
    std::int8_t enPassant_ = -1;  // the square a double step passed, or -1
    std::uint8_t side_ = 0;       // 0 White, 1 Black to move
    bool chess960_ = false;
    int halfMoveClock_ = 0;
    int fullMove_ = 1;
};

}  // namespace gambix
