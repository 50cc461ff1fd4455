#include "commands/indexing/reduce_plan.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>

#include "commands/indexing/bare_move_sort.h"
#include "commands/indexing/pretest_key.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

namespace {

// A game's place in index order. Sorted positions, runs and groups are
// numbered the same way, so that every loop below counts in one type.
using Slot = std::int32_t;
constexpr Slot none = std::numeric_limits<Slot>::max();

bool isUnknownDate(const PGIText<12>& date) {
    return date.bytes[0] == '\0' || date.view() == "????.??.??";
}

bool eitherContains(std::string_view x, std::string_view y) {
    return x.find(y) != std::string_view::npos || y.find(x) != std::string_view::npos;
}

// --- Header groups ---------------------------------------------------------

std::uint64_t headerHash(const PGIEntry& entry) {
    std::uint64_t hash = 0x9E3779B97F4A7C15ull;
    auto mix = [&hash](const auto& field) {
        const char* bytes = field.bytes.data();
        std::size_t left = field.bytes.size();
        while (left > 0) {
            std::uint64_t word = 0;
            const std::size_t take = std::min<std::size_t>(left, 8);
            std::memcpy(&word, bytes, take);
            hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
            hash ^= hash >> 32;
            bytes += take;
            left -= take;
        }
    };
    mix(entry.eco);
    mix(entry.white);
    mix(entry.black);
    mix(entry.date);
    mix(entry.site);
    mix(entry.event);
    mix(entry.round);
    return hash ^ (hash >> 29);
}

// Games whose entries have the same header share a group number.
struct HeaderGroups {
    std::vector<std::int32_t> groupOf;  // by slot
    std::int32_t count = 0;
};

HeaderGroups indexHeaderGroups(std::span<const PGIEntry> entries) {
    const auto games = static_cast<Slot>(entries.size());
    // Open addressing over the first member of each group.
    std::size_t width = 16;
    while (width < 2 * entries.size()) width *= 2;
    std::vector<Slot> firstMember(width, -1);
    // The slots are hashed first, so that each probe's place in the table
    // can be asked for some games ahead and the fetches overlap.
    std::vector<std::size_t> home(entries.size());
    for (Slot slot = 0; slot < games; ++slot)
        home[slot] = static_cast<std::size_t>(headerHash(entries[slot])) & (width - 1);
    constexpr Slot ahead = 16;
    HeaderGroups groups;
    groups.groupOf.resize(entries.size());
    for (Slot slot = 0; slot < games; ++slot) {
        if (slot + ahead < games) __builtin_prefetch(&firstMember[home[slot + ahead]]);
        std::size_t at = home[slot];
        for (;;) {
            const Slot member = firstMember[at];
            if (member < 0) {
                firstMember[at] = slot;
                groups.groupOf[slot] = groups.count++;
                break;
            }
            if (sameHeader(entries[member], entries[slot])) {
                groups.groupOf[slot] = groups.groupOf[member];
                break;
            }
            at = (at + 1) & (width - 1);
        }
    }
    return groups;
}

template <std::size_t Width>
bool fills(const PGIText<Width>& field) {
    return field.bytes[Width - 2] != '\0';
}

// Whether one of the seven header fields of an entry fills its width: its
// value may be longer than the index keeps.
bool mayBeCut(const PGIEntry& e) {
    return fills(e.eco) || fills(e.white) || fills(e.black) || fills(e.date) || fills(e.site) ||
           fills(e.event) || fills(e.round);
}

// The members of groups of more than one that meet a test, ascending.
template <typename Test>
std::vector<Slot> sharedSlots(const HeaderGroups& groups, Test test) {
    std::vector<std::int32_t> members(static_cast<std::size_t>(groups.count), 0);
    for (std::int32_t group : groups.groupOf) ++members[group];
    const auto games = static_cast<Slot>(groups.groupOf.size());
    std::vector<Slot> slots;
    for (Slot slot = 0; slot < games; ++slot) {
        if (members[groups.groupOf[slot]] > 1 && test(slot)) slots.push_back(slot);
    }
    return slots;
}

// The whole headers tell apart the members of a group of index headers
// whose fields may have been cut (equal fields fill their widths in every
// member or in none): two share a group only when those are equal too. A
// member that cannot be read gets a group of its own, in every group: its
// header lines, which the header test reads, cannot be had.
HeaderGroups headerGroups(std::span<const PGIEntry> entries, const BareMoveTable& moves,
                          const WholeHeaders& whole) {
    HeaderGroups groups = indexHeaderGroups(entries);
    const std::vector<Slot> shared = sharedSlots(
        groups, [&](Slot slot) { return !moves.readable(slot) || mayBeCut(entries[slot]); });
    // Open addressing over the first member of each refined group, keyed
    // by the index group and the whole header's text.
    std::size_t width = 16;
    while (width < 2 * shared.size()) width *= 2;
    std::vector<Slot> firstMember(width, -1);
    std::vector<std::int32_t> refined(entries.size(), -1);
    const std::hash<std::string_view> hashText;
    for (Slot slot : shared) {
        const std::int32_t group = groups.groupOf[slot];
        if (!moves.readable(slot) || !whole.has(slot)) {
            groups.groupOf[slot] = groups.count++;
            continue;
        }
        const std::string_view text = whole.text(slot);
        std::size_t at =
            (hashText(text) ^ (static_cast<std::size_t>(group) * 0x9E3779B97F4A7C15ull)) &
            (width - 1);
        for (;;) {
            const Slot member = firstMember[at];
            if (member < 0) {
                firstMember[at] = slot;
                refined[slot] = groups.count++;
                break;
            }
            if (groups.groupOf[member] == group && refined[member] >= 0 &&
                whole.text(member) == text) {
                refined[slot] = refined[member];
                break;
            }
            at = (at + 1) & (width - 1);
        }
    }
    for (Slot slot : shared) {
        if (refined[slot] >= 0) groups.groupOf[slot] = refined[slot];
    }
    return groups;
}

// --- Bare moves in sorted order ------------------------------------------

// The readable games sorted by bare moves (equal texts by slot). A run is a
// stretch of positions with equal texts; the games whose bare moves begin
// with a run's text lie at its start .. rangeEnd[start] - 1.
struct SortedRanges {
    std::vector<Slot> slotAt;      // by position
    std::vector<Slot> positionOf;  // by slot; -1 when it cannot be read
    std::vector<Slot> runStart;    // by position
    std::vector<Slot> rangeEnd;    // by run start
    std::vector<bool> extends;     // by run start: the range goes on past the run
    std::vector<bool> inTree;      // by position: some extending range holds it
    Slot size() const { return static_cast<Slot>(slotAt.size()); }
};

// A position's range ends at the first later position whose text shares
// less than the position's whole text with the one before it.
void findRanges(const BareMoveTable& moves, std::span<const std::uint32_t> common,
                SortedRanges& ranges) {
    const std::vector<Slot>& slotAt = ranges.slotAt;
    const Slot positions = ranges.size();
    ranges.runStart.assign(slotAt.size(), 0);
    ranges.rangeEnd.assign(slotAt.size(), positions);
    std::vector<Slot> unclosed;  // positions whose range has not ended yet
    for (Slot position = 0; position < positions; ++position) {
        if (position > 0) {
            const std::size_t previousLength = moves.length(slotAt[position - 1]);
            const std::size_t length = moves.length(slotAt[position]);
            const std::size_t shared = common[position];
            const bool sameText = shared == previousLength && shared == length;
            ranges.runStart[position] = sameText ? ranges.runStart[position - 1] : position;
            while (!unclosed.empty() && moves.length(slotAt[unclosed.back()]) > shared) {
                ranges.rangeEnd[unclosed.back()] = position;
                unclosed.pop_back();
            }
        }
        unclosed.push_back(position);
    }
}

// Most ranges are just a run of equal texts: their references are the
// survivors of the run, kept in a list per run in slot order. Only runs
// whose range goes on past them (their text begins longer ones) are
// searched by position, and with them every position such a range holds.
void findExtendingRuns(SortedRanges& ranges) {
    const Slot positions = ranges.size();
    ranges.extends.assign(ranges.slotAt.size(), false);
    ranges.inTree.assign(ranges.slotAt.size(), false);
    std::vector<Slot> coverChange(ranges.slotAt.size() + 1, 0);
    for (Slot start = 0; start < positions; ++start) {
        if (ranges.runStart[start] != start) continue;
        Slot runEnd = start + 1;
        while (runEnd < positions && ranges.runStart[runEnd] == start) ++runEnd;
        if (ranges.rangeEnd[start] > runEnd) {
            ranges.extends[start] = true;
            ++coverChange[start];
            --coverChange[ranges.rangeEnd[start]];
        }
    }
    Slot covering = 0;
    for (Slot position = 0; position < positions; ++position) {
        covering += coverChange[position];
        ranges.inTree[position] = covering > 0;
    }
}

SortedRanges sortedRanges(const BareMoveTable& moves) {
    SortedMoves sorted = sortByBareMoves(moves);
    SortedRanges ranges;
    ranges.positionOf.assign(moves.size(), -1);
    for (Slot position = 0; position < static_cast<Slot>(sorted.slots.size()); ++position)
        ranges.positionOf[sorted.slots[position]] = position;
    ranges.slotAt = std::move(sorted.slots);
    findRanges(moves, sorted.common, ranges);
    findExtendingRuns(ranges);
    return ranges;
}

// --- The walk in index order ---------------------------------------------

using Stop = ReduceStop;

struct Decisions {
    std::vector<Slot> removedBy;  // by slot: the survivor that leaves it out, or none
    std::vector<bool> byHeader;   // by slot: left out as a header duplicate
    std::vector<Slot> survivors;  // in slot order
    Stop stop;
};

// Decides every game in index order, from the survivors before it: a game
// is left out by the first survivor that matches it, which is the earlier
// of its header group's first survivor and the first survivor in its range
// of bare moves that passes the pre-test.
class DecisionWalk {
  public:
    DecisionWalk(std::span<const PGIEntry> entries, const BareMoveTable& moves,
                 const HeaderGroups& groups, const SortedRanges& ranges)
        : entries_(entries),
          moves_(moves),
          groups_(groups),
          ranges_(ranges),
          survivorAt_(ranges.slotAt.size(), none),
          runFirst_(ranges.slotAt.size(), -1),
          runLast_(ranges.slotAt.size(), -1),
          runNext_(entries.size(), -1),
          groupSurvivor_(static_cast<std::size_t>(groups.count), none),
          keys_(ranges.slotAt.size()) {
        platform::parallelFor(
            workerThreads(), keys_.size(), 4096, [&](std::size_t begin, std::size_t end) {
                for (std::size_t position = begin; position < end; ++position)
                    keys_[position] = PretestKey::of(entries[ranges.slotAt[position]]);
            });
        decisions_.removedBy.assign(entries.size(), none);
        decisions_.byHeader.assign(entries.size(), false);
    }

