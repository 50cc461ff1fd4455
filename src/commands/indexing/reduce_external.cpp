#include "commands/indexing/reduce_external.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "commands/indexing/bare_move_sort.h"
#include "commands/indexing/pretest_key.h"

namespace gambix {

namespace {

using Slot = std::int32_t;
constexpr Slot none = std::numeric_limits<Slot>::max();

template <class T>
T load(const char* at) {
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}
template <class T>
void put(std::string& into, const T& value) {
    into.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

// A game as the table of bare moves keeps it: its slot and the fields of
// the pre-test.
struct TableRecord {
    Slot slot = 0;
    PGIText<12> date;
    PGIText<32> white;
    PGIText<32> black;
};
constexpr std::size_t tableRecordSize = 80;
static_assert(sizeof(TableRecord) == tableRecordSize);

TableRecord tableRecordOf(Slot slot, const PGIEntry& entry) {
    TableRecord record;
    record.slot = slot;
    record.date = entry.date;
    record.white = entry.white;
    record.black = entry.black;
    return record;
}

// The sort of bare moves: a table record, then the bare moves; by bare
// moves, equal texts by slot.
bool bareLess(std::string_view a, std::string_view b) {
    const std::string_view textA = a.substr(tableRecordSize);
    const std::string_view textB = b.substr(tableRecordSize);
    if (const int order = textA.compare(textB); order != 0) return order < 0;
    return load<Slot>(a.data()) < load<Slot>(b.data());
}

// The first eight bytes of the bare moves as one big-endian number, zero
// filled: a text that ends there comes before the longer ones it begins.
std::uint64_t bareKey(std::string_view record) {
    const std::string_view text = record.substr(tableRecordSize);
    std::uint64_t key = 0;
    for (std::size_t k = 0; k < 8; ++k) {
        key = key << 8 | (k < text.size() ? static_cast<unsigned char>(text[k]) : 0u);
    }
    return key;
}

// A slot as a number whose order is the slots'.
std::uint64_t slotOrder(Slot slot) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(slot) + (std::int64_t{1} << 31));
}

// Records sorted by the slot, or slots, they begin with.
std::uint64_t slotKey(std::string_view record) { return slotOrder(load<Slot>(record.data())); }
std::uint64_t slotPairKey(std::string_view record) {
    return slotOrder(load<Slot>(record.data())) << 32 | slotOrder(load<Slot>(record.data() + 4));
}
bool slotLess(std::string_view a, std::string_view b) {
    return load<Slot>(a.data()) < load<Slot>(b.data());
}
bool slotPairLess(std::string_view a, std::string_view b) {
    const Slot firstA = load<Slot>(a.data());
    const Slot firstB = load<Slot>(b.data());
    if (firstA != firstB) return firstA < firstB;
    return load<Slot>(a.data() + 4) < load<Slot>(b.data() + 4);
}

// A run of equal texts at table positions [start, end), and its subtree
// [start, rangeEnd): every position whose text begins with the run's.
struct Run {
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::int32_t rangeEnd = 0;
};

// The first candidates of a game: slots before it in its subtree that
// pass the pre-test with it, ascending, and whether more exist.
struct Candidates {
    Slot slot = 0;
    std::int32_t count = 0;
    std::int32_t more = 0;
    std::int32_t start = 0;
    std::int32_t rangeEnd = 0;
    // followed by the slots
};
constexpr std::size_t candidatesHeadSize = sizeof(Candidates);

// A game left out: by which survivor, how, and what its message shows.
struct Removal {
    Slot survivor = 0;
    Slot removed = 0;
    std::int32_t byHeader = 0;
    PGIText<32> white;
    PGIText<32> black;
    PGIText<16> event;
    PGIText<12> date;
    PGIText<10> eco;
};

class Bits {
  public:
    explicit Bits(std::size_t size) : bits_(size, false) {}
    bool operator[](Slot slot) const { return bits_[static_cast<std::size_t>(slot)]; }
    void set(Slot slot) { bits_[static_cast<std::size_t>(slot)] = true; }

  private:
    std::vector<bool> bits_;
};

using Stop = ReduceStop;

class ExternalReduce {
  public:
    ExternalReduce(ReduceGames& games, const ExternalReduceLimits& limits)
        : games_(games),
          limits_(limits),
          sortBytes_(std::max<std::int64_t>(limits.memoryBytes / 4, 1024)),
          chunkRecords_(static_cast<std::size_t>(
              std::max<std::int64_t>(limits.memoryBytes / 16 / tableRecordSize, 4))),
          slots_(static_cast<std::size_t>(std::max(games.slotCount(), 0))),
          excluded_(slots_),
          unreadable_(slots_),
          alive_(slots_) {}

