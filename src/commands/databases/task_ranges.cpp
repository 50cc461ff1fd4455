// Where a database read in sequence is cut for a run in tasks.
#include "commands/databases/databases.h"
#include "index/index.h"
#include "pgn/pgn.h"

namespace gambix {

std::optional<std::vector<std::int64_t>> taskRangeCuts(const std::string& path, std::int64_t bytes,
                                                       bool readsIndex) {
    if (isStandardInput(path) || isArchivePath(DatabasePath(path).shown)) return std::nullopt;
    if (readsIndex && platform::fileStatus(indexPathToOpen(path)).ok()) return std::nullopt;
    GameChunkReader chunks(
        static_cast<std::size_t>(std::min<std::int64_t>(bytes, std::int64_t{1} << 40)));
    if (!chunks.open(path) || !chunks.readsInPlace()) return std::nullopt;
    return chunks.rangeCuts();
}

}  // namespace gambix