    Decisions run(ProgressLine& line) {
        const auto games = static_cast<Slot>(entries_.size());
        for (Slot slot = 0; slot < games; ++slot) {
            if (slot % 4096 == 0) line.reach(slot);
            const Slot header = groupSurvivor_[groups_.groupOf[slot]];
            Slot reference = header;
            if (moves_.readable(slot)) {
                reference = firstMoveReference(slot, header);
            } else {
                // Its group is its own: it is never left out.
                noteUnreadableCandidate(slot);
            }
            if (reference != none) {
                decisions_.removedBy[slot] = reference;
                decisions_.byHeader[slot] = reference == header;
            } else {
                admit(slot, header);
            }
        }
        return std::move(decisions_);
    }

  private:
    // The keys turn away most pairs that fail before their names are read.
    bool pretestPasses(Slot reference, Slot candidate) const {
        return PretestKey::mayPass(keys_[ranges_.positionOf[reference]],
                                   keys_[ranges_.positionOf[candidate]]) &&
               passesPretest(entries_[reference], entries_[candidate]);
    }

    // The first survivor before `before` whose bare moves begin with the
    // candidate's and that passes the pre-test; `before` when there is none.
    Slot firstMoveReference(Slot candidate, Slot before) {
        const Slot run = ranges_.runStart[ranges_.positionOf[candidate]];
        return ranges_.extends[run] ? firstInRange(candidate, run, before)
                                    : firstInRunList(candidate, run, before);
    }

