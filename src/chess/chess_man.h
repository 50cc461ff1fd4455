// The men on the board and the character classes of move text.
#pragma once

#include <cstdint>

#include "chess/square.h"

namespace gambix {

// The kind of a man, with its code. `none` is what a letter that names no
// piece gives.
enum class ManKind : std::int32_t {
    none = 0,
    pawn = 1,
    knight = 2,
    bishop = 3,
    rook = 4,
    queen = 5,
    king = 6
};

// White's men start on ranks 1 and 2 and its pawns move toward rank 8;
// Black's start on ranks 7 and 8 and its pawns move toward rank 1.
enum class ManColour : std::int32_t { white = 0, black = 1 };

// One man: where it stands and what it is. A plain record.
struct ChessMan {
    Square square;
    ManKind kind;
    ManColour colour;
};

// The kind a move-text letter names: P N B R Q K; every other character,
// lower-case letters included, gives none.
constexpr ManKind kindOfLetter(char c) {
    switch (c) {
        case 'P':
            return ManKind::pawn;
        case 'N':
            return ManKind::knight;
        case 'B':
            return ManKind::bishop;
        case 'R':
            return ManKind::rook;
        case 'Q':
            return ManKind::queen;
        case 'K':
            return ManKind::king;
        default:
            return ManKind::none;
    }
}

// The letters a pawn may be promoted to as move text writes them: N B R Q
// and, as the notation is read here, K; never P.
constexpr bool isPromotionLetter(char c) {
    return c == 'N' || c == 'B' || c == 'R' || c == 'Q' || c == 'K';
}

// A character that may begin a move token in the move search: a file
// letter a..h or a promotion letter. Castling letters and digits do not.
constexpr bool isMoveStart(char c) { return (c >= 'a' && c <= 'h') || isPromotionLetter(c); }

// Check, mate and annotation marks that may follow a move.
constexpr bool isAnnotationMark(char c) { return c == '+' || c == '#' || c == '!' || c == '?'; }

// The FEN letter of a man: P N B R Q K for White (colour 0), lower case for
// any other colour; '?' for a kind that is no man.
constexpr char fenLetter(ManKind kind, ManColour colour) {
    char letter = '?';
    switch (kind) {
        case ManKind::pawn:
            letter = 'P';
            break;
        case ManKind::knight:
            letter = 'N';
            break;
        case ManKind::bishop:
            letter = 'B';
            break;
        case ManKind::rook:
            letter = 'R';
            break;
        case ManKind::queen:
            letter = 'Q';
            break;
        case ManKind::king:
            letter = 'K';
            break;
        case ManKind::none:
            break;
    }
    if (letter == '?') return letter;
    return colour == ManColour::white ? letter : static_cast<char>(letter - 'A' + 'a');
}

}  // namespace gambix
