// The commands that work on whole files: STATS, BREAK, JOIN and JOINRECURSE.
//
// Databases come as DatabasePath values made from the paths as the user
// wrote them; the commands that may meet archives get the command's
// context for its workspace. Commands report everything on the console and
// mark the run as failed when they could not do what was asked.
#pragma once

#include <functional>
#include <string>

#include "support/support.h"

namespace gambix {

void statsCommand(const CommandContext& context, const DatabasePath& path);

void breakCommand(const DatabasePath& input, const std::string& outputDirectory, long gamesPerFile);

// What a JOIN walk does with the files it meets.
struct JoinOptions {
    bool recurse = false;  // descend into sub-directories (JOINRECURSE)
    // With criteria: the routine that filters one PGN file into the output,
    // in place of copying it whole.
    std::function<void(const CommandContext& context, const DatabasePath& path,
                       BufferedOutputFile& output)>
        filter;
};

void joinDirectory(const CommandContext& context, const std::string& directory,
                   BufferedOutputFile& output, const JoinOptions& options);

}  // namespace gambix
