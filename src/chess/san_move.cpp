#include "chess/san_move.h"

#include <array>
#include <cstddef>

#include "base/base.h"

namespace gambix {

namespace {

// Tokens from this length on do not fit the scanner's token buffer and are
// rejected.
constexpr std::size_t tokenLimit = 32;

// The characters whose places in a token its reading depends on.
constexpr std::array<bool, 256> markCharacters = [] {
    std::array<bool, 256> marks{};
    for (const char c : {'\0', '-', '=', 'x', 'p'}) marks[static_cast<unsigned char>(c)] = true;
    return marks;
}();

bool isMarkCharacter(char c) { return markCharacters[static_cast<unsigned char>(c)]; }

// Where a token first holds the characters its reading depends on; -1
// where it holds none.
struct TokenMarks {
    bool dash = false;
    std::ptrdiff_t equals = -1;   // '='
    std::ptrdiff_t ep = -1;       // "ep"
    std::ptrdiff_t capture = -1;  // 'x'
};

// The hints of the prefix, the token up to and including the target's rank
// digit.
void readHints(std::string_view prefix, SanMove& move) {
    if (prefix.size() < 4) return;
    if (move.kind == ManKind::pawn) {
        move.fileHint = Square::fileOfLetter(prefix[0]);
        if (prefix.size() >= 5 && prefix[1] != 'x') move.rankHint = Square::rankOfDigit(prefix[1]);
    } else if (prefix[1] >= 'a' && prefix[1] <= 'h') {
        move.fileHint = Square::fileOfLetter(prefix[1]);
        if (prefix.size() >= 5 && prefix[2] != 'x') move.rankHint = Square::rankOfDigit(prefix[2]);
    } else if (prefix[1] >= '1' && prefix[1] <= '8') {
        move.rankHint = Square::rankOfDigit(prefix[1]);
    }
}

void readOrdinaryMove(std::string_view token, const TokenMarks& marks, SanMove& move) {
    move.kind = kindOfLetter(token[0]);
    if (move.kind == ManKind::none) move.kind = ManKind::pawn;

    // file and rank: the positions of the target's file letter and rank
    // digit in the token.
    std::ptrdiff_t file = 0;
    std::ptrdiff_t rank = 0;
    const auto size = static_cast<std::ptrdiff_t>(token.size());
    if (marks.equals >= 0) {
        file = marks.equals - 2;
        rank = file + 1;
        if (marks.equals + 1 < size) {
            move.promotion = kindOfLetter(token[static_cast<std::size_t>(marks.equals) + 1]);
        }
    } else if (marks.ep >= 0) {
        file = marks.ep - 2;
        rank = file + 1;
    } else {
        file = size - 2;
        rank = size - 1;
        while (rank > 1 && isAnnotationMark(token[static_cast<std::size_t>(rank)])) {
            --rank;
            --file;
        }
        if (isPromotionLetter(token[static_cast<std::size_t>(rank)])) {
            move.promotion = kindOfLetter(token[static_cast<std::size_t>(rank)]);
            --rank;
            --file;
        }
    }
    if (file < 0) return;  // rejected

    move.form = SanMove::Form::ordinary;
    move.target =
        Square::named(token[static_cast<std::size_t>(file)], token[static_cast<std::size_t>(rank)]);
    move.capture = marks.capture >= 0 && marks.capture <= rank;
    readHints(token.substr(0, static_cast<std::size_t>(rank) + 1), move);
}

}  // namespace

SanMove readSanMove(std::string_view token) {
    // The token as a zero-terminated text reads it: up to a zero byte. The
    // same pass notes where the characters the tests below look for first
    // occur, so that a SAN token is classified without further searches.
    TokenMarks marks;
    for (std::size_t i = 0; i < token.size(); ++i) {
        const char c = token[i];
        if (!isMarkCharacter(c)) continue;
        if (c == '\0') {
            token = token.substr(0, i);
            break;
        }
        if (c == '-') {
            marks.dash = true;
        } else if (c == '=') {
            if (marks.equals < 0) marks.equals = static_cast<std::ptrdiff_t>(i);
        } else if (c == 'x') {
            if (marks.capture < 0) marks.capture = static_cast<std::ptrdiff_t>(i);
        } else if (i > 0 && token[i - 1] == 'e') {  // 'p'
            if (marks.ep < 0) marks.ep = static_cast<std::ptrdiff_t>(i) - 1;
        }
    }
    SanMove move;
    move.text = token;
    if (token.size() < 2 || token.size() >= tokenLimit) return move;
    // Results and castling all hold a '-'.
    if (marks.dash) {
        if (contains(token, "1-0") || contains(token, "0-1") || contains(token, "1/2-1/2")) {
            move.form = SanMove::Form::result;
            return move;
        }
        // The long forms hold the short ones, so they are tested first.
        const bool longSide = contains(token, "0-0-0") || contains(token, "O-O-O");
        if (longSide || contains(token, "0-0") || contains(token, "O-O")) {
            move.form = SanMove::Form::castling;
            move.longCastling = longSide;
            return move;
        }
    }
    readOrdinaryMove(token, marks, move);
    return move;
}

}  // namespace gambix