    platform::Done run(const ReducePlayer& player) {
        if (platform::Done done = checkOrder(); !done) return done;
        if (platform::Done done = readGames(); !done) return done;
        if (platform::Done done = buildTable(); !done) return done;
        if (platform::Done done = findCandidates(); !done) return done;
        if (platform::Done done = walk(); !done) return done;
        return playEvents(player);
    }

  private:
    // --- The games ------------------------------------------------------

    // Whether the entries are in sort key order, as an index is written:
    // then equal headers are neighbours.
    platform::Done checkOrder() {
        bool first = true;
        PGIEntry previous;
        const platform::Done done = games_.forEachEntry([&](Slot, const PGIEntry& entry) {
            if (!first && compareSortKey(previous, entry) > 0) sorted_ = false;
            first = false;
            previous = entry;
        });
        return done;
    }

    platform::Done readGames() {
        // The runs are sorted with the reading's threads, and written while
        // the reading goes on.
        bare_ =
            std::make_unique<RecordSorter>(bareLess, bareKey, sortBytes_, games_.readingThreads());
        bare_->spillInBackground();
        std::string record;
        return games_.forEachGame(
            [&](Slot slot, const PGIEntry& entry, RangeGame::Kind kind, std::string_view bare) {
                switch (kind) {
                    case RangeGame::Kind::notAGame:
                        excluded_.set(slot);
                        return;
                    case RangeGame::Kind::unreadable:
                        unreadable_.set(slot);
                        unreadableEntries_.emplace_back(slot, entry);
                        return;
                    case RangeGame::Kind::read: {
                        const TableRecord fields = tableRecordOf(slot, entry);
                        record.assign(reinterpret_cast<const char*>(&fields), tableRecordSize);
                        record.append(bare);
                        bare_->add(record);
                        return;
                    }
                }
            });
    }

    // --- The table of bare moves in sorted order --------------------------

