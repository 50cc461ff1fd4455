#include "index/pgn_index_reader.h"

#include <algorithm>

#include "base/base.h"
#include "support/support.h"

namespace gambix {

namespace {
constexpr std::size_t recordsPerBlock = 256;
}

PGNIndexReader::PGNIndexReader(const std::string& pgiPath)
    : path_(pgiPath), shown_(toUpper(pgiPath)) {
    ready_ = pgiIn_.open(path_).ok();
    readHeader();
}

void PGNIndexReader::readHeader() {
    if (!pgiIn_.isOpen()) return;
    // The count and the format are used; the header size field is taken as
    // it is always written.
    std::uint8_t header[pgiHeaderSize];
    const platform::Result<std::size_t> got = pgiIn_.readAt(header, pgiHeaderSize, 0);
    const bool whole = got && *got == pgiHeaderSize;
    entryCount_ = whole ? getI32(header + 4) : 0;
    if (whole) position_ = pgiHeaderSize;
    announced_ = true;
    // Records of a format not known cannot be told apart. A header that
    // announces more records than the file holds (a write cut short, or any
    // damage) would have every reader walk records that are not there.
    const std::optional<PGIFormat> format =
        whole ? pgiFormatOf(getU16(header), getU16(header + 2)) : pgiFormat1;
    if (format) format_ = *format;
    damaged_ = whole && (!format || entryCount_ < 0 || !holdsAnnouncedRecords());
    ready_ = entryCount_ > 0 && !damaged_;
}

// Reads the record at a file offset. Sequential reads go through a block
// of records read ahead, so that walking a large index costs few reads.
bool PGNIndexReader::readRecord(std::int64_t offset, PGIEntry& entry, Access access) {
    const std::size_t recordSize = format_.recordSize;
    const auto blockEnd = readBlockStart_ + static_cast<std::int64_t>(readBlock_.size());
    if (offset < readBlockStart_ || offset + static_cast<std::int64_t>(recordSize) > blockEnd) {
        const std::size_t want =
            access == Access::sequential ? recordSize * recordsPerBlock : recordSize;
        readBlock_.resize(want);
        const platform::Result<std::size_t> got = pgiIn_.readAt(readBlock_.data(), want, offset);
        readBlock_.resize(got ? *got : 0);
        readBlockStart_ = offset;
        if (readBlock_.size() < recordSize) return false;
    }
    const auto at = static_cast<std::size_t>(offset - readBlockStart_);
    entry.decode(std::span<const std::uint8_t>(readBlock_.data() + at, recordSize), format_);
    return true;
}

bool PGNIndexReader::readNextEntry(PGIEntry& entry) {
    if (!pgiIn_.isOpen()) return false;
    const std::int64_t limit = static_cast<std::int64_t>(pgiHeaderSize) +
                               static_cast<std::int64_t>(format_.recordSize) * entryCount_;
    if (position_ >= limit) return false;
    if (!readRecord(position_, entry, Access::sequential)) return false;
    position_ += format_.recordSize;
    return true;
}

std::size_t PGNIndexReader::readNextRecords(std::vector<std::uint8_t>& records) {
    records.clear();
    if (!pgiIn_.isOpen()) return 0;
    const std::int64_t limit = static_cast<std::int64_t>(pgiHeaderSize) +
                               static_cast<std::int64_t>(format_.recordSize) * entryCount_;
    if (position_ >= limit) return 0;
    const std::size_t recordSize = format_.recordSize;
    const auto announced = static_cast<std::size_t>(limit - position_) / recordSize;
    records.resize(recordSize * recordsPerBlock);
    const platform::Result<std::size_t> got =
        pgiIn_.readAt(records.data(), records.size(), position_);
    const std::size_t whole = std::min(announced, (got ? *got : 0) / recordSize);
    records.resize(whole * recordSize);
    position_ += static_cast<std::int64_t>(records.size());
    return whole;
}

bool PGNIndexReader::readEntryAt(std::int64_t index, PGIEntry& entry) {
    if (!pgiIn_.isOpen() || index < 0 || index >= entryCount_) return false;
    position_ = static_cast<std::int64_t>(pgiHeaderSize) +
                static_cast<std::int64_t>(format_.recordSize) * index;
    if (!readRecord(position_, entry, Access::single)) return false;
    position_ += format_.recordSize;
    return true;
}

bool PGNIndexReader::holdsAnnouncedRecords() const {
    const std::int64_t needed =
        static_cast<std::int64_t>(pgiHeaderSize) +
        static_cast<std::int64_t>(format_.recordSize) * std::max<std::int32_t>(entryCount_, 0);
    return pgiIn_.isOpen() && pgiIn_.size() >= needed;
}

void PGNIndexReader::loadAllEntries() {
    position_ = pgiHeaderSize;
    const std::int64_t count = std::max<std::int32_t>(entryCount_, 0);
    entryList_.clear();
    entryList_.reserve(static_cast<std::size_t>(std::min<std::int64_t>(count, 1 << 20)));
    for (std::int64_t k = 0; k < count; ++k) {
        PGIEntry entry;
        readNextEntry(entry);
        entryList_.push_back(entry);
    }
}

void PGNIndexReader::freeEntryList() {
    entryList_.clear();
    entryList_.shrink_to_fit();
}

namespace {

// Where the last component of a path begins.
std::size_t lastComponentStart(const std::string& path) {
    const std::size_t separator = path.rfind(platform::pathSeparator);
    return separator == std::string::npos ? 0 : separator + 1;
}

}  // namespace

bool namesAnIndex(const std::string& path) {
    const std::string name = toUpper(path.substr(lastComponentStart(path)));
    return name.ends_with(".PGI");
}

std::string indexPathFor(const std::string& pgnPath) {
    // A '.' in a folder's name (dir.v2/games) is no extension.
    std::size_t dot = pgnPath.rfind('.');
    if (dot != std::string::npos && dot < lastComponentStart(pgnPath)) dot = std::string::npos;
    std::string path = pgnPath.substr(0, dot);
    const bool lower = dot != std::string::npos && dot + 1 < pgnPath.size() &&
                       pgnPath[dot + 1] >= 'a' && pgnPath[dot + 1] <= 'z';
    path += lower ? ".pgi" : ".PGI";
    return path;
}

std::string indexPathToOpen(const std::string& pgnPath) {
    std::string path = indexPathFor(pgnPath);
    if (!platform::fileStatus(path)) {
        std::string other = path;
        const bool lower = other.ends_with(".pgi");
        other.replace(other.size() - 4, 4, lower ? ".PGI" : ".pgi");
        if (platform::fileStatus(other)) path = other;
    }
    return path;
}

bool PGNIndexReader::endRecordsFit(const std::string& pgnPath) {
    // A database that cannot be opened is no evidence against its index:
    // the command reading it will meet that failure itself. Only a regular
    // file is opened here (opening a FIFO would wait for a writer).
    platform::InputFile pgn;
    if (platform::fileKind(pgnPath) != platform::FileKind::regular || !pgn.open(pgnPath).ok())
        return true;
    const std::int64_t size = pgn.size();
    // Version 1 is never written for a database past its offsets: such an
    // index is of an older, smaller file, and cannot reach the games after
    // its end.
    if (format_ == pgiFormat1 && pgiFormatFor(size) != pgiFormat1) return false;
    auto fits = [&](std::int64_t index) {
        PGIEntry entry;
        const std::int64_t offset = static_cast<std::int64_t>(pgiHeaderSize) +
                                    static_cast<std::int64_t>(format_.recordSize) * index;
        if (!readRecord(offset, entry, Access::single)) return true;
        if (entry.gameEnd > size) return false;
        if (entry.gameEnd == entry.gameStart) return true;
        char first = 0;
        if (entry.gameStart < 0) return false;
        const platform::Result<std::size_t> got = pgn.readAt(&first, 1, entry.gameStart);
        return got && *got == 1 && first == '[';
    };
    return fits(0) && fits(entryCount_ - 1);
}

std::unique_ptr<PGNIndexReader> openIndexFor(const std::string& pgnPath) {
    const std::string path = indexPathToOpen(pgnPath);
    auto index = std::make_unique<PGNIndexReader>(path);
    // A damaged index has said so and is not ready: it is not also stale.
    if (index->ready()) {
        auto pgi = platform::fileStatus(path);
        auto pgn = platform::fileStatus(pgnPath);
        // An index is older than its database, or its first or last game
        // is not where it says: the database has been changed or replaced
        // (a file copied over it keeps its own, older time).
        const bool older = pgi && pgn && pgi->modifiedNanoseconds < pgn->modifiedNanoseconds;
        if (older || !index->endRecordsFit(pgnPath)) index->markOutOfDate();
    }
    return index;
}

}  // namespace gambix
