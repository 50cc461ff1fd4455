/*
 * Packs records into an arena, sorts small Held entries that point into it, and spills sorted runs
 * to files when a batch is full. Calls go add, startReading, next: with nothing spilled, next
 * walks the sorted entries, otherwise a heap merge of the runs feeds it. In background mode arena_
 * and starts_ are swapped with the spare pair that writer_ works on, so that pair and
 * writerFailure_ may be touched only after finishSpilling has joined the thread. Failures of runs
 * are kept in failure_, the first one winning.
 */
#include "support/record_sorter.h"

#include <algorithm>
#include <cstring>

#include "support/parallelism.h"

namespace gambix {

namespace {
constexpr std::size_t lengthBytes = sizeof(std::uint32_t);

std::string_view heldAt(const std::vector<char>& arena, std::uint64_t start) {
    std::uint32_t length = 0;
    // Records are packed without padding, so a length may sit at an unaligned address and has to
    // be copied out.
    std::memcpy(&length, arena.data() + start, lengthBytes);
    return std::string_view(arena.data() + start + lengthBytes, length);
}
// At most this many runs are merged at once, each through a buffer of
// its own of at least mergeBufferBytes.
constexpr std::size_t mostMergedRuns = 64;
constexpr std::size_t mergeBufferBytes = 64 << 10;

// One run per 64 KiB of memory, from 2 to 64: 1 MiB merges 16 runs at once, 4 MiB or more 64.
std::size_t mergeFanIn(std::size_t memory) {
    return std::clamp<std::size_t>(memory / mergeBufferBytes, 2, mostMergedRuns);
}

}  // namespace

RecordSorter::RecordSorter(Less less, std::int64_t memoryBytes, int threads)
    : RecordSorter(less, nullptr, memoryBytes, threads) {}

RecordSorter::RecordSorter(Less less, KeyOf key, std::int64_t memoryBytes, int threads)
    : less_(less),
      key_(key),
      memory_(static_cast<std::size_t>(std::max<std::int64_t>(memoryBytes, 1024))),
      threads_(threads > 0 ? threads : workerThreads()) {}

// The writer uses this object's members, and destroying a thread still joinable would terminate
// the program.
RecordSorter::~RecordSorter() { finishSpilling(); }

void RecordSorter::add(std::string_view record) {
    // A record of 100 bytes counts as 120: its bytes, a 4-byte length and a 16-byte Held.
    const std::size_t cost = record.size() + lengthBytes + sizeof(Held);
    const std::size_t batch = background_ ? memory_ / 2 : memory_;
    // A record larger than a whole batch is still accepted: with nothing held there is nothing to
    // spill, and it goes in alone.
    if (!starts_.empty() && arena_.size() + starts_.size() * sizeof(Held) + cost > batch) spill();
    // A batch's storage is asked for whole at its start: pages are only
    // taken as records fill them, and the arena never grows by copying
    // itself, which held up to twice the batch's bytes at once.
    if (arena_.capacity() == 0) {
        arena_.reserve(batch);
        starts_.reserve(batch / sizeof(Held));
    }
    // The start is taken before the bytes are appended. It is an offset, not a pointer, so it
    // survives growth and swapping of the arena. Without a key function every key is 0 and less_
    // decides alone.
    starts_.push_back({key_ != nullptr ? key_(record) : 0, arena_.size()});
    const auto length = static_cast<std::uint32_t>(record.size());
    const auto* lengthAt = reinterpret_cast<const char*>(&length);
    arena_.insert(arena_.end(), lengthAt, lengthAt + lengthBytes);
    arena_.insert(arena_.end(), record.begin(), record.end());
    ++records_;
}

void RecordSorter::sortHeld(const Arena& arena, std::vector<Held>& starts) const {
    platform::parallelSort(threads_, starts.begin(), starts.end(),
                           [this, &arena](const Held& a, const Held& b) {
                               if (a.key != b.key) return a.key < b.key;
                               return less_(heldAt(arena, a.start), heldAt(arena, b.start));
                           });
}

// May run on the writer thread, so it hands its failure back and leaves failure_ alone. The run
// gets the arena's own layout, length then bytes, which Merge::advance reads back.
std::optional<platform::Failure> RecordSorter::writeRun(const Arena& arena,
                                                        std::vector<Held>& starts,
                                                        SpillFile& run) const {
    sortHeld(arena, starts);
    for (const Held& held : starts) {
        std::uint32_t length = 0;
        std::memcpy(&length, arena.data() + held.start, lengthBytes);
        run.append(arena.data() + held.start, lengthBytes + length);
    }
    if (platform::Done finished = run.finishWriting(); !finished) return finished.failure();
    return std::nullopt;
}

void RecordSorter::finishSpilling() {
    // Joining comes first: until then the writer may still be setting writerFailure_.
    if (writer_.joinable()) writer_.join();
    if (writerFailure_ && !failure_) failure_ = writerFailure_;
    writerFailure_.reset();
}

void RecordSorter::spill() {
    // The previous batch must be written before the swap below, as the writer still reads the
    // spare pair.
    finishSpilling();
    auto run = std::make_unique<SpillFile>();
    // The reference stays good when the pointer moves into runs_, because the SpillFile itself
    // does not move.
    SpillFile& target = *run;
    // The file is made here: it is registered for removal on this thread.
    const platform::Done created = run->create();
    runs_.push_back(std::move(run));
    if (!created) {
        if (!failure_) failure_ = created.failure();
    } else if (background_) {
        std::swap(arena_, spareArena_);
        std::swap(starts_, spareStarts_);
        writer_ = std::thread(
            [this, &target] { writerFailure_ = writeRun(spareArena_, spareStarts_, target); });
    } else if (auto failed = writeRun(arena_, starts_, target); failed && !failure_) {
        failure_ = failed;
    }
    // After a swap this is the storage of the batch written before; clearing keeps its capacity
    // for the next one.
    arena_.clear();
    starts_.clear();
    // Runs are merged as they pile up, so that the files open at once stay
    // few at any size.
    if (runs_.size() >= 2 * mergeFanIn(memory_)) {
        finishSpilling();
        // The merge's buffers take the memory the batches held: they grow
        // again afterwards.
        arena_ = Arena();
        starts_ = std::vector<Held>();
        spareArena_ = Arena();
        spareStarts_ = std::vector<Held>();
        // With a fan-in of 16 this starts at 32 runs and goes 32, 17, 2: merged runs join the end,
        // so the second round takes the 16 not yet merged.
        mergeRuns(mergeFanIn(memory_));
    }
}

void RecordSorter::mergeRuns(std::size_t keepAtMost) {
    const std::size_t fanIn = mergeFanIn(memory_);
    const std::size_t buffer = std::max<std::size_t>(memory_ / (fanIn + 1), 4096);
    // Both callers pass the fan-in as keepAtMost, so a round always finds more than fanIn runs and
    // first(fanIn) stays in range.
    while (runs_.size() > keepAtMost && !failure_) {
        auto merged = std::make_unique<SpillFile>();
        if (platform::Done created = merged->create(); !created) {
            failure_ = created.failure();
            return;
        }
        {
            // The merge looks into runs_ through a span, so its scope has to close before the
            // erase below shifts the elements.
            Merge merge(less_, std::span(runs_).first(fanIn), buffer);
            std::string_view record;
            while (merge.next(record)) {
                const auto length = static_cast<std::uint32_t>(record.size());
                merged->append(&length, lengthBytes);
                merged->append(record.data(), record.size());
            }
            if (merge.failure()) failure_ = merge.failure();
        }
        if (platform::Done finished = merged->finishWriting(); !finished && !failure_)
            failure_ = finished.failure();
        runs_.erase(runs_.begin(), runs_.begin() + static_cast<std::ptrdiff_t>(fanIn));
        runs_.push_back(std::move(merged));
    }
}

platform::Done RecordSorter::startReading() {
    // next reads either from memory or from runs, never both, so once a run exists the held
    // records must become one too.
    if (!runs_.empty() && !starts_.empty()) spill();
    finishSpilling();
    spareArena_ = Arena();
    spareStarts_ = std::vector<Held>();
    if (failure_) return *failure_;
    if (runs_.empty()) {
        sortHeld(arena_, starts_);
        return {};
    }
    // The last batch is freed before the merge takes its buffers, to stay within the memory given.
    arena_ = Arena();
    starts_ = std::vector<Held>();
    mergeRuns(mergeFanIn(memory_));
    if (failure_) return *failure_;
    merge_ = std::make_unique<Merge>(less_, std::span(runs_),
                                     std::max<std::size_t>(memory_ / (runs_.size() + 1), 4096));
    if (merge_->failure()) return *merge_->failure();
    return {};
}

RecordSorter::Merge::Merge(Less less, std::span<const std::unique_ptr<SpillFile>> runs,
                           std::size_t buffer)
    : less_(less), runs_(runs), heads_(runs.size()) {
    for (std::size_t run = 0; run < runs_.size(); ++run) {
        readers_.push_back(std::make_unique<SpillReader>(*runs_[run], buffer));
        if (advance(run)) heap_.push_back(run);
    }
    // Builds the heap from the last parent up to the root: with 5 runs, places 1 and then 0 are
    // sifted.
    for (std::size_t at = heap_.size() / 2; at-- > 0;) siftDown(at);
}

// Loads the run's next record into its head, overwriting the one before. False means the run has
// ended or failed; failure_ tells which.
bool RecordSorter::Merge::advance(std::size_t run) {
    SpillReader& reader = *readers_[run];
    std::uint32_t length = 0;
    if (!reader.read(&length, lengthBytes)) {
        if (reader.failure() && !failure_) failure_ = reader.failure();
        return false;
    }
    heads_[run].resize(length);
    if (!reader.read(heads_[run].data(), length)) {
        if (!failure_) {
            failure_ = reader.failure() ? *reader.failure()
                                        : platform::reasonFailure("the run ends inside a record",
                                                                  "read", runs_[run]->path());
        }
        return false;
    }
    return true;
}

// a and b are places in heap_, not run numbers.
bool RecordSorter::Merge::heapLess(std::size_t a, std::size_t b) const {
    return less_(heads_[heap_[a]], heads_[heap_[b]]);
}

void RecordSorter::Merge::siftDown(std::size_t at) {
    for (;;) {
        const std::size_t left = 2 * at + 1;
        if (left >= heap_.size()) return;
        std::size_t least = left;
        if (left + 1 < heap_.size() && heapLess(left + 1, left)) least = left + 1;
        // Stopping here relies on both subtrees being heaps already, which holds when only the
        // entry at this place has changed.
        if (!heapLess(least, at)) return;
        std::swap(heap_[at], heap_[least]);
        at = least;
    }
}

bool RecordSorter::Merge::next(std::string_view& record) {
    // The record handed out last stays valid until now: only then is its
    // run moved on.
    if (popPending_) {
        popPending_ = false;
        if (advance(heap_.front())) {
            siftDown(0);
        } else {
            // The ended run gives its place to the last one; when it is the only run, this just
            // empties the heap.
            heap_.front() = heap_.back();
            heap_.pop_back();
            if (!heap_.empty()) siftDown(0);
        }
    }
    // One failed run ends the whole merge, even with records left in others, so that no sequence
    // with gaps is handed on.
    if (failure_ || heap_.empty()) return false;
    record = heads_[heap_.front()];
    popPending_ = true;
    return true;
}

bool RecordSorter::next(std::string_view& record) {
    if (!merge_) {
        if (nextHeld_ >= starts_.size()) return false;
        record = heldAt(arena_, starts_[nextHeld_++].start);
        return true;
    }
    if (merge_->next(record)) return true;
    // Copied up so that the sorter's own failure() tells a broken merge from the end of the
    // records.
    if (merge_->failure() && !failure_) failure_ = merge_->failure();
    return false;
}

}  // namespace gambix
