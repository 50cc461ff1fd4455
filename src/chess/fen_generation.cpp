// generateFen: the board written as a placement text and recorded.
#include <cstring>

#include "app/console.h"
#include "chess/game_parser.h"

namespace gambix {

void PGNGameParser::generateFen(bool verbose) {
    // 8 ranks of at most 8 letters, each followed by '/'.
    char text[72];
    std::size_t length = 0;
    for (int row = 0; row < 8; ++row) {
        char empty = 0;
        for (int column = 0; column < 8; ++column) {
            const int index = board_[row * 8 + column];
            if (index == noMan) {
                ++empty;
                continue;
            }
            if (empty != 0) {
                text[length++] = static_cast<char>('0' + empty);
                empty = 0;
            }
            const ChessMan& man = men_[static_cast<std::size_t>(index)];
            text[length++] = fenLetter(man.kind, man.colour);
        }
        if (empty != 0) text[length++] = static_cast<char>('0' + empty);
        text[length++] = '/';
    }
    if (verbose) printMessage("FEN = %.*s\n", static_cast<int>(length), text);
    FENString& fen = positions_.emplace_back();
    std::memcpy(fen.text.data(), text, length);
}

}  // namespace gambix
