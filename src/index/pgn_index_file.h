// PGNIndexFile: the PGI file of one PGN database, built or read.
//
// Build mode (a path without ".PGI" in its upper-cased form): the object
// opens the PGN file and creates, or empties, the PGI file beside it at
// once; generate() then reads every game, sorts the entries as the index's
// binary insertion sort does (see insertion_order.h) and writes the header
// and the records. The PGI file is closed by the destructor, which reports
// "Error writing <PGI>" when any write to it failed.
//
// Read mode (the upper-cased path holds ".PGI"): the object opens the PGI
// file, reads its header and announces "<PGI> has <n> entries." (nothing
// when the file cannot be opened). It is ready when the file is open and
// announces at least one record. Records are then read one after another
// (readNextEntry), by number (readEntryAt), or all at once
// (loadAllEntries). Record i is always looked for at 76 + 142 * i,
// whatever the header's own size fields say; a record beyond the end of the
// file cannot be read.
//
// Paths are opened as given; messages show them upper-cased.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "index/pgi_entry.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

class PGNIndexFile {
  public:
    explicit PGNIndexFile(const std::string& path);
    virtual ~PGNIndexFile();
    PGNIndexFile(const PGNIndexFile&) = delete;
    PGNIndexFile& operator=(const PGNIndexFile&) = delete;

    // Build mode: both files are open. Read mode: the PGI file is open and
    // announces at least one record.
    bool ready() const { return ready_; }
    bool fromPGI() const { return fromPGI_; }
    // Build mode: the PGN file is larger than 32-bit offsets can index, so
    // no PGI file was created.
    bool tooLarge() const { return tooLarge_; }

    // The PGI path upper-cased, as messages show it, and as given.
    const std::string& pgiShownPath() const { return pgiShown_; }
    const std::string& pgiPath() const { return pgiFile_; }

    std::int32_t entryCount() const { return entryCount_; }
    // Read mode: the file is long enough for every record its header
    // announces.
    bool holdsAnnouncedRecords() const;
    std::uint16_t version() const { return version_; }
    std::uint16_t recordSize() const { return recordSize_; }
    std::int32_t headerSize() const { return headerSize_; }

    // --- Build mode ---------------------------------------------------------

    // Builds the whole PGI file with its progress messages. False (and
    // nothing printed) when the object is not ready or is in read mode.
    // eachGame, when given, sees every game as it is read, in file order
    // (a caller that needs the games too is spared reading them again).
    bool generate(const std::function<void(const PGNGameReader&)>& eachGame = {});

    // --- Read mode (ready objects only) -------------------------------------

    // The record at the current position, which then moves past it; false
    // after the last announced record or when the record cannot be read
    // (the entry is then unchanged).
    bool readNextEntry(PGIEntry& entry);

    // Record `index` (0-based); false outside 0 .. entryCount - 1 or when it
    // cannot be read (the entry is then unchanged). A following
    // readNextEntry reads record index + 1.
    bool readEntryAt(std::int64_t index, PGIEntry& entry);

    // Reads all announced records from the first into entryList(), in file
    // order; a record that cannot be read gives an entry with zero offsets
    // and empty texts. Prints "\r\t<n> entries parsed and loaded.".
    void loadAllEntries();
    void freeEntryList();
    std::vector<PGIEntry>& entryList() { return entryList_; }

    // Once the object is open: stops using the file (ready becomes false).
    void markUnusable() { ready_ = false; }

  private:
    void readHeader();
    bool readRecord(std::int64_t offset, PGIEntry& entry, bool sequential);
    void sortAndWrite(std::vector<PGIEntry>& entries);
    void appendRecord(const PGIEntry& entry);
    void flushRecords();
    void writeHeader(bool rewrite);

    std::string pgnFile_;
    std::string pgiFile_;
    std::string pgiShown_;
    TextReader pgnIn_;  // build mode
    bool pgnOpen_ = false;
    platform::InputFile pgiIn_;    // read mode
    platform::OutputFile pgiOut_;  // build mode
    bool fromPGI_ = false;
    bool ready_ = false;
    bool tooLarge_ = false;
    std::uint16_t version_ = pgiVersion;
    std::uint16_t recordSize_ = pgiRecordSize;
    std::int32_t entryCount_ = 0;
    std::int32_t headerSize_ = pgiHeaderSize;

    std::vector<std::uint8_t> writeBuffer_;
    std::int32_t bufferedCount_ = 0;

    std::int64_t position_ = 0;            // read mode: offset of the next record
    std::vector<std::uint8_t> readBlock_;  // records read ahead
    std::int64_t readBlockStart_ = 0;
    std::vector<PGIEntry> entryList_;
};

// The PGI path beside a PGN path: the path as given with everything from
// its last '.' on cut, plus ".pgi" when the character after that '.' is a
// lower-case letter and ".PGI" otherwise (also when there is no '.').
std::string indexPathFor(const std::string& pgnPath);

// Opens the PGI file of a PGN database in read mode, trying the other
// spelling of the extension when the first does not exist. The result is
// ready exactly when that file exists, announces at least one entry and is
// not older than the PGN file; an older one is announced and then reported
// as "<PGI> is out of date; it will not be used.".
std::unique_ptr<PGNIndexFile> openIndexFor(const std::string& pgnPath);

}  // namespace gambix
