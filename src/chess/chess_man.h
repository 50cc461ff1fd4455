// The men on the board and the character classes of move text.
//
// Squares are (row, column), both 0..7: row 0 is rank 8 and row 7 rank 1,
// column 0 is file a and column 7 file h. A rank digit d gives row '8' - d,
// a file letter f gives column f - 'a'; coordinates made from text are not
// range-checked, and one outside 0..7 names no square of the board.
#pragma once

#include <cstdint>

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

// White's men start on rows 6 and 7 and its pawns move toward row 0;
// Black's start on rows 0 and 1 and its pawns move toward row 7.
enum class ManColour : std::int32_t { white = 0, black = 1 };

// One man: where it stands and what it is. A plain record.
struct ChessMan {
    std::int32_t row;
    std::int32_t column;
    ManKind kind;
    ManColour colour;
};

// The row a rank digit names and the column a file letter names. The byte
// is taken as a signed char, as move text has always been read here, so
// bytes above 127 give squares far off the board.
constexpr std::int32_t rowOfRankDigit(char c) { return 56 - static_cast<signed char>(c); }
constexpr std::int32_t columnOfFileLetter(char c) { return static_cast<signed char>(c) - 97; }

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
