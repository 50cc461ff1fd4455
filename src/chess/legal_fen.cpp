// FEN reading and writing for LegalPosition.
//
// A FEN has six fields split by runs of blanks or tabs: the placement
// (rank 8 first, ranks split by '/', men by letter PNBRQK for White and
// pnbrqk for Black, digits 1-8 for runs of empty squares), the side to
// move (w or b), the castling rights, the en passant square (the square a
// pawn passed on its double step, or '-'), the half-move clock and the
// move number; the last two may be left out.
#include <charconv>

#include "chess/legal_attacks.h"
#include "chess/legal_position.h"

namespace gambix {

using namespace legal;

namespace {

constexpr std::string_view kindLetters = "pnbrqk";

std::vector<std::string_view> fieldsOf(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        std::size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
        if (end > at) fields.push_back(text.substr(at, end - at));
        at = end;
    }
    return fields;
}

std::optional<int> counterOf(std::string_view field) {
    int value = 0;
    if (field.empty() || field.size() > 6 || field[0] < '0' || field[0] > '9') return std::nullopt;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return value;
}

}  // namespace

// The rook of colour on its king's rank farthest from the king on that side
// (the one KQkq name), or -1.
int LegalPosition::outermostRook(int colour, bool kingSide) const {
    const int kingFrom = kingSquare(colour);
    const SquareSet rooks = menOf(colour, rook) & (SquareSet{0xff} << (8 * rankOf(kingFrom)));
    const SquareSet beyond =
        kingSide ? rooks & ~((bit(kingFrom) << 1) - 1) : rooks & (bit(kingFrom) - 1);
    if (beyond == 0) return -1;
    return kingSide ? highest(beyond) : lowest(beyond);
}

