#include "commands/reduce_plan.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <unordered_map>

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
        std::uint64_t h = 1469598103934665603ull;
        auto mix = [&h](const auto& field) {
            for (char c : field.bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        };
        mix(e.eco);
        mix(e.white);
        mix(e.black);
        mix(e.date);
        mix(e.site);
        mix(e.event);
        mix(e.round);
        return h;
    };
    std::unordered_multimap<std::uint64_t, std::int32_t> firstOfGroup;  // hash -> a member
    firstOfGroup.reserve(entries.size());
    std::vector<std::int32_t> group(entries.size());
    groups = 0;
    for (std::size_t j = 0; j < entries.size(); ++j) {
        const std::uint64_t h = hashOf(entries[j]);
        auto [begin, end] = firstOfGroup.equal_range(h);
        std::int32_t found = -1;
        for (auto it = begin; it != end; ++it) {
            if (sameHeader(entries[static_cast<std::size_t>(it->second)], entries[j])) {
                found = group[static_cast<std::size_t>(it->second)];
                break;
            }
        }
        if (found < 0) {
            found = groups++;
            firstOfGroup.emplace(h, static_cast<std::int32_t>(j));
        }
        group[j] = found;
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
        for (i /= 2; i > 0; i /= 2) tree_[i] = std::min(tree_[2 * i], tree_[2 * i + 1]);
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

void BareMoveTable::add(std::string_view bare) {
    arena_.append(bare);
    start_.push_back(arena_.size());
    readable_.push_back(true);
}

void BareMoveTable::addUnreadable() {
    start_.push_back(arena_.size());
    readable_.push_back(false);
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
    std::vector<std::int32_t> sorted;
    sorted.reserve(n);
    for (std::size_t j = 0; j < n; ++j) {
        if (moves.readable(j)) sorted.push_back(static_cast<std::int32_t>(j));
    }
    std::sort(sorted.begin(), sorted.end(), [&](std::int32_t a, std::int32_t b) {
        const int c = moves.at(static_cast<std::size_t>(a)).compare(moves.at(static_cast<std::size_t>(b)));
        return c != 0 ? c < 0 : a < b;
    });
    const std::size_t m = sorted.size();
    std::vector<std::int32_t> sortedPos(n, -1);
    for (std::size_t p = 0; p < m; ++p) sortedPos[static_cast<std::size_t>(sorted[p])] = static_cast<std::int32_t>(p);
    std::vector<std::int32_t> rangeEnd(m, static_cast<std::int32_t>(m));
    std::vector<std::int32_t> runStart(m, 0);
    {
        std::vector<std::size_t> open;
        for (std::size_t r = 0; r < m; ++r) {
            if (r > 0) {
                const std::string_view prev = moves.at(static_cast<std::size_t>(sorted[r - 1]));
                const std::string_view cur = moves.at(static_cast<std::size_t>(sorted[r]));
                const auto mismatch = std::mismatch(prev.begin(), prev.end(), cur.begin(), cur.end());
                const auto common = static_cast<std::size_t>(mismatch.first - prev.begin());
                const bool sameText = common == prev.size() && common == cur.size();
                runStart[r] = sameText ? runStart[r - 1] : static_cast<std::int32_t>(r);
                while (!open.empty() && moves.at(static_cast<std::size_t>(sorted[open.back()])).size() > common) {
                    rangeEnd[open.back()] = static_cast<std::int32_t>(r);
                    open.pop_back();
                }
            }
            open.push_back(r);
        }
    }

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
            for (;;) {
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
            alive.set(static_cast<std::size_t>(sortedPos[jj]), j);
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
