/*
 * Writes games back as text and compares their normalized moves.
 */
#include "pgn/game.h"

#include "pgn/move_text.h"

namespace gambix {

void Game::appendGameText(std::string& out) const {
    out.append(headers.allLines());
    out.append(moveText);
    // Follows the last move line's LF, making the empty line that ends the game.
    out.push_back('\n');
}

int Game::compareMoves(const Game& other) const {
    return compareBareMoves(normalizeMoves(moveText), normalizeMoves(other.moveText));
}

}  // namespace gambix
