#include "index/insertion_order.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "base/base.h"

namespace gambix {

namespace {

constexpr std::uint32_t none = 0xFFFFFFFFu;

// Counts per distinct sort key, with prefix sums in O(log n).
class Fenwick {
  public:
    explicit Fenwick(std::size_t n) : tree_(n + 1, 0) {}
    void add(std::size_t k) {
        for (std::size_t i = k + 1; i < tree_.size(); i += i & (~i + 1)) ++tree_[i];
    }
    // Sum of the counts of keys 0 .. k - 1.
    std::int64_t prefix(std::size_t k) const {
        std::int64_t sum = 0;
        for (std::size_t i = k; i > 0; i -= i & (~i + 1)) sum += tree_[i];
        return sum;
    }

  private:
    std::vector<std::uint32_t> tree_;
};

// Sequences of entry indexes with access and insertion by rank: implicit
// treaps sharing one pool of nodes, one tree per sort key.
class RankedSequences {
  public:
    explicit RankedSequences(std::size_t capacity) { nodes_.reserve(capacity); }

    std::uint32_t at(std::uint32_t root, std::int64_t rank) const {
        std::uint32_t t = root;
        for (;;) {
            const Node& node = nodes_[t];
            const std::int64_t leftSize = sizeOf(node.left);
            if (rank < leftSize) {
                t = node.left;
            } else if (rank == leftSize) {
                return node.value;
            } else {
                rank -= leftSize + 1;
                t = node.right;
            }
        }
    }

    // Inserts value at rank in the tree at root; returns the new root.
    std::uint32_t insert(std::uint32_t root, std::int64_t rank, std::uint32_t value) {
        const auto fresh = static_cast<std::uint32_t>(nodes_.size());
        nodes_.push_back(Node{none, none, 1, nextPriority(), value});
        if (root == none) return fresh;
        std::uint32_t left = none;
        std::uint32_t right = none;
        split(root, rank, left, right);
        return merge(merge(left, fresh), right);
    }

    void appendInOrder(std::uint32_t root, std::vector<std::uint32_t>& out) const {
        std::vector<std::uint32_t> stack;
        std::uint32_t t = root;
        while (t != none || !stack.empty()) {
            while (t != none) {
                stack.push_back(t);
                t = nodes_[t].left;
            }
            t = stack.back();
            stack.pop_back();
            out.push_back(nodes_[t].value);
            t = nodes_[t].right;
        }
    }

  private:
    struct Node {
        std::uint32_t left;
        std::uint32_t right;
        std::uint32_t size;
        std::uint32_t priority;
        std::uint32_t value;
    };

    std::int64_t sizeOf(std::uint32_t t) const { return t == none ? 0 : nodes_[t].size; }
    void update(std::uint32_t t) {
        nodes_[t].size =
            static_cast<std::uint32_t>(1 + sizeOf(nodes_[t].left) + sizeOf(nodes_[t].right));
    }
    std::uint32_t nextPriority() {
        seed_ ^= seed_ << 13;
        seed_ ^= seed_ >> 17;
        seed_ ^= seed_ << 5;
        return seed_;
    }

    // The first `rank` elements go to left, the rest to right.
    void split(std::uint32_t t, std::int64_t rank, std::uint32_t& left, std::uint32_t& right) {
        if (t == none) {
            left = right = none;
            return;
        }
        if (sizeOf(nodes_[t].left) >= rank) {
            split(nodes_[t].left, rank, left, nodes_[t].left);
            right = t;
        } else {
            split(nodes_[t].right, rank - sizeOf(nodes_[t].left) - 1, nodes_[t].right, right);
            left = t;
        }
        update(t);
    }

    std::uint32_t merge(std::uint32_t a, std::uint32_t b) {
        if (a == none) return b;
        if (b == none) return a;
        if (nodes_[a].priority > nodes_[b].priority) {
            nodes_[a].right = merge(nodes_[a].right, b);
            update(a);
            return a;
        }
        nodes_[b].left = merge(a, nodes_[b].left);
        update(b);
        return b;
    }

