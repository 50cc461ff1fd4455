// PGNIndexWriter: builds the PGI file of one PGN database.
//
// The writer opens the PGN file and creates the PGI file beside it (see
// indexPathFor) under a temporary name of its own, the final name plus
// ".<pid>-<n>.tmp"; generate() then reads every game, sorts the entries as
// the index's binary insertion sort does (see insertion_order.h), writes
// the header and the records, and renames the finished file to its final
// name. Until then the previous index (or none) stays in place, so neither
// a failed or interrupted build nor a reader at the same moment ever meets
// a half-written index. A file never finished is removed by the
// destructor. The finished index carries the modification time the
// database had when the writer was made, before it was read, so that a
// database changed while it was being read is newer than its index.
//
// Paths are opened as given; messages show them upper-cased.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "index/pgi_entry.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

struct Game;

class PGNIndexWriter {
  public:
    explicit PGNIndexWriter(const std::string& pgnPath);
    ~PGNIndexWriter();
    PGNIndexWriter(const PGNIndexWriter&) = delete;
    PGNIndexWriter& operator=(const PGNIndexWriter&) = delete;

    // Both files are open.
    bool ready() const { return ready_; }
    // The PGN file is larger than 32-bit offsets can index, so no PGI file
    // was created.
    bool tooLarge() const { return tooLarge_; }

    // The PGI path upper-cased, as messages show it, and as given.
    const std::string& shownPath() const { return pgiShown_; }
    const std::string& path() const { return pgiPath_; }
    // The name the file is written under until it is complete.
    const std::string& temporaryPath() const { return temporaryPath_; }
    // The system's error number when the PGN file could not be opened or
    // the PGI file could not be created (0 otherwise), and the path that
    // call was given.
    int openError() const { return openError_; }
    const std::string& failedPath() const { return failedPath_; }

    // The games read so far.
    std::int32_t entryCount() const { return entryCount_; }

    // Builds the whole PGI file with its progress messages. False when the
    // writer is not ready (nothing printed) or when the index could not be
    // written ("Error writing <PGI>" printed; the previous index stays) or
    // the database could not be read to its end ("Error reading <PGN>"
    // printed, nothing written; the previous index stays).
    // eachGame, when given, sees every game as it is read, in file order
    // (a caller that needs the games too is spared reading them again).
    bool generate(const std::function<void(const Game&)>& eachGame = {});

  private:
    enum class HeaderPlace { append, overwrite };

    void sortAndWrite(std::vector<PGIEntry>& entries);
    void appendRecord(const PGIEntry& entry);
    void flushRecords();
    void writeHeader(HeaderPlace place);
    bool commit();
    void discardTemporary();

    std::string pgnPath_;
    std::optional<platform::FileStatus> databaseStatus_;  // as reading began
    std::string pgiPath_;
    std::string pgiShown_;
    std::string temporaryPath_;
    bool temporaryExists_ = false;
    platform::TemporaryPath temporaryFile_;  // removed if the run is stopped
    int openError_ = 0;
    std::string failedPath_;
    TextReader pgnIn_;
    bool pgnOpen_ = false;
    platform::OutputFile pgiOut_;
    bool ready_ = false;
    bool tooLarge_ = false;
    std::int32_t entryCount_ = 0;

    std::vector<std::uint8_t> writeBuffer_;
    std::int32_t bufferedCount_ = 0;
};

}  // namespace gambix
