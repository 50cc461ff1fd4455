// Writing a game back: its header lines, its move text and one LF, the
// form in which every command that copies games puts them into an output
// (the text of the game as read, so a game written back reads again as the
// same game).
#pragma once

#include <string>
#include <string_view>

#include "pgn/game.h"
#include "support/support.h"

namespace gambix {

// Writes a game as it was read. CRs inside its lines stay as they are.
void writeGame(const Game& game, BufferedOutputFile& output);

// Writes a game from its parts: header lines (each with its LF) as they
// are, then the move text with its CRs kept or turned into line ends, then
// one LF.
void writeGame(std::string_view headerLines, std::string_view moveText, BufferedOutputFile& output,
               LineEnds moveLineEnds = LineEnds::keep);

// The bytes writeGame writes with the move text's CRs kept, appended to
// `text`: for work that prepares its output before it is written.
void appendGameText(std::string_view headerLines, std::string_view moveText, std::string& text);

}  // namespace gambix
