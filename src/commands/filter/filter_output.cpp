#include <charconv>
#include <iterator>
#include <string>
#include <vector>

#include "commands/filter/filter_routines.h"
#include "index/index.h"
#include "pgn/pgn.h"
#include "support/support.h"

namespace gambix {

bool copyGameFromIndex(const PGIEntry& entry, FilterDatabase& database,
                       BufferedOutputFile& output) {
    const std::int64_t start = entry.gameStart;
    const std::int64_t n = static_cast<std::int64_t>(entry.gameEnd) - start;
    // A range that cannot lie inside the file is passed over before any
    // buffer is sized for it: a damaged or stale record may name anything.
    if (n <= 0 || start < 0 || start + n > database.size) return false;
    database.gameBytes.resize(static_cast<std::size_t>(n));
    const platform::Result<std::size_t> got =
        database.binary.readAt(database.gameBytes.data(), database.gameBytes.size(), start);
    if (!got || *got != database.gameBytes.size()) return false;
    // A game begins with '['; a range that does not is a damaged record
    // (the file changed under its index), and no part of a game is copied.
    if (database.gameBytes[0] != '[') return false;
    output.write(std::string_view(database.gameBytes.data(), database.gameBytes.size()));
    output.writeText("\n");
    return true;
}

}  // namespace gambix
