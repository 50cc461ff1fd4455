// PGNGameReader: reads PGN games one at a time, from a file game after game
// or one game by its byte range in the file, into a Game the caller owns.
//
// The reader holds only its reading state; a Game passed to it again keeps
// the capacity of its strings, so reading game after game into one Game
// allocates little.
//
// Where a game begins and ends:
//  - a game begins at a line that begins with '['; text before it is
//    skipped; its header lines are the lines that begin with '[';
//  - the first line after the tags that is not empty is the first move line
//    (empty lines before it are skipped); a line beginning with '[' met
//    while looking for it begins the next game, and this one has no moves;
//  - the move text ends at an empty line, at the end of the input, or at a
//    line beginning with '[' that lies outside a brace comment (that line
//    begins the next game); while a brace comment is open, empty lines and
//    the line after them are move text when that line does not begin with
//    '[' (after an empty line, a line beginning with '[' always begins the
//    next game);
//  - a game without a move line has the move text "\n".
// gameStart is the offset of the game's first '['. gameEnd is the offset of
// the LF that ends the game's last line when that line ends in CR LF, and
// the offset just after its line end otherwise; reading the range
// [gameStart, gameEnd) gives the same header lines and move text.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "pgn/game.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

class PGNGameReader {
  public:
    PGNGameReader() = default;
    PGNGameReader(const PGNGameReader&) = delete;
    PGNGameReader& operator=(const PGNGameReader&) = delete;

    // Reads the next game of a file opened as text into game; false when
    // there is no further game (game then keeps what it held).
    bool readNextGame(TextReader& stream, Game& game);

    // Reads the next game as readNextGame does, but leaves the tag values as
    // they were: for callers that copy games whole and never look at tags.
    bool readNextGameText(TextReader& stream, Game& game);

    // Reads the next game as readNextGameText does, from a reader of memory
    // (TextReader::openMemory) only, and leaves its move text where it lies:
    // game's move text is left empty, and moves views the game's move lines
    // in the reader's bytes, from the first to the end of the line end of
    // the last (empty when the game has no move line). It holds the lines
    // of the move text readNextGameText gives, less its first LF, with
    // their line ends as they stand (a CR LF kept whole).
    bool readNextGameInPlace(TextReader& stream, Game& game, std::string_view& moves);

    // Reads the game in the bytes [start, end) of a file by the same rules
    // as readNextGame; the tag values and offsets are left as they were.
    // False when the range is empty, cannot be read whole or holds no game.
    bool readGameRange(platform::InputFile& file, std::int64_t start, std::int64_t end, Game& game);

    // The same for a range already in memory: bytes are those of the file
    // from offset start on. For callers that read many ranges in one block.
    bool readGameBytes(std::span<const char> bytes, std::int64_t start, Game& game);

  private:
    std::vector<char> rangeBuffer_;
};

}  // namespace gambix
