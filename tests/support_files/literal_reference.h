// Literal versions of the index sort and of REDUCE's pairwise comparison,
// written straight from their descriptions: the references that the fast
// versions are checked against.
#pragma once

#include <cstring>
#include <vector>

#include "commands/indexing/reduce_plan.h"
#include "index/index.h"
#include "pgn/move_text.h"

namespace gambix::testing {

// The binary insertion sort exactly as the index has always done it: an
// array of references, searched and shifted one by one.
inline std::vector<std::uint32_t> literalInsertionOrder(const std::vector<PGIEntry>& entries) {
    std::vector<std::uint32_t> slots;
    const auto n = static_cast<std::int64_t>(entries.size());
    if (n > 0) slots.push_back(0);
    for (std::int64_t i = 1; i < n; ++i) {
        const PGIEntry& x = entries[static_cast<std::size_t>(i)];
        std::int64_t low = 0, high = i - 1, pos = -1, last = -1;
        bool found = false;
        std::int64_t mid = (low + high) / 2;
        while (!found && mid != last && low <= i && high >= 0) {
            const PGIEntry& e = entries[slots[static_cast<std::size_t>(mid)]];
            if (sameHeader(e, x)) {
                pos = mid;
                found = true;
            } else if (precedes(e, x)) {
                low = mid + 1;
            } else {
                high = mid - 1;
                pos = mid;
            }
            last = mid;
            mid = (low + high) / 2;
        }
        if (pos < 0) {
            slots.push_back(static_cast<std::uint32_t>(i));
        } else {
            slots.insert(slots.begin() + pos, static_cast<std::uint32_t>(i));
        }
    }
    return slots;
}

// The pre-test as the reduce loop has always written it.
inline bool literalPretest(const PGIEntry& a, const PGIEntry& c) {
    if (std::strcmp(a.date.c_str(), c.date.c_str()) == 0) return true;
    if (a.date.c_str()[0] == '\0' || c.date.c_str()[0] == '\0') return true;
    if (std::strcmp(a.date.c_str(), "????.??.??") == 0 ||
        std::strcmp(c.date.c_str(), "????.??.??") == 0)
        return true;
    if (std::strstr(c.white.c_str(), a.white.c_str()) ||
        std::strstr(a.white.c_str(), c.white.c_str()))
        return true;
    if (std::strstr(c.black.c_str(), a.black.c_str()) ||
        std::strstr(a.black.c_str(), c.black.c_str()))
        return true;
    return false;
}

// Every game against every later one, emptying slots as it goes. whole
// holds every game's whole header; it is looked at only where the index
// headers agree, after the later game has been read.
inline std::vector<ReduceEvent> literalReduce(const std::vector<PGIEntry>& entries,
                                              const BareMoveTable& moves,
                                              const std::vector<WholeHeader>& whole) {
    std::vector<ReduceEvent> events;
    const auto n = static_cast<std::int32_t>(entries.size());
    std::vector<bool> present(entries.size(), true);
    bool stop = false;
    for (std::int32_t i = 0; i < n && !stop; ++i) {
        if (!present[i]) continue;
        if (!moves.readable(i)) {
            events.push_back({ReduceEventKind::referenceReadError, i});
            break;
        }
        events.push_back({ReduceEventKind::processing, i});
        for (std::int32_t j = i + 1; j < n && !stop; ++j) {
            if (!present[j]) continue;
            const bool sameIndexHeader = sameHeader(entries[i], entries[j]);
            const bool pretest = literalPretest(entries[i], entries[j]);
            if (!sameIndexHeader && !pretest) continue;
            if (!moves.readable(j)) {
                events.push_back({ReduceEventKind::candidateReadError, j});
                stop = true;
                break;
            }
            if (sameIndexHeader && whole[i] == whole[j]) {
                events.push_back({ReduceEventKind::headerDuplicate, j, i});
                present[j] = false;
            } else if (pretest && compareBareMoves(moves.at(i), moves.at(j)) == 0) {
                events.push_back({ReduceEventKind::moveDuplicate, j, i});
                present[j] = false;
            }
        }
        if (!stop) events.push_back({ReduceEventKind::write, i});
    }
    return events;
}

// The whole headers REDUCE reads for its plan (slotsNeedingWholeHeaders),
// of the games that can be read.
inline WholeHeaders neededWholeHeaders(const std::vector<PGIEntry>& entries,
                                       const BareMoveTable& moves,
                                       const std::vector<WholeHeader>& whole) {
    WholeHeaders needed(entries.size());
    for (std::int32_t slot : slotsNeedingWholeHeaders(entries)) {
        if (moves.readable(static_cast<std::size_t>(slot)))
            needed.set(slot, whole[static_cast<std::size_t>(slot)]);
    }
    return needed;
}

}  // namespace gambix::testing
