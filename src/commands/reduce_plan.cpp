#include "commands/reduce_plan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <numeric>

namespace gambix {

namespace {

constexpr std::int32_t none = std::numeric_limits<std::int32_t>::max();

bool isUnknownDate(const PGIText<12>& date) { return date.bytes[0] == '\0' || date.view() == "????.??.??"; }

bool eitherContains(std::string_view x, std::string_view y) {
    return x.find(y) != std::string_view::npos || y.find(x) != std::string_view::npos;
}

// Header groups: games whose entries have the same header share a number.
std::vector<std::int32_t> headerGroups(std::span<const PGIEntry> entries, std::int32_t& groups) {
    auto hashOf = [](const PGIEntry& e) {
        std::uint64_t h = 0x9E3779B97F4A7C15ull;
        auto mix = [&h](const auto& field) {
            const char* p = field.bytes.data();
            std::size_t left = field.bytes.size();
            while (left > 0) {
                std::uint64_t word = 0;
                const std::size_t take = std::min<std::size_t>(left, 8);
                std::memcpy(&word, p, take);
                h = (h ^ word) * 0xFF51AFD7ED558CCDull;
                h ^= h >> 32;
                p += take;
                left -= take;
            }
        };
        mix(e.eco);
        mix(e.white);
        mix(e.black);
        mix(e.date);
        mix(e.site);
        mix(e.event);
        mix(e.round);
        return h ^ (h >> 29);
    };
    // Open addressing over the first member of each group.
    std::size_t width = 16;
    while (width < 2 * entries.size()) width *= 2;
    std::vector<std::int32_t> table(width, -1);
    std::vector<std::int32_t> group(entries.size());
    // The slots are hashed first, so that each probe's place in the table
    // can be asked for some games ahead and the fetches overlap.
    std::vector<std::size_t> home(entries.size());
    for (std::size_t j = 0; j < entries.size(); ++j) home[j] = static_cast<std::size_t>(hashOf(entries[j])) & (width - 1);
    constexpr std::size_t ahead = 16;
    groups = 0;
    for (std::size_t j = 0; j < entries.size(); ++j) {
        if (j + ahead < entries.size()) __builtin_prefetch(&table[home[j + ahead]]);
        std::size_t at = home[j];
        for (;;) {
            const std::int32_t member = table[at];
            if (member < 0) {
                table[at] = static_cast<std::int32_t>(j);
                group[j] = groups++;
                break;
            }
            if (sameHeader(entries[static_cast<std::size_t>(member)], entries[j])) {
                group[j] = group[static_cast<std::size_t>(member)];
                break;
            }
            at = (at + 1) & (width - 1);
        }
    }
    return group;
}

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

// The readable slots sorted by their bare moves, equal texts by slot, and
// for each sorted position after the first the length of the common
// beginning of its text and the one before it.
//
// The texts lie all over the arena, so comparing two of them is mostly
// waiting for memory. The sort is therefore a radix sort on 16-byte digits
// that compares keys held in one array: a group of texts that agree on
// their first 16 * level bytes is sorted by the next 16 (as two integers,
// zero-padded) and by how many of those the text has, so a text that ends
// comes before the longer ones it begins; each run that still agrees, and
// goes on, is sorted again on the following 16 bytes. Every text is read
// once per level it takes part in, and the common beginnings fall out of
// the keys where neighbours part. Past a few levels the runs left are
// mostly copies of one game, and are sorted by comparing whole texts.
struct SortedMoves {
    std::vector<std::int32_t> slots;
    std::vector<std::uint32_t> common;  // by sorted position; 0 for the first
};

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
            auto rest = [&](const Key& k) { return moves.at(static_cast<std::size_t>(k.slot)).substr(base); };
            std::sort(first, keys.begin() + static_cast<std::ptrdiff_t>(g.end), [&](const Key& a, const Key& b) {
                const int c = rest(a).compare(rest(b));
                return c != 0 ? c < 0 : a.slot < b.slot;
            });
            for (std::size_t k = g.begin + 1; k < g.end; ++k) {
                sorted.common[k] = base + static_cast<std::uint32_t>(commonPrefix(rest(keys[k - 1]), rest(keys[k])));
            }
            continue;
        }
        std::sort(first, keys.begin() + static_cast<std::ptrdiff_t>(g.end), [](const Key& a, const Key& b) {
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
                for (std::size_t k = begin + 1; k < end; ++k) sorted.common[k] = base + keys[begin].length;
            } else if (end - begin > 1) {
                if (g.level + 1 < deepLevel) {
                    for (std::size_t k = begin; k < end; ++k) {
                        if (k + ahead < end) prefetch(static_cast<std::size_t>(keys[k + ahead].slot), g.level + 1);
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

// Minimum over positions, with point updates.
class MinTree {
public:
    explicit MinTree(std::size_t n) {
        while (width_ < n) width_ *= 2;
        tree_.assign(2 * width_, none);
    }
    void set(std::size_t pos, std::int32_t value) {
        std::size_t i = pos + width_;
        tree_[i] = value;
        // Above the first node whose minimum stays as it was, nothing changes.
        for (i /= 2; i > 0; i /= 2) {
            const std::int32_t least = std::min(tree_[2 * i], tree_[2 * i + 1]);
            if (tree_[i] == least) break;
            tree_[i] = least;
        }
    }
    // The minimum over [l, r).
    std::int32_t min(std::size_t l, std::size_t r) const {
        std::int32_t best = none;
        for (l += width_, r += width_; l < r; l /= 2, r /= 2) {
            if (l & 1) best = std::min(best, tree_[l++]);
            if (r & 1) best = std::min(best, tree_[--r]);
        }
        return best;
    }

private:
    std::size_t width_ = 1;
    std::vector<std::int32_t> tree_;
};

}  // namespace

void BareMoveTable::resize(std::size_t slots) {
    start_.resize(slots, 0);
    length_.resize(slots, 0);
    readable_.resize(slots, false);
}

void BareMoveTable::set(std::size_t slot, std::string_view bare) {
    start_[slot] = arena_.size();
    length_[slot] = static_cast<std::uint32_t>(bare.size());
    readable_[slot] = true;
    arena_.append(bare);
}

void BareMoveTable::setUnreadable(std::size_t slot) {
    length_[slot] = 0;
    readable_[slot] = false;
}

void BareMoveTable::add(std::string_view bare) {
    resize(size() + 1);
    set(size() - 1, bare);
}

void BareMoveTable::addUnreadable() {
    resize(size() + 1);
    setUnreadable(size() - 1);
}

void BareMoveTable::renumber(std::span<const std::uint32_t> slotOf) {
    std::vector<std::uint64_t> start(start_.size());
    std::vector<std::uint32_t> length(length_.size());
    std::vector<bool> readable(readable_.size());
    for (std::size_t k = 0; k < slotOf.size(); ++k) {
        start[slotOf[k]] = start_[k];
        length[slotOf[k]] = length_[k];
        readable[slotOf[k]] = readable_[k];
    }
    start_.swap(start);
    length_.swap(length);
    readable_.swap(readable);
}

bool passesPretest(const PGIEntry& a, const PGIEntry& c) {
    return a.date == c.date || isUnknownDate(a.date) || isUnknownDate(c.date) ||
           eitherContains(a.white.view(), c.white.view()) || eitherContains(a.black.view(), c.black.view());
}

std::vector<ReduceEvent> planReduce(std::span<const PGIEntry> entries, const BareMoveTable& moves) {
    const std::size_t n = entries.size();
    std::int32_t groupCount = 0;
    const std::vector<std::int32_t> group = headerGroups(entries, groupCount);

    // The readable games sorted by bare moves (equal texts by slot); the
    // games whose bare moves begin with those at sorted position p lie at
    // runStart[p] .. rangeEnd[runStart[p]] - 1.
    const SortedMoves bySorted = sortByBareMoves(moves);
    const std::vector<std::int32_t>& sorted = bySorted.slots;
    const std::size_t m = sorted.size();
    std::vector<std::int32_t> sortedPos(n, -1);
    for (std::size_t p = 0; p < m; ++p) sortedPos[static_cast<std::size_t>(sorted[p])] = static_cast<std::int32_t>(p);
    std::vector<std::int32_t> rangeEnd(m, static_cast<std::int32_t>(m));
    std::vector<std::int32_t> runStart(m, 0);
    {
        std::vector<std::size_t> open;
        for (std::size_t r = 0; r < m; ++r) {
            if (r > 0) {
                const std::size_t prev = moves.length(static_cast<std::size_t>(sorted[r - 1]));
                const std::size_t cur = moves.length(static_cast<std::size_t>(sorted[r]));
                const std::size_t common = bySorted.common[r];
                const bool sameText = common == prev && common == cur;
                runStart[r] = sameText ? runStart[r - 1] : static_cast<std::int32_t>(r);
                while (!open.empty() && moves.length(static_cast<std::size_t>(sorted[open.back()])) > common) {
                    rangeEnd[open.back()] = static_cast<std::int32_t>(r);
                    open.pop_back();
                }
            }
            open.push_back(r);
        }
    }

    // Most ranges are just a run of equal texts: their references are the
    // survivors of the run, kept in a list per run in slot order. Only runs
    // whose range goes on past them (their text begins longer ones) need
    // the tree, and with them every position such a range holds.
    std::vector<bool> extends(m, false);  // by run start
    std::vector<bool> inTree(m, false);
    {
        std::vector<std::int32_t> cover(m + 1, 0);
        for (std::size_t p = 0; p < m; ++p) {
            if (static_cast<std::size_t>(runStart[p]) != p) continue;
            std::size_t runEnd = p + 1;
            while (runEnd < m && static_cast<std::size_t>(runStart[runEnd]) == p) ++runEnd;
            const auto end = static_cast<std::size_t>(rangeEnd[p]);
            if (end > runEnd) {
                extends[p] = true;
                ++cover[p];
                --cover[end];
            }
        }
        std::int32_t open = 0;
        for (std::size_t p = 0; p < m; ++p) {
            open += cover[p];
            inTree[p] = open > 0;
        }
    }
    std::vector<std::int32_t> runFirst(m, -1);  // by run start: first survivor
    std::vector<std::int32_t> runLast(m, -1);
    std::vector<std::int32_t> runNext(n, -1);   // by slot: next survivor of its run

    // Decide every game in index order, from the survivors before it.
    MinTree alive(std::max<std::size_t>(m, 1));
    std::vector<std::int32_t> groupSurvivor(static_cast<std::size_t>(groupCount), none);
    std::vector<std::int32_t> removedBy(n, none);
    std::vector<bool> byHeader(n, false);
    std::vector<std::int32_t> survivors;
    std::vector<std::int32_t> rejected;
    std::int64_t stopAt = std::numeric_limits<std::int64_t>::max();  // (i, j + 1) packed
    auto noteStop = [&stopAt](std::int64_t i, std::int64_t j) { stopAt = std::min(stopAt, i * (std::int64_t{1} << 32) + (j + 1)); };

    for (std::size_t jj = 0; jj < n; ++jj) {
        const auto j = static_cast<std::int32_t>(jj);
        const PGIEntry& c = entries[jj];
        const std::int32_t header = groupSurvivor[static_cast<std::size_t>(group[jj])];
        std::int32_t by = header;
        if (moves.readable(jj)) {
            const auto l = static_cast<std::size_t>(runStart[static_cast<std::size_t>(sortedPos[jj])]);
            const auto r = static_cast<std::size_t>(rangeEnd[l]);
            for (std::int32_t i = extends[l] ? -1 : runFirst[l]; i >= 0 && i < by; i = runNext[static_cast<std::size_t>(i)]) {
                if (passesPretest(entries[static_cast<std::size_t>(i)], c)) {
                    by = i;
                    break;
                }
            }
            while (extends[l]) {
                const std::int32_t i = alive.min(l, r);
                if (i >= by) break;
                if (passesPretest(entries[static_cast<std::size_t>(i)], c)) {
                    by = i;
                    break;
                }
                rejected.push_back(i);
                alive.set(static_cast<std::size_t>(sortedPos[static_cast<std::size_t>(i)]), none);
            }
            for (std::int32_t i : rejected) alive.set(static_cast<std::size_t>(sortedPos[static_cast<std::size_t>(i)]), i);
            rejected.clear();
        } else {
            // The first survivor that would need to read j stops the run,
            // unless j's header group has left it out before.
            for (std::int32_t i : survivors) {
                if (i >= header) break;
                if (!sameHeader(entries[static_cast<std::size_t>(i)], c) && passesPretest(entries[static_cast<std::size_t>(i)], c)) {
                    noteStop(i, j);
                    break;
                }
            }
        }
        if (by != none) {
            removedBy[jj] = by;
            byHeader[jj] = by == header;
            continue;
        }
        survivors.push_back(j);
        if (header == none) groupSurvivor[static_cast<std::size_t>(group[jj])] = j;
        if (moves.readable(jj)) {
            const auto p = static_cast<std::size_t>(sortedPos[jj]);
            const auto l = static_cast<std::size_t>(runStart[p]);
            if (inTree[p]) alive.set(p, j);
            if (!extends[l]) {
                if (runLast[l] < 0) {
                    runFirst[l] = j;
                } else {
                    runNext[static_cast<std::size_t>(runLast[l])] = j;
                }
                runLast[l] = j;
            }
        } else {
            noteStop(j, -1);
        }
    }

    // Each survivor's removals, in slot order.
    std::vector<std::int32_t> firstRemoval(n + 1, 0);
    for (std::size_t j = 0; j < n; ++j) {
        if (removedBy[j] != none) ++firstRemoval[static_cast<std::size_t>(removedBy[j]) + 1];
    }
    std::partial_sum(firstRemoval.begin(), firstRemoval.end(), firstRemoval.begin());
    std::vector<std::int32_t> removals(static_cast<std::size_t>(firstRemoval[n]));
    {
        std::vector<std::int32_t> fill(firstRemoval.begin(), firstRemoval.end() - 1);
        for (std::size_t j = 0; j < n; ++j) {
            if (removedBy[j] != none) removals[static_cast<std::size_t>(fill[static_cast<std::size_t>(removedBy[j])]++)] = static_cast<std::int32_t>(j);
        }
    }

    const std::int64_t stopSlot = stopAt >> 32;
    const std::int64_t stopCandidate = (stopAt & 0xFFFFFFFF) - 1;
    std::vector<ReduceEvent> events;
    for (std::int32_t i : survivors) {
        if (i > stopSlot) break;
        if (i == stopSlot && stopCandidate < 0) {
            events.push_back({ReduceEventKind::referenceReadError, i});
            break;
        }
        events.push_back({ReduceEventKind::processing, i});
        const auto iu = static_cast<std::size_t>(i);
        for (std::int32_t k = firstRemoval[iu]; k < firstRemoval[iu + 1]; ++k) {
            const std::int32_t j = removals[static_cast<std::size_t>(k)];
            if (i == stopSlot && j > stopCandidate) break;
            events.push_back({byHeader[static_cast<std::size_t>(j)] ? ReduceEventKind::headerDuplicate
                                                                    : ReduceEventKind::moveDuplicate,
                              j, i});
        }
        if (i == stopSlot) {
            events.push_back({ReduceEventKind::candidateReadError, static_cast<std::int32_t>(stopCandidate)});
            break;
        }
        events.push_back({ReduceEventKind::write, i});
    }
    return events;
}

}  // namespace gambix
