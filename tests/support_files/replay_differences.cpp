/*
 * Judges by spelling alone whether a token has the shape of a SAN move, with no board and no test
 * of legality.
 */
#include "support_files/replay_differences.h"

namespace gambix::testing {

bool looksLikeSan(std::string_view move) {
    if (move == "O-O" || move == "O-O-O" || move == "0-0" || move == "0-0-0") return true;
    auto file = [](char c) { return c >= 'a' && c <= 'h'; };
    auto rank = [](char c) { return c >= '1' && c <= '8'; };
    std::size_t i = 0;
    if (i < move.size() && std::string_view("NBRQK").find(move[i]) != std::string_view::npos) ++i;
    std::size_t squares = 0;
    while (i < move.size()) {
        const char c = move[i];
        // A whole square is tried before a lone file or rank: in "Nbd7" the b stands alone and d7
        // counts as the one square.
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
    // It ends with the target square, or with a promotion to an upper-case
    // piece letter after it.
    const char last = move.back();
    const bool promotion = std::string_view("NBRQ").find(last) != std::string_view::npos &&
                           move.size() >= 2 &&
                           (move[move.size() - 2] == '=' || rank(move[move.size() - 2]));
    // "e8=Q" and "e8Q" pass, while "e8=" fails on its ending and "R1" fails because it holds no
    // full square.
    return squares >= 1 && (rank(last) || promotion);
}

}  // namespace gambix::testing
