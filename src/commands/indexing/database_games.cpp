/*
 * Streams the entries of an index in slot order, and reads their games in the order they lie in
 * the PGN file. For the second, the entries that forEachEntry lets through go into a sorter by
 * start and slot, and a pipeline cuts the sorted stream into batches, reads and normalizes them on
 * several threads, and hands the games to the caller. Looking up a single header goes past the
 * pipeline and reads one range into buffers kept in the object, so such calls must not overlap on
 * one object.
 */
#include "commands/indexing/database_games.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/support.h"

namespace gambix {

namespace {

// An entry on its way into file order: gameStart, slot, then its record.
constexpr std::size_t fileOrderHead = sizeof(std::int64_t) + sizeof(std::int32_t);

// The slot breaks ties, so entries with the same gameStart still have one fixed order. The numbers
// are copied out with memcpy because a record's bytes need not be aligned for them.
bool fileOrderLess(std::string_view a, std::string_view b) {
    std::int64_t startA = 0;
    std::int64_t startB = 0;
    std::memcpy(&startA, a.data(), sizeof startA);
    std::memcpy(&startB, b.data(), sizeof startB);
    if (startA != startB) return startA < startB;
    std::int32_t slotA = 0;
    std::int32_t slotB = 0;
    std::memcpy(&slotA, a.data() + sizeof startA, sizeof slotA);
    std::memcpy(&slotB, b.data() + sizeof startB, sizeof slotB);
    return slotA < slotB;
}

// gameStart as a number in its order (offsets may be anything the index
// holds: the sign is turned so that unsigned order is signed order).
std::uint64_t fileOrderKey(std::string_view record) {
    std::int64_t start = 0;
    std::memcpy(&start, record.data(), sizeof start);
    // For example, -1 becomes 0x7FFFFFFFFFFFFFFF and 0 becomes 0x8000000000000000, so -1 still
    // comes first. Records with the same start share a key and differ only by fileOrderLess.
    return static_cast<std::uint64_t>(start) ^ (std::uint64_t{1} << 63);
}

// A batch of neighbouring ranges in file order, as forEachRangeBatch cuts
// them, and what reading it gave.
struct Batch {
    std::vector<PGIEntry> entries;
    std::vector<std::int32_t> slots;
    std::vector<std::uint32_t> places;  // 0 .. size - 1, for RangeBlock
};
struct BatchResult {
    std::vector<RangeGame::Kind> kinds;
    // Where each entry's bare moves end in `bare`; they begin where the entry before ends. Moves
    // of 5, 0 and 7 bytes give 5, 5, 12, so an entry without moves still needs its number here.
    std::vector<std::size_t> bareEnds;
    std::string bare;
    std::string moves;
    RangeBlock block;
    PGNGameReader reader;
    Game game;
};

}  // namespace

// The file is kept by reference and must outlive this object. A negative entry count or file size
// counts as 0.
DatabaseGames::DatabaseGames(std::string pgiPath, const platform::InputFile& pgn,
                             std::int32_t entryCount, std::int64_t sortBytes)
    : pgiPath_(std::move(pgiPath)),
      pgn_(pgn),
      entryCount_(std::max<std::int32_t>(entryCount, 0)),
      sortBytes_(sortBytes),
      fileSize_(std::max<std::int64_t>(pgn.size(), 0)) {}

// Every announced record from the first, as loadAllEntries reads them (a
// record that cannot be read is an entry of zero offsets and no texts);
// those whose ranges do not lie within the file are passed over.
platform::Done DatabaseGames::forEachEntry(
    const std::function<void(std::int32_t, const PGIEntry&)>& take) {
    // A reader of its own for each call, so that every pass begins at the first record.
    PGNIndexReader index(pgiPath_);
    if (!index.ready()) {
        if (index.failure()) return *index.failure();
        return platform::reasonFailure("the index is no longer usable", "read", pgiPath_);
    }
    for (std::int32_t slot = 0; slot < entryCount_; ++slot) {
        PGIEntry entry;
        index.readNextEntry(entry);
        // The slot also counts the records passed over, so it stays the record's position in the
        // index.
        if (entry.rangeLiesWithin(fileSize_)) take(slot, entry);
    }
    return {};
}

platform::Done DatabaseGames::forEachGame(
    const std::function<void(std::int32_t, const PGIEntry&, RangeGame::Kind, std::string_view)>&
        take) {
    RecordSorter order(fileOrderLess, fileOrderKey, sortBytes_);
    // The entries travel through the sort as records of the wider format,
    // whose offsets hold any file's.
    constexpr std::size_t recordSize = pgiFormat2.recordSize;
    std::string record(fileOrderHead + recordSize, '\0');
    const platform::Done listed = forEachEntry([&](std::int32_t slot, const PGIEntry& entry) {
        // The start takes bytes 0 to 7 and the slot bytes 8 to 11, where fileOrderLess and pull
        // look for them; the encoded entry follows from byte 12.
        const std::int64_t start = entry.gameStart;
        std::memcpy(record.data(), &start, sizeof start);
        std::memcpy(record.data() + sizeof start, &slot, sizeof slot);
        entry.encode(
            std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(record.data() + fileOrderHead),
                                    recordSize),
            pgiFormat2);
        order.add(record);
    });
    if (!listed) return listed;
    // Reading can start only once all entries are in, since the last one added may have the lowest
    // gameStart.
    if (platform::Done started = order.startReading(); !started) return started;

