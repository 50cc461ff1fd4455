#include "index/pgn_index_writer.h"

#include <algorithm>

#include "base/base.h"
#include "index/insertion_order.h"
#include "index/pgn_index_reader.h"
#include "pgn/pgn.h"
#include "support/support.h"

namespace gambix {

namespace {
constexpr std::int32_t recordsPerWrite = 128;

// Distinguishes the temporary names of the writers of one process.
std::string nextTemporaryPath(const std::string& finalPath) {
    static long made = 0;
    return finalPath + "." + std::to_string(platform::processId()) + "-" + std::to_string(made++) +
           ".tmp";
}
}  // namespace

PGNIndexWriter::PGNIndexWriter(const std::string& pgnPath)
    : pgnPath_(pgnPath), pgiPath_(indexPathFor(pgnPath)), pgiShown_(toUpper(pgiPath_)) {
    // The one look at the database before it is read: its size chooses
    // whether it can be indexed at all, and its time becomes the index's,
    // so that any change made from now on makes the database the newer.
    // Taken before the file is opened, a change in between counts too.
    databaseStatus_ = platform::fileStatus(pgnPath_).value();
    if (databaseStatus_ && !databaseStatus_->isDirectory && databaseStatus_->size > INT32_MAX) {
        tooLarge_ = true;
        return;
    }
    platform::Done opened = pgnIn_.open(pgnPath_);
    pgnOpen_ = opened.ok();
    if (!pgnOpen_) {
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
    flushRecords();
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
    putU16(header, pgiVersion);
    putU16(header + 2, pgiRecordSize);
    putI32(header + 4, entryCount_);
    putI32(header + 8, static_cast<std::int32_t>(pgiHeaderSize));
    // A failed write is remembered by pgiOut_ and handed back by its close.
    if (place == HeaderPlace::overwrite) {
        (void)pgiOut_.writeAt(header, sizeof header, 0);
    } else {
        (void)pgiOut_.write(header, sizeof header);
    }
}

platform::Done PGNIndexWriter::generate(const IndexProgress& progress,
                                        const std::function<void(const Game&)>& eachGame) {
    if (!ready_ || !temporaryExists_) {
        if (openFailure_) return *openFailure_;
        return platform::reasonFailure("", "write", pgiPath_);
    }
    progress(IndexStep::started, 0);
    entryCount_ = 0;
    writeHeader(HeaderPlace::append);

    std::vector<PGIEntry> entries;
    // Real games take some 500 to 1000 bytes each; room for one per 512
    // bytes spares the copies of a growing list, and pages never used are
    // never touched.
    if (databaseStatus_) {
        entries.reserve(
            static_cast<std::size_t>(std::max<std::int64_t>(databaseStatus_->size, 0) / 512 + 16));
    }
    {
        PGNGameReader reader;
        Game game;
        while (reader.readNextGame(pgnIn_, game)) {
            ++entryCount_;
            entries.emplace_back().fillFromGame(game);
            if (eachGame) eachGame(game);
            if (entryCount_ % 100 == 0) progress(IndexStep::parsing, entryCount_);
        }
    }
    progress(IndexStep::parsed, entryCount_);
    if (pgnIn_.failed()) {
        // An index of the games before the failure would pass for an index
        // of the whole database: the previous one (or none) stays.
        std::optional<platform::Failure> failure = pgnIn_.failure();
        pgnIn_ = TextReader();
        pgnOpen_ = false;
        discardTemporary();
        if (failure) return *failure;
        return platform::reasonFailure("", "read", pgnPath_);
    }
    sortAndWrite(entries, progress);

    if (entryCount_ > 0) writeHeader(HeaderPlace::overwrite);
    pgnIn_ = TextReader();
    pgnOpen_ = false;
    // An index of no game is a valid index too, and replaces the old one.
    return commit();
}

void PGNIndexWriter::sortAndWrite(std::vector<PGIEntry>& entries, const IndexProgress& progress) {
    const std::int64_t started = platform::secondsNow();
    progress(IndexStep::sortStarted, 0);
    const std::vector<std::uint32_t> order = binaryInsertionOrder(
        entries, [&progress](std::int64_t i) { progress(IndexStep::sorting, i); });
    progress(IndexStep::sorted, platform::secondsNow() - started);

    for (std::size_t j = 0; j < order.size(); ++j) {
        if ((j + 1) % 100 == 0) progress(IndexStep::writing, static_cast<std::int64_t>(j + 1));
        appendRecord(entries[order[j]]);
    }
    flushRecords();
    progress(IndexStep::written, entryCount_);
    entries.clear();
    entries.shrink_to_fit();
}

void PGNIndexWriter::appendRecord(const PGIEntry& entry) {
    if (writeBuffer_.empty()) writeBuffer_.assign(pgiRecordSize * recordsPerWrite, 0);
    if (bufferedCount_ >= recordsPerWrite) flushRecords();
    entry.encode(std::span<std::uint8_t, pgiRecordSize>(
        writeBuffer_.data() + pgiRecordSize * static_cast<std::size_t>(bufferedCount_),
        pgiRecordSize));
    ++bufferedCount_;
}

void PGNIndexWriter::flushRecords() {
    if (bufferedCount_ == 0) return;
    const std::size_t bytes = pgiRecordSize * static_cast<std::size_t>(bufferedCount_);
    (void)pgiOut_.write(writeBuffer_.data(), bytes);
    std::fill(writeBuffer_.begin(), writeBuffer_.begin() + static_cast<std::ptrdiff_t>(bytes), 0);
    bufferedCount_ = 0;
}

}  // namespace gambix
