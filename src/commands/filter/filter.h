// FILTER: copies the games of a database that meet one criterion (ECO
// codes, players, a move block or an end position) into an output file.
#pragma once

#include <optional>
#include <string>

#include "support/support.h"

namespace gambix {

// Where a database's path comes from, which decides how a failed access
// check shows it: a path typed on the command line as it was typed, a path
// found in a folder or an archive upper-cased.
enum class PathOrigin { commandLine, found };

// The file a criterion reads besides the database: the move block of
// "moves=" or the reference position of "position=" (the text after the
// '='); nothing for the other keys.
std::optional<std::string> criteriaReferencePath(const std::string& criteria);

// Filters one database (or each PGN file of an archive) into the output.
void filterFile(const std::string& workspace, const std::string& path, BufferedOutputFile& output,
                const std::string& criteria, PathOrigin origin);

}  // namespace gambix
