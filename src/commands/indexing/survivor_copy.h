// Writing REDUCE's survivors from the database's own bytes. Most games of
// a database stay, and they come in long runs of neighbours: a run is read
// with one large read and goes to the output as one piece, through the
// output's line-end conversion, whenever that gives exactly the bytes that
// writing each game as read gives (header lines, one empty line, the move
// text, one empty line). A game whose bytes are laid out otherwise (a lone
// CR, no empty line after its headers, empty or '['-led lines in its move
// text, ...) is read and written as before.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "pgn/pgn.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

// Whether the bytes of a game's range, converted as the output converts
// line ends and followed by one line end, are the bytes writeGame writes
// for the game read from them (with LineEnds::convert).
bool copiesAsRead(std::string_view range);

class SurvivorCopier {
  public:
    // Runs are read in pieces of about bufferBytes (a longer game is read
    // whole).
    SurvivorCopier(platform::InputFile& pgn, BufferedOutputFile& output, std::int64_t bufferBytes);

    // The next game to write, by its range; ranges come in output order.
    void write(std::int64_t start, std::int64_t end);
    // Writes the games held back; the output is complete after it.
    void finish();

  private:
    // Neighbouring games games_[firstGame, endGame), whose bytes are read
    // into the buffer at `at`.
    struct Run {
        std::size_t firstGame;
        std::size_t endGame;
        std::size_t at;      // where its bytes go in the buffer
        std::int64_t first;  // the file offset of its first game
        std::int64_t span;   // its bytes in the file
    };
    void endRun();
    void writeRuns();
    void writeRun(std::size_t k);
    void writeAsRead(std::string_view bytes, std::int64_t start);

    platform::InputFile& pgn_;
    BufferedOutputFile& output_;
    std::int64_t bufferBytes_;
    std::vector<std::pair<std::int64_t, std::int64_t>> games_;  // ranges held back
    std::size_t runFrom_ = 0;  // the first game of the run being gathered
    std::vector<Run> runs_;    // the runs gathered before it
    std::size_t pending_ = 0;  // the bytes of those runs
    std::vector<char> buffer_;
    std::vector<std::size_t> got_;  // the bytes read of each run
    PGNGameReader reader_;
    Game game_;
};

}  // namespace gambix
