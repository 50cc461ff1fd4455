// The services every command that works on databases shares: access
// checks, the order of a directory's entries, archive extraction and walks,
// game counting, the game summary line, databases read in sequence, the
// creation of a command's output, the messages of indexes opened and built,
// of outputs closed and of a memory budget too small, and the guard that
// keeps an output from overwriting an input.
//
// Routines that work on archives take the command's context (its
// workspace); databases come as DatabasePath values, opened by one path
// and named in messages as the routine says. Routines report everything on
// the console and mark the run as failed when they could not do what was
// asked.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/base.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

struct Game;
class GameChunkReader;
class PGNIndexReader;
class PGNIndexWriter;
struct GameKeeping;

// --- File discovery, archives and counting ---------------------------------

// True when an (upper-cased) path names an archive: it holds ".ZIP".
bool isArchivePath(const std::string& shownPath);
// True when an (upper-cased) path names a PGN file: it holds ".PGN".
bool isPgnPath(const std::string& shownPath);

// The entries of a directory (as platform::listDirectory lists them),
// sorted by their upper-cased names in byte order; names equal once
// upper-cased keep the order of their own spelling. The failure when the
// directory cannot be listed.
platform::Result<std::vector<platform::DirectoryEntry>> listDirectoryInOrder(
    const std::string& path);

// True when the path names an existing file or directory; otherwise prints
// "Error accessing <NAME>" with the path's name that `printed` picks and
// returns false.
bool checkAccess(const DatabasePath& path, PathName printed);

// What one extraction produced: a new directory inside the workspace and
// the folders and files made in it (paths below it), in the order a walk
// meets them: at each level sorted as a folder listing sorts names, dot
// files included, each folder followed at once by what it holds. The
// directory is removed should the run be stopped by a signal.
struct ExtractedArchive {
    std::string directory;
    std::vector<platform::ExtractedEntry> entries;
    platform::TemporaryPath folder;
};

// Extracts an archive into a new directory of the workspace. Nothing when
// the archive cannot be accessed ("Error accessing <SHOWN>" printed). When
// the archive cannot be extracted whole or the directory cannot be made,
// the reason goes to standard error (with the archive's name as it is),
// "Error extracting <SHOWN>" is printed and what could be extracted is
// returned.
std::optional<ExtractedArchive> extractArchive(const CommandContext& context,
                                               const DatabasePath& archive);

// Removes an extraction's directory with everything left in it.
void removeExtraction(ExtractedArchive& extraction);

using PerFileRoutine = std::function<void(const CommandContext& context, const DatabasePath& path)>;

// Runs a routine on every PGN file of an archive (in walk order, whatever
// folder holds it), each file's path made as found, and deletes every
// produced file afterwards. Messages name the archive as extractArchive's
// do.
void walkArchive(const CommandContext& context, const DatabasePath& archive,
                 const PerFileRoutine& perFile);

// Counts and reports the games of a PGN file, or of each PGN file of an
// archive. A game is a run of consecutive lines that begin with '['.
void countGames(const CommandContext& context, const DatabasePath& path);

// The same report for an output file about to be closed, from the counter
// that saw its bytes go out; the file is read again only where that count
// cannot stand for it (a failed write, or a name that makes it an archive).
// Either way the file is named by the output's path.
void countWrittenGames(const CommandContext& context, BufferedOutputFile& output);

// The game summary line "%.7ld> White vs. Black, Event Date [ECO=eco]",
// each text printed up to its first NUL byte.
void printGameSummary(long number, std::string_view white, std::string_view black,
                      std::string_view event, std::string_view date, std::string_view eco);
// The same line in two parts, for work that prepares its lines before
// their numbers are known: the number as "%.7ld" prints it, and the text
// after it ("> White vs. Black, Event Date [ECO=eco]" and the LF).
void appendGameNumber(std::string& text, long number);
void appendGameSummaryTail(std::string& text, std::string_view white, std::string_view black,
                           std::string_view event, std::string_view date, std::string_view eco);

// --- Databases read in sequence ------------------------------------------------
//
// The commands that read a database's games front to back (STATS, BREAK,
// FILTER without an index, JOIN, the replay test) read compressed files as
// their decompressed text and take "-" for standard input. Messages show
// the path as any path is shown; sizes stay the file's size on disk.

