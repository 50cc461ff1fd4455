#include "commands/indexing/bare_move_sort.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <numeric>

namespace gambix {

// The length of the common beginning of two texts, eight bytes at a time.
std::size_t commonPrefix(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t k = 0;
    while (k + 8 <= n) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a.data() + k, 8);
        std::memcpy(&y, b.data() + k, 8);
        if (x != y) {
            while (a[k] == b[k]) ++k;
            return k;
        }
        k += 8;
    }
    while (k < n && a[k] == b[k]) ++k;
    return k;
}

SortedMoves sortByBareMoves(const BareMoveTable& moves) {
    constexpr std::size_t digit = 16;
    constexpr std::size_t deepLevel = 3;
    struct Key {
        std::uint64_t high;
        std::uint64_t low;
        std::uint32_t length;  // the text's bytes within the digit, 0 .. 16
        std::int32_t slot;
    };
    auto bigEndian = [](const char* p) {
        std::uint64_t v = 0;
        for (int k = 0; k < 8; ++k) v = (v << 8) | static_cast<unsigned char>(p[k]);
        return v;
    };
    auto keyOf = [&](std::int32_t slot, std::size_t level) {
        const std::string_view text = moves.at(static_cast<std::size_t>(slot));
        const std::size_t from = std::min(text.size(), level * digit);
        const std::size_t take = std::min(text.size() - from, digit);
        char bytes[digit] = {};
        std::memcpy(bytes, text.data() + from, take);
        return Key{bigEndian(bytes), bigEndian(bytes + 8), static_cast<std::uint32_t>(take), slot};
    };
    auto sameDigit = [](const Key& a, const Key& b) {
        return a.high == b.high && a.low == b.low && a.length == b.length;
    };
    // The bytes two keys of different digits have in common, at most the
    // shorter one's length.
    auto commonBytes = [](const Key& a, const Key& b) {
        std::uint32_t bytes = 16;
        if (a.high != b.high) {
            bytes = static_cast<std::uint32_t>(std::countl_zero(a.high ^ b.high)) / 8;
        } else if (a.low != b.low) {
            bytes = 8 + static_cast<std::uint32_t>(std::countl_zero(a.low ^ b.low)) / 8;
        }
        return std::min({bytes, a.length, b.length});
    };

    // The texts are read in no order the hardware can foresee: each is
    // asked for some games ahead, so that fetching them overlaps.
    constexpr std::size_t ahead = 16;
    auto prefetch = [&](std::size_t slot, std::size_t level) {
        const std::string_view text = moves.at(slot);
        __builtin_prefetch(text.data() + std::min(text.size(), level * digit));
    };
    std::vector<Key> keys;
    keys.reserve(moves.size());
    for (std::size_t j = 0; j < moves.size(); ++j) {
        if (j + ahead < moves.size()) prefetch(j + ahead, 0);
        if (moves.readable(j)) keys.push_back(keyOf(static_cast<std::int32_t>(j), 0));
    }
    SortedMoves sorted;
    sorted.common.assign(keys.size(), 0);

    struct Group {
        std::size_t begin;
        std::size_t end;
        std::size_t level;
    };
    std::vector<Group> work;
    if (!keys.empty()) work.push_back({0, keys.size(), 0});
    while (!work.empty()) {
        const Group g = work.back();
        work.pop_back();
        const auto first = keys.begin() + static_cast<std::ptrdiff_t>(g.begin);
        const auto base = static_cast<std::uint32_t>(g.level * digit);
        if (g.level >= deepLevel) {
            // Texts that agree this far are mostly copies of one another,
            // which would take a level per digit to the end: the rest of
            // them is compared whole, each read from front to back.
            auto rest = [&](const Key& k) {
                return moves.at(static_cast<std::size_t>(k.slot)).substr(base);
            };
            std::sort(first, keys.begin() + static_cast<std::ptrdiff_t>(g.end),
                      [&](const Key& a, const Key& b) {
                          const int c = rest(a).compare(rest(b));
                          return c != 0 ? c < 0 : a.slot < b.slot;
                      });
            for (std::size_t k = g.begin + 1; k < g.end; ++k) {
                sorted.common[k] = base + static_cast<std::uint32_t>(
                                              commonPrefix(rest(keys[k - 1]), rest(keys[k])));
            }
            continue;
        }
        std::sort(first, keys.begin() + static_cast<std::ptrdiff_t>(g.end),
                  [](const Key& a, const Key& b) {
                      if (a.high != b.high) return a.high < b.high;
                      if (a.low != b.low) return a.low < b.low;
                      if (a.length != b.length) return a.length < b.length;
                      return a.slot < b.slot;
                  });
        Key before{};  // the digit of the run before, kept as its keys move on
        for (std::size_t begin = g.begin; begin < g.end;) {
            std::size_t end = begin + 1;
            while (end < g.end && sameDigit(keys[begin], keys[end])) ++end;
            if (begin > g.begin) sorted.common[begin] = base + commonBytes(before, keys[begin]);
            before = keys[begin];
            if (keys[begin].length < digit) {
                // The texts end within this digit: all equal, in slot order.
                for (std::size_t k = begin + 1; k < end; ++k)
                    sorted.common[k] = base + keys[begin].length;
            } else if (end - begin > 1) {
                if (g.level + 1 < deepLevel) {
                    for (std::size_t k = begin; k < end; ++k) {
                        if (k + ahead < end)
                            prefetch(static_cast<std::size_t>(keys[k + ahead].slot), g.level + 1);
                        keys[k] = keyOf(keys[k].slot, g.level + 1);
                    }
                }
                work.push_back({begin, end, g.level + 1});
            }
            begin = end;
        }
    }
    sorted.slots.resize(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k) sorted.slots[k] = keys[k].slot;
    return sorted;
}

}  // namespace gambix
