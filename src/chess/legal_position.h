// LegalPosition: a chess position under the full rules, beside the replay's
// Board (which keeps its own, looser rules). It reads a FEN, lists the legal
// moves, plays them, reads SAN tokens as real files write them and says why
// a token cannot be played, and counts move paths (perft) to check itself.
#pragma once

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

// A move by its squares, 0 = a1, 1 = b1 .. 63 = h8. A castling move goes
// from the king's square to the square of the castling rook.
struct LegalMove {
    std::uint8_t from = 0, to = 0;
    char promotion = 0;  // 'q', 'r', 'b' or 'n'; 0 for none
    std::uint8_t flags = 0;
    static constexpr std::uint8_t castling = 1, enPassant = 2, doubleStep = 4;
    friend bool operator==(const LegalMove&, const LegalMove&) = default;
};

class LegalPosition {
  public:
    static LegalPosition initial();
    static std::optional<LegalPosition> fromFen(std::string_view fen, bool chess960);
    bool whiteToMove() const;
    int fullMoveNumber() const;
    bool inCheck() const;
    void legalMoves(std::vector<LegalMove>& out) const;  // clears out first
    bool hasLegalMove() const;
    void play(const LegalMove& move);  // a move of legalMoves()
    MoveFault playSan(std::string_view token);
    std::uint64_t perft(int depth) const;
    std::string fen() const;

  private:
    bool white_ = true;
    int fullMove_ = 1;
};

}  // namespace gambix
