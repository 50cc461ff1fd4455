// Where a database read in sequence is cut for a run in tasks.
#include "commands/databases/databases.h"
#include "index/index.h"
#include "pgn/pgn.h"

namespace gambix {

std::optional<std::vector<std::int64_t>> taskRangeCuts(const std::string& path, std::int64_t bytes,
                                                       bool readsIndex) {
    if (isStandardInput(path) || isArchivePath(DatabasePath(path).shown)) return std::nullopt;
    if (readsIndex && platform::fileStatus(indexPathToOpen(path)).ok()) return std::nullopt;
    // Chunks of more than the line limit are read in turn, where the lines
    // are measured: the cuts are looked for at 16 MiB at most, where only
    // the bytes around them are read, and the ranges made of whole chunks.
    constexpr std::int64_t largestChunk = std::int64_t{16} << 20;
    GameChunkReader chunks(static_cast<std::size_t>(std::min(bytes, largestChunk)));
    if (!chunks.open(path) || !chunks.readsInPlace()) return std::nullopt;
    std::vector<std::int64_t> cuts;
    std::int64_t begin = 0;
    for (const std::int64_t cut : chunks.rangeCuts()) {
        if (cut - begin < bytes) continue;
        cuts.push_back(cut);
        begin = cut;
    }
    return cuts;
}

}  // namespace gambix
