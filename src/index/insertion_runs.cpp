#include "index/insertion_runs.h"

#include <algorithm>
#include <type_traits>

#include "index/insertion_probes.h"
#include "support/support.h"

namespace gambix {

namespace {

// A spill file buffers this much while it is written.
constexpr std::int64_t spillWriteBytes = std::int64_t{4} << 20;
// What an entry costs in the sort in memory: itself, its prefix and
// numbers while keys are numbered, its node of the ranked sequences and
// its place in the order, with room for the vectors' growth.
constexpr std::int64_t memoryEntryBytes = static_cast<std::int64_t>(sizeof(PGIEntry)) + 112;
// The least and most buffer of one run's reader in the merge.
constexpr std::int64_t leastReaderBytes = 4096;
constexpr std::int64_t mostReaderBytes = std::int64_t{4} << 20;
// The merge puts its entries this many at a time.
constexpr std::size_t mergeBlockEntries = 4096;

// An entry as a run holds it: its bytes as they are in memory (whatever
// the record format of the index), its number in reading order, and how
// many entries of its run read before it have a smaller sort key.
struct RunRecord {
    PGIEntry entry;
    std::uint32_t reading;
    std::uint32_t smallerBefore;
};
static_assert(std::is_trivially_copyable_v<PGIEntry>);
static_assert(std::is_trivially_copyable_v<RunRecord>);

// Within one sort key, two entries have the same header when their Site,
// Event and Round agree: the order of those three numbers the headers.
int compareRestOfHeader(const PGIEntry& a, const PGIEntry& b) {
    int c = a.site.compare(b.site);
    if (c == 0) c = a.event.compare(b.event);
    if (c == 0) c = a.round.compare(b.round);
    return c;
}

// The order of runs and of the merge: sort key, the rest of the header,
// reading order. Equal headers of a key then come one after another.
bool mergesBefore(const RunRecord& a, const RunRecord& b) {
    int c = compareSortKey(a.entry, b.entry);
    if (c == 0) c = compareRestOfHeader(a.entry, b.entry);
    if (c != 0) return c < 0;
    return a.reading < b.reading;
}

// One member of a key while the key's order is worked out: where it is
// kept (slot: the order the merge met it), its number in reading order,
// where the key's run begins when it is inserted, and its header's number
// among the key's headers.
struct Member {
    std::uint32_t reading;
    std::uint32_t runFirst;
    std::uint32_t header;
    std::uint32_t slot;
    std::uint32_t run;
};

// A member whose entry is held costs this much; one whose entry is spilled
// keeps only its numbers, its node of the ranked sequence and its place.
constexpr std::int64_t heldMemberBytes =
    static_cast<std::int64_t>(sizeof(PGIEntry) + sizeof(Member)) + 24;
constexpr std::int64_t leanMemberBytes = static_cast<std::int64_t>(sizeof(Member)) + 24;

}  // namespace

RunLimits runLimitsFor(std::int64_t budget) {
    RunLimits limits;
    const std::int64_t heldBytes =
        budget > 2 * spillWriteBytes ? budget - spillWriteBytes : budget / 2;
    // The sort in memory takes half the budget; the entries read meanwhile
    // and the buffers of the reading take the rest.
    limits.memoryEntries =
        static_cast<std::size_t>(std::max<std::int64_t>(heldBytes / 2 / memoryEntryBytes, 16));
    // Runs of half that are made while the next is read, so that little
    // is left to make once the reading ends. Not smaller: the merge's
    // buffers are shared out among the runs, and a quarter (160 runs at
    // 20,000,000 games in 256 MiB) left each range's reader some 27 KiB,
    // the merge of runs no longer in the page cache waiting on the disk at
    // every refill. Never so small that the merge's readers would not fit.
    limits.runEntries =
        std::min(limits.memoryEntries, std::max<std::size_t>(limits.memoryEntries / 2, 65536));
    limits.mergeBytes = budget / 4;
    limits.groupBytes = budget / 2;
    return limits;
}

struct InsertionRuns::Group {
    std::vector<Member> members;
    std::vector<PGIEntry> held;          // by slot, while they fit
    std::unique_ptr<SpillFile> spilled;  // by slot, once they do not
    RunRecord last{};                    // the member the merge met last
};

InsertionRuns::InsertionRuns(RunLimits limits, int threads) : limits_(limits), threads_(threads) {}

InsertionRuns::~InsertionRuns() {
    if (!maker_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    maker_.join();
}

void InsertionRuns::addRun(std::vector<PGIEntry>& entries) {
    if (entries.empty()) return;
    if (threads_ <= 1) {
        // One thread is the whole run's: the run is made right away.
        making_.swap(entries);
        entries.clear();
        makeRunsOf(making_, static_cast<std::uint32_t>(taken_));
        taken_ += static_cast<std::int64_t>(making_.size());
        making_.clear();
        return;
    }
    if (!maker_.joinable()) maker_ = std::thread([this] { makeRuns(); });
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !busy_; });
        making_.swap(entries);
        makingFirst_ = static_cast<std::uint32_t>(taken_);
        taken_ += static_cast<std::int64_t>(making_.size());
        busy_ = true;
    }
    entries.clear();
    changed_.notify_all();
}