    // The entry read ahead that did not fit the last batch.
    bool held = false;
    PGIEntry heldEntry;
    std::int32_t heldSlot = 0;
    // Gives the next entry in file order, the held one before any other; false when the sorter has
    // no more to give.
    const auto pull = [&](PGIEntry& entry, std::int32_t& slot) {
        if (held) {
            held = false;
            entry = heldEntry;
            slot = heldSlot;
            return true;
        }
        std::string_view next;
        if (!order.next(next)) return false;
        std::memcpy(&slot, next.data() + sizeof(std::int64_t), sizeof slot);
        entry.decode(
            std::span<const std::uint8_t>(
                reinterpret_cast<const std::uint8_t*>(next.data() + fileOrderHead), recordSize),
            pgiFormat2);
        return true;
    };
    // Fills a batch until an entry would end more than batchBytes after the start of the first
    // range that is not empty; that entry is held for the next batch. If batchBytes were 100,
    // ranges 0-40 and 40-90 would share a batch and 90-130 would open the next. The first such
    // range is taken whatever its size, so one larger than batchBytes still gets through. Empty
    // ranges neither set the start nor close a batch.
    const auto produce = [&](Batch& batch) {
        batch.entries.clear();
        batch.slots.clear();
        batch.places.clear();
        std::int64_t first = -1;
        PGIEntry entry;
        std::int32_t slot = 0;
        while (pull(entry, slot)) {
            if (!rangebatch::isEmpty(entry)) {
                if (first < 0) {
                    first = entry.gameStart;
                } else if (entry.gameEnd - first > rangebatch::batchBytes) {
                    held = true;
                    heldEntry = entry;
                    heldSlot = slot;
                    break;
                }
            }
            // The entries already arrive in file order, so each one's place is its own position in
            // the batch.
            batch.places.push_back(static_cast<std::uint32_t>(batch.entries.size()));
            batch.entries.push_back(entry);
            batch.slots.push_back(slot);
        }
        return !batch.entries.empty();
    };
    // Runs on several threads at once, so it writes only to its own result and shares nothing but
    // the file. The result may still hold an earlier batch, hence the clearing.
    const auto work = [this](const Batch& batch, BatchResult& out) {
        out.kinds.clear();
        out.bareEnds.clear();
        out.bare.clear();
        out.block.read(pgn_, batch.entries, batch.places);
        for (const PGIEntry& e : batch.entries) {
            const std::span<const char> bytes = out.block.bytesOf(e);
            // Stays unreadable when no bytes came back or the reader turns them down. Bytes that
            // do not open with '[' are told apart as notAGame without being parsed.
            RangeGame::Kind kind = RangeGame::Kind::unreadable;
            if (!bytes.empty() && bytes.front() != '[') {
                kind = RangeGame::Kind::notAGame;
            } else if (!bytes.empty() && out.reader.readGameBytes(bytes, e.gameStart, out.game)) {
                kind = RangeGame::Kind::read;
                normalizeMovesInto(out.game.moveText, out.moves);
                out.bare.append(out.moves);
            }
            out.kinds.push_back(kind);
            out.bareEnds.push_back(out.bare.size());
        }
    };
    // The moves are passed as a view into the batch's text, so a callback that needs them later
    // has to copy them.
    const auto consume = [&](const Batch& batch, const BatchResult& out) {
        std::size_t begin = 0;
        for (std::size_t k = 0; k < batch.entries.size(); ++k) {
            take(batch.slots[k], batch.entries[k], out.kinds[k],
                 std::string_view(out.bare).substr(begin, out.bareEnds[k] - begin));
            begin = out.bareEnds[k];
        }
        return true;
    };
    platform::runOrderedPipeline<Batch, BatchResult>(readingThreads(), batchesInFlight(), produce,
                                                     work, consume);
    // pull only learns that there is no next record, not why, so a failure of the sorter is told
    // from the end of the entries here.
    if (order.failure()) return *order.failure();
    return {};
}

// One batch for each whole MiB of sortBytes_, but at least 2 and at most chunksInFlight(): 8 MiB
// allows 8 under a high enough ceiling, and half a MiB still gives 2. std::clamp needs that
// ceiling to be no lower than 2.
std::size_t DatabaseGames::batchesInFlight() const {
    return static_cast<std::size_t>(std::clamp<std::int64_t>(
        sortBytes_ / (std::int64_t{1} << 20), 2, static_cast<std::int64_t>(chunksInFlight())));
}

int DatabaseGames::readingThreads() const {
    // A thread beyond the number of batches in flight would have nothing to work on.
    return std::min<int>(workerThreads(), static_cast<int>(batchesInFlight()));
}

// Reads the range as a batch of one, overwriting block_, reader_ and game_. Gives nullopt when the
// range yields no bytes, does not open with '[', or is turned down by the reader.
std::optional<std::string> DatabaseGames::wholeHeader(std::int32_t, const PGIEntry& entry) {
    const std::uint32_t only = 0;
    block_.read(pgn_, std::span<const PGIEntry>(&entry, 1),
                std::span<const std::uint32_t>(&only, 1));
    const std::span<const char> bytes = block_.bytesOf(entry);
    if (bytes.empty() || bytes.front() != '[') return std::nullopt;
    if (!reader_.readGameBytes(bytes, entry.gameStart, game_)) return std::nullopt;
    game_.headers.parseTags();
    return wholeHeaderText(wholeHeaderOf(game_.headers));
}

}  // namespace gambix
