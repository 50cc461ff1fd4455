// Which games REDUCE leaves out, and in what order it reports them.
//
// REDUCE visits the games in index order. Game i, unless it was left out
// already, is read, announced ("Processing game"), compared with every
// later game j still present, and then written. When their entries have
// the same header (the seven fields as the index holds them, cut to its
// widths), j is read and left out as a header duplicate of i when the
// whole values of those seven tags in the two games' header lines are
// equal too. Otherwise, when the pair passes a cheap pre-test on dates and
// names, j is read and left out as a move duplicate when its bare moves
// equal, or are a beginning of, i's. A game that cannot be read by its
// byte range stops the run: as i before it is announced, as j when the
// header or the move test needs it.
//
// Done literally that is a comparison of every pair. planReduce gives the
// same events in about O(n log n): j is left out by the first survivor i
// before it that matches, so j's fate is the earlier of the first survivor
// of its header group and the first survivor whose bare moves have j's as
// a beginning (those form one range of the bare texts in sorted order) and
// that passes the pre-test. Whole headers are needed only for the games
// whose index header another game shares (slotsSharingAnIndexHeader).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "commands/indexing/bare_move_table.h"
#include "index/index.h"
#include "pgn/pgn.h"

namespace gambix {

// The seven tags a header duplicate is told by, with their whole values as
// a game's header lines give them (a missing tag is empty).
struct WholeHeader {
    std::string eco, white, black, date, site, event, round;
    bool operator==(const WholeHeader&) const = default;
};

// The whole header of a game whose tag values have been derived.
WholeHeader wholeHeaderOf(const HeaderText& headers);

// Whole headers by slot, of the games that need them.
using WholeHeaders = std::unordered_map<std::int32_t, WholeHeader>;

// The slots, ascending, whose entries share their header with another
// entry's: the games whose whole headers planReduce needs.
std::vector<std::int32_t> slotsSharingAnIndexHeader(std::span<const PGIEntry> entries);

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
// game's bare moves (or that it cannot be read by its range) and the whole
// header of each readable slot of slotsSharingAnIndexHeader (a slot
// without one is taken as a header of its own).
std::vector<ReduceEvent> planReduce(std::span<const PGIEntry> entries, const BareMoveTable& moves,
                                    const WholeHeaders& whole);

}  // namespace gambix