    Slot firstInRunList(Slot candidate, Slot run, Slot before) const {
        for (Slot survivor = runFirst_[run]; survivor >= 0 && survivor < before;
             survivor = runNext_[survivor]) {
            if (pretestPasses(survivor, candidate)) return survivor;
        }
        return before;
    }

    // The survivors of the range are read through in position order, the
    // least that passes kept: a short text begins many, and its range may
    // hold most of the games, where visiting them in slot order until one
    // passes costs far more. Keys and survivors lie in position order, one
    // after another.
    Slot firstInRange(Slot candidate, Slot run, Slot before) const {
        const PretestKey& key = keys_[ranges_.positionOf[candidate]];
        const PGIEntry& entry = entries_[candidate];
        Slot found = before;
        const Slot end = ranges_.rangeEnd[run];
        for (Slot position = run; position < end; ++position) {
            const Slot survivor = survivorAt_[position];
            if (survivor < found && PretestKey::mayPass(keys_[position], key) &&
                passesPretest(entries_[survivor], entry))
                found = survivor;
        }
        return found;
    }

    // The first survivor that would need to read a game that cannot be
    // read stops the run: one whose index header agrees (its whole header
    // is in the game's lines) or that passes the pre-test.
    void noteUnreadableCandidate(Slot candidate) {
        for (Slot survivor : decisions_.survivors) {
            if (sameHeader(entries_[survivor], entries_[candidate]) ||
                passesPretest(entries_[survivor], entries_[candidate])) {
                decisions_.stop.noteAt(survivor, candidate);
                break;
            }
        }
    }

