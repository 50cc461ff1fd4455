// replay: the replay of a game's move text.
//
// The move text is read once, left to right, as PGN tokens (see
// MoveTextTokens): comments, "%" lines and variations are
// passed over whole, and each token is then a result (the end of the
// game's moves), a castling, a move number, a null move, a move, or
// anything else, which is skipped (glyphs, evaluation symbols, stray
// numbers, words). Moves are played for the side to move, which changes
// after each; a move number with two or more dots gives the move after it
// to Black. Nothing here checks that a move is legal: every move goes to
// executeMove, and the first one that fails ends the replay.
#include <string>

#include "base/base.h"
#include "chess/board.h"
#include "pgn/pgn.h"

namespace gambix {

namespace {

// What a token of the move text is, tested in this order.
enum class TokenKind {
    result,           // 1-0, 0-1, 1/2-1/2 or *: the end of the moves
    castling,         // begins with O-O or 0-0
    moveNumber,       // digits and one dot
    blackMoveNumber,  // digits and two or more dots: Black moves next
    nullMove,         // --
    move,             // begins with a-h, N, B, R, Q or K
    skipped           // glyphs, symbols, stray numbers, "e.p.", any other text
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Compared character by character: results are short, and most tokens
// that reach this test are move numbers of the same length as "1-0".
bool isResult(std::string_view token) {
    switch (token.size()) {
        case 1:
            return token[0] == '*';
        case 3:
            return token[1] == '-' &&
                   ((token[0] == '1' && token[2] == '0') || (token[0] == '0' && token[2] == '1'));
        case 7:
            return token == "1/2-1/2";
        default:
            return false;
    }
}

// Digits followed by one or more dots.
TokenKind numberKind(std::string_view token) {
    std::size_t digits = 0;
    while (digits < token.size() && isDigit(token[digits])) ++digits;
    if (digits == 0 || digits == token.size() ||
        token.find_first_not_of('.', digits) != std::string_view::npos) {
        return TokenKind::skipped;
    }
    return token.size() - digits >= 2 ? TokenKind::blackMoveNumber : TokenKind::moveNumber;
}

// The rules are tried in the order of TokenKind; the first character
// already tells which can apply, so most tokens (moves) are settled by it
// alone.
TokenKind classifyToken(std::string_view token) {
    const char first = token[0];
    if (isMoveStart(first)) {
        const bool enPassantMark =
            first == 'e' &&
            ((token.size() == 2 && token[1] == 'p') ||
             (token.size() == 4 && token[1] == '.' && token[2] == 'p' && token[3] == '.'));
        return enPassantMark ? TokenKind::skipped : TokenKind::move;
    }
    if (isDigit(first)) {
        // No result or castling ends with a dot, so a move number can be
        // told first.
        const TokenKind number = numberKind(token);
        if (number != TokenKind::skipped) return number;
        if (isResult(token)) return TokenKind::result;
        return token.starts_with("0-0") ? TokenKind::castling : TokenKind::skipped;
    }
    switch (first) {
        case '*':
            return isResult(token) ? TokenKind::result : TokenKind::skipped;
        case 'O':
            return token.starts_with("O-O") ? TokenKind::castling : TokenKind::skipped;
        case '-':
            return token == "--" ? TokenKind::nullMove : TokenKind::skipped;
        default:
            return TokenKind::skipped;
    }
}

ManColour otherSide(ManColour side) {
    return side == ManColour::white ? ManColour::black : ManColour::white;
}

}  // namespace

bool Board::replay(std::string_view moveText, const Setup& setup, Trace* trace) {
    return replay(moveText, setup, trace, PositionWatch());
}

bool Board::replay(std::string_view moveText, const Setup& setup, Trace* trace,
                   const PositionWatch& watch) {
    if (trace) trace->write("Parsing moves...\n");
    if (moveText.empty()) return false;
    if (trace) trace->write("Initializing board...\n");
    ManColour side = ManColour::white;
    if (!setUpStart(setup, side, trace)) return false;
    if (trace) {
        trace->write("Copying move buffer.\n");
        // The text as a zero-terminated copy of it reads.
        std::string line = "Moves:\n";
        line.append(untilNul(moveText)).push_back('\n');
        trace->write(line);
    }

    MoveTextTokens tokens(moveText);
    for (std::string_view token; tokens.next(token);) {
        switch (classifyToken(token)) {
            case TokenKind::result:
                return true;
            case TokenKind::blackMoveNumber:
                side = ManColour::black;
                break;
            case TokenKind::nullMove:
                generateFen(trace);
                side = otherSide(side);
                toMove_ = side;
                if (watch && !watch(positions_.size() - 1)) return true;
                break;
            case TokenKind::castling:
            case TokenKind::move:
                if (!playToken(token, side, trace)) return false;
                side = otherSide(side);
                toMove_ = side;
                if (watch && !watch(positions_.size() - 1)) return true;
                break;
            case TokenKind::moveNumber:
            case TokenKind::skipped:
                break;
        }
    }
    return true;
}

bool Board::playToken(std::string_view token, ManColour side, Trace* trace) {
    if (executeMove(token, side, trace)) return true;
    if (trace) {
        std::string line = side == ManColour::white ? "WHITE" : "BLACK";
        line.append(" Move execution failed [").append(untilNul(token)).append("]\n");
        trace->write(line);
    }
    return false;
}

}  // namespace gambix
