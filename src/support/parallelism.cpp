/*
 * Keeps one process-wide thread count, from which the chunk limit is derived; it is a plain int,
 * so it has to be set before other threads read it.
 */
#include "support/parallelism.h"

#include <algorithm>

namespace gambix {

namespace {
int threads = 1;
}

int workerThreads() { return threads; }

void setWorkerThreads(int count) { threads = std::clamp(count, 1, mostWorkerThreads); }

std::size_t chunksInFlight() { return threads <= 1 ? 1 : static_cast<std::size_t>(threads) * 2; }

std::optional<int> parseThreadCount(std::string_view text) {
    if (text.empty()) return std::nullopt;
    long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // Capping at 257 after each digit prevents overflow: "99999" goes 9, 99, 257, 257, 257 and
        // gives 256.
        value = std::min<long>(value * 10 + (c - '0'), mostWorkerThreads + 1L);
    }
    if (value < 1) return std::nullopt;
    return static_cast<int>(std::min<long>(value, mostWorkerThreads));
}

}  // namespace gambix
