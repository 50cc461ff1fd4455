#include "pgn/range_reader.h"

namespace gambix {

bool BlockRangeReader::read(PGNGameReader& reader, std::int64_t start, std::int64_t end) {
    const auto bytes = bytes_.read(start, end);
    return bytes && reader.readGameBytes(*bytes, start);
}

}  // namespace gambix