    void admit(Slot slot, Slot header) {
        decisions_.survivors.push_back(slot);
        if (header == none) groupSurvivor_[groups_.groupOf[slot]] = slot;
        if (!moves_.readable(slot)) {
            decisions_.stop.noteAt(slot, -1);
            return;
        }
        const Slot position = ranges_.positionOf[slot];
        const Slot run = ranges_.runStart[position];
        if (ranges_.inTree[position]) survivorAt_[position] = slot;
        if (ranges_.extends[run]) return;
        if (runLast_[run] < 0) {
            runFirst_[run] = slot;
        } else {
            runNext_[runLast_[run]] = slot;
        }
        runLast_[run] = slot;
    }

    std::span<const PGIEntry> entries_;
    const BareMoveTable& moves_;
    const HeaderGroups& groups_;
    const SortedRanges& ranges_;
    std::vector<Slot> survivorAt_;  // by position: the survivor there, or none
    std::vector<Slot> runFirst_;    // by run start: its first survivor
    std::vector<Slot> runLast_;     // by run start: its last survivor
    std::vector<Slot> runNext_;     // by slot: the next survivor of its run
    std::vector<Slot> groupSurvivor_;
    std::vector<PretestKey> keys_;  // by sorted position
    Decisions decisions_;
};

// --- The events ----------------------------------------------------------

// The games each survivor leaves out, in slot order.
class RemovalsBySurvivor {
  public:
    explicit RemovalsBySurvivor(const std::vector<Slot>& removedBy)
        : begin_(removedBy.size() + 1, 0) {
        const auto games = static_cast<Slot>(removedBy.size());
        for (Slot slot = 0; slot < games; ++slot) {
            if (removedBy[slot] != none) ++begin_[removedBy[slot] + 1];
        }
        std::partial_sum(begin_.begin(), begin_.end(), begin_.begin());
        removed_.resize(static_cast<std::size_t>(begin_.back()));
        std::vector<Slot> fill(begin_.begin(), begin_.end() - 1);
        for (Slot slot = 0; slot < games; ++slot) {
            if (removedBy[slot] != none) removed_[fill[removedBy[slot]]++] = slot;
        }
    }

    std::span<const Slot> of(Slot survivor) const {
        return std::span<const Slot>(removed_).subspan(
            static_cast<std::size_t>(begin_[survivor]),
            static_cast<std::size_t>(begin_[survivor + 1] - begin_[survivor]));
    }

