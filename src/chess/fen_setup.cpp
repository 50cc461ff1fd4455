// The start of a replay: the initial position, or the position of a FEN
// tag.
//
// Only the first two fields of a FEN are read: the placement and the side
// to move. The engine does not track castling rights and finds en passant
// captures on the board, so the other fields would change nothing.
#include <array>
#include <string>

#include "base/base.h"
#include "chess/board.h"

namespace gambix {

namespace {

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// The next field of a FEN: fields are split by runs of blanks and tabs.
std::string_view nextField(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && isBlankOrTab(text[pos])) ++pos;
    const std::size_t begin = pos;
    while (pos < text.size() && !isBlankOrTab(text[pos])) ++pos;
    return text.substr(begin, pos - begin);
}

ManKind kindOfFenLetter(char c) {
    return kindOfLetter(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
}

struct Placement {
    std::array<ChessMan, 64> men{};
    int count = 0;
};

// Reads a placement field: exactly eight ranks, from rank 8 down, split by
// "/" (none after the last), each of eight squares, a digit 1 to 8
// standing for that many empty squares and a letter of P N B R Q K (White)
// or p n b r q k (Black) for a man. False for anything else.
bool readPlacement(std::string_view field, Placement& placement) {
    std::int32_t rank = Square::ranks - 1;
    std::int32_t file = 0;
    for (const char c : field) {
        if (c == '/') {
            if (file != Square::files || rank == 0) return false;
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
            if (file > Square::files) return false;
        } else {
            const ManKind kind = kindOfFenLetter(c);
            if (kind == ManKind::none || file == Square::files) return false;
            const ManColour colour = c >= 'a' ? ManColour::black : ManColour::white;
            placement.men[static_cast<std::size_t>(placement.count++)] =
                ChessMan{Square(file, rank), kind, colour};
            ++file;
        }
    }
    return rank == 0 && file == Square::files;
}

}  // namespace

bool Board::setUpPosition(std::string_view fen, ManColour& sideToMove) {
    clear();
    std::size_t pos = 0;
    Placement placement;
    if (!readPlacement(nextField(fen, pos), placement)) return false;
    for (int i = 0; i < placement.count; ++i) {
        const ChessMan& man = placement.men[static_cast<std::size_t>(i)];
        addMan(man.square, man.colour, man.kind);
    }
    sideToMove = nextField(fen, pos) == "b" ? ManColour::black : ManColour::white;
    return true;
}

bool Board::setUpStart(const Setup& setup, ManColour& sideToMove, Trace* trace) {
    sideToMove = ManColour::white;
    chess960_ = setup.chess960;
    if (!setup.fen) {
        setUpInitialPosition();
        return true;
    }
    if (setUpPosition(*setup.fen, sideToMove)) return true;
    if (trace) {
        std::string line = "Invalid FEN [";
        line.append(untilNul(*setup.fen)).append("]\n");
        trace->write(line);
    }
    return false;
}

}  // namespace gambix
