// The read side of PGNIndexFile, and finding the index of a PGN file.
#include <algorithm>

#include "base/base.h"
#include "index/pgn_index_file.h"
#include "support/support.h"

namespace gambix {

namespace {
// With 142-byte records, one block is 256 * 142 = 36352 bytes.
constexpr std::size_t recordsPerBlock = 256;
}

PGNIndexFile::PGNIndexFile(const std::string& path) : pgiShown_(toUpper(path)) {
    if (contains(pgiShown_, ".PGI")) {
        fromPGI_ = true;
        pgiFile_ = path;
        ready_ = pgiIn_.open(pgiFile_);
        // Safe to call after a failed open: readHeader then returns at once and ready_ stays
        // false.
        readHeader();
        return;
    }
    pgnFile_ = path;
    pgiFile_ = indexPathFor(path);
    // Replaces the upper-cased PGN path set by the initializer, so that messages name the index.
    pgiShown_ = toUpper(pgiFile_);
    auto status = platform::fileStatus(pgnFile_);
    // Tested before anything is opened, so an existing index is not emptied for a database that
    // cannot be indexed. A size of exactly INT32_MAX still passes.
    if (status && !status->isDirectory && status->size > INT32_MAX) {
        tooLarge_ = true;
        return;
    }
    pgnOpen_ = pgnIn_.open(pgnFile_);
    // Creating the file empties an existing one, so it waits until the PGN file has opened.
    if (pgnOpen_) pgiOut_.create(pgiFile_);
    ready_ = pgnOpen_ && pgiOut_.isOpen();
}

void PGNIndexFile::readHeader() {
    if (!fromPGI_ || !pgiIn_.isOpen()) return;
    std::uint8_t header[pgiHeaderSize];
    // A short read counts as zero entries, which are still announced below and leave the object
    // not ready.
    if (pgiIn_.readAt(header, pgiHeaderSize, 0) == static_cast<std::ptrdiff_t>(pgiHeaderSize)) {
        version_ = getU16(header);
        recordSize_ = getU16(header + 2);
        entryCount_ = getI32(header + 4);
        headerSize_ = getI32(header + 8);
        position_ = pgiHeaderSize;
    } else {
        entryCount_ = 0;
    }
    printMessage("%s has %ld entries.\n", pgiShown_.c_str(), static_cast<long>(entryCount_));
    // Overrides the result of the open: a zero or negative count makes an open file not ready.
    ready_ = entryCount_ > 0;
}

// Reads the record at a file offset. Sequential reads go through a block
// of records read ahead, so that walking a large index costs few reads.
bool PGNIndexFile::readRecord(std::int64_t offset, PGIEntry& entry, bool sequential) {
    const auto blockEnd = readBlockStart_ + static_cast<std::int64_t>(readBlock_.size());
    // The whole record must lie in the block. A full block read from 76 ends at 76 + 36352 =
    // 36428, just where record 256 starts, so that record triggers a new read.
    if (offset < readBlockStart_ || offset + static_cast<std::int64_t>(pgiRecordSize) > blockEnd) {
        const std::size_t want = sequential ? pgiRecordSize * recordsPerBlock : pgiRecordSize;
        readBlock_.resize(want);
        const std::ptrdiff_t got = pgiIn_.readAt(readBlock_.data(), want, offset);
        // Shrinks the block to the bytes really read, none on failure, so that leftover bytes are
        // never decoded as records. Near the end of the file a partial block is normal.
        readBlock_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        readBlockStart_ = offset;
        if (readBlock_.size() < pgiRecordSize) return false;
    }
    const auto at = static_cast<std::size_t>(offset - readBlockStart_);
    entry.decode(
        std::span<const std::uint8_t, pgiRecordSize>(readBlock_.data() + at, pgiRecordSize));
    return true;
}

bool PGNIndexFile::readNextEntry(PGIEntry& entry) {
    if (!fromPGI_ || !pgiIn_.isOpen()) return false;
    // The first byte past the last announced record, for 3 entries 76 + 142 * 3 = 502. It is
    // computed in 64 bits because a large count times the record size overflows 32.
    const std::int64_t limit = static_cast<std::int64_t>(pgiHeaderSize) +
                               static_cast<std::int64_t>(pgiRecordSize) * entryCount_;
    if (position_ >= limit) return false;
    if (!readRecord(position_, entry, true)) return false;
    // Moves only after success, so a failed read is tried again at the same record.
    position_ += pgiRecordSize;
    return true;
}

bool PGNIndexFile::readEntryAt(std::int64_t index, PGIEntry& entry) {
    if (!fromPGI_ || !pgiIn_.isOpen() || index < 0 || index >= entryCount_) return false;
    // Set before the read: if that fails, the position stays on this record, not on the one before
    // the call.
    position_ =
        static_cast<std::int64_t>(pgiHeaderSize) + static_cast<std::int64_t>(pgiRecordSize) * index;
    if (!readRecord(position_, entry, false)) return false;
    position_ += pgiRecordSize;
    return true;
}

bool PGNIndexFile::holdsAnnouncedRecords() const {
    const std::int64_t needed =
        static_cast<std::int64_t>(pgiHeaderSize) +
        static_cast<std::int64_t>(pgiRecordSize) * std::max<std::int32_t>(entryCount_, 0);
    return fromPGI_ && pgiIn_.isOpen() && pgiIn_.size() >= needed;
}

void PGNIndexFile::loadAllEntries() {
    position_ = pgiHeaderSize;
    const std::int64_t count = std::max<std::int32_t>(entryCount_, 0);
    entryList_.clear();
    // The count comes from the file, so the reservation stops at 1048576 entries; a longer list
    // grows as it is filled.
    entryList_.reserve(static_cast<std::size_t>(std::min<std::int64_t>(count, 1 << 20)));
    for (std::int64_t k = 0; k < count; ++k) {
        PGIEntry entry;
        // The result is ignored on purpose of length: a failed read leaves the fresh entry empty,
        // and it is still appended, so the list has one entry per announced record.
        readNextEntry(entry);
        entryList_.push_back(entry);
    }
    printMessage("\r\t%ld entries parsed and loaded.\n", static_cast<long>(count));
}

void PGNIndexFile::freeEntryList() {
    entryList_.clear();
    // clear() alone keeps the capacity; this asks for the memory to be given back.
    entryList_.shrink_to_fit();
}

std::string indexPathFor(const std::string& pgnPath) {
    const std::size_t dot = pgnPath.rfind('.');
    // Without a dot, rfind gives npos and substr keeps the whole path: "games" becomes
    // "games.PGI", while "games.pgn" becomes "games.pgi".
    std::string path = pgnPath.substr(0, dot);
    const bool lower = dot != std::string::npos && dot + 1 < pgnPath.size() &&
                       pgnPath[dot + 1] >= 'a' && pgnPath[dot + 1] <= 'z';
    path += lower ? ".pgi" : ".PGI";
    return path;
}

std::unique_ptr<PGNIndexFile> openIndexFor(const std::string& pgnPath) {
    std::string path = indexPathFor(pgnPath);
    if (!platform::fileStatus(path)) {
        std::string other = path;
        const bool lower = other.ends_with(".pgi");
        other.replace(other.size() - 4, 4, lower ? ".PGI" : ".pgi");
        // When neither spelling exists the first is kept, and the object returned is simply not
        // ready, never null.
        if (platform::fileStatus(other)) path = other;
    }
    auto index = std::make_unique<PGNIndexFile>(path);
    if (index->ready()) {
        auto pgi = platform::fileStatus(path);
        auto pgn = platform::fileStatus(pgnPath);
        // Equal times pass as up to date, and the test is skipped when either status is
        // unavailable.
        if (pgi && pgn && pgi->modifiedNanoseconds < pgn->modifiedNanoseconds) {
            printMessage("%s is out of date; it will not be used.\n",
                         index->pgiShownPath().c_str());
            index->markUnusable();
        }
    }
    return index;
}

}  // namespace gambix
