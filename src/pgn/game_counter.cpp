#include "pgn/game_counter.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/newline_mask.h"

namespace gambix {

namespace {
constexpr char byteOrderMark[] = "\xEF\xBB\xBF";
}

void GameCounter::add(const char* p, std::size_t n) {
    if (!started_) {
        while (held_ < 3 && n > 0) {
            head_[held_++] = *p++;
            --n;
        }
        if (held_ < 3) return;
        started_ = true;
        if (std::memcmp(head_, byteOrderMark, 3) != 0) addBody(head_, 3);
    }
    addBody(p, n);
}

long GameCounter::count() {
    if (!started_) {
        // Fewer than three bytes in all: no mark to pass over.
        started_ = true;
        addBody(head_, held_);
    }
    return count_;
}

// Only the first byte of each line matters. The line starts are the bytes
// after an LF, found 64 at a time from a mask of the LFs; a PGN line is
// rarely shorter than a few dozen bytes, so a window holds few of them.
void GameCounter::addBody(const char* p, std::size_t n) {
    std::size_t base = 0;
    while (base < n) {
        const std::size_t width = n - base < 64 ? n - base : 64;
        const std::uint64_t lineFeeds = platform::byteMask(p + base, width, '\n');
        std::uint64_t starts = (lineFeeds << 1) | (lineStart_ ? 1 : 0);
        if (width < 64) starts &= (std::uint64_t{1} << width) - 1;
        lineStart_ = (lineFeeds >> (width - 1)) & 1;
        // Header and move lines alternate too irregularly for a branch.
        while (starts != 0) {
            const bool bracket = p[base + static_cast<std::size_t>(std::countr_zero(starts))] == '[';
            count_ += static_cast<long>(bracket && !lastBracket_);
            lastBracket_ = bracket;
            starts &= starts - 1;
        }
        base += width;
    }
}

}  // namespace gambix