void InsertionRuns::finishRuns(const std::function<void(std::int64_t)>& made) {
    std::unique_lock lock(mutex_);
    for (;;) {
        const bool done =
            changed_.wait_for(lock, std::chrono::milliseconds(100), [this] { return !busy_; });
        if (made && made_ > madeTold_) {
            const std::int64_t more = made_ - madeTold_;
            madeTold_ = made_;
            lock.unlock();
            made(more);
            lock.lock();
        }
        if (done) return;
    }
}

void InsertionRuns::makeRuns() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return busy_ || stopping_; });
        if (!busy_) return;
        lock.unlock();
        makeRunsOf(making_, makingFirst_);
        lock.lock();
        making_.clear();
        busy_ = false;
        changed_.notify_all();
    }
}

// Entries beyond one run (those read before the first) are made into
// runs of runEntries, one after another on this thread: the tables of a
// run are then made where those of the one before were, and the
// allocator keeps no copy of them per thread.
void InsertionRuns::makeRunsOf(std::span<const PGIEntry> entries, std::uint32_t firstReading) {
    const std::size_t size = std::max<std::size_t>(limits_.runEntries, 1);
    for (std::size_t first = 0; first < entries.size(); first += size) {
        makeRun(entries.subspan(first, std::min(size, entries.size() - first)),
                firstReading + static_cast<std::uint32_t>(first));
    }
}

void InsertionRuns::addMade(std::unique_ptr<SpillFile> run, std::size_t entries) {
    runs_.push_back(std::move(run));
    const std::lock_guard lock(mutex_);
    made_ += static_cast<std::int64_t>(entries);
}

void InsertionRuns::makeRun(std::span<const PGIEntry> entries, std::uint32_t firstReading) {
    if (failure_) return;
    auto run = writeRun(entries, firstReading, threads_);
    if (!run) {
        failure_ = run.failure();
        return;
    }
    addMade(std::move(*run), entries.size());
}

platform::Result<std::unique_ptr<SpillFile>> InsertionRuns::writeRun(
    std::span<const PGIEntry> entries, std::uint32_t firstReading, int threads) {
    using namespace insertion;
    std::vector<KeyPrefix> sorted = entriesByKey(entries, threads);
    const SortKeys keys = numberSortKeys(entries, sorted, threads);
    const std::vector<std::uint32_t> smallerBefore = runFirstPlaces(keys);
    // Within each key, equal headers together, each in reading order.
    platform::parallelFor(threads, keys.count(), 1024, [&](std::size_t begin, std::size_t end) {
        for (std::size_t key = begin; key < end; ++key) {
            if (keys.first[key + 1] - keys.first[key] < 2) continue;
            std::stable_sort(sorted.begin() + keys.first[key], sorted.begin() + keys.first[key + 1],
                             [&](const KeyPrefix& a, const KeyPrefix& b) {
                                 return compareRestOfHeader(entries[a.entry], entries[b.entry]) < 0;
                             });
        }
    });
    auto file = std::make_unique<SpillFile>();
    if (platform::Done created = file->create(); !created) return created.failure();
    for (const KeyPrefix& at : sorted) {
        const RunRecord record{entries[at.entry], firstReading + at.entry, smallerBefore[at.entry]};
        file->append(&record, sizeof record);
    }
    if (platform::Done written = file->finishWriting(); !written) return written.failure();
    return file;
}

