// The pieces of the FILTER command: the four filter routines that the
// driver (filterFile) picks by the criteria's key, and the copy of a
// selected game by its byte range.
//
// Every filter routine gets the database as the driver opened it, writes
// each game it selects to the output, prints one summary line per game and
// returns the number of games written (0 when it could not run). The
// routines that read the whole database read it on every thread, with the
// same output at any thread count.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chess/chess.h"
#include "commands/filter/filter.h"
#include "pgn/pgn.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

class PGNIndexReader;
struct PGIEntry;

// Prints the warning for a criteria value that mixes operators and marks
// the run as failed.
void warnMixedOperators();

// The database of one filter run. Games are read in chunks from `chunks`,
// or, when an ECO or player filter works from the index, copied by byte
// range from `binary`; only the stream of the chosen reading mode is open.
struct FilterDatabase {
    GameChunkReader chunks;
    platform::InputFile binary;
    std::int64_t size = 0;        // bytes in the file, for range checks
    std::vector<char> gameBytes;  // one game copied by range, reused
};

// --- Tests on one game -------------------------------------------------------

// How the values of ECO= match: anyOf (E60+A20), one of the values occurs
// in the ECO text; range (A21-A23), the ECO text lies between the first two
// values (byte order), which needs two values.
enum class EcoSearch { anyOf, range };
bool ecoMatches(std::string_view eco, std::span<const std::string> values, EcoSearch search);
inline EcoSearch ecoSearchOf(const SearchValues& search) {
    return search.op == '-' ? EcoSearch::range : EcoSearch::anyOf;
}

// How the values of player= match: either (A+B), one of the values occurs
// in White or in Black; both (A*B), exactly two values, one found in each
// player, in either colour.
enum class PlayerSearch { either, both };
bool playersMatch(std::string_view white, std::string_view black,
                  std::span<const std::string> values, PlayerSearch search);
// '+' and '-' both ask for any of the names, so a hyphenated name is taken
// as two.
inline PlayerSearch playerSearchOf(const SearchValues& search) {
    return search.op == '*' ? PlayerSearch::both : PlayerSearch::either;
}

// --- Databases read in sequence ----------------------------------------------

// What one thread keeps for the tests of its games, from chunk to chunk.
struct GameTestScratch {
    Board board;
    std::string moves;
};

// A test of one game. It runs on any thread, so it reads nothing shared
// that changes; its scratch is its own.
using GameTest = std::function<bool(const Game& game, GameTestScratch& scratch)>;

// The number on a selected game's summary line: the count of games written
// so far (with it), or the game's place in the database.
enum class SummaryNumber { written, read };

struct SequentialCounts {
    long read = 0;
    long written = 0;
};

// Reads the games of the database (open in `chunks`) on every thread and
// tests each; those that meet the test are written as they were read, each
// with its summary line, in the database's order.
SequentialCounts filterInSequence(FilterDatabase& database, BufferedOutputFile& output,
                                  SummaryNumber numbering, const GameTest& test);

// --- Indexes read in order ------------------------------------------------------

// A test of one index record; it runs on any thread, as GameTest does.
using RecordTest = std::function<bool(const PGIEntry& entry)>;

// Reads the index's records from its current position to its last, on
// every thread: the games of the records that meet the test are copied by
// their byte ranges (copyGameFromIndex) with their summary lines, numbered
// by the count written, in the index's order. The count written.
long copyFromIndexInOrder(PGNIndexReader& index, FilterDatabase& database,
                          BufferedOutputFile& output, const RecordTest& test);

// --- Filter routines -----------------------------------------------------------

// Each routine is given criteria of its own key. `index` is the
// database's index when it may be used (ready and not out of date), or
// null; with an index the database is open in binary mode, otherwise as
// text.
long filterByEco(FilterDatabase& database, BufferedOutputFile& output,
                 const FilterCriteria& criteria, PGNIndexReader* index);
long filterByPlayer(FilterDatabase& database, BufferedOutputFile& output,
                    const FilterCriteria& criteria, PGNIndexReader* index);
long filterByMoves(FilterDatabase& database, BufferedOutputFile& output,
                   const FilterCriteria& criteria);
long filterByPosition(FilterDatabase& database, BufferedOutputFile& output,
                      const FilterCriteria& criteria);

// --- The pieces the routines share with a combined query -------------------------

// The lines that tell what an ECO or player search looks for.
void printEcoIntro(const SearchValues& search);
void printPlayerIntro(const SearchValues& search);

// The indexed ECO search, with a further test every copied record must
// pass (none when empty).
long filterEcoIndexed(PGNIndexReader& index, FilterDatabase& database, BufferedOutputFile& output,
                      const SearchValues& search, EcoSearch how, const RecordTest& also);

// The test of a moves= or position= criterion: its reference file read and
// announced as the single criterion announces it; nothing, with the
// message printed, when the file cannot give one.
std::optional<GameTest> movesTest(const FilterCriteria& criteria);
std::optional<GameTest> positionTest(const FilterCriteria& criteria);

// Whether a combined query runs through the database's index: its first
// criterion is one the index is read for (ECO, players, or a tag the
// records hold) and the records can answer every criterion.
bool queryReadsIndex(const FilterQuery& query);

// A combined query: every criterion announced in order, then the games
// that meet them all written, with the summary lines of the first
// criterion's kind. The index, when given, is read as queryReadsIndex
// allows.
long filterByAll(FilterDatabase& database, BufferedOutputFile& output, const FilterQuery& query,
                 PGNIndexReader* index);

// --- Writing selected games ----------------------------------------------------

// Copies the bytes [gameStart, gameEnd) of the database to the output with
// line ends converted, then one LF. False, with nothing written, when the
// range is empty, cannot be read whole or does not begin with '[' (it is
// then passed over).
bool copyGameFromIndex(const PGIEntry& entry, FilterDatabase& database, BufferedOutputFile& output);

}  // namespace gambix
