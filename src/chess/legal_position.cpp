#include "chess/legal_position.h"

namespace gambix {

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

// Interface stub: the rules follow.
LegalPosition LegalPosition::initial() { return LegalPosition(); }
std::optional<LegalPosition> LegalPosition::fromFen(std::string_view, bool) { return std::nullopt; }
bool LegalPosition::whiteToMove() const { return white_; }
int LegalPosition::fullMoveNumber() const { return fullMove_; }
bool LegalPosition::inCheck() const { return false; }
void LegalPosition::legalMoves(std::vector<LegalMove>& out) const { out.clear(); }
bool LegalPosition::hasLegalMove() const { return false; }
void LegalPosition::play(const LegalMove&) {}
MoveFault LegalPosition::playSan(std::string_view) { return MoveFault::unknownToken; }
std::uint64_t LegalPosition::perft(int) const { return 0; }
std::string LegalPosition::fen() const { return ""; }

}  // namespace gambix
