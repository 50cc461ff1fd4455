// PGNIndexReader: reads the PGI file of one PGN database.
//
// The reader opens the PGI file and reads its header: the count of records
// it announces (announced(), false when the file cannot be opened), and
// whether the header cannot hold (damaged()). Nothing is printed here: the
// command that opens an index shows what was found. It is ready when the
// file is open, not damaged and announces at least one record. Records are
// then read one after another (readNextEntry), by number (readEntryAt), or
// all at once (loadAllEntries). Record i is looked for at
// 76 + recordSize * i, with the record size of the header's version (see
// pgi_entry.h), whatever its own header size field says; a record beyond
// the end of the file cannot be read.
//
// Paths are opened as given; messages show them upper-cased.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "index/pgi_entry.h"
#include "platform/platform.h"

namespace gambix {

class PGNIndexReader {
  public:
    explicit PGNIndexReader(const std::string& pgiPath);
    PGNIndexReader(const PGNIndexReader&) = delete;
    PGNIndexReader& operator=(const PGNIndexReader&) = delete;

    // The PGI file is open and announces at least one record.
    bool ready() const { return ready_; }

    // The PGI path upper-cased, as messages show it, and as given.
    const std::string& shownPath() const { return shown_; }
    const std::string& path() const { return path_; }

    std::int32_t entryCount() const { return entryCount_; }
    // The file was there and its header has been read: its count is
    // there to announce.
    bool announced() const { return announced_; }
    // Why the file could not be opened, or the last read failed; nothing
    // otherwise.
    const std::optional<platform::Failure>& failure() const { return pgiIn_.failure(); }
    // The header names a version or record size not known, or one that
    // does not fit its version, or announces fewer than zero records or more
    // than the file holds; such an index has its count announced, is
    // reported as damaged and is never ready.
    bool damaged() const { return damaged_; }
    // The file is long enough for every record its header announces.
    bool holdsAnnouncedRecords() const;
    // The layout of the records (version 1 until a header names another).
    PGIFormat format() const { return format_; }

    // The following read only from a reader whose file is open.

    // The record at the current position, which then moves past it; false
    // after the last announced record or when the record cannot be read
    // (the entry is then unchanged).
    bool readNextEntry(PGIEntry& entry);

    // The records from the current position on, in one read of a block,
    // as they are stored (to be decoded apart, on other threads): the
    // number of whole records put into `records` (at most the block's, none
    // past the last announced record), and the position moves past them.
    // 0 where readNextEntry would be false.
    std::size_t readNextRecords(std::vector<std::uint8_t>& records);

    // Record `index` (0-based); false outside 0 .. entryCount - 1 or when it
    // cannot be read (the entry is then unchanged). A following
    // readNextEntry reads record index + 1.
    bool readEntryAt(std::int64_t index, PGIEntry& entry);

    // Reads all announced records from the first into entryList(), in file
    // order; a record that cannot be read gives an entry with zero offsets
    // and empty texts.
    void loadAllEntries();
    void freeEntryList();
    std::vector<PGIEntry>& entryList() { return entryList_; }

    // Whether the first and the last record, in index order, fit the PGN
    // database at pgnPath: each range ends within the file and, unless it
    // is empty, starts with '['; and a version 1 index is not of a database
    // too large for version 1 (it cannot reach the games past its offsets).
    // True when the database or a record cannot be read. Reads two records
    // and two bytes; the position for readNextEntry stays where it was.
    bool endRecordsFit(const std::string& pgnPath);

    // Stops using the file (ready becomes false).
    void markUnusable() { ready_ = false; }
    // openIndexFor found the index older than its database, or its end
    // records do not fit it: not ready.
    bool outOfDate() const { return outOfDate_; }
    void markOutOfDate() {
        outOfDate_ = true;
        markUnusable();
    }

  private:
    // Sequential reads fetch a block of records ahead; a read by number
    // fetches one.
    enum class Access { sequential, single };

    void readHeader();
    bool readRecord(std::int64_t offset, PGIEntry& entry, Access access);

    std::string path_;
    std::string shown_;
    platform::InputFile pgiIn_;
    bool ready_ = false;
    bool announced_ = false;
    bool damaged_ = false;
    bool outOfDate_ = false;
    std::int32_t entryCount_ = 0;
    PGIFormat format_ = pgiFormat1;

    std::int64_t position_ = 0;            // offset of the next record
    std::vector<std::uint8_t> readBlock_;  // records read ahead
    std::int64_t readBlockStart_ = 0;
    std::vector<PGIEntry> entryList_;
};

// Whether a path is taken for a PGI file rather than a PGN database: its
// last component ends in ".pgi", in any case.
bool namesAnIndex(const std::string& path);

// The PGI path beside a PGN path: the path as given with everything from
// the last '.' of its last component on cut, plus ".pgi" when the character after that '.' is a
// lower-case letter and ".PGI" otherwise (also when there is no '.').
std::string indexPathFor(const std::string& pgnPath);

// The PGI path openIndexFor opens for a PGN database: indexPathFor, or the
// other spelling of its extension when that file does not exist and the
// other does.
std::string indexPathToOpen(const std::string& pgnPath);

// Opens the PGI file of a PGN database, trying the other spelling of the
// extension when the first does not exist. The result is ready exactly
// when that file exists, announces at least one entry, is not damaged, is
// not older than the PGN file and its first and last records fit the PGN
// file (endRecordsFit); an older one, or one whose end records do not fit,
// is outOfDate (a damaged one only damaged).
std::unique_ptr<PGNIndexReader> openIndexFor(const std::string& pgnPath);

}  // namespace gambix
