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
    databaseStatus_ = platform::fileStatus(pgnPath_);
    if (databaseStatus_ && !databaseStatus_->isDirectory && databaseStatus_->size > INT32_MAX) {
        tooLarge_ = true;
        return;
    }
    pgnOpen_ = pgnIn_.open(pgnPath_);
    if (!pgnOpen_) {
        openError_ = pgnIn_.error();
        failedPath_ = pgnPath_;
        return;
    }
    temporaryPath_ = nextTemporaryPath(pgiPath_);
    // Registered as it is made, so that a run stopped by SIGINT or SIGTERM
    // removes it.
    temporaryFile_ = platform::TemporaryPath::create(
        temporaryPath_, [this] { return pgiOut_.create(temporaryPath_); });
    temporaryExists_ = temporaryFile_.registered();
    if (!temporaryExists_) {
        openError_ = pgiOut_.error();
        failedPath_ = temporaryPath_;
    }
    ready_ = temporaryExists_;
}

PGNIndexWriter::~PGNIndexWriter() { discardTemporary(); }

// Closes and removes a temporary file that never became the index.
void PGNIndexWriter::discardTemporary() {
    pgiOut_.close();
    if (!temporaryExists_) return;
    platform::removeFile(temporaryPath_);
    temporaryFile_.forget();
    temporaryExists_ = false;
}

// Closes the complete file and puts it in place of the previous index.
// A failed write, close or rename is reported as a failed write of the
// index; the temporary file is then removed.
bool PGNIndexWriter::commit() {
    flushRecords();
    if (!pgiOut_.close()) {
        reportSystemError(temporaryPath_, pgiOut_.error());
        printFailure("Error writing %s\n", pgiShown_.c_str());
        discardTemporary();
        return false;
    }
    int error = 0;
    // The index carries the database's time from before it was read: a
    // database changed while it was read is then newer than its index.
    if (databaseStatus_ &&
        !platform::setModifiedTime(temporaryPath_, databaseStatus_->modifiedNanoseconds, &error)) {
        reportSystemError(temporaryPath_, error);
        printFailure("Error writing %s\n", pgiShown_.c_str());
        discardTemporary();
        return false;
    }
    if (!platform::renameFile(temporaryPath_, pgiPath_, &error)) {
        reportSystemError(pgiPath_, error);
        printFailure("Error writing %s\n", pgiShown_.c_str());
        discardTemporary();
        return false;
    }
    temporaryExists_ = false;
    temporaryFile_.forget();
    return true;
}

void PGNIndexWriter::writeHeader(HeaderPlace place) {
    std::uint8_t header[pgiHeaderSize] = {};
    putU16(header, pgiVersion);
    putU16(header + 2, pgiRecordSize);
    putI32(header + 4, entryCount_);
    putI32(header + 8, static_cast<std::int32_t>(pgiHeaderSize));
    if (place == HeaderPlace::overwrite) {
        pgiOut_.writeAt(header, sizeof header, 0);
    } else {
        pgiOut_.write(header, sizeof header);
    }
}

bool PGNIndexWriter::generate(const std::function<void(const Game&)>& eachGame) {
    if (!ready_ || !temporaryExists_) return false;
    printMessage("Generating PGN index file: %s\n", pgiShown_.c_str());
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
            if (entryCount_ % 100 == 0)
                printMessage("\r\t%ld entries parsed ", static_cast<long>(entryCount_));
        }
    }
    printMessage("\r\t%ld entries parsed\n", static_cast<long>(entryCount_));
    if (pgnIn_.failed()) {
        // An index of the games before the failure would pass for an index
        // of the whole database: the previous one (or none) stays.
        reportFailureReason(pgnPath_, pgnIn_.failureReason());
        printFailure("Error reading %s\n", toUpper(pgnPath_).c_str());
        pgnIn_ = TextReader();
        pgnOpen_ = false;
        discardTemporary();
        return false;
    }
    sortAndWrite(entries);

    if (entryCount_ > 0) writeHeader(HeaderPlace::overwrite);
    pgnIn_ = TextReader();
    pgnOpen_ = false;
    // An index of no game is a valid index too, and replaces the old one.
    const bool written = commit();
    if (entryCount_ == 0) {
        printMessage("Did not find any game entries. Check that the PGN input file is valid.\n");
    } else if (written) {
        printMessage("Index has been successfully completed.\n");
    }
    return written;
}

void PGNIndexWriter::sortAndWrite(std::vector<PGIEntry>& entries) {
    printMessage("Sorting index list  ");
    const std::int64_t started = platform::secondsNow();
    printMessage("(Using BinarySort algorithm)...\n");
    const std::vector<std::uint32_t> order = binaryInsertionOrder(entries, [](std::int64_t i) {
        printMessage("\r\t%ld entries sorted ", static_cast<long>(i));
    });
    printMessage("\r\tIndex List has been sorted.\n");
    printMessage("Sorting took %ld seconds\n", static_cast<long>(platform::secondsNow() - started));

    for (std::size_t j = 0; j < order.size(); ++j) {
        if ((j + 1) % 100 == 0) printMessage("\r\tWriting entry %d...", static_cast<int>(j + 1));
        appendRecord(entries[order[j]]);
    }
    flushRecords();
    printMessage("\r\t%d entries written\n", static_cast<int>(entryCount_));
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
    pgiOut_.write(writeBuffer_.data(), bytes);
    std::fill(writeBuffer_.begin(), writeBuffer_.begin() + static_cast<std::ptrdiff_t>(bytes), 0);
    bufferedCount_ = 0;
}

}  // namespace gambix