    // Each position's subtree ends at the first later position whose text
    // shares less than the position's whole text with the one before it:
    // runs wait on a stack until then (the runs on it are beginnings of
    // one another), and are written out when they close.
    platform::Done buildTable() {
        std::sort(unreadableEntries_.begin(), unreadableEntries_.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        if (platform::Done started = bare_->startReading(); !started) return started;
        if (platform::Done created = table_.create(); !created) return created;
        if (platform::Done created = runs_.create(); !created) return created;
        struct Open {
            std::int32_t start;
            std::int32_t end;
            std::size_t length;
        };
        std::vector<Open> open;
        std::string previous;
        std::int32_t position = 0;
        auto close = [&](std::int32_t rangeEnd) {
            const Run run{open.back().start, open.back().end, rangeEnd};
            runs_.append(&run, sizeof run);
            open.pop_back();
        };
        std::string_view record;
        while (bare_->next(record)) {
            const std::string_view text = record.substr(tableRecordSize);
            if (position == 0) {
                open.push_back({0, -1, text.size()});
            } else {
                const std::size_t shared = commonPrefix(previous, text);
                if (shared != previous.size() || shared != text.size()) {
                    open.back().end = position;
                    while (!open.empty() && open.back().length > shared) close(position);
                    open.push_back({position, -1, text.size()});
                }
            }
            table_.append(record.data(), tableRecordSize);
            previous.assign(text);
            ++position;
        }
        if (bare_->failure()) return *bare_->failure();
        bare_.reset();
        if (!open.empty()) open.back().end = position;
        while (!open.empty()) close(position);
        positions_ = position;
        if (platform::Done done = table_.finishWriting(); !done) return done;
        return runs_.finishWriting();
    }

    platform::Done readTable(std::int32_t from, std::int32_t to,
                             std::vector<TableRecord>& into) const {
        into.resize(static_cast<std::size_t>(to - from));
        const std::size_t bytes = into.size() * tableRecordSize;
        auto got = table_.readAt(into.data(), bytes, std::int64_t{from} * tableRecordSize);
        if (!got) return got.failure();
        if (*got != bytes)
            return platform::reasonFailure("the table ends early", "read", table_.path());
        return {};
    }

    // --- Candidates ---------------------------------------------------------

    // A stretch of one run's members, and the candidates found for them.
    struct Piece {
        Run run;
        std::int32_t first = 0;
        std::int32_t last = 0;
    };
    struct PieceBatch {
        std::vector<Piece> pieces;
    };
    struct FoundCandidates {
        std::string records;  // candidate records, one after another
        std::vector<std::size_t> ends;
        std::optional<platform::Failure> failure;
        std::vector<TableRecord> members;
        std::vector<TableRecord> chunk;
        // The keys turn away most pairs that fail before their names are read.
        std::vector<PretestKey> memberKeys;
        std::vector<PretestKey> chunkKeys;
        std::vector<Slot> found;
        std::vector<std::size_t> foundCount;
    };

    // For each member s of a run, the first K + 1 slots before s in its
    // subtree that pass the pre-test: the subtree is read a chunk at a
    // time, each chunk in slot order, so a member's scan of a chunk stops
    // at s or once its list is full and the chunk's slots pass its last.
    // Runs are independent: stretches of their members are worked on by
    // every thread, the results sorted by slot in the order they come.
    platform::Done findCandidates() {
        const auto inFlight = static_cast<std::size_t>(
            std::clamp<std::int64_t>(limits_.memoryBytes / (std::int64_t{1} << 20), 2,
                                     static_cast<std::int64_t>(chunksInFlight())));
        const int threads = std::min<int>(workerThreads(), static_cast<int>(inFlight));
        candidates_ = std::make_unique<RecordSorter>(slotLess, slotKey, sortBytes_, threads);
        SpillReader runs(runs_, 1 << 16);
        const auto keep = static_cast<std::size_t>(limits_.candidates) + 1;
        const std::size_t chunkRecords = std::max<std::size_t>(chunkRecords_ / inFlight, 4);
        const auto batchMembers =
            static_cast<std::int32_t>(std::max<std::size_t>(chunkRecords / (keep + 1), 1));
        // The run being cut into pieces, and how far.
        Run run;
        std::int32_t next = 0;
        bool haveRun = false;
        const auto produce = [&](PieceBatch& batch) {
            batch.pieces.clear();
            std::int64_t work = 0;
            while (work < static_cast<std::int64_t>(chunkRecords)) {
                if (!haveRun || next >= run.end) {
                    if (!runs.read(&run, sizeof run)) break;
                    // A run alone in its subtree with one member has no
                    // candidate.
                    haveRun = run.rangeEnd - run.start >= 2;
                    next = run.start;
                    if (!haveRun) continue;
                }
                const std::int32_t last = std::min(run.end, next + batchMembers);
                batch.pieces.push_back({run, next, last});
                work += run.rangeEnd - run.start;
                next = last;
            }
            return !batch.pieces.empty();
        };
        const auto work = [&](const PieceBatch& batch, FoundCandidates& out) {
            out.records.clear();
            out.ends.clear();
            out.failure.reset();
            for (const Piece& piece : batch.pieces) {
                if (platform::Done done = candidatesOf(piece, keep, chunkRecords, out); !done) {
                    out.failure = done.failure();
                    return;
                }
            }
        };
        std::optional<platform::Failure> failure;
        const auto consume = [&](const PieceBatch&, const FoundCandidates& out) {
            if (out.failure) {
                failure = out.failure;
                return false;
            }
            std::size_t begin = 0;
            for (std::size_t end : out.ends) {
                candidates_->add(std::string_view(out.records).substr(begin, end - begin));
                begin = end;
            }
            return true;
        };
        platform::runOrderedPipeline<PieceBatch, FoundCandidates>(threads, inFlight, produce, work,
                                                                  consume);
        if (failure) return *failure;
        if (runs.failure()) return *runs.failure();
        return candidates_->startReading();
    }

    platform::Done candidatesOf(const Piece& piece, std::size_t keep, std::size_t chunkRecords,
                                FoundCandidates& out) const {
        const Run& run = piece.run;
        if (platform::Done done = readTable(piece.first, piece.last, out.members); !done)
            return done;
        const std::vector<TableRecord>& members = out.members;
        out.memberKeys.resize(members.size());
        for (std::size_t m = 0; m < members.size(); ++m)
            out.memberKeys[m] = PretestKey::of(members[m]);
        out.found.assign(members.size() * keep, 0);
        out.foundCount.assign(members.size(), 0);
        for (std::int32_t from = run.start; from < run.rangeEnd;
             from += static_cast<std::int32_t>(chunkRecords)) {
            const std::int32_t to =
                std::min(run.rangeEnd, from + static_cast<std::int32_t>(chunkRecords));
            if (platform::Done done = readTable(from, to, out.chunk); !done) return done;
            std::sort(out.chunk.begin(), out.chunk.end(),
                      [](const TableRecord& a, const TableRecord& b) { return a.slot < b.slot; });
            out.chunkKeys.resize(out.chunk.size());
            for (std::size_t k = 0; k < out.chunk.size(); ++k)
                out.chunkKeys[k] = PretestKey::of(out.chunk[k]);
            for (std::size_t m = 0; m < members.size(); ++m) {
                Slot* list = out.found.data() + m * keep;
                std::size_t& count = out.foundCount[m];
                const PretestKey& key = out.memberKeys[m];
                for (std::size_t k = 0; k < out.chunk.size(); ++k) {
                    const TableRecord& other = out.chunk[k];
                    if (other.slot >= members[m].slot) break;
                    if (count == keep && other.slot > list[keep - 1]) break;
                    if (!PretestKey::mayPass(out.chunkKeys[k], key) ||
                        !passesPretestOf(other, members[m]))
                        continue;
                    // Insert in order; the largest falls off a full list.
                    std::size_t at = std::min(count, keep - 1);
                    while (at > 0 && list[at - 1] > other.slot) {
                        list[at] = list[at - 1];
                        --at;
                    }
                    list[at] = other.slot;
                    if (count < keep) ++count;
                }
            }
        }
        for (std::size_t m = 0; m < members.size(); ++m) {
            if (out.foundCount[m] == 0) continue;
            Candidates head;
            head.slot = members[m].slot;
            head.count = static_cast<std::int32_t>(std::min(out.foundCount[m], keep - 1));
            head.more = out.foundCount[m] == keep ? 1 : 0;
            head.start = run.start;
            head.rangeEnd = run.rangeEnd;
            out.records.append(reinterpret_cast<const char*>(&head), candidatesHeadSize);
            out.records.append(reinterpret_cast<const char*>(out.found.data() + m * keep),
                               static_cast<std::size_t>(head.count) * sizeof(Slot));
            out.ends.push_back(out.records.size());
        }
        return {};
    }

    // --- The walk in slot order ---------------------------------------------

    // A survivor of a header group whose fields may have been cut: its
    // whole header, read when a later member needs it.
    struct CutSurvivor {
        Slot slot;
        PGIEntry entry;
        bool read = false;
        std::optional<std::string> whole;
    };
    struct Group {
        Slot first = none;  // its first survivor, for a group that is not cut
        std::vector<CutSurvivor> cut;
    };

    static std::string groupKey(const PGIEntry& e) {
        std::string key;
        key.reserve(126);
        auto add = [&key](const auto& field) {
            key.append(field.bytes.data(), field.bytes.size());
        };
        add(e.eco);
        add(e.white);
        add(e.black);
        add(e.date);
        add(e.site);
        add(e.event);
        add(e.round);
        return key;
    }

    template <std::size_t Width>
    static bool fills(const PGIText<Width>& field) {
        return field.bytes[Width - 2] != '\0';
    }
    static bool mayBeCut(const PGIEntry& e) {
        return fills(e.eco) || fills(e.white) || fills(e.black) || fills(e.date) || fills(e.site) ||
               fills(e.event) || fills(e.round);
    }

    // The first survivor of the game's header group, or none; its whole
    // header is read when its index header may have been cut and another
    // survivor shares it.
    Slot headerReference(Slot slot, const PGIEntry& entry, Group& group,
                         std::optional<std::string>& whole, bool& wholeRead) {
        if (!mayBeCut(entry)) return group.first;
        if (group.cut.empty()) return none;
        whole = games_.wholeHeader(slot, entry);
        wholeRead = true;
        if (!whole) return none;
        for (CutSurvivor& survivor : group.cut) {
            if (!survivor.read) {
                survivor.whole = games_.wholeHeader(survivor.slot, survivor.entry);
                survivor.read = true;
            }
            if (survivor.whole && *survivor.whole == *whole) return survivor.slot;
        }
        return none;
    }

    // The first survivor before `before` in the game's subtree that passes
    // the pre-test; none when there is none.
    platform::Result<Slot> moveReference(const TableRecord& game, const Candidates* head,
                                         const Slot* list, Slot before) {
        if (head == nullptr) return none;
        for (std::int32_t k = 0; k < head->count; ++k) {
            if (list[k] >= before) return none;
            if (alive_[list[k]]) return list[k];
        }
        if (!head->more) return none;
        // Every candidate was left out: the subtree is searched for the
        // first survivor after them.
        const Slot after = list[head->count - 1];
        const Slot limit = std::min(before, game.slot);
        if (after >= limit) return none;
        Slot best = none;
        std::vector<TableRecord>& chunk = rescan_;
        for (std::int32_t from = head->start; from < head->rangeEnd;
             from += static_cast<std::int32_t>(chunkRecords_)) {
            const std::int32_t to =
                std::min(head->rangeEnd, from + static_cast<std::int32_t>(chunkRecords_));
            if (platform::Done done = readTable(from, to, chunk); !done) return done.failure();
            for (const TableRecord& other : chunk) {
                if (other.slot <= after || other.slot >= limit || other.slot >= best) continue;
                if (alive_[other.slot] && passesPretestOf(other, game)) best = other.slot;
            }
        }
        return best;
    }

    // A game that cannot be read stops the run at the first survivor
    // before it that would read it: one whose index header agrees, or that
    // passes the pre-test with it.
    void noteSurvivorForUnreadable(Slot survivor, const PGIEntry& entry) {
        if (survivor > stop_.reference) return;
        while (pendingFrom_ < unreadableEntries_.size() &&
               unreadableEntries_[pendingFrom_].first <= survivor)
            ++pendingFrom_;
        for (std::size_t k = pendingFrom_; k < unreadableEntries_.size(); ++k) {
            auto& [candidate, candidateEntry] = unreadableEntries_[k];
            if (candidate < 0) continue;
            if (sameHeader(entry, candidateEntry) || passesPretest(entry, candidateEntry)) {
                stop_.noteAt(survivor, candidate);
                candidate = -1;  // found its survivor
            }
        }
    }

    platform::Done walk() {
        removals_ = std::make_unique<RecordSorter>(slotPairLess, slotPairKey, sortBytes_);
        if (platform::Done created = survivors_.create(); !created) return created;
        std::unordered_map<std::string, Group> groups;
        bool first = true;
        PGIEntry previous;
        std::string_view candidateRecord;
        bool haveCandidate = candidates_->next(candidateRecord);
        std::optional<platform::Failure> failure;
        std::string record;
        const platform::Done walked = games_.forEachEntry([&](Slot slot, const PGIEntry& entry) {
            if (failure || excluded_[slot]) return;
            // Header groups lie within one run of equal sort keys in a
            // sorted index: a group is forgotten when the walk leaves it.
            if (!first && sorted_ && !groups.empty() && compareSortKey(previous, entry) != 0) {
                // A map that once held a long run would cost its buckets
                // at every clearing.
                if (groups.bucket_count() > 64) {
                    groups = std::unordered_map<std::string, Group>();
                } else {
                    groups.clear();
                }
            }
            first = false;
            previous = entry;
            if (failure) return;
            Slot header = none;
            Slot reference = none;
            Group* group = nullptr;
            std::optional<std::string> whole;
            bool wholeRead = false;
            if (unreadable_[slot]) {
                // Its group is its own: it is never left out.
            } else {
                group = &groups[groupKey(entry)];
                header = headerReference(slot, entry, *group, whole, wholeRead);
                while (haveCandidate && load<Slot>(candidateRecord.data()) < slot)
                    haveCandidate = candidates_->next(candidateRecord);
                const Candidates* head = nullptr;
                Candidates headCopy;
                const Slot* list = nullptr;
                if (haveCandidate && load<Slot>(candidateRecord.data()) == slot) {
                    std::memcpy(&headCopy, candidateRecord.data(), candidatesHeadSize);
                    head = &headCopy;
                    list =
                        reinterpret_cast<const Slot*>(candidateRecord.data() + candidatesHeadSize);
                }
                // The record stays valid until the candidates are read on.
                auto moves = moveReference(tableRecordOf(slot, entry), head, list, header);
                if (!moves) {
                    failure = moves.failure();
                    return;
                }
                reference = *moves != none ? *moves : header;
            }
            if (reference != none) {
                Removal removal;
                removal.survivor = reference;
                removal.removed = slot;
                removal.byHeader = reference == header ? 1 : 0;
                removal.white = entry.white;
                removal.black = entry.black;
                removal.event = entry.event;
                removal.date = entry.date;
                removal.eco = entry.eco;
                record.assign(reinterpret_cast<const char*>(&removal), sizeof removal);
                removals_->add(record);
                return;
            }
            alive_.set(slot);
            const SurvivorRecord survivor{slot, entry.gameStart, entry.gameEnd};
            record.clear();
            put(record, survivor.slot);
            put(record, survivor.gameStart);
            put(record, survivor.gameEnd);
            survivors_.append(record.data(), record.size());
            noteSurvivorForUnreadable(slot, entry);
            if (unreadable_[slot]) {
                stop_.noteAt(slot, -1);
                return;
            }
            if (mayBeCut(entry)) {
                CutSurvivor cut{slot, entry, wholeRead, std::move(whole)};
                group->cut.push_back(std::move(cut));
            } else if (group->first == none) {
                group->first = slot;
            }
        });
        if (!walked) return walked;
        if (failure) return *failure;
        if (candidates_->failure()) return *candidates_->failure();
        candidates_.reset();
        if (platform::Done done = survivors_.finishWriting(); !done) return done;
        return removals_->startReading();
    }

    // --- The events ---------------------------------------------------------

    platform::Done playEvents(const ReducePlayer& player) {
        if (player.start) player.start(survivors_);
        SpillReader survivors(survivors_, 1 << 16);
        std::string_view removalRecord;
        bool haveRemoval = removals_->next(removalRecord);
        char record[survivorRecordSize];
        PGIEntry entry;
        while (survivors.read(record, survivorRecordSize)) {
            const SurvivorRecord survivor = decodeSurvivor(record);
            const Slot slot = survivor.slot;
            if (slot > stop_.reference) break;
            entry = PGIEntry();
            entry.gameStart = survivor.gameStart;
            entry.gameEnd = survivor.gameEnd;
            const bool stopsHere = slot == stop_.reference;
            if (stopsHere && stop_.candidate < 0) {
                player.play({ReduceEventKind::referenceReadError, slot}, entry);
                return {};
            }
            player.play({ReduceEventKind::processing, slot}, entry);
            while (haveRemoval && load<Slot>(removalRecord.data()) == slot) {
                Removal removal;
                std::memcpy(&removal, removalRecord.data(), sizeof removal);
                if (stopsHere && removal.removed > stop_.candidate) break;
                PGIEntry shown;
                shown.white = removal.white;
                shown.black = removal.black;
                shown.event = removal.event;
                shown.date = removal.date;
                shown.eco = removal.eco;
                player.play({removal.byHeader ? ReduceEventKind::headerDuplicate
                                              : ReduceEventKind::moveDuplicate,
                             removal.removed, slot},
                            shown);
                haveRemoval = removals_->next(removalRecord);
            }
            if (stopsHere) {
                player.play({ReduceEventKind::candidateReadError, stop_.candidate}, PGIEntry());
                return {};
            }
            player.play({ReduceEventKind::write, slot}, entry);
        }
        if (survivors.failure()) return *survivors.failure();
        if (removals_->failure()) return *removals_->failure();
        return {};
    }

    ReduceGames& games_;
    ExternalReduceLimits limits_;
    std::int64_t sortBytes_;
    std::size_t chunkRecords_;
    std::size_t slots_;
    Bits excluded_;    // the range does not begin a game: passed over
    Bits unreadable_;  // the range cannot be read
    Bits alive_;       // a survivor
    std::vector<std::pair<Slot, PGIEntry>> unreadableEntries_;
    std::size_t pendingFrom_ = 0;
    bool sorted_ = true;
    std::unique_ptr<RecordSorter> bare_;
    SpillFile table_;
    SpillFile runs_;
    std::int32_t positions_ = 0;
    std::unique_ptr<RecordSorter> candidates_;
    std::vector<TableRecord> rescan_;
    std::unique_ptr<RecordSorter> removals_;
    SpillFile survivors_;
    Stop stop_;
};

}  // namespace

SurvivorRecord decodeSurvivor(const char* record) {
    return {load<std::int32_t>(record), load<std::int64_t>(record + 4),
            load<std::int64_t>(record + 12)};
}

platform::Done playReduceExternally(ReduceGames& games, const ExternalReduceLimits& limits,
                                    const ReducePlayer& player) {
    ExternalReduce reduce(games, limits);
    return reduce.run(player);
}

}  // namespace gambix
