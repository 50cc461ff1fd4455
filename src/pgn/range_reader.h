// Reading many games by their byte ranges, in file order, through large
// blocks: the same games as PGNGameReader::readGameRange gives one read at
// a time, for a fraction of the reads.
#pragma once

#include <cstdint>

#include "pgn/game_reader.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

class BlockRangeReader {
  public:
    explicit BlockRangeReader(platform::InputFile& file) : bytes_(file) {}

    // Reads the game in [start, end) into game; false exactly where
    // readGameRange would be (an empty range, one beyond the end of the
    // file, one without a game). Cheapest when ranges come in ascending
    // order of start.
    bool read(Game& game, std::int64_t start, std::int64_t end);

  private:
    RangeBytes bytes_;
    PGNGameReader reader_;
};

}  // namespace gambix
