#include "commands/indexing/reduce_plan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <numeric>

#include "commands/indexing/bare_move_sort.h"

namespace gambix {

namespace {

constexpr std::int32_t none = std::numeric_limits<std::int32_t>::max();

bool isUnknownDate(const PGIText<12>& date) {
    return date.bytes[0] == '\0' || date.view() == "????.??.??";
}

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
    for (std::size_t j = 0; j < entries.size(); ++j)
        home[j] = static_cast<std::size_t>(hashOf(entries[j])) & (width - 1);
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
           eitherContains(a.white.view(), c.white.view()) ||
           eitherContains(a.black.view(), c.black.view());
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
    for (std::size_t p = 0; p < m; ++p)
        sortedPos[static_cast<std::size_t>(sorted[p])] = static_cast<std::int32_t>(p);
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
                while (!open.empty() &&
                       moves.length(static_cast<std::size_t>(sorted[open.back()])) > common) {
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
    std::vector<std::int32_t> runNext(n, -1);  // by slot: next survivor of its run

    // Decide every game in index order, from the survivors before it.
    MinTree alive(std::max<std::size_t>(m, 1));
    std::vector<std::int32_t> groupSurvivor(static_cast<std::size_t>(groupCount), none);
    std::vector<std::int32_t> removedBy(n, none);
    std::vector<bool> byHeader(n, false);
    std::vector<std::int32_t> survivors;
    std::vector<std::int32_t> rejected;
    std::int64_t stopAt = std::numeric_limits<std::int64_t>::max();  // (i, j + 1) packed
    auto noteStop = [&stopAt](std::int64_t i, std::int64_t j) {
        stopAt = std::min(stopAt, i * (std::int64_t{1} << 32) + (j + 1));
    };

    for (std::size_t jj = 0; jj < n; ++jj) {
        const auto j = static_cast<std::int32_t>(jj);
        const PGIEntry& c = entries[jj];
        const std::int32_t header = groupSurvivor[static_cast<std::size_t>(group[jj])];
        std::int32_t by = header;
        if (moves.readable(jj)) {
            const auto l =
                static_cast<std::size_t>(runStart[static_cast<std::size_t>(sortedPos[jj])]);
            const auto r = static_cast<std::size_t>(rangeEnd[l]);
            for (std::int32_t i = extends[l] ? -1 : runFirst[l]; i >= 0 && i < by;
                 i = runNext[static_cast<std::size_t>(i)]) {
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
            for (std::int32_t i : rejected)
                alive.set(static_cast<std::size_t>(sortedPos[static_cast<std::size_t>(i)]), i);
            rejected.clear();
        } else {
            // The first survivor that would need to read j stops the run,
            // unless j's header group has left it out before.
            for (std::int32_t i : survivors) {
                if (i >= header) break;
                if (!sameHeader(entries[static_cast<std::size_t>(i)], c) &&
                    passesPretest(entries[static_cast<std::size_t>(i)], c)) {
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
            if (removedBy[j] != none)
                removals[static_cast<std::size_t>(fill[static_cast<std::size_t>(removedBy[j])]++)] =
                    static_cast<std::int32_t>(j);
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
            events.push_back({byHeader[static_cast<std::size_t>(j)]
                                  ? ReduceEventKind::headerDuplicate
                                  : ReduceEventKind::moveDuplicate,
                              j, i});
        }
        if (i == stopSlot) {
            events.push_back(
                {ReduceEventKind::candidateReadError, static_cast<std::int32_t>(stopCandidate)});
            break;
        }
        events.push_back({ReduceEventKind::write, i});
    }
    return events;
}

}  // namespace gambix
