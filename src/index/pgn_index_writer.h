// PGNIndexWriter: builds the PGI file of one PGN database.
//
// The writer opens the PGN file and creates the PGI file beside it (see
// indexPathFor) under a temporary name of its own, the final name plus
// ".<pid>-<n>.tmp"; generate() then reads every game, sorts the entries as
// the index's binary insertion sort does (see insertion_order.h), writes
// the header and the records, and renames the finished file to its final
// name. The games are read and their entries made on every thread of the
// run (workerThreads), in chunks of the file taken in file order, and the
// sort uses them too: the file is the same at every thread count. Entries
// beyond what the memory budget holds are sorted in runs on disk
// (insertion_runs.h), into the very same file. Until then the previous index (or
// none) stays in place, so neither a failed or interrupted build nor a reader at the same moment
// ever meets a half-written index. A file never finished is removed by the destructor. The finished
// index carries the modification time the database had when the writer was made, before it was
// read, so that a database changed while it was being read is newer than its index.
//
// The database's size when the writer is made chooses the format (see
// pgiFormatFor): version 1 byte for byte up to 2147483647 bytes, version 2
// past that. The count of an index is 32 bits: a database of more games
// than that is found too large while it is read, and no index is written.
//
// Nothing is printed here: generate() tells each step to the progress
// callback of the command that runs it, and hands back what failed.
//
// Paths are opened as given; messages show them upper-cased.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "index/pgi_entry.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

class GameChunkReader;
class InsertionRuns;
struct Game;

// The steps of an index build, in the order they come, each with its
// figure: the games read so far (parsing every 100th, parsed at the end),
// the steps of work the sort will tell (sortStarted: twice the entries for
// the sort in memory, the entries for the sort in runs), the steps a piece
// of the sort has done (placed: told on the sort's threads, several at
// once, while the sort runs; together the figure of sortStarted, or less
// when a run failed), the entries placed so far (sorting, after the
// sort), the whole seconds the sort took (sorted), the records written so
// far (writing, every 100th; written at the end). started carries none.
enum class IndexStep {
    started,
    parsing,
    parsed,
    sortStarted,
    placed,
    sorting,
    sorted,
    writing,
    written
};
using IndexProgress = std::function<void(IndexStep, std::int64_t)>;

// What a caller of generate() keeps of each game besides its entry (a
// caller that needs the games too is spared reading them again). make
// writes a game's text into `text` (given cleared) on the thread that read
// the game, for several games at once: it must touch nothing shared but
// what it only reads. take then gets each game's entry and text, one game
// at a time, in file order.
struct GameKeeping {
    std::function<void(const Game& game, std::string& text)> make;
    std::function<void(const PGIEntry& entry, std::string_view text)> take;
};

class PGNIndexWriter {
  public:
    // mostEntries is the most games an index takes; smaller only in tests.
    explicit PGNIndexWriter(const std::string& pgnPath, std::int64_t mostEntries = pgiMostEntries);
    ~PGNIndexWriter();
    PGNIndexWriter(const PGNIndexWriter&) = delete;
    PGNIndexWriter& operator=(const PGNIndexWriter&) = delete;

    // Both files are open.
    bool ready() const { return ready_; }
    // generate() met more games than an index can hold, and wrote no PGI
    // file.
    bool tooLarge() const { return tooLarge_; }
    // The format the index is written in.
    PGIFormat format() const { return format_; }

    // The PGI path upper-cased, as messages show it, and as given.
    const std::string& shownPath() const { return pgiShown_; }
    const std::string& path() const { return pgiPath_; }
    // The name the file is written under until it is complete.
    const std::string& temporaryPath() const { return temporaryPath_; }
    // Why the PGN file could not be opened or the PGI file could not be
    // created (naming the path that call was given); nothing otherwise.
    const std::optional<platform::Failure>& openFailure() const { return openFailure_; }

    // The games read so far.
    std::int32_t entryCount() const { return entryCount_; }

    // Builds the whole PGI file, telling its steps to progress. The failure
    // when the writer is not ready (its openFailure, nothing told), when
    // the database could not be read to its end (operation "read", naming
    // the database; nothing written) or when the index could not be
    // written, closed or put in place (naming the file that call was
    // given); the previous index stays in the last two cases, and when the
    // database holds too many games (tooLarge(), operation "index", nothing
    // written). An index of no game is written too (entryCount() 0).
    // keeping, when given, is told every game read (see GameKeeping).
    platform::Done generate(const IndexProgress& progress, const GameKeeping* keeping = nullptr);

    // After a failed generate(): the failure was one of a run file of the
    // sort (its path named), or the memory budget (memoryBudget()) could
    // not hold what the sort needs.
    bool runFailed() const { return runFailed_; }
    bool memoryTooSmall() const { return memoryTooSmall_; }

  private:
    enum class HeaderPlace { append, overwrite };

    // Reads every game into entries; false when reading stopped early.
    bool readEntries(std::vector<PGIEntry>& entries, const IndexProgress& progress,
                     const GameKeeping* keeping);
    platform::Done sortAndWrite(std::vector<PGIEntry>& entries, const IndexProgress& progress);
    platform::Done mergeAndWrite(const IndexProgress& progress);
    void writeHeader(HeaderPlace place);
    platform::Done commit();
    void discardTemporary();

    std::string pgnPath_;
    std::optional<platform::FileStatus> databaseStatus_;  // as reading began
    std::string pgiPath_;
    std::string pgiShown_;
    std::string temporaryPath_;
    bool temporaryExists_ = false;
    platform::TemporaryPath temporaryFile_;  // removed if the run is stopped
    std::optional<platform::Failure> openFailure_;
    std::unique_ptr<GameChunkReader> pgnIn_;  // while the database is open
    platform::OutputFile pgiOut_;
    bool ready_ = false;
    bool tooLarge_ = false;
    std::int64_t mostEntries_;
    PGIFormat format_ = pgiFormat1;
    std::int32_t entryCount_ = 0;
    // The sort in runs, once the entries are more than memory may hold.
    std::unique_ptr<InsertionRuns> runs_;
    bool runFailed_ = false;
    bool memoryTooSmall_ = false;
};

}  // namespace gambix
