// RecordSorter: sorts records of any length in bounded memory. Records are
// collected until they would fill the memory given; each full batch is
// sorted and written as a run to a spill file, and the runs are merged when
// the records are read back. A sort that never fills its memory writes
// nothing. The order is that of the comparison alone, which must be total
// (break its own ties): runs are cut and merged in no order of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "support/spill_file.h"

namespace gambix {

class RecordSorter {
  public:
    using Less = bool (*)(std::string_view, std::string_view);
    // A number that orders records as `less` does where it differs: when
    // key(a) < key(b), less(a, b) holds. Held records are sorted by their
    // keys beside their places, and compared whole only where keys agree.
    using KeyOf = std::uint64_t (*)(std::string_view);

    // memoryBytes bounds the records held at once, with their bookkeeping,
    // and the read buffers of the merge; held records are sorted with
    // `threads` threads (0: every thread of the run).
    RecordSorter(Less less, std::int64_t memoryBytes, int threads = 0);
    RecordSorter(Less less, KeyOf key, std::int64_t memoryBytes, int threads = 0);
    ~RecordSorter();
    RecordSorter(const RecordSorter&) = delete;
    RecordSorter& operator=(const RecordSorter&) = delete;

    // From now on a full batch is sorted and written on a thread of its
    // own while the next one is collected, so that adding never waits for
    // the disk but for a batch that fills before the last one is written;
    // each batch then holds half the memory.
    void spillInBackground() { background_ = true; }

    // Adds a record (before reading starts). A failed run write is kept and
    // handed back by startReading.
    void add(std::string_view record);
    std::int64_t size() const { return records_; }

    // Ends adding and sorts what is held; the first failure of writing a
    // run, naming its file.
    platform::Done startReading();
    // The next record in order, valid until the next call; false at the
    // end or when a run could not be read (failure() tells).
    bool next(std::string_view& record);
    const std::optional<platform::Failure>& failure() const { return failure_; }

  private:
    // The merge of some runs: a reader and its current record per run, and
    // a heap of the runs that still have one.
    class Merge {
      public:
        Merge(Less less, std::span<const std::unique_ptr<SpillFile>> runs, std::size_t buffer);
        bool next(std::string_view& record);
        const std::optional<platform::Failure>& failure() const { return failure_; }

      private:
        bool advance(std::size_t run);
        bool heapLess(std::size_t a, std::size_t b) const;
        void siftDown(std::size_t at);

        Less less_;
        std::span<const std::unique_ptr<SpillFile>> runs_;
        std::vector<std::unique_ptr<SpillReader>> readers_;
        std::vector<std::string> heads_;
        std::vector<std::size_t> heap_;
        bool popPending_ = false;
        std::optional<platform::Failure> failure_;
    };

    // A held record: its key and where it starts in the arena.
    struct Held {
        std::uint64_t key;
        std::uint64_t start;
    };

    using Arena = std::vector<char>;

    void spill();
    void sortHeld(const Arena& arena, std::vector<Held>& starts) const;
    // Sorts a batch and writes it to run: the failure, if any.
    std::optional<platform::Failure> writeRun(const Arena& arena, std::vector<Held>& starts,
                                              SpillFile& run) const;
    // Waits for the batch being written, keeping its failure.
    void finishSpilling();
    // Merges the oldest runs into one until at most keepAtMost are left.
    void mergeRuns(std::size_t keepAtMost);

    Less less_;
    KeyOf key_;
    std::size_t memory_;
    int threads_;
    std::int64_t records_ = 0;
    // Held records, each as a 4-byte length then its bytes.
    Arena arena_;
    std::vector<Held> starts_;
    std::size_t nextHeld_ = 0;
    std::vector<std::unique_ptr<SpillFile>> runs_;
    std::unique_ptr<Merge> merge_;
    std::optional<platform::Failure> failure_;
    bool background_ = false;
    // The batch the writer sorts and writes, and the failure it met.
    Arena spareArena_;
    std::vector<Held> spareStarts_;
    std::thread writer_;
    std::optional<platform::Failure> writerFailure_;
};

}  // namespace gambix
