#include "index/insertion_order.h"

#include <algorithm>
#include <cstring>
#include <numeric>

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

}  // namespace

std::vector<std::uint32_t> binaryInsertionOrder(std::span<const PGIEntry> entries,
                                                const std::function<void(std::int64_t)>& progress) {
    const std::size_t n = entries.size();
    std::vector<std::uint32_t> order;
    if (n == 0) return order;

    // Number the distinct sort keys in ascending order. The sort runs on
    // the first 16 bytes of each key (ECO and the start of Date) as
    // integers, and compares whole keys only within runs that agree there.
    struct Prefix {
        std::uint64_t high;
        std::uint64_t low;
        std::uint32_t index;
    };
    auto bigEndian = [](const char* p) {
        std::uint64_t v = 0;
        for (int k = 0; k < 8; ++k) v = (v << 8) | static_cast<unsigned char>(p[k]);
        return v;
    };
    std::vector<Prefix> prefixes(n);
    for (std::size_t k = 0; k < n; ++k) {
        const PGIEntry& e = entries[k];
        char head[16];
        std::memcpy(head, e.eco.bytes.data(), 10);
        std::memcpy(head + 10, e.date.bytes.data(), 6);
        prefixes[k] = {bigEndian(head), bigEndian(head + 8), static_cast<std::uint32_t>(k)};
    }
    auto samePrefix = [](const Prefix& a, const Prefix& b) {
        return a.high == b.high && a.low == b.low;
    };
    std::sort(prefixes.begin(), prefixes.end(), [](const Prefix& a, const Prefix& b) {
        if (a.high != b.high) return a.high < b.high;
        if (a.low != b.low) return a.low < b.low;
        return a.index < b.index;
    });
    for (std::size_t begin = 0; begin < n;) {
        std::size_t end = begin + 1;
        while (end < n && samePrefix(prefixes[begin], prefixes[end])) ++end;
        if (end - begin > 1) {
            std::sort(prefixes.begin() + static_cast<std::ptrdiff_t>(begin),
                      prefixes.begin() + static_cast<std::ptrdiff_t>(end),
                      [&](const Prefix& a, const Prefix& b) {
                          const int c = compareSortKey(entries[a.index], entries[b.index]);
                          return c != 0 ? c < 0 : a.index < b.index;
                      });
        }
        begin = end;
    }
    std::vector<std::uint32_t> keyOf(n);
    std::uint32_t keys = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (k > 0 &&
            (!samePrefix(prefixes[k - 1], prefixes[k]) ||
             compareSortKey(entries[prefixes[k - 1].index], entries[prefixes[k].index]) != 0)) {
            ++keys;
        }
        keyOf[prefixes[k].index] = keys;
    }
    ++keys;
    prefixes.clear();
    prefixes.shrink_to_fit();

    Fenwick below(keys);
    std::vector<std::uint32_t> runSize(keys, 0);
    std::vector<std::uint32_t> runRoot(keys, none);
    RankedSequences runs(n);

    for (std::size_t index = 0; index < n; ++index) {
        const auto i = static_cast<std::int64_t>(index);
        if (i > 0 && i % 200 == 0 && progress) progress(i);
        const PGIEntry& x = entries[index];
        const std::uint32_t key = keyOf[index];
        // The run of entries with x's key occupies slots first .. first + size - 1.
        const std::int64_t first = below.prefix(key);
        const std::int64_t size = runSize[key];
        std::int64_t pos = -1;
        if (i > 0) {
            std::int64_t low = 0;
            std::int64_t high = i - 1;
            std::int64_t last = -1;
            std::int64_t mid = (low + high) / 2;
            bool found = false;
            while (!found && mid != last && low <= i && high >= 0) {
                if (mid < first) {
                    low = mid + 1;  // a smaller key precedes x
                } else if (mid >= first + size) {
                    high = mid - 1;  // a greater key
                    pos = mid;
                } else if (sameHeader(entries[runs.at(runRoot[key], mid - first)], x)) {
                    pos = mid;
                    found = true;
                } else {
                    high = mid - 1;  // an equal key without the same header
                    pos = mid;
                }
                last = mid;
                mid = (low + high) / 2;
            }
        }
        if (pos < 0) pos = i;
        // The search keeps slots below low preceding x and the insertion
        // point at the first slot that does not, so it lies in x's run.
        runRoot[key] = runs.insert(runRoot[key], pos - first, static_cast<std::uint32_t>(index));
        ++runSize[key];
        below.add(key);
    }

    order.reserve(n);
    for (std::uint32_t key = 0; key < keys; ++key) runs.appendInOrder(runRoot[key], order);
    return order;
}

}  // namespace gambix
