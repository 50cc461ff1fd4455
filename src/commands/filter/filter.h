// FILTER: copies the games of a database that meet its criteria (ECO
// codes, players, a move block, an end position, tags, length) into an
// output file; with several criteria a game must meet every one.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/filter/fen_criterion.h"
#include "commands/filter/tag_criteria.h"
#include "support/support.h"

namespace gambix {

// Where a database's path comes from, which decides how a failed access
// check shows it: a path typed on the command line as it was typed, a path
// found in a folder or an archive upper-cased.
enum class PathOrigin { commandLine, found };

// What a criteria text asks for, told by its exact beginning (with case):
// "ECO=" or "eco=", "player=", "moves=", "position=", or one of the tag
// criteria ("white=", "black=", "date=", "result=", "elo=", "event=",
// "site=", "plies="), or "fen="; anything else is unrecognised.
enum class FilterKey { eco, player, moves, position, tag, fen, unrecognised };

// The values of an ECO or player criterion and the one operator that joins
// them: '+' (any of them), '*' (all of them) or '-' (a range).
struct SearchValues {
    char op = '+';
    std::vector<std::string> values;
};

// A criteria text, read once for the whole run (JOIN filters many files
// with it). Nothing is printed while it is read: the warnings and the
// message for unrecognised criteria belong to each filtered file and are
// printed when that file is filtered.
struct FilterCriteria {
    std::string text;  // as typed
    FilterKey key = FilterKey::unrecognised;
    // ECO and player: the values after the first '=' split at their
    // operator (upper-cased for ECO, whose codes match in upper case
    // whatever case was typed); nothing when operators are mixed.
    std::optional<SearchValues> search;
    // moves and position: the file the criterion reads besides the
    // database (the text after the '='); nothing for the other keys.
    std::optional<DatabasePath> referencePath;
    // A tag criterion, read; nothing for the other keys, or when its value
    // means nothing, which `problem` then tells.
    std::optional<TagCriterion> tag;
    // fen=: the position, read; nothing for the other keys, or when the
    // FEN is not one, which `problem` then tells.
    std::optional<FenCriterion> fen;
    std::string problem;
};

FilterCriteria parseCriteria(std::string text);

// The criteria of one run, in the order typed; a game must meet them all.
using FilterQuery = std::vector<FilterCriteria>;

FilterQuery parseQuery(std::span<const std::string> texts);

// One criterion of the four first kinds (or one unrecognised), which runs
// as FILTER always ran it; any other query is combined.
bool isSingleClassic(const FilterQuery& query);

// For a combined query: prints why it cannot run (the first criterion that
// is unrecognised, means nothing or asks the impossible) and marks the run
// failed; true when it can run. Called before anything is created.
bool checkCombinedQuery(const FilterQuery& query);

// The files a query reads besides the database (move blocks, positions).
std::vector<std::string> queryInputs(const FilterQuery& query);

// Splits the value of a criteria text (everything after its first '=') at
// its operator characters. Empty values are kept. Two different operators
// in one value give nothing.
std::optional<SearchValues> splitCriteria(std::string_view criteria);

// Filters one database (or each PGN file of an archive) into the output.
void filterFile(const CommandContext& context, const DatabasePath& path, BufferedOutputFile& output,
                const FilterQuery& query, PathOrigin origin);

}  // namespace gambix
