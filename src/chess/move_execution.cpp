// executeMove: one move token played for one side.
//
// A token is, in this order of tests: a result ("1-0", "0-1", "1/2-1/2"
// anywhere in it), long castling ("O-O-O" or "0-0-0" anywhere), short
// castling ("O-O" or "0-0"), or an ordinary move whose target square is
// found from the end of the token (before check and annotation marks and a
// promotion letter) or just before a "=" or an "ep". The man that moves is
// found by findSource; a man on the target square is removed first, whoever
// it belongs to, and so is a pawn taken en passant.
#include <array>

#include "base/base.h"
#include "chess/game_parser.h"
#include "support/support.h"

namespace gambix {

namespace {

// Tokens from this length on do not fit the scanner's token buffer and are
// rejected.
constexpr std::size_t tokenLimit = 32;

int traceNumber(std::size_t recorded) { return static_cast<int>(recorded + 1); }

// The characters whose places in a token its reading depends on.
constexpr std::array<bool, 256> markCharacters = [] {
    std::array<bool, 256> marks{};
    for (const char c : {'\0', '-', '=', 'x', 'p'}) marks[static_cast<unsigned char>(c)] = true;
    return marks;
}();

bool isMarkCharacter(char c) { return markCharacters[static_cast<unsigned char>(c)]; }

}  // namespace

bool PGNGameParser::executeMove(std::string_view token, ManColour colour, bool verbose) {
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
    if (verbose) {
        printMessage("Execute move #%d = [%.*s]\n", traceNumber(positions_.size()),
                     static_cast<int>(token.size()), token.data());
    }
    if (token.size() < 2 || token.size() >= tokenLimit) return false;
    // Results and castling all hold a '-'.
    if (marks.dash) {
        if (contains(token, "1-0") || contains(token, "0-1") || contains(token, "1/2-1/2")) {
            return true;
        }
        // The long forms hold the short ones, so they are tested first.
        if (contains(token, "0-0-0") || contains(token, "O-O-O")) {
            return playCastling(colour, true, verbose);
        }
        if (contains(token, "0-0") || contains(token, "O-O")) {
            return playCastling(colour, false, verbose);
        }
    }
    return playOrdinaryMove(token, marks, colour, verbose);
}

// The rook goes to its castled square at once, without looking at what
// stands there; the king's move then goes through the ordinary steps.
bool PGNGameParser::playCastling(ManColour colour, bool longSide, bool verbose) {
    const std::int32_t homeRow = colour == ManColour::black ? 0 : 7;
    const int rook = findManIndex(homeRow, longSide ? 0 : 7);
    if (rook != noMan) moveMan(rook, homeRow, longSide ? 3 : 5);
    return completeMove(ManKind::king, Square{homeRow, 4}, Square{homeRow, longSide ? 2 : 6},
                        ManKind::none, verbose);
}

bool PGNGameParser::playOrdinaryMove(std::string_view token, const TokenMarks& marks,
                                     ManColour colour, bool verbose) {
    ManKind kind = kindOfLetter(token[0]);
    if (kind == ManKind::none) kind = ManKind::pawn;

    // file and rank: the positions of the target's file letter and rank
    // digit in the token.
    ManKind promotion = ManKind::none;
    std::ptrdiff_t file = 0;
    std::ptrdiff_t rank = 0;
    const auto size = static_cast<std::ptrdiff_t>(token.size());
    if (marks.equals >= 0) {
        file = marks.equals - 2;
        rank = file + 1;
        if (marks.equals + 1 < size) {
            promotion = kindOfLetter(token[static_cast<std::size_t>(marks.equals) + 1]);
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
            promotion = kindOfLetter(token[static_cast<std::size_t>(rank)]);
            --rank;
            --file;
        }
    }
    // A target that would lie before the token's first character.
    if (file < 0) return false;

    const Square target{rowOfRankDigit(token[static_cast<std::size_t>(rank)]),
                        columnOfFileLetter(token[static_cast<std::size_t>(file)])};
    const std::string_view prefix = token.substr(0, static_cast<std::size_t>(rank) + 1);
    const bool capture = marks.capture >= 0 && marks.capture <= rank;
    const Square source = findSourceOf(kind, colour, target, prefix, capture, verbose);
    if (verbose) printMessage("execute (3)\n");
    return completeMove(kind, source, target, promotion, verbose);
}

bool PGNGameParser::completeMove(ManKind kind, Square source, Square target, ManKind promotion,
                                 bool verbose) {
    if (verbose) printMessage("execute (4a)\n");
    int captured = findManIndex(target.row, target.column);
    if (captured == noMan && kind == ManKind::pawn && target.column != source.column) {
        // En passant: the pawn beside the source on the target's file,
        // whatever its colour and whatever the token says.
        captured = findManIndex(source.row, target.column);
        if (captured != noMan && manIn(captured).kind != ManKind::pawn) {
            captured = noMan;
        }
    }
    if (verbose) printMessage("execute (4)\n");
    if (captured != noMan) removeMan(captured);
    if (verbose) printMessage("execute (5)\n");
    const int mover = findManIndex(source.row, source.column);
    if (mover != noMan) {
        moveMan(mover, target.row, target.column);
        if (promotion != ManKind::none) promoteMan(mover, promotion);
    }
    if (verbose) printMessage("execute (6)\n");
    if (mover == noMan) return false;
    generateFen(verbose);
    return true;
}

}  // namespace gambix
