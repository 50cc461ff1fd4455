/*
 * Finds offsets in raw move text where two ways of reading it can part, and tells whether such a
 * place accounts for a given half-move. The offset finders go through the text from the left, so
 * their results ascend; nearDivergence then sets them against the offsets of the moves. The token
 * tests judge spelling alone, with no board.
 */
#include "support_files/scanner_deviations.h"

#include <algorithm>

#include "chess/chess.h"
#include "support/support.h"

namespace gambix::testing {

std::vector<std::size_t> parenthesesInVariationComments(std::string_view text) {
    std::vector<std::size_t> found;
    int depth = 0;
    bool comment = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (comment) {
            if (c == '}') comment = false;
            // Depth does not change here: in "(e4 {a)} d4)" offset 6 is recorded and the variation
            // still ends at the last parenthesis.
            if (depth > 0 && (c == '(' || c == ')')) found.push_back(i);
        } else if (c == '{') {
            comment = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && depth > 0) {
            --depth;
        }
    }
    return found;
}

std::vector<std::size_t> bracketsReachedByMoveSearch(std::string_view text) {
    std::vector<std::size_t> found;
    bool comment = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (comment) {
            comment = c != '}';
            continue;
        }
        if (c != '(' && c != '{') continue;
        if (c == '{') comment = true;
        // Steps back over blanks, then over the token before the bracket. In "e4 {a} (d4)" the '('
        // at 7 gives "{a}", whose closing brace gets 7 recorded.
        std::size_t end = i;
        while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\n')) --end;
        std::size_t start = end;
        while (start > 0 && text[start - 1] != ' ' && text[start - 1] != '\n') --start;
        const std::string_view before = text.substr(start, end - start);
        if (before.empty()) continue;
        const bool movesFromHere = std::any_of(before.begin(), before.end(),
                                               [](char d) { return isMoveStart(d) || d == '.'; });
        if (before.back() == '}' ||
            (!movesFromHere && before[0] != '$' && before.back() != ')' && before.back() != '(')) {
            found.push_back(i);
        }
    }
    return found;
}

std::vector<std::size_t> semicolonComments(std::string_view text) {
    std::vector<std::size_t> found;
    for (std::size_t i = text.find(';'); i != std::string_view::npos; i = text.find(';', i + 1)) {
        found.push_back(i);
    }
    return found;
}

bool nearDivergence(const std::vector<std::size_t>& places,
                    const std::vector<std::size_t>& moveOffsets, std::size_t ply) {
    for (const std::size_t place : places) {
        // Counts the moves that start before the place, so moveOffsets must ascend. For ply 10 a
        // count of 8, 9 or 10 passes; adding 2 instead of subtracting it keeps ply 0 and 1 from
        // wrapping around.
        const auto before = static_cast<std::size_t>(
            std::lower_bound(moveOffsets.begin(), moveOffsets.end(), place) - moveOffsets.begin());
        if (before <= ply && before + 2 >= ply) return true;
    }
    return false;
}

bool endsInsideComment(std::string_view text) {
    const std::size_t open = text.rfind('{');
    return open != std::string_view::npos && text.find('}', open) == std::string_view::npos;
}

bool looksLikeSan(std::string_view move) {
    if (move == "O-O" || move == "O-O-O" || move == "0-0" || move == "0-0-0") return true;
    auto file = [](char c) { return c >= 'a' && c <= 'h'; };
    auto rank = [](char c) { return c >= '1' && c <= '8'; };
    std::size_t i = 0;
    if (i < move.size() && std::string_view("NBRQK").find(move[i]) != std::string_view::npos) ++i;
    std::size_t squares = 0;
    while (i < move.size()) {
        const char c = move[i];
        // A file letter directly followed by a rank digit is one square. "Nbd7" counts d7 alone,
        // while "Nb" counts none and fails.
        if (file(c) && i + 1 < move.size() && rank(move[i + 1])) {
            ++squares;
            i += 2;
        } else if (file(c) || rank(c) || c == 'x' || c == '-' || c == '=' ||
                   std::string_view("NBRQ").find(c) != std::string_view::npos) {
            ++i;
        } else {
            return false;
        }
    }
    return squares >= 1;
}

bool isCastling(std::string_view move) { return contains(move, "O-O") || contains(move, "0-0"); }

}  // namespace gambix::testing
