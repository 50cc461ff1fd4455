#include "commands/indexing/bare_move_sort.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/base.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

namespace {

constexpr std::size_t digitBytes = 16;
// From this level on, runs are sorted by comparing whole texts.
constexpr std::size_t wholeTextLevel = 3;
// How many texts ahead of the one in hand are asked for from memory.
constexpr std::size_t prefetchAhead = 16;

// One text's digit at some level: its 16 bytes there as two big-endian
// integers, zero-padded, and how many of them the text has.
struct Key {
    std::uint64_t high;
    std::uint64_t low;
    std::uint32_t length;  // 0 .. 16
    std::int32_t slot;
};

bool sameDigit(const Key& a, const Key& b) {
    return a.high == b.high && a.low == b.low && a.length == b.length;
}

bool digitBefore(const Key& a, const Key& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    if (a.length != b.length) return a.length < b.length;
    return a.slot < b.slot;
}

// The bytes two keys of different digits have in common, at most the
// shorter one's length.
std::uint32_t commonBytes(const Key& a, const Key& b) {
    std::uint32_t bytes = digitBytes;
    if (a.high != b.high) {
        bytes = static_cast<std::uint32_t>(std::countl_zero(a.high ^ b.high)) / 8;
    } else if (a.low != b.low) {
        bytes = 8 + static_cast<std::uint32_t>(std::countl_zero(a.low ^ b.low)) / 8;
    }
    return std::min({bytes, a.length, b.length});
}

// A stretch of keys that agree on their first `level` digits.
struct Group {
    std::size_t begin;
    std::size_t end;
    std::size_t level;
};

class BareMoveSort {
  public:
    explicit BareMoveSort(const BareMoveTable& moves) : moves_(moves) {}

    SortedMoves run() {
        collectReadable();
        sorted_.common.assign(keys_.size(), 0);
        if (!keys_.empty()) {
            // The first level sorts every text on every thread; the groups
            // it leaves own their stretches of keys, and are sorted apart.
            std::vector<Group> groups;
            sortByDigit({0, keys_.size(), 0}, workerThreads(), groups);
            platform::parallelFor(
                workerThreads(), groups.size(), 1, [&](std::size_t begin, std::size_t end) {
                    std::vector<Group> work(groups.begin() + begin, groups.begin() + end);
                    sortGroups(work);
                });
        }
        sorted_.slots.resize(keys_.size());
        for (std::size_t k = 0; k < keys_.size(); ++k) sorted_.slots[k] = keys_[k].slot;
        return std::move(sorted_);
    }

  private:
    Key keyOf(std::int32_t slot, std::size_t level) const {
        const std::string_view text = moves_.at(static_cast<std::size_t>(slot));
        const std::size_t from = std::min(text.size(), level * digitBytes);
        const std::size_t take = std::min(text.size() - from, digitBytes);
        char bytes[digitBytes] = {};
        std::memcpy(bytes, text.data() + from, take);
        return Key{bigEndianWord(bytes), bigEndianWord(bytes + 8), static_cast<std::uint32_t>(take),
                   slot};
    }

    // The texts are read in no order the hardware can foresee: each is
    // asked for some games ahead, so that fetching them overlaps.
    void prefetch(std::size_t slot, std::size_t level) const {
        const std::string_view text = moves_.at(slot);
        __builtin_prefetch(text.data() + std::min(text.size(), level * digitBytes));
    }

    void collectReadable() {
        keys_.reserve(moves_.size());
        for (std::size_t slot = 0; slot < moves_.size(); ++slot) {
            if (slot + prefetchAhead < moves_.size()) prefetch(slot + prefetchAhead, 0);
            if (moves_.readable(slot)) keys_.push_back(keyOf(static_cast<std::int32_t>(slot), 0));
        }
    }

    auto keyAt(std::size_t k) { return keys_.begin() + static_cast<std::ptrdiff_t>(k); }

    // Sorts the groups and every group they leave, on this thread.
    void sortGroups(std::vector<Group>& work) {
        while (!work.empty()) {
            const Group group = work.back();
            work.pop_back();
            if (group.level >= wholeTextLevel) {
                sortWholeTexts(group);
            } else {
                takeKeys(group);
                sortByDigit(group, 1, work);
            }
        }
    }

    // The keys of a group for its level.
    void takeKeys(const Group& group) {
        for (std::size_t k = group.begin; k < group.end; ++k) {
            if (k + prefetchAhead < group.end)
                prefetch(static_cast<std::size_t>(keys_[k + prefetchAhead].slot), group.level);
            keys_[k] = keyOf(keys_[k].slot, group.level);
        }
    }

    // Texts that agree this far are mostly copies of one another, which
    // would take a level per digit to the end: the rest of them is
    // compared whole, each read from front to back.
    void sortWholeTexts(const Group& group) {
        const std::size_t base = group.level * digitBytes;
        auto rest = [&](const Key& key) {
            return moves_.at(static_cast<std::size_t>(key.slot)).substr(base);
        };
        std::sort(keyAt(group.begin), keyAt(group.end), [&](const Key& a, const Key& b) {
            const int order = rest(a).compare(rest(b));
            return order != 0 ? order < 0 : a.slot < b.slot;
        });
        for (std::size_t k = group.begin + 1; k < group.end; ++k) {
            sorted_.common[k] =
                static_cast<std::uint32_t>(base + commonPrefix(rest(keys_[k - 1]), rest(keys_[k])));
        }
    }

    // Sorts the group on its digit (its keys taken), notes where neighbours
    // part, and sends each run that agrees on the digit and goes on to the
    // next level into work.
    void sortByDigit(const Group& group, int threads, std::vector<Group>& work) {
        const auto base = static_cast<std::uint32_t>(group.level * digitBytes);
        // Equal keys are told apart by slot: any sort gives this one order.
        platform::parallelSort(threads, keyAt(group.begin), keyAt(group.end), digitBefore);
        Key before{};  // the digit of the run before, kept as its keys move on
        for (std::size_t begin = group.begin; begin < group.end;) {
            std::size_t end = begin + 1;
            while (end < group.end && sameDigit(keys_[begin], keys_[end])) ++end;
            if (begin > group.begin)
                sorted_.common[begin] = base + commonBytes(before, keys_[begin]);
            before = keys_[begin];
            if (keys_[begin].length < digitBytes) {
                // The texts end within this digit: all equal, in slot order.
                for (std::size_t k = begin + 1; k < end; ++k)
                    sorted_.common[k] = base + keys_[begin].length;
            } else if (end - begin > 1) {
                work.push_back({begin, end, group.level + 1});
            }
            begin = end;
        }
    }

    const BareMoveTable& moves_;
    std::vector<Key> keys_;
    SortedMoves sorted_;
};

}  // namespace

// The length of the common beginning of two texts, eight bytes at a time.
std::size_t commonPrefix(std::string_view a, std::string_view b) {
    const std::size_t shorter = std::min(a.size(), b.size());
    std::size_t k = 0;
    while (k + 8 <= shorter) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a.data() + k, 8);
        std::memcpy(&y, b.data() + k, 8);
        if (x != y) break;
        k += 8;
    }
    while (k < shorter && a[k] == b[k]) ++k;
    return k;
}

SortedMoves sortByBareMoves(const BareMoveTable& moves) { return BareMoveSort(moves).run(); }

}  // namespace gambix