    std::vector<Node> nodes_;
    std::uint32_t seed_ = 2463534242u;
};

// The distinct sort keys numbered in ascending order, by entry.
struct SortKeys {
    std::vector<std::uint32_t> keyOf;
    std::uint32_t count = 0;
};

// The first 16 bytes of an entry's sort key (ECO and the start of Date) as
// two big-endian integers.
struct KeyPrefix {
    std::uint64_t high;
    std::uint64_t low;
    std::uint32_t entry;
};

bool samePrefix(const KeyPrefix& a, const KeyPrefix& b) {
    return a.high == b.high && a.low == b.low;
}

// The sort runs on the prefixes as integers, and compares whole keys only
// within runs that agree there.
SortKeys numberSortKeys(std::span<const PGIEntry> entries) {
    const std::size_t count = entries.size();
    std::vector<KeyPrefix> prefixes(count);
    for (std::size_t k = 0; k < count; ++k) {
        const PGIEntry& entry = entries[k];
        char head[16];
        std::memcpy(head, entry.eco.bytes.data(), 10);
        std::memcpy(head + 10, entry.date.bytes.data(), 6);
        prefixes[k] = {bigEndianWord(head), bigEndianWord(head + 8), static_cast<std::uint32_t>(k)};
    }
    std::sort(prefixes.begin(), prefixes.end(), [](const KeyPrefix& a, const KeyPrefix& b) {
        if (a.high != b.high) return a.high < b.high;
        if (a.low != b.low) return a.low < b.low;
        return a.entry < b.entry;
    });
    auto at = [&prefixes](std::size_t k) {
        return prefixes.begin() + static_cast<std::ptrdiff_t>(k);
    };
    for (std::size_t begin = 0; begin < count;) {
        std::size_t end = begin + 1;
        while (end < count && samePrefix(prefixes[begin], prefixes[end])) ++end;
        if (end - begin > 1) {
            std::sort(at(begin), at(end), [&](const KeyPrefix& a, const KeyPrefix& b) {
                const int order = compareSortKey(entries[a.entry], entries[b.entry]);
                return order != 0 ? order < 0 : a.entry < b.entry;
            });
        }
        begin = end;
    }
    SortKeys keys;
    keys.keyOf.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0 &&
            (!samePrefix(prefixes[k - 1], prefixes[k]) ||
             compareSortKey(entries[prefixes[k - 1].entry], entries[prefixes[k].entry]) != 0)) {
            ++keys.count;
        }
        keys.keyOf[prefixes[k].entry] = keys.count;
    }
    ++keys.count;
    return keys;
}

// Where entry `inserted` goes among the `inserted` entries sorted before
// it, by the probe sequence of the binary insertion sort. The entries
// with its sort key occupy sorted places runFirst .. runFirst + runSize - 1;
// sameHeaderAt tells whether the one at a place inside that run has the
// same header as the new entry.
template <typename SameHeaderAt>
std::int64_t insertionPoint(std::int64_t inserted, std::int64_t runFirst, std::int64_t runSize,
                            const SameHeaderAt& sameHeaderAt) {
    std::int64_t point = -1;
    if (inserted > 0) {
        std::int64_t low = 0;
        std::int64_t high = inserted - 1;
        std::int64_t last = -1;
        std::int64_t mid = (low + high) / 2;
        bool found = false;
        while (!found && mid != last && low <= inserted && high >= 0) {
            if (mid < runFirst) {
                low = mid + 1;  // a smaller key precedes the new entry
            } else if (mid >= runFirst + runSize) {
                high = mid - 1;  // a greater key
                point = mid;
            } else if (sameHeaderAt(mid)) {
                point = mid;
                found = true;
            } else {
                high = mid - 1;  // an equal key without the same header
                point = mid;
            }
            last = mid;
            mid = (low + high) / 2;
        }
    }
    // The search keeps places below low preceding the new entry and the
    // insertion point at the first place that does not, so it lies in the
    // entry's run.
    return point < 0 ? inserted : point;
}

}  // namespace

std::vector<std::uint32_t> binaryInsertionOrder(std::span<const PGIEntry> entries,
                                                const std::function<void(std::int64_t)>& progress) {
    std::vector<std::uint32_t> order;
    if (entries.empty()) return order;
    const SortKeys keys = numberSortKeys(entries);

    Fenwick below(keys.count);  // how many entries inserted so far have each key
    std::vector<std::uint32_t> runSize(keys.count, 0);
    std::vector<std::uint32_t> runRoot(keys.count, none);
    RankedSequences runs(entries.size());

    const auto count = static_cast<std::int64_t>(entries.size());
    for (std::int64_t inserted = 0; inserted < count; ++inserted) {
        if (inserted > 0 && inserted % 200 == 0 && progress) progress(inserted);
        const PGIEntry& entry = entries[static_cast<std::size_t>(inserted)];
        const std::uint32_t key = keys.keyOf[static_cast<std::size_t>(inserted)];
        const std::int64_t runFirst = below.prefix(key);
        const std::int64_t point =
            insertionPoint(inserted, runFirst, runSize[key], [&](std::int64_t place) {
                return sameHeader(entries[runs.at(runRoot[key], place - runFirst)], entry);
            });
        runRoot[key] =
            runs.insert(runRoot[key], point - runFirst, static_cast<std::uint32_t>(inserted));
        ++runSize[key];
        below.add(key);
    }

    order.reserve(entries.size());
    for (std::uint32_t key = 0; key < keys.count; ++key) runs.appendInOrder(runRoot[key], order);
    return order;
}

}  // namespace gambix
