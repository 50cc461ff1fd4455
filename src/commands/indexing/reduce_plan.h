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
// whose index header another game shares and may have been cut to the
// index's widths (slotsNeedingWholeHeaders).
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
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

// The whole headers of some of the slots of an index, kept as one text per
// slot in one arena (a hundred thousand games cost a few allocations): the
// seven values in the order of WholeHeader, each ended by a NUL, which no
// tag value holds. Two texts are equal exactly when the headers are.
class WholeHeaders {
  public:
    explicit WholeHeaders(std::size_t slots = 0) : start_(slots, absent), length_(slots, 0) {}

    // Sets a slot's whole header; from a HeaderText, its derived values.
    void set(std::int32_t slot, const WholeHeader& header);
    void set(std::int32_t slot, const HeaderText& headers);
    // Sets a slot's whole header to that of another table's slot.
    void copy(std::int32_t slot, const WholeHeaders& from, std::int32_t fromSlot);

    std::size_t slots() const { return start_.size(); }
    bool has(std::int32_t slot) const {
        return static_cast<std::size_t>(slot) < start_.size() && start_[slot] != absent;
    }
    // The text of a slot that has a header.
    std::string_view text(std::int32_t slot) const {
        return std::string_view(arena_).substr(start_[slot], length_[slot]);
    }

  private:
    static constexpr std::uint64_t absent = ~std::uint64_t{0};
    void append(std::int32_t slot, std::initializer_list<std::string_view> values);

    std::string arena_;
    std::vector<std::uint64_t> start_;
    std::vector<std::uint32_t> length_;
};

// The slots, ascending, whose whole headers planReduce needs: those whose
// entries share their header with another entry's, where one of the seven
// fields fills its width (the value may have been cut). Where none does,
// the fields are the whole values of the header lines the index was built
// from, and equal entries have equal whole headers.
std::vector<std::int32_t> slotsNeedingWholeHeaders(std::span<const PGIEntry> entries);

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

// Where a REDUCE run stops: at survivor `reference`, before its
// comparisons when it cannot be read itself (candidate -1), or at the move
// comparison with `candidate`, which cannot be read. The earliest such
// point wins. Both ways of planning keep it alike.
struct ReduceStop {
    std::int32_t reference = std::numeric_limits<std::int32_t>::max();
    std::int32_t candidate = -1;

    void noteAt(std::int32_t atReference, std::int32_t atCandidate) {
        if (atReference < reference || (atReference == reference && atCandidate < candidate)) {
            reference = atReference;
            candidate = atCandidate;
        }
    }
};

// The pre-test that lets a pair on to the move comparison: equal dates, an
// empty or "????.??.??" date on either side, or a White (or Black) name of
// one containing the other's.
bool passesPretest(const PGIEntry& reference, const PGIEntry& candidate);

// The same test on anything that holds the three fields the index keeps.
template <class A, class B>
bool passesPretestOf(const A& reference, const B& candidate) {
    auto unknown = [](const PGIText<12>& date) {
        return date.bytes[0] == '\0' || date.view() == "????.??.??";
    };
    auto eitherContains = [](std::string_view x, std::string_view y) {
        return x.find(y) != std::string_view::npos || y.find(x) != std::string_view::npos;
    };
    return reference.date == candidate.date || unknown(reference.date) || unknown(candidate.date) ||
           eitherContains(reference.white.view(), candidate.white.view()) ||
           eitherContains(reference.black.view(), candidate.black.view());
}

// The text WholeHeaders keeps for a whole header: two are equal exactly
// when the headers are.
std::string wholeHeaderText(const WholeHeader& header);

// The events of a REDUCE run over entries in index order, given each
// game's bare moves (or that it cannot be read by its range) and the whole
// header of each readable slot of slotsNeedingWholeHeaders (a slot of
// those without one is taken as a header of its own).
std::vector<ReduceEvent> planReduce(std::span<const PGIEntry> entries, const BareMoveTable& moves,
                                    const WholeHeaders& whole);

}  // namespace gambix
