// FILTER: copies the games of a database that meet one criterion (ECO
// codes, players, a move block or an end position) into an output file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/support.h"

namespace gambix {

// Where a database's path comes from, which decides how a failed access
// check shows it: a path typed on the command line as it was typed, a path
// found in a folder or an archive upper-cased.
enum class PathOrigin { commandLine, found };

// What a criteria text asks for, told by its exact beginning (with case):
// "ECO=" or "eco=", "player=", "moves=", "position="; anything else is
// unrecognised.
enum class FilterKey { eco, player, moves, position, unrecognised };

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
};

FilterCriteria parseCriteria(std::string text);

// Splits the value of a criteria text (everything after its first '=') at
// its operator characters. Empty values are kept. Two different operators
// in one value give nothing.
std::optional<SearchValues> splitCriteria(std::string_view criteria);

// Filters one database (or each PGN file of an archive) into the output.
void filterFile(const CommandContext& context, const DatabasePath& path, BufferedOutputFile& output,
                const FilterCriteria& criteria, PathOrigin origin);

}  // namespace gambix