// One range of whole sort keys: where it begins and ends in each run (in
// records), and the place of its first entry in the sorted order, the
// number of entries of every run before it.
struct InsertionRuns::Slice {
    std::vector<std::int64_t> begin;
    std::vector<std::int64_t> end;
    std::int64_t first = 0;
};

namespace {

constexpr auto runRecordBytes = static_cast<std::int64_t>(sizeof(RunRecord));

platform::Result<RunRecord> recordAt(const SpillFile& run, std::int64_t at) {
    RunRecord record;
    auto got = run.readAt(&record, sizeof record, at * runRecordBytes);
    if (!got) return got.failure();
    if (*got != sizeof record)
        return platform::reasonFailure("the file is shorter than written", "read", run.path());
    return record;
}

// The first record of a run whose sort key is not smaller than bound's.
platform::Result<std::int64_t> firstNotBefore(const SpillFile& run, const PGIEntry& bound) {
    std::int64_t low = 0;
    std::int64_t high = run.size() / runRecordBytes;
    while (low < high) {
        const std::int64_t middle = low + (high - low) / 2;
        auto record = recordAt(run, middle);
        if (!record) return record.failure();
        if (compareSortKey(record->entry, bound) < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

}  // namespace

// Cuts the order into count ranges at sort keys taken evenly from the
// largest run: every key's entries then lie in one range.
platform::Result<std::vector<InsertionRuns::Slice>> InsertionRuns::slicesOf(std::size_t count) {
    const std::size_t runCount = runs_.size();
    std::vector<Slice> slices(count);
    std::size_t largest = 0;
    for (std::size_t run = 1; run < runCount; ++run) {
        if (runs_[run]->size() > runs_[largest]->size()) largest = run;
    }
    const std::int64_t sampled = runs_[largest]->size() / runRecordBytes;
    std::vector<PGIEntry> bounds;
    for (std::size_t s = 1; s < count; ++s) {
        auto record = recordAt(*runs_[largest], sampled * static_cast<std::int64_t>(s) /
                                                    static_cast<std::int64_t>(count));
        if (!record) return record.failure();
        bounds.push_back(record->entry);
    }
    std::sort(bounds.begin(), bounds.end(),
              [](const PGIEntry& a, const PGIEntry& b) { return compareSortKey(a, b) < 0; });
    for (Slice& slice : slices) {
        slice.begin.assign(runCount, 0);
        slice.end.assign(runCount, 0);
    }
    for (std::size_t run = 0; run < runCount; ++run) {
        for (std::size_t s = 0; s + 1 < count; ++s) {
            auto at = firstNotBefore(*runs_[run], bounds[s]);
            if (!at) return at.failure();
            slices[s].end[run] = *at;
            slices[s + 1].begin[run] = *at;
        }
        slices[count - 1].end[run] = runs_[run]->size() / runRecordBytes;
    }
    for (Slice& slice : slices) {
        for (const std::int64_t begin : slice.begin) slice.first += begin;
    }
    return slices;
}

platform::Done InsertionRuns::merge(const PutBlock& put,
                                    const std::function<void(std::int64_t)>& placed) {
    finishRuns();
    if (failure_) return *failure_;
    if (runs_.empty()) return {};
    const auto runCount = static_cast<std::int64_t>(runs_.size());
    if (runCount * leastReaderBytes > 2 * limits_.mergeBytes) {
        memoryTooSmall_ = true;
        return platform::reasonFailure("the memory budget is too small", "sort", "");
    }
    // As many ranges as threads, while each range's readers get their
    // least buffers out of the merge's bytes and each range has entries
    // enough to be worth a thread.
    std::int64_t entries = 0;
    for (const auto& run : runs_) entries += run->size() / runRecordBytes;
    const std::int64_t sliceCount = std::max<std::int64_t>(
        1, std::min({static_cast<std::int64_t>(std::max(threads_, 1)),
                     limits_.mergeBytes / (runCount * leastReaderBytes),
                     entries / static_cast<std::int64_t>(
                                   std::max<std::size_t>(limits_.sliceEntries, 1))}));
    auto slices = slicesOf(static_cast<std::size_t>(sliceCount));
    if (!slices) return slices.failure();
    const std::int64_t readerBytes =
        std::clamp(limits_.mergeBytes / (runCount * sliceCount), leastReaderBytes, mostReaderBytes);
    const std::int64_t groupBytes = limits_.groupBytes / sliceCount;

    mergeStopped_ = false;
    mergePut_ = 0;
    // The ranges are merged on threads of their own while this one tells
    // how far they are.
    std::vector<platform::Done> results(slices->size());
    std::mutex doneMutex;
    std::condition_variable allDone;
    std::size_t finished = 0;
    std::vector<std::thread> workers;
    workers.reserve(slices->size());
    for (std::size_t s = 0; s < slices->size(); ++s) {
        workers.emplace_back([&, s] {
            results[s] = mergeSlice((*slices)[s], readerBytes, groupBytes, put);
            if (!results[s]) mergeStopped_ = true;
            const std::lock_guard lock(doneMutex);
            ++finished;
            allDone.notify_all();
        });
    }
    {
        std::unique_lock lock(doneMutex);
        std::int64_t told = 0;
        while (!allDone.wait_for(lock, std::chrono::milliseconds(100),
                                 [&] { return finished == slices->size(); })) {
            const std::int64_t now = mergePut_;
            if (placed && now > told) {
                told = now;
                lock.unlock();
                placed(now);
                lock.lock();
            }
        }
    }
    for (std::thread& worker : workers) worker.join();
    for (platform::Done& result : results) {
        if (!result) return result;
    }
    if (placed) placed(mergePut_);
    return {};
}

// Merges the records of one range of the runs, placing each key's
// entries, and puts them in blocks from the range's first place on.
platform::Done InsertionRuns::mergeSlice(const Slice& slice, std::int64_t readerBytes,
                                         std::int64_t groupBytes, const PutBlock& put) {
    const std::size_t runCount = runs_.size();
    std::vector<SpillReader> readers;
    readers.reserve(runCount);
    for (std::size_t run = 0; run < runCount; ++run) {
        readers.emplace_back(*runs_[run], static_cast<std::size_t>(readerBytes),
                             slice.begin[run] * runRecordBytes, slice.end[run] * runRecordBytes);
    }

    // A heap of the runs by their next records, the first on top.
    std::vector<RunRecord> heads(runCount);
    std::vector<std::uint32_t> heap;
    heap.reserve(runCount);
    const auto later = [&heads](std::uint32_t a, std::uint32_t b) {
        return mergesBefore(heads[b], heads[a]);
    };
    for (std::uint32_t run = 0; run < runCount; ++run) {
        if (readers[run].read(&heads[run], sizeof(RunRecord))) {
            heap.push_back(run);
        } else if (readers[run].failure()) {
            return *readers[run].failure();
        }
    }
    std::make_heap(heap.begin(), heap.end(), later);

    // The entries placed, put a block at a time.
    std::vector<PGIEntry> block;
    block.reserve(mergeBlockEntries);
    std::int64_t next = slice.first;
    const auto flush = [&] {
        if (block.empty()) return;
        put(next, block);
        next += static_cast<std::int64_t>(block.size());
        mergePut_ += static_cast<std::int64_t>(block.size());
        block.clear();
    };
    const auto place = [&](const PGIEntry& entry) {
        block.push_back(entry);
        if (block.size() == mergeBlockEntries) flush();
    };

    // The members of the runs met in keys before the current one, by run:
    // all of them have smaller keys than any member of the current key.
    // Those before the range are all of the run's records before it.
    insertion::Fenwick metBefore(runCount);
    for (std::size_t run = 0; run < runCount; ++run)
        metBefore.add(run, static_cast<std::uint32_t>(slice.begin[run]));
    Group group;
    const auto endGroup = [&]() -> platform::Done {
        if (group.members.empty()) return {};
        if (platform::Done placed = placeGroup(group, place); !placed) return placed;
        for (const Member& member : group.members) metBefore.add(member.run);
        group.members.clear();
        group.held.clear();
        group.spilled.reset();
        return {};
    };
    // Entries beyond heldLimit wait in a file; a key of more members than
    // the whole merge could number is too large whatever the ranges.
    const auto heldLimit = static_cast<std::size_t>(groupBytes / heldMemberBytes);
    const auto leanLimit = static_cast<std::size_t>(limits_.groupBytes / leanMemberBytes);
    while (!heap.empty()) {
        if (mergeStopped_) return {};
        std::pop_heap(heap.begin(), heap.end(), later);
        const std::uint32_t run = heap.back();
        const RunRecord record = heads[run];
        if (readers[run].read(&heads[run], sizeof(RunRecord))) {
            std::push_heap(heap.begin(), heap.end(), later);
        } else {
            if (readers[run].failure()) return *readers[run].failure();
            heap.pop_back();
        }

        std::uint32_t header = 0;
        if (!group.members.empty()) {
            if (compareSortKey(group.last.entry, record.entry) != 0) {
                if (platform::Done ended = endGroup(); !ended) return ended;
            } else {
                header = group.members.back().header +
                         (compareRestOfHeader(group.last.entry, record.entry) != 0 ? 1 : 0);
            }
        }
        const auto slot = static_cast<std::uint32_t>(group.members.size());
        group.members.push_back(
            Member{record.reading,
                   record.smallerBefore + static_cast<std::uint32_t>(metBefore.prefix(run)), header,
                   slot, run});
        group.last = record;
        if (group.members.size() > leanLimit) {
            memoryTooSmall_ = true;
            return platform::reasonFailure("the memory budget is too small", "sort", "");
        }
        if (group.spilled) {
            group.spilled->append(&record.entry, sizeof(PGIEntry));
            continue;
        }
        group.held.push_back(record.entry);
        if (group.held.size() > heldLimit) {
            // Too many members to hold: their entries wait in a file of
            // their own, in the order met.
            group.spilled = std::make_unique<SpillFile>();
            if (platform::Done created = group.spilled->create(); !created) return created;
            group.spilled->append(group.held.data(), group.held.size() * sizeof(PGIEntry));
            group.held = std::vector<PGIEntry>();
        }
    }
    if (platform::Done ended = endGroup(); !ended) return ended;
    flush();
    return {};
}

// Orders the members of one key as their insertions in reading order
// place them, and hands their entries on in that order.
platform::Done InsertionRuns::placeGroup(Group& group,
                                         const std::function<void(const PGIEntry&)>& place) {
    if (group.spilled) {
        if (platform::Done written = group.spilled->finishWriting(); !written) return written;
    }
    PGIEntry read;
    const auto entryAt = [&](std::uint32_t slot) -> platform::Result<const PGIEntry*> {
        if (!group.spilled) return &group.held[slot];
        auto got = group.spilled->readAt(
            &read, sizeof read,
            static_cast<std::int64_t>(slot) * static_cast<std::int64_t>(sizeof(PGIEntry)));
        if (!got) return got.failure();
        if (*got != sizeof read)
            return platform::reasonFailure("the file is shorter than written", "read",
                                           group.spilled->path());
        return &read;
    };

    std::vector<Member>& members = group.members;
    const std::size_t count = members.size();
    std::vector<std::uint32_t> order(count, 0);
    if (count > 1) {
        std::sort(members.begin(), members.end(),
                  [](const Member& a, const Member& b) { return a.reading < b.reading; });
        insertion::RankedSequences ranked(count);
        std::uint32_t root = insertion::none;
        for (std::uint32_t m = 0; m < count; ++m) {
            const Member& member = members[m];
            const std::int64_t runStart = member.runFirst;
            const std::int64_t point =
                insertion::insertionPoint(member.reading, runStart, m, [&](std::int64_t at) {
                    return members[ranked.at(root, at - runStart)].header == member.header;
                });
            root = ranked.insert(root, point - runStart, m, m);
        }
        std::vector<std::uint32_t> stack;
        ranked.writeInOrder(root, order.data(), stack);
    }
    for (const std::uint32_t m : order) {
        auto entry = entryAt(members[m].slot);
        if (!entry) return entry.failure();
        place(**entry);
    }
    return {};
}

}  // namespace gambix
