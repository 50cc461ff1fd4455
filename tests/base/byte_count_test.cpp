#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "base/base.h"

namespace gambix {
namespace {

// Each fill at lengths around the 16-byte blocks and the 255 blocks after
// which the per-lane counters are summed, and at starts off the alignment
// of the buffer: a run of nothing but the byte fills every lane to its top.
TEST(CountByte, AgreesWithACountByteByByte) {
    struct Fill {
        const char* name;
        char c;
        char (*at)(std::size_t);
    };
    const std::vector<Fill> fills = {
        {"only the byte", '\n', [](std::size_t) { return '\n'; }},
        {"every third", '\n', [](std::size_t i) { return i % 3 == 0 ? '\n' : 'e'; }},
        {"none", '\n', [](std::size_t) { return '\r'; }},
        {"a byte above 0x7f", '\xff',
         [](std::size_t i) { return (i * 7) % 5 == 0 ? '\xff' : '\x7f'; }},
    };
    const std::vector<std::size_t> lengths = {0,  1,    15,   16,   17,   63,   64,
                                              65, 4079, 4080, 4081, 4096, 8161, 20000};
    for (const Fill& fill : fills) {
        std::string bytes(20000 + 3, ' ');
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = fill.at(i);
        for (const std::size_t start : {0, 1, 3}) {
            for (const std::size_t n : lengths) {
                const char* p = bytes.data() + start;
                const auto expected = static_cast<std::size_t>(std::count(p, p + n, fill.c));
                EXPECT_EQ(countByte(p, n, fill.c), expected)
                    << fill.name << ", start " << start << ", length " << n;
            }
        }
    }
}

}  // namespace
}  // namespace gambix
