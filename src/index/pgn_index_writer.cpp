#include "index/pgn_index_writer.h"

#include <algorithm>
#include <mutex>

#include "base/base.h"
#include "index/insertion_order.h"
#include "index/insertion_runs.h"
#include "index/pgn_index_reader.h"
#include "pgn/pgn.h"
#include "support/support.h"

namespace gambix {

namespace {
// Records are encoded and written this many at a time.
constexpr std::size_t recordsPerWrite = 2048;

// Distinguishes the temporary names of the writers of one process.
std::string nextTemporaryPath(const std::string& finalPath) {
    static long made = 0;
    return finalPath + "." + std::to_string(platform::processId()) + "-" + std::to_string(made++) +
           ".tmp";
}
}  // namespace

PGNIndexWriter::PGNIndexWriter(const std::string& pgnPath, std::int64_t mostEntries)
    : pgnPath_(pgnPath),
      pgiPath_(indexPathFor(pgnPath)),
      pgiShown_(toUpper(pgiPath_)),
      mostEntries_(mostEntries) {
    // The one look at the database before it is read: its size chooses
    // the index's format, and its time becomes the index's, so that any
    // change made from now on makes the database the newer. Taken before
    // the file is opened, a change in between counts too.
    databaseStatus_ = platform::fileStatus(pgnPath_).value();
    if (databaseStatus_) format_ = pgiFormatFor(databaseStatus_->size);
    pgnIn_ = std::make_unique<GameChunkReader>();
    if (platform::Done opened = pgnIn_->open(pgnPath_); !opened) {
        pgnIn_.reset();
        openFailure_ = opened.failure();
        return;
    }
    temporaryPath_ = nextTemporaryPath(pgiPath_);
    // Registered as it is made, so that a run stopped by SIGINT or SIGTERM
    // removes it.
    temporaryFile_ = platform::TemporaryPath::create(
        temporaryPath_, [this] { return pgiOut_.create(temporaryPath_).ok(); });
    temporaryExists_ = temporaryFile_.registered();
    if (!temporaryExists_) openFailure_ = pgiOut_.failure();
    ready_ = temporaryExists_;
}

PGNIndexWriter::~PGNIndexWriter() { discardTemporary(); }

// Closes and removes a temporary file that never became the index.
void PGNIndexWriter::discardTemporary() {
    (void)pgiOut_.close();
    if (!temporaryExists_) return;
    (void)platform::removeFile(temporaryPath_);
    temporaryFile_.forget();
    temporaryExists_ = false;
}

// Closes the complete file and puts it in place of the previous index.
// A failed write, close, time or rename is handed back, and the temporary
// file removed.
platform::Done PGNIndexWriter::commit() {
    platform::Done done = pgiOut_.close();
    // The index carries the database's time from before it was read: a
    // database changed while it was read is then newer than its index.
    if (done && databaseStatus_)
        done = platform::setModifiedTime(temporaryPath_, databaseStatus_->modifiedNanoseconds);
    if (done) done = platform::renameFile(temporaryPath_, pgiPath_);
    if (!done) {
        discardTemporary();
        return done;
    }
    temporaryExists_ = false;
    temporaryFile_.forget();
    return done;
}

void PGNIndexWriter::writeHeader(HeaderPlace place) {
    std::uint8_t header[pgiHeaderSize] = {};
    putU16(header, format_.version);
    putU16(header + 2, format_.recordSize);
    putI32(header + 4, entryCount_);
    putI32(header + 8, static_cast<std::int32_t>(pgiHeaderSize));
    // A failed write is remembered by pgiOut_ and handed back by its close.
    if (place == HeaderPlace::overwrite) {
        (void)pgiOut_.writeAt(header, sizeof header, 0);
    } else {
        (void)pgiOut_.write(header, sizeof header);
    }
}

namespace {

// The entries of one chunk of the database, and the texts its games left
// for a GameKeeping, one after another.
struct ChunkEntries {
    std::vector<PGIEntry> entries;
    std::string kept;
    std::vector<std::size_t> keptEnd;  // by entry: where its text ends in kept
    Game game;                         // kept with its buffers for the next chunk
    std::string text;
};

}  // namespace

bool PGNIndexWriter::readEntries(std::vector<PGIEntry>& entries, const IndexProgress& progress,
                                 const GameKeeping* keeping) {
    const auto work = [keeping](const GameChunk& chunk, ChunkEntries& out) {
        out.entries.clear();
        out.kept.clear();
        out.keptEnd.clear();
        TextReader in;
        chunk.openIn(in);
        PGNGameReader reader;
        while (reader.readNextGame(in, out.game)) {
            out.entries.emplace_back().fillFromGame(out.game);
            if (keeping == nullptr) continue;
            out.text.clear();
            keeping->make(out.game, out.text);
            out.kept.append(out.text);
            out.keptEnd.push_back(out.kept.size());
        }
    };
    // The entries the memory budget holds; more are sorted in runs, this
    // many at a time.
    const RunLimits limits = runLimitsFor(memoryBudget());
    const std::size_t inMemory = std::max(limits.memoryEntries, limits.runEntries);
    runs_.reset();
    const auto consume = [&](const GameChunk&, const ChunkEntries& chunk) {
        // Real games take some 500 to 1000 bytes each; room for one per 512
        // bytes spares the copies of a growing list, and pages never used
        // are never touched. It is taken with the first game, so that a
        // file without any (one endless line) costs no room.
        if (entries.capacity() == 0 && !chunk.entries.empty() && databaseStatus_) {
            entries.reserve(std::min(
                static_cast<std::size_t>(std::max<std::int64_t>(databaseStatus_->size, 0) / 512 +
                                         16),
                runs_ ? limits.runEntries : inMemory));
        }
        std::size_t keptBegin = 0;
        for (std::size_t k = 0; k < chunk.entries.size(); ++k) {
            if (entryCount_ >= mostEntries_) {
                tooLarge_ = true;
                return false;
            }
            ++entryCount_;
            if (entries.size() == (runs_ ? limits.runEntries : inMemory)) {
                if (!runs_) runs_ = std::make_unique<InsertionRuns>(limits, workerThreads());
                runs_->addRun(entries);
            }
            entries.push_back(chunk.entries[k]);
            if (keeping != nullptr) {
                const std::string_view all(chunk.kept);
                keeping->take(chunk.entries[k],
                              all.substr(keptBegin, chunk.keptEnd[k] - keptBegin));
                keptBegin = chunk.keptEnd[k];
            }
            if (entryCount_ % 100 == 0) progress(IndexStep::parsing, entryCount_);
        }
        return true;
    };
    forEachGameChunk<ChunkEntries>(*pgnIn_, work, consume);
    return !tooLarge_ && !pgnIn_->failed();
}

platform::Done PGNIndexWriter::generate(const IndexProgress& progress, const GameKeeping* keeping) {
    if (!ready_ || !temporaryExists_) {
        if (openFailure_) return *openFailure_;
        return platform::reasonFailure("", "write", pgiPath_);
    }
    progress(IndexStep::started, 0);
    // The build's tables are made and freed on every thread: without this
    // each thread's pool of the allocator would keep its largest, free,
    // while the sort and then the caller (REDUCE plans next) take more.
    platform::returnFreedMemoryPromptly();
    entryCount_ = 0;
    writeHeader(HeaderPlace::append);

    std::vector<PGIEntry> entries;
    const bool readWhole = readEntries(entries, progress, keeping);
    progress(IndexStep::parsed, entryCount_);
    if (!readWhole) {
        // An index of the games before the failure would pass for an index
        // of the whole database: the previous one (or none) stays.
        std::optional<platform::Failure> failure = pgnIn_->failure();
        pgnIn_.reset();
        discardTemporary();
        if (tooLarge_) return platform::reasonFailure("too many games", "index", pgnPath_);
        if (failure) return *failure;
        return platform::reasonFailure("", "read", pgnPath_);
    }
    pgnIn_.reset();
    if (platform::Done sorted = sortAndWrite(entries, progress); !sorted) {
        runs_.reset();
        discardTemporary();
        return sorted;
    }

    if (entryCount_ > 0) writeHeader(HeaderPlace::overwrite);
    // An index of no game is a valid index too, and replaces the old one.
    const platform::Done committed = commit();
    // The build's tables were made and freed on many threads, each pool
    // of the allocator keeping its own high-water mark: handed back now,
    // they are not held while the caller goes on (REDUCE plans next).
    entries = std::vector<PGIEntry>();
    platform::releaseFreeMemory();
    return committed;
}

platform::Done PGNIndexWriter::sortAndWrite(std::vector<PGIEntry>& entries,
                                            const IndexProgress& progress) {
    const int threads = workerThreads();
    const std::int64_t started = platform::secondsNow();
    // The sort in memory tells its steps twice over (counting the entries
    // before each one's key, then placing them); the sort in runs tells the
    // entries written into runs.
    progress(IndexStep::sortStarted, runs_ ? entryCount_ : 2 * std::int64_t{entryCount_});
    if (runs_) {
        runs_->addRun(entries);
        runs_->finishRuns([&progress](std::int64_t made) { progress(IndexStep::placed, made); });
        entries.shrink_to_fit();
        if (runs_->failure()) {
            runFailed_ = true;
            return *runs_->failure();
        }
        // The steps of the sort as the sort in memory tells them.
        for (std::int64_t i = 200; i < entryCount_; i += 200) progress(IndexStep::sorting, i);
        progress(IndexStep::sorted, platform::secondsNow() - started);
        return mergeAndWrite(progress);
    }
    const std::vector<std::uint32_t> order = binaryInsertionOrder(
        entries, [&progress](std::int64_t i) { progress(IndexStep::sorting, i); }, threads,
        [&progress](std::int64_t placed) { progress(IndexStep::placed, placed); },
        [&progress](std::int64_t counted) { progress(IndexStep::placed, counted); });
    progress(IndexStep::sorted, platform::secondsNow() - started);

    // The records are encoded a block at a time on every thread and written
    // in order.
    const std::size_t count = order.size();
    const std::size_t recordSize = format_.recordSize;
    pgiOut_.reserve(0, static_cast<std::int64_t>(pgiHeaderSize + recordSize * count));
    std::size_t nextBlock = 0;
    platform::runOrderedPipeline<std::size_t, std::vector<std::uint8_t>>(
        threads, chunksInFlight(),
        [&](std::size_t& first) {
            first = nextBlock;
            nextBlock += recordsPerWrite;
            return first < count;
        },
        [&](const std::size_t& first, std::vector<std::uint8_t>& bytes) {
            const std::size_t end = std::min(count, first + recordsPerWrite);
            bytes.resize(recordSize * (end - first));
            for (std::size_t j = first; j < end; ++j) {
                entries[order[j]].encode(
                    std::span<std::uint8_t>(bytes.data() + recordSize * (j - first), recordSize),
                    format_);
            }
        },
        [&](const std::size_t& first, const std::vector<std::uint8_t>& bytes) {
            const std::size_t end = std::min(count, first + recordsPerWrite);
            for (std::size_t j = first + 99 - first % 100; j < end; j += 100)
                progress(IndexStep::writing, static_cast<std::int64_t>(j + 1));
            // A failed write is remembered by pgiOut_ and handed back by its
            // close.
            (void)pgiOut_.write(bytes.data(), bytes.size());
            return true;
        });
    progress(IndexStep::written, entryCount_);
    entries.clear();
    entries.shrink_to_fit();
    return {};
}

// Writes the records as the merge of the runs hands them on: each block
// encoded on the thread that merged it and written at its place.
platform::Done PGNIndexWriter::mergeAndWrite(const IndexProgress& progress) {
    const std::size_t recordSize = format_.recordSize;
    pgiOut_.reserve(0, static_cast<std::int64_t>(pgiHeaderSize) +
                           static_cast<std::int64_t>(recordSize) * entryCount_);
    std::mutex failureMutex;
    std::optional<platform::Failure> writeFailure;
    const platform::Done merged = runs_->merge(
        [&](std::int64_t first, std::span<const PGIEntry> entries) {
            thread_local std::vector<std::uint8_t> bytes;
            bytes.resize(recordSize * entries.size());
            for (std::size_t j = 0; j < entries.size(); ++j) {
                entries[j].encode(
                    std::span<std::uint8_t>(bytes.data() + recordSize * j, recordSize), format_);
            }
            platform::Done written =
                pgiOut_.writeAtFromAnyThread(bytes.data(), bytes.size(),
                                             static_cast<std::int64_t>(pgiHeaderSize) +
                                                 first * static_cast<std::int64_t>(recordSize));
            if (!written) {
                const std::lock_guard lock(failureMutex);
                if (!writeFailure) writeFailure = written.failure();
            }
        },
        // Every 100th entry is told, in order, as the blocks come.
        [&progress, told = std::int64_t{0}](std::int64_t placed) mutable {
            for (; told + 100 <= placed; told += 100) progress(IndexStep::writing, told + 100);
        });
    if (!merged) {
        runFailed_ = !runs_->memoryTooSmall();
        memoryTooSmall_ = runs_->memoryTooSmall();
        return merged;
    }
    runs_.reset();
    if (writeFailure) return *writeFailure;
    progress(IndexStep::written, entryCount_);
    return {};
}

}  // namespace gambix
