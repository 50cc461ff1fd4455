// The pieces of the FILTER command: splitting a criteria value into search
// values, the four filter routines that the driver (filterFile) picks by
// the criteria's key, and the ways a selected game reaches the output.
//
// Every filter routine gets the database as the driver opened it, writes
// each game it selects to the output, prints one summary line per game and
// returns the number of games written (0 when it could not run).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

struct Game;
class PGNIndexReader;
struct PGIEntry;

// The values of an ECO or player criterion and the one operator that joins
// them: '+' (any of them), '*' (all of them) or '-' (a range).
struct SearchValues {
    char op = '+';
    std::vector<std::string> values;
};

// Splits the value of a criteria text (everything after its first '=') at
// its operator characters. Empty values are kept. Two different operators
// in one value print the mixing warning, mark the run as failed and give
// nothing. The criteria text itself is left unchanged.
std::optional<SearchValues> splitCriteria(std::string_view criteria);

// The database of one filter run. Games are read in turn from `text`, or,
// when an ECO or player filter works from the index, copied by byte range
// from `binary`; only the stream of the chosen reading mode is open.
struct FilterDatabase {
    TextReader text;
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

// How the values of player= match: either (A+B), one of the values occurs
// in White or in Black; both (A*B), exactly two values, one found in each
// player, in either colour.
enum class PlayerSearch { either, both };
bool playersMatch(std::string_view white, std::string_view black,
                  std::span<const std::string> values, PlayerSearch search);

// --- Filter routines -----------------------------------------------------------

// The criteria text reaches filterByEco upper-cased. `index` is the
// database's index when it may be used (ready and not out of date), or null;
// with an index the database is open in binary mode, otherwise as text.
long filterByEco(const std::string& workspace, FilterDatabase& database, BufferedOutputFile& output,
                 const std::string& criteria, PGNIndexReader* index);
long filterByPlayer(const std::string& workspace, FilterDatabase& database,
                    BufferedOutputFile& output, const std::string& criteria, PGNIndexReader* index);
long filterByMoves(const std::string& workspace, FilterDatabase& database,
                   BufferedOutputFile& output, const std::string& criteria);
long filterByPosition(const std::string& workspace, FilterDatabase& database,
                      BufferedOutputFile& output, const std::string& criteria);

// --- Writing and listing selected games ----------------------------------------

// Writes a game as the reader holds it: header lines, move text, one LF.
void copyGameFromReader(const Game& game, BufferedOutputFile& output);

// Copies the bytes [gameStart, gameEnd) of the database to the output with
// line ends converted, then one LF. False, with nothing written, when the
// range is empty, cannot be read whole or does not begin with '[' (it is
// then passed over).
bool copyGameFromIndex(const PGIEntry& entry, FilterDatabase& database, BufferedOutputFile& output);

}  // namespace gambix