  private:
    std::vector<Slot> begin_;  // by survivor: where its removals begin in removed_
    std::vector<Slot> removed_;
};

// Each survivor is announced, reports the games it leaves out and is
// written, until the stop.
std::vector<ReduceEvent> eventsOf(const Decisions& decisions) {
    const RemovalsBySurvivor removals(decisions.removedBy);
    const Stop& stop = decisions.stop;
    std::vector<ReduceEvent> events;
    for (Slot survivor : decisions.survivors) {
        if (survivor > stop.reference) break;
        const bool stopsHere = survivor == stop.reference;
        if (stopsHere && stop.candidate < 0) {
            events.push_back({ReduceEventKind::referenceReadError, survivor});
            break;
        }
        events.push_back({ReduceEventKind::processing, survivor});
        for (Slot removed : removals.of(survivor)) {
            if (stopsHere && removed > stop.candidate) break;
            events.push_back({decisions.byHeader[removed] ? ReduceEventKind::headerDuplicate
                                                          : ReduceEventKind::moveDuplicate,
                              removed, survivor});
        }
        if (stopsHere) {
            events.push_back({ReduceEventKind::candidateReadError, stop.candidate});
            break;
        }
        events.push_back({ReduceEventKind::write, survivor});
    }
    return events;
}

}  // namespace

bool passesPretest(const PGIEntry& reference, const PGIEntry& candidate) {
    return reference.date == candidate.date || isUnknownDate(reference.date) ||
           isUnknownDate(candidate.date) ||
           eitherContains(reference.white.view(), candidate.white.view()) ||
           eitherContains(reference.black.view(), candidate.black.view());
}

std::string wholeHeaderText(const WholeHeader& header) {
    WholeHeaders one(1);
    one.set(0, header);
    return std::string(one.text(0));
}

WholeHeader wholeHeaderOf(const HeaderText& headers) {
    return {headers.eco,  headers.white, headers.black, headers.date,
            headers.site, headers.event, headers.round};
}

void WholeHeaders::append(std::int32_t slot, std::initializer_list<std::string_view> values) {
    if (static_cast<std::size_t>(slot) >= start_.size()) {
        start_.resize(static_cast<std::size_t>(slot) + 1, absent);
        length_.resize(static_cast<std::size_t>(slot) + 1, 0);
    }
    const std::size_t start = arena_.size();
    for (std::string_view value : values) {
        arena_.append(value.substr(0, value.find('\0')));
        arena_.push_back('\0');
    }
    start_[slot] = start;
    length_[slot] = static_cast<std::uint32_t>(arena_.size() - start);
}

void WholeHeaders::copy(std::int32_t slot, const WholeHeaders& from, std::int32_t fromSlot) {
    if (static_cast<std::size_t>(slot) >= start_.size()) {
        start_.resize(static_cast<std::size_t>(slot) + 1, absent);
        length_.resize(static_cast<std::size_t>(slot) + 1, 0);
    }
    start_[slot] = arena_.size();
    arena_.append(from.text(fromSlot));
    length_[slot] = static_cast<std::uint32_t>(arena_.size() - start_[slot]);
}

void WholeHeaders::set(std::int32_t slot, const WholeHeader& h) {
    append(slot, {h.eco, h.white, h.black, h.date, h.site, h.event, h.round});
}

void WholeHeaders::set(std::int32_t slot, const HeaderText& h) {
    append(slot, {h.eco, h.white, h.black, h.date, h.site, h.event, h.round});
}

std::vector<std::int32_t> slotsNeedingWholeHeaders(std::span<const PGIEntry> entries) {
    return sharedSlots(indexHeaderGroups(entries),
                       [&](Slot slot) { return mayBeCut(entries[slot]); });
}

std::vector<ReduceEvent> planReduce(std::span<const PGIEntry> entries, const BareMoveTable& moves,
                                    const WholeHeaders& whole) {
    ProgressLine line(Console::instance(), "Looking for duplicates",
                      static_cast<std::int64_t>(entries.size()));
    const HeaderGroups groups = headerGroups(entries, moves, whole);
    const SortedRanges ranges = sortedRanges(moves);
    return eventsOf(DecisionWalk(entries, moves, groups, ranges).run(line));
}

}  // namespace gambix