// For a run cut into tasks: the offsets after 0 at which a database is cut
// into byte ranges of about `bytes` bytes where its chunks are cut (see
// GameChunkReader::rangeCuts). Nothing when the database is not read in
// ranges: standard input, an archive, anything but a plain regular file
// that is not empty, and with `readsIndex` a database with an index file
// beside it (FILTER reads through it).
std::optional<std::vector<std::int64_t>> taskRangeCuts(const std::string& path, std::int64_t bytes,
                                                       bool readsIndex);

// True for "-", the path that stands for standard input.
bool isStandardInput(const std::string& path);
// checkAccess, with "-" always accessible.
bool checkDatabaseAccess(const DatabasePath& path, PathName printed);
// True when the file begins as a gzip, bzip2, xz or zstd stream does.
bool isCompressedFile(const std::string& path);
// For the commands that need byte offsets into the text: true, with
// "<SHOWN> is compressed; decompress it to index it." printed and the run
// marked as failed, when the file is compressed.
bool refuseCompressed(const DatabasePath& path);
// Prints "Error reading <NAME>" (the name `printed` picks) and marks the
// run as failed when the reader stopped at a read error or at damaged
// compressed data; the reason goes to standard error with the path as it
// was opened.
void reportReadFailure(const TextReader& in, const DatabasePath& path, PathName printed);
// The same for a database read in chunks.
void reportReadFailure(const GameChunkReader& in, const DatabasePath& path, PathName printed);

// --- Command outputs -----------------------------------------------------------

// How a command says that its output cannot be created: the text before
// and after the output's path as typed ("Error opening " and "\n"). With
// no text, the reason on standard error is all that is said.
struct OutputFailureText {
    std::string_view before;
    std::string_view after;
};

// Creates (or empties) a command's output file. Nothing when it cannot be
// created: the reason goes to standard error with the path as typed, then
// the failure text is printed, and the run is marked as failed.
std::unique_ptr<BufferedOutputFile> openOutput(const std::string& path, OutputMode mode,
                                               OutputFailureText failure);

// --- Outputs -------------------------------------------------------------------

// Closes an output and puts it in place, as every command ends its output:
// a failed write or close, and then a failed placement, each gives its
// reason and "Error writing <SHOWN>" and makes the run fail.
void closeOutput(BufferedOutputFile& output);

// --- Indexes -------------------------------------------------------------------

// Shows what opening an index found: "<PGI> has <n> entries.", then
// "<PGI> is damaged; it will not be used." or "<PGI> is out of date; it
// will not be used." when so; nothing when the file could not be opened.
void announceIndex(const PGNIndexReader& index);
// openIndexFor, announced.
std::unique_ptr<PGNIndexReader> openAnnouncedIndexFor(const std::string& pgnPath);
// The reason an index file could not be opened, on standard error (nothing
// when it was opened).
void reportUnopenedIndex(const PGNIndexReader& index);
// The reason an index writer is not ready (nothing when it is).
void reportUnopenedIndexWriter(const PGNIndexWriter& writer);
// Builds the index of a ready writer with its progress messages: "Error
// reading <PGN>" (nothing written) or "Error writing <PGI>" with their
// reasons when it fails, "Did not find any game entries. ..." for an index
// of no game, "Index has been successfully completed." otherwise. True when
// the index was put in place; false, with nothing told, for a writer that
// is not ready, or for one that met more games than an index holds
// (tooLarge; the caller tells that). keeping, when given, is told every
// game (see GameKeeping).
bool generateIndex(PGNIndexWriter& writer, const GameKeeping* keeping = nullptr);

// --- The memory budget ---------------------------------------------------------

// For a sort that cannot hold even one game within the run's memory budget:
// prints "Error: the memory budget <SIZE> is too small for this database."
// (the budget as memorySizeText shows it) and marks the run as failed.
void reportBudgetTooSmall();

// --- Outputs that would overwrite inputs ------------------------------------

// The files a command reads for one database: the database itself and the
// index openIndexFor would open beside it.
std::vector<std::string> databaseInputs(const std::string& databasePath);

// True when an output path names the same file as one of the inputs (same
// device and inode, so links are seen through); then "Error: <OUTPUT> is an
// input of this command." is printed with the output path upper-cased and
// the run is marked failed. An output that names no file yet is never an
// input. Checked before the output is created, so nothing is truncated.
bool outputIsAnInput(const std::string& outputPath, const std::vector<std::string>& inputs);

}  // namespace gambix
