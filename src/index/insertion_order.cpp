#include "index/insertion_order.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

#include "base/base.h"
#include "platform/platform.h"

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

bool samePrefix(const KeyPrefix& a, const KeyPrefix& b) { return a.words == b.words; }

// The entries in the order of their sort keys, equal keys in reading
// order. The comparison runs on the prefixes as integers and looks at
// whole keys only where they agree; with the reading order last it leaves
// no ties, so any sort gives this one order.
std::vector<KeyPrefix> entriesByKey(std::span<const PGIEntry> entries, int threads) {
    const std::size_t count = entries.size();
    std::vector<KeyPrefix> sorted(count);
    platform::parallelFor(threads, count, 16384, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            const PGIEntry& entry = entries[k];
            char head[32];
            std::memcpy(head, entry.eco.bytes.data(), 10);
            std::memcpy(head + 10, entry.date.bytes.data(), 12);
            std::memcpy(head + 22, entry.white.bytes.data(), 10);
            KeyPrefix& prefix = sorted[k];
            for (std::size_t w = 0; w < 4; ++w) prefix.words[w] = bigEndianWord(head + 8 * w);
            prefix.entry = static_cast<std::uint32_t>(k);
        }
    });
    platform::parallelSort(threads, sorted.begin(), sorted.end(),
                           [&](const KeyPrefix& a, const KeyPrefix& b) {
                               if (a.words != b.words) return a.words < b.words;
                               const int order = compareSortKey(entries[a.entry], entries[b.entry]);
                               return order != 0 ? order < 0 : a.entry < b.entry;
                           });
    return sorted;
}

// The distinct sort keys numbered in ascending order: each entry's key,
// and where each key's entries begin in the sorted order (with the end of
// the last as one more).
struct SortKeys {
    std::vector<std::uint32_t> keyOf;  // by entry
    std::vector<std::uint32_t> first;  // by key
    std::uint32_t count() const { return static_cast<std::uint32_t>(first.size() - 1); }
};

SortKeys numberSortKeys(std::span<const PGIEntry> entries, const std::vector<KeyPrefix>& sorted,
                        int threads) {
    const std::size_t count = sorted.size();
    // Whether each sorted place begins a key: the whole keys of neighbours
    // that agree on the prefix are compared apart, on every thread.
    std::vector<std::uint8_t> begins(count, 1);
    platform::parallelFor(threads, count, 16384, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = std::max<std::size_t>(begin, 1); k < end; ++k) {
            begins[k] = !samePrefix(sorted[k - 1], sorted[k]) ||
                        compareSortKey(entries[sorted[k - 1].entry], entries[sorted[k].entry]) != 0;
        }
    });
    SortKeys keys;
    keys.keyOf.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        if (begins[k]) keys.first.push_back(static_cast<std::uint32_t>(k));
        keys.keyOf[sorted[k].entry] = static_cast<std::uint32_t>(keys.first.size() - 1);
    }
    keys.first.push_back(static_cast<std::uint32_t>(count));
    return keys;
}

// For each entry, how many entries read before it have a smaller key: the
// place where the run of its key begins when it is inserted.
std::vector<std::uint32_t> runFirstPlaces(const SortKeys& keys) {
    Fenwick below(keys.count());
    std::vector<std::uint32_t> runFirst(keys.keyOf.size());
    for (std::size_t inserted = 0; inserted < keys.keyOf.size(); ++inserted) {
        const std::uint32_t key = keys.keyOf[inserted];
        runFirst[inserted] = static_cast<std::uint32_t>(below.prefix(key));
        below.add(key);
    }
    return runFirst;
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
                                                const std::function<void(std::int64_t)>& progress,
                                                int threads,
                                                const std::function<void(std::int64_t)>& placed) {
    std::vector<std::uint32_t> order;
    if (entries.empty()) return order;
    const std::vector<KeyPrefix> sorted = entriesByKey(entries, threads);
    const SortKeys keys = numberSortKeys(entries, sorted, threads);
    const std::vector<std::uint32_t> runFirst = runFirstPlaces(keys);

    // Each key's entries are inserted into the run of that key, in reading
    // order; a search never looks at an entry outside the run, so the runs
    // are built apart, on every thread. The run of a key ends up in the
    // sorted places from keys.first[key] on, and its tree uses the nodes
    // of those places.
    order.resize(entries.size());
    RankedSequences runs(entries.size());
    platform::parallelFor(threads, keys.count(), 1024, [&](std::size_t begin, std::size_t end) {
        std::vector<std::uint32_t> stack;
        for (std::size_t key = begin; key < end; ++key) {
            const std::uint32_t first = keys.first[key];
            const std::uint32_t size = keys.first[key + 1] - first;
            if (size == 1) {
                order[first] = sorted[first].entry;
                continue;
            }
            std::uint32_t root = none;
            for (std::uint32_t member = 0; member < size; ++member) {
                const std::uint32_t inserted = sorted[first + member].entry;
                const PGIEntry& entry = entries[inserted];
                const std::int64_t runStart = runFirst[inserted];
                const std::int64_t point =
                    insertionPoint(inserted, runStart, member, [&](std::int64_t place) {
                        return sameHeader(entries[runs.at(root, place - runStart)], entry);
                    });
                root = runs.insert(root, point - runStart, first + member, inserted);
            }
            runs.writeInOrder(root, order.data() + first, stack);
        }
        if (placed) placed(keys.first[end] - keys.first[begin]);
    });
    if (progress) {
        for (std::int64_t inserted = 200; inserted < static_cast<std::int64_t>(entries.size());
             inserted += 200)
            progress(inserted);
    }
    return order;
}

}  // namespace gambix
