// The games of an index read by their byte ranges on every thread of the
// run: neighbouring ranges, taken in file order, are read as one block and
// worked on by one thread, and the batches' results are handed out in file
// order, one at a time. What REDUCE needs of its games, so the same at
// every thread count.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "commands/indexing/reduce_plan.h"
#include "index/index.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

// The bytes of the ranges of one batch, read at once.
class RangeBlock {
  public:
    // Reads the ranges of the slots' entries; a failed read leaves each
    // range to be read on its own when it is asked for.
    void read(const platform::InputFile& pgn, std::span<const PGIEntry> entries,
              std::span<const std::uint32_t> slots);
    // The bytes [gameStart, gameEnd) of an entry of the batch: nothing
    // when the range is empty, or cannot all be read. Valid until the
    // next call.
    std::span<const char> bytesOf(const PGIEntry& entry);

  private:
    const platform::InputFile* pgn_ = nullptr;
    std::vector<char> block_;
    std::vector<char> alone_;
    std::int64_t low_ = 0;
    std::int64_t end_ = 0;  // the block holds [low_, end_)
    bool failed_ = false;
};

// Cuts slots (in ascending order of gameStart) into batches whose ranges
// lie within about 256 KiB of the first one's start, and runs
// work(batch slots, block, result) on them on every thread;
// consume(result) takes the results in order and returns false to stop.
// At most inFlight batches are held at once (0: chunksInFlight()), on as
// many threads at most.
template <class Result, class Work, class Consume>
void forEachRangeBatch(const platform::InputFile& pgn, std::span<const PGIEntry> entries,
                       std::span<const std::uint32_t> slots, Work&& work, Consume&& consume,
                       std::size_t inFlight = 0);

struct RangeGame {
    enum class Kind {
        notAGame,    // the range was read, but does not begin with '['
        unreadable,  // the range could not be read, or holds no game
        read,
    };
    std::uint32_t slot = 0;
    Kind kind = Kind::unreadable;
    std::string_view bare;               // its bare moves, when asked for and read
    const WholeHeader* whole = nullptr;  // its whole header, when asked for and read
};

// Reads the games of entries in the order of fileOrder (ascending
// gameStart): every one, with its bare moves, when allMoves; otherwise
// only those whose slot wantsWhole names. Those also give their whole
// headers. take gets each game read, one at a time, in that order.
void readRangeGames(const platform::InputFile& pgn, const std::vector<PGIEntry>& entries,
                    const std::vector<std::uint32_t>& fileOrder,
                    const std::vector<bool>& wantsWhole, bool allMoves,
                    const std::function<void(const RangeGame&)>& take);

// --- Implementation ----------------------------------------------------

namespace rangebatch {
// Batches end where a range would end this far past the first one's start.
inline constexpr std::int64_t batchBytes = 1 << 18;
inline bool isEmpty(const PGIEntry& e) { return e.gameEnd <= e.gameStart || e.gameStart < 0; }
}  // namespace rangebatch

template <class Result, class Work, class Consume>
void forEachRangeBatch(const platform::InputFile& pgn, std::span<const PGIEntry> entries,
                       std::span<const std::uint32_t> slots, Work&& work, Consume&& consume,
                       std::size_t inFlight) {
    if (inFlight == 0) inFlight = chunksInFlight();
    const int threads = std::min<int>(workerThreads(), static_cast<int>(inFlight));
    struct Batch {
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    struct Slot {
        RangeBlock block;
        Result result;
    };
    std::size_t next = 0;
    const auto produce = [&](Batch& batch) {
        if (next >= slots.size()) return false;
        batch.begin = next;
        std::int64_t first = -1;
        for (; next < slots.size(); ++next) {
            const PGIEntry& e = entries[slots[next]];
            if (rangebatch::isEmpty(e)) continue;
            if (first < 0) {
                first = e.gameStart;
            } else if (e.gameEnd - first > rangebatch::batchBytes) {
                break;
            }
        }
        batch.end = next;
        return true;
    };
    platform::runOrderedPipeline<Batch, Slot>(
        threads, inFlight, produce,
        [&](const Batch& batch, Slot& slot) {
            const auto mine = slots.subspan(batch.begin, batch.end - batch.begin);
            slot.block.read(pgn, entries, mine);
            work(mine, slot.block, slot.result);
        },
        [&](const Batch&, Slot& slot) { return consume(slot.result); });
}

}  // namespace gambix
