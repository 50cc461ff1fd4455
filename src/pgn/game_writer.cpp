/*
 * Puts a game out as header lines, move text and one closing LF, into an output file or onto a
 * string.
 */
#include "pgn/game_writer.h"

namespace gambix {

void writeGame(const Game& game, BufferedOutputFile& output) {
    writeGame(game.headers.allLines(), game.moveText, output);
}

void writeGame(std::string_view headerLines, std::string_view moveText, BufferedOutputFile& output,
               LineEnds moveLineEnds) {
    output.writeText(headerLines);
    switch (moveLineEnds) {
        case LineEnds::keep:
            output.writeText(moveText);
            break;
        case LineEnds::convert:
            output.write(moveText);
            break;
    }
    // Move text already ends in an LF, so this one makes the empty line that ends the game when
    // read again.
    output.writeText("\n");
}

void appendGameText(std::string_view headerLines, std::string_view moveText, std::string& text) {
    text.append(headerLines).append(moveText).append("\n");
}

}  // namespace gambix
