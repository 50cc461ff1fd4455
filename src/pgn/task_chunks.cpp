/*
 * Packs a fixed reason and the part's path into a read failure.
 */
#include "pgn/task_chunks.h"

namespace gambix {

ReadEnd brokenPartEnd(const std::string& partPath) {
    return {true, false, platform::reasonFailure("not a whole part of a task", "read", partPath)};
}

}  // namespace gambix
