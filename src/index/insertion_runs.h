// InsertionRuns: the index's binary insertion sort (see insertion_order.h)
// of more entries than memory may hold, in runs on disk.
//
// The entries come in reading order, a run at a time. Each run is sorted by
// sort key, then Site, Event and Round, then reading order, and written to
// a spill file together with, for each entry, its reading number and how
// many entries of the run read before it have a smaller key. The merge of
// the runs then meets each key's entries together, and knows how many
// entries of the runs before each one had a smaller key: with that the
// probes of every insertion of the key are simulated as in memory, and
// the key's entries are handed on in their place. The order is exactly
// binaryInsertionOrder's over all the entries. Since a key's entries
// depend only on the runs' entries of smaller keys by their number, the
// merge is cut into ranges of keys, each merged on a thread of its own
// from its known place in the order.
//
// Memory: the entries read before the first run (at most memoryEntries,
// then made into runs of runEntries one after another; their room is kept
// for later runs) and one run of runEntries being read, the tables of the
// run being made, the readers' buffers of the merge (mergeBytes together,
// over all its ranges), one key's entries (groupBytes, shared out among
// the ranges) and a block of entries per range;
// a key with more entries than that keeps only a few numbers per entry in
// memory and its entries in a spill file of their own. The spill files
// are removed when the object goes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "index/pgi_entry.h"
#include "platform/platform.h"

namespace gambix {

class SpillFile;

struct RunLimits {
    std::size_t runEntries = 0;   // the entries of one run
    std::int64_t mergeBytes = 0;  // the buffers of the merge's readers, together
    std::int64_t groupBytes = 0;  // one key's entries while they are placed
    // The most entries the sort in memory takes (0: runEntries). Once the
    // entries are more, those already read are made into runs of
    // runEntries together, and the rest are read a run at a time.
    std::size_t memoryEntries = 0;
    // The fewest entries a range of the merge takes: fewer are merged on
    // fewer threads.
    std::size_t sliceEntries = 65536;
};

// The limits within a memory budget.
RunLimits runLimitsFor(std::int64_t budget);

class InsertionRuns {
  public:
    InsertionRuns(RunLimits limits, int threads);
    ~InsertionRuns();
    InsertionRuns(const InsertionRuns&) = delete;
    InsertionRuns& operator=(const InsertionRuns&) = delete;

    // Takes the next entries in reading order (at most runEntries) to be
    // sorted and written as one run: with more than one thread, on a thread
    // of its own while the caller goes on (waiting while the run before is
    // still being made); with one, right away. entries is left empty,
    // holding the room of an earlier run. After a failure nothing more is
    // written.
    void addRun(std::vector<PGIEntry>& entries);
    // Waits for the run being made; then runCount and failure are final.
    // made, when given, is called on the calling thread, now and then while
    // it waits, with the number of entries written into runs since the
    // last call.
    void finishRuns(const std::function<void(std::int64_t)>& made = {});
    std::size_t runCount() const { return runs_.size(); }

    // The first failure to write a run (naming its file), if any.
    const std::optional<platform::Failure>& failure() const { return failure_; }

    // Hands every entry added to put, in blocks: each with the place of
    // its first entry in the sorted order. The order is cut into ranges of
    // whole sort keys, merged on several threads at once (as many as the
    // merge's buffers allow): put is called from those threads together,
    // each with the blocks of its own range, in order within it. placed,
    // when given, is called on the calling thread now and then with the
    // number of entries put so far. The failure of a spill file (naming
    // it) or, when the memory cannot hold what the merge needs, one for
    // which memoryTooSmall() is true; put may then have been called for
    // some entries.
    using PutBlock = std::function<void(std::int64_t first, std::span<const PGIEntry> entries)>;
    platform::Done merge(const PutBlock& put, const std::function<void(std::int64_t)>& placed = {});
    bool memoryTooSmall() const { return memoryTooSmall_; }

  private:
    struct Group;
    struct Slice;
    platform::Result<std::vector<Slice>> slicesOf(std::size_t count);
    platform::Done mergeSlice(const Slice& slice, std::int64_t readerBytes, std::int64_t groupBytes,
                              const PutBlock& put);
    void makeRuns();
    void makeRunsOf(std::span<const PGIEntry> entries, std::uint32_t firstReading);
    void makeRun(std::span<const PGIEntry> entries, std::uint32_t firstReading);
    static platform::Result<std::unique_ptr<SpillFile>> writeRun(std::span<const PGIEntry> entries,
                                                                 std::uint32_t firstReading,
                                                                 int threads);
    void addMade(std::unique_ptr<SpillFile> run, std::size_t entries);
    static platform::Done placeGroup(Group& group,
                                     const std::function<void(const PGIEntry&)>& place);

    RunLimits limits_;
    int threads_;
    std::vector<std::unique_ptr<SpillFile>> runs_;
    std::optional<platform::Failure> failure_;
    std::atomic<bool> memoryTooSmall_ = false;
    std::atomic<bool> mergeStopped_ = false;  // a range failed: the others stop
    std::atomic<std::int64_t> mergePut_ = 0;  // entries put so far

    // The run being made, by the maker thread; taken holds the entries
    // before it. The maker's allocations stay in one thread, which keeps
    // the allocator from holding a copy of the run's tables per thread.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<PGIEntry> making_;
    std::uint32_t makingFirst_ = 0;
    bool busy_ = false;
    bool stopping_ = false;
    std::int64_t taken_ = 0;
    std::int64_t made_ = 0;      // entries written into runs
    std::int64_t madeTold_ = 0;  // of those, told to finishRuns' caller
    std::thread maker_;
};

}  // namespace gambix
