/*
 * Fetches a range's bytes, then parses them; without bytes the parser never runs.
 */
#include "pgn/range_reader.h"

namespace gambix {

bool BlockRangeReader::read(Game& game, std::int64_t start, std::int64_t end) {
    const auto bytes = bytes_.read(start, end);
    return bytes && reader_.readGameBytes(*bytes, start, game);
}

}  // namespace gambix
