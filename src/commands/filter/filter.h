// FILTER: copies the games of a database that meet one criterion (ECO
// codes, players, a move block or an end position) into an output file.
#pragma once

#include <optional>
#include <string>

#include "support/support.h"

namespace gambix {

// Filters one database (or each PGN file of an archive) into the output.
// typed: the path comes from the command line, and a failed access check
// shows it as typed rather than upper-cased.
void filterFile(const std::string& workspace, const std::string& path, BufferedOutputFile& output,
                const std::string& criteria, bool typed);

}  // namespace gambix
