// The bytes of many byte ranges of a file, read in ascending order through
// large blocks of 8 MiB (or one range, when it is larger): for readers that
// go through every game of an index once, such as REDUCE, which also needs
// to see where each range begins.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/platform.h"

namespace gambix {

class RangeBytes {
  public:
    explicit RangeBytes(platform::InputFile& file) : file_(file) {}

    // The bytes [start, end) of the file, valid until the next call; the
    // failure when the range is empty or starts before the file, when its
    // read failed, or when it ends past the end of the file (reasons of
    // their own but the read's).
    // Cheapest when ranges come in ascending order of start.
    platform::Result<std::span<const char>> read(std::int64_t start, std::int64_t end);

  private:
    platform::InputFile& file_;
    std::vector<char> block_;
    std::int64_t blockStart_ = 0;
    std::int64_t blockEnd_ = 0;  // the block holds [blockStart_, blockEnd_)
};

}  // namespace gambix
