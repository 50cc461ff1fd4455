// PGNIndexWriter: builds the PGI file of one PGN database.
//
// The writer opens the PGN file and creates, or empties, the PGI file
// beside it (see indexPathFor) at once; generate() then reads every game,
// sorts the entries as the index's binary insertion sort does (see
// insertion_order.h) and writes the header and the records. The PGI file
// is closed by the destructor, which reports "Error writing <PGI>" when any
// write to it failed.
//
// Paths are opened as given; messages show them upper-cased.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "index/pgi_entry.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

class PGNGameReader;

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

    // The games read so far.
    std::int32_t entryCount() const { return entryCount_; }

    // Builds the whole PGI file with its progress messages. False (and
    // nothing printed) when the writer is not ready.
    // eachGame, when given, sees every game as it is read, in file order
    // (a caller that needs the games too is spared reading them again).
    bool generate(const std::function<void(const PGNGameReader&)>& eachGame = {});

  private:
    enum class HeaderPlace { append, overwrite };

    void sortAndWrite(std::vector<PGIEntry>& entries);
    void appendRecord(const PGIEntry& entry);
    void flushRecords();
    void writeHeader(HeaderPlace place);

    std::string pgnPath_;
    std::string pgiPath_;
    std::string pgiShown_;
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
