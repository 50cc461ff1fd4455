#include "support/game_counter.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "base/base.h"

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

// The bytes go 64 at a time, as bit masks of the LFs and the brackets, and
// with no branch per line: header and move lines alternate too irregularly
// for one. A line is a header line when its first byte is '['; it counts
// when the byte before that first byte (the LF of the line before) does not
// belong to a header line.
//
// The header lines' bytes, from the '[' through the LF, come from one
// subtraction: taking the '[' bits from the LF bits borrows from each '['
// up to the LF that ends its line, which sets the bytes in between and
// clears that LF; the exclusive or with the LF bits then sets exactly the
// bytes of those lines. Every line start follows an LF, so the borrow of
// one '[' never runs into the next.
void GameCounter::addBody(const char* p, std::size_t n) {
    std::size_t base = 0;
    while (base < n) {
        const std::size_t width = n - base < 64 ? n - base : 64;
        const std::uint64_t inWindow =
            width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
        const std::uint64_t lineFeeds = byteMask(p + base, width, '\n');
        const std::uint64_t brackets = byteMask(p + base, width, '[');
        const std::uint64_t carry = lastInHeader_ ? 1 : 0;
        const std::uint64_t starts = ((lineFeeds << 1) | (lineStart_ ? 1 : 0)) & inWindow;
        const std::uint64_t headerStarts = starts & brackets;
        // A header line that began before the window goes on from its first byte.
        const std::uint64_t begun = headerStarts | (lineStart_ ? 0 : carry);
        const std::uint64_t inHeader = ((lineFeeds - begun) ^ lineFeeds) & inWindow;
        count_ += std::popcount(headerStarts & ~((inHeader << 1) | carry));
        lineStart_ = (lineFeeds >> (width - 1)) & 1;
        lastInHeader_ = (inHeader >> (width - 1)) & 1;
        base += width;
    }
}

}  // namespace gambix