std::optional<LegalPosition> LegalPosition::fromFen(std::string_view fen, bool chess960) {
    const std::vector<std::string_view> fields = fieldsOf(fen);
    if (fields.size() < 4 || fields.size() > 6 || fields.size() == 5) return std::nullopt;
    LegalPosition p{NoMen{}};
    p.chess960_ = chess960;

    int rank = 7, file = 0;
    bool lastWasDigit = false;
    for (const char c : fields[0]) {
        if (c == '/') {
            if (file != 8 || rank == 0) return std::nullopt;
            --rank;
            file = 0;
            lastWasDigit = false;
        } else if (c >= '1' && c <= '8') {
            if (lastWasDigit) return std::nullopt;
            file += c - '0';
            if (file > 8) return std::nullopt;
            lastWasDigit = true;
        } else {
            const bool isWhite = c >= 'A' && c <= 'Z';
            const std::size_t kind =
                kindLetters.find(static_cast<char>(isWhite ? c - 'A' + 'a' : c));
            if (kind == std::string_view::npos || file >= 8) return std::nullopt;
            p.put(squareAt(file, rank), isWhite ? white : black, static_cast<int>(kind));
            ++file;
            lastWasDigit = false;
        }
    }
    if (rank != 0 || file != 8) return std::nullopt;

    if (fields[1] != "w" && fields[1] != "b") return std::nullopt;
    p.side_ = fields[1] == "w" ? 0 : 1;

    for (int colour : {white, black}) {
        if (std::popcount(p.menOf(colour, king)) != 1) return std::nullopt;
        if (std::popcount(p.menOf(colour, pawn)) > 8) return std::nullopt;
        if (std::popcount(p.byColour_[colour]) > 16) return std::nullopt;
    }
    if ((p.byKind_[pawn] & 0xff000000000000ffULL) != 0) return std::nullopt;
    if (p.attacked(p.kingSquare(p.side_ ^ 1), p.side_, p.occupied())) return std::nullopt;

    // Castling: KQkq name the outermost rook; a file letter names the rook
    // on that file of the king's first rank, on whichever side of the king.
    if (fields[2] != "-") {
        if (fields[2].size() > 4) return std::nullopt;
        for (const char c : fields[2]) {
            const int colour = c >= 'a' && c <= 'z' ? black : white;
            const char letter = static_cast<char>(colour == black ? c - 'a' + 'A' : c);
            const int kingFrom = p.kingSquare(colour);
            const int homeRank = colour == white ? 0 : 7;
            if (rankOf(kingFrom) != homeRank) return std::nullopt;
            int rookSquare = -1;
            if (letter == 'K' || letter == 'Q') {
                rookSquare = p.outermostRook(colour, letter == 'K');
            } else if (letter >= 'A' && letter <= 'H') {
                rookSquare = squareAt(letter - 'A', homeRank);
                if (p.men_[rookSquare] != 1 + rook + 8 * colour) return std::nullopt;
            } else {
                return std::nullopt;
            }
            if (rookSquare < 0) return std::nullopt;
            const int side = fileOf(rookSquare) > fileOf(kingFrom) ? 0 : 1;
            if (!chess960 && (fileOf(kingFrom) != 4 || fileOf(rookSquare) != (side == 0 ? 7 : 0))) {
                return std::nullopt;
            }
            if (p.castlingRook_[colour][side] >= 0) return std::nullopt;  // named twice
            p.castlingRook_[colour][side] = static_cast<std::int8_t>(rookSquare);
        }
    }

    // En passant: the passed square, empty, on the third rank of the side
    // that just moved, with that side's pawn in front of it and the square
    // behind it (where the pawn came from) empty.
    if (fields[3] != "-") {
        const std::string_view ep = fields[3];
        if (ep.size() != 2 || ep[0] < 'a' || ep[0] > 'h') return std::nullopt;
        const int passedRank = p.side_ == 0 ? 5 : 2;
        if (ep[1] != '1' + passedRank) return std::nullopt;
        const int passed = squareAt(ep[0] - 'a', passedRank);
        const int step = p.side_ == 0 ? -8 : 8;  // towards the pawn that moved
        if (p.men_[passed] != 0 || p.men_[passed - step] != 0) return std::nullopt;
        if (p.men_[passed + step] != 1 + pawn + 8 * (p.side_ ^ 1)) return std::nullopt;
        p.enPassant_ = static_cast<std::int8_t>(passed);
    }

    if (fields.size() == 6) {
        const std::optional<int> clock = counterOf(fields[4]), move = counterOf(fields[5]);
        if (!clock || !move) return std::nullopt;
        p.halfMoveClock_ = *clock;
        p.fullMove_ = *move < 1 ? 1 : *move;
    }
    p.checkers_ = p.attackers(p.kingSquare(p.side_), p.side_ ^ 1, p.occupied());
    return p;
}

std::string LegalPosition::fen() const {
    std::string text;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const int man = men_[squareAt(file, rank)];
            if (man == 0) {
                ++empty;
                continue;
            }
            if (empty > 0) text += static_cast<char>('0' + empty);
            empty = 0;
            const char letter = kindLetters[static_cast<std::size_t>((man & 7) - 1)];
            text += man >= 8 ? letter : static_cast<char>(letter - 'a' + 'A');
        }
        if (empty > 0) text += static_cast<char>('0' + empty);
        if (rank > 0) text += '/';
    }
    text += side_ == 0 ? " w " : " b ";
    const std::size_t before = text.size();
    for (int colour : {white, black}) {
        for (int side = 0; side < 2; ++side) {
            const int rookSquare = castlingRook_[colour][side];
            if (rookSquare < 0) continue;
            char letter = rookSquare == outermostRook(colour, side == 0)
                              ? (side == 0 ? 'K' : 'Q')
                              : static_cast<char>('A' + fileOf(rookSquare));
            if (colour == black) letter = static_cast<char>(letter - 'A' + 'a');
            text += letter;
        }
    }
    if (text.size() == before) text += '-';
    text += ' ';
    if (enPassant_ >= 0) {
        text += static_cast<char>('a' + fileOf(enPassant_));
        text += static_cast<char>('1' + rankOf(enPassant_));
    } else {
        text += '-';
    }
    text += ' ' + std::to_string(halfMoveClock_) + ' ' + std::to_string(fullMove_);
    return text;
}

}  // namespace gambix
