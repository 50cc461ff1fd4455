// The pieces of the index's binary insertion sort (see insertion_order.h)
// that the sort of a whole database in memory and the sort in runs on disk
// share: numbering sort keys, counting the entries with smaller keys read
// before each, the ranked sequence a key's entries are inserted into, and
// the probe sequence of one insertion. Both sorts use these same pieces,
// so that they cannot drift apart.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "index/pgi_entry.h"

namespace gambix::insertion {

inline constexpr std::uint32_t none = 0xFFFFFFFFu;

// Counts by number (distinct sort keys, runs), with prefix sums in
// O(log n).
class Fenwick {
  public:
    explicit Fenwick(std::size_t n) : tree_(n + 1, 0) {}
    void add(std::size_t k, std::uint32_t amount = 1) {
        for (std::size_t i = k + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += amount;
    }
    // Sum of the counts of numbers 0 .. k - 1.
    std::int64_t prefix(std::size_t k) const {
        std::int64_t sum = 0;
        for (std::size_t i = k; i > 0; i -= i & (~i + 1)) sum += tree_[i];
        return sum;
    }

  private:
    std::vector<std::uint32_t> tree_;
};

// Sequences of entry indexes with access and insertion by rank: implicit
// treaps over one pool of nodes, one tree per sort key. Each insertion
// names its node, and the trees of different keys use different nodes, so
// that they can be built on different threads at once.
class RankedSequences {
  public:
    explicit RankedSequences(std::size_t nodes) : nodes_(nodes) {}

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

    // Inserts value at rank in the tree at root, in node `fresh`; returns
    // the new root.
    std::uint32_t insert(std::uint32_t root, std::int64_t rank, std::uint32_t fresh,
                         std::uint32_t value) {
        nodes_[fresh] = Node{none, none, 1, priorityOf(fresh), value};
        if (root == none) return fresh;
        std::uint32_t left = none;
        std::uint32_t right = none;
        split(root, rank, left, right);
        return merge(merge(left, fresh), right);
    }

    // Writes the tree's values in order from out on.
    void writeInOrder(std::uint32_t root, std::uint32_t* out,
                      std::vector<std::uint32_t>& stack) const {
        stack.clear();
        std::uint32_t t = root;
        while (t != none || !stack.empty()) {
            while (t != none) {
                stack.push_back(t);
                t = nodes_[t].left;
            }
            t = stack.back();
            stack.pop_back();
            *out++ = nodes_[t].value;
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
    // A node's priority is a scramble of its number: the shape of a tree
    // does not change the order it holds.
    static std::uint32_t priorityOf(std::uint32_t node) {
        std::uint32_t x = node * 0x9E3779B1u + 0x7F4A7C15u;
        x ^= x >> 16;
        x *= 0x85EBCA6Bu;
        x ^= x >> 13;
        x *= 0xC2B2AE35u;
        return x ^ (x >> 16);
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
};

// The first 32 bytes of an entry's sort key (ECO, Date and the start of
// White) as four big-endian integers.
struct KeyPrefix {
    std::array<std::uint64_t, 4> words;
    std::uint32_t entry;
};

// The entries in the order of their sort keys, equal keys in reading
// order. The comparison runs on the prefixes as integers and looks at
// whole keys only where they agree; with the reading order last it leaves
// no ties, so any sort gives this one order.
std::vector<KeyPrefix> entriesByKey(std::span<const PGIEntry> entries, int threads);

// The distinct sort keys numbered in ascending order: each entry's key,
// and where each key's entries begin in the sorted order (with the end of
// the last as one more).
struct SortKeys {
    std::vector<std::uint32_t> keyOf;  // by entry
    std::vector<std::uint32_t> first;  // by key
    std::uint32_t count() const { return static_cast<std::uint32_t>(first.size() - 1); }
};

SortKeys numberSortKeys(std::span<const PGIEntry> entries, const std::vector<KeyPrefix>& sorted,
                        int threads);

// For each entry, how many entries read before it have a smaller key: the
// place where the run of its key begins when it is inserted. counted, when
// given, is told the entries counted, some thousands at a time.
std::vector<std::uint32_t> runFirstPlaces(const SortKeys& keys,
                                          const std::function<void(std::int64_t)>& counted = {});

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

}  // namespace gambix::insertion
