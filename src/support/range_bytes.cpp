/*
 * Serves ranges from one cached block, going to the file only when a range is not wholly inside
 * it.
 */
#include "support/range_bytes.h"

#include <algorithm>

namespace gambix {

namespace {
constexpr std::int64_t blockSize = 8 << 20;
}

platform::Result<std::span<const char>> RangeBytes::read(std::int64_t start, std::int64_t end) {
    if (end <= start || start < 0) {
        return platform::reasonFailure("the range is empty or starts before the file", "read",
                                       file_.path());
    }
    if (start < blockStart_ || end > blockEnd_) {
        // The block begins at the range itself: after [0, 100), ranges ending by 8388608 need no
        // further read if this one fills the block.
        block_.resize(static_cast<std::size_t>(std::max(blockSize, end - start)));
        const platform::Result<std::size_t> got = file_.readAt(block_.data(), block_.size(), start);
        blockStart_ = start;
        // A failed read leaves the block empty, so later calls cannot take its bytes for cached
        // ones.
        blockEnd_ = start + (got ? static_cast<std::int64_t>(*got) : 0);
        if (!got) return got.failure();
    }
    if (end > blockEnd_) {
        return platform::reasonFailure("the range ends past the end of the file", "read",
                                       file_.path());
    }
    return std::span<const char>(block_.data() + (start - blockStart_),
                                 static_cast<std::size_t>(end - start));
}

}  // namespace gambix
