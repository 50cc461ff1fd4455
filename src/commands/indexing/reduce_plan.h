// Which games REDUCE leaves out, and in what order it reports them.
//
// REDUCE visits the games in index order. Game i, unless it was left out
// already, is read, announced ("Processing game"), compared with every
// later game j still present, and then written. j is left out as a header
// duplicate of i when their entries have the same header; otherwise, when
// the pair passes a cheap pre-test on dates and names, j is read and left
// out as a move duplicate when its bare moves equal, or are a beginning of,
// i's. A game that cannot be read by its byte range stops the run: as i
// before it is announced, as j when the move test needs it.
//
// Done literally that is a comparison of every pair. planReduce gives the
// same events in about O(n log n): j is left out by the first survivor i
// before it that matches, so j's fate is the earlier of the first survivor
// of its header group and the first survivor whose bare moves have j's as
// a beginning (those form one range of the bare texts in sorted order) and
// that passes the pre-test.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "commands/indexing/bare_move_table.h"
#include "index/index.h"

namespace gambix {

enum class ReduceEventKind {
    processing,          // "\rProcessing game <slot + 1>"
    headerDuplicate,     // slot left out as a header duplicate of `of`
    moveDuplicate,       // slot left out as a move duplicate of `of`
    write,               // slot is written to the output
    referenceReadError,  // slot could not be read before its comparisons
    candidateReadError,  // slot could not be read for a move comparison
};

struct ReduceEvent {
    ReduceEventKind kind;
    std::int32_t slot;
    std::int32_t of = -1;
    bool operator==(const ReduceEvent&) const = default;
};

// The pre-test that lets a pair on to the move comparison: equal dates, an
// empty or "????.??.??" date on either side, or a White (or Black) name of
// one containing the other's.
bool passesPretest(const PGIEntry& reference, const PGIEntry& candidate);

// The events of a REDUCE run over entries in index order, given each
// game's bare moves (or that it cannot be read by its range).
std::vector<ReduceEvent> planReduce(std::span<const PGIEntry> entries, const BareMoveTable& moves);

}  // namespace gambix
