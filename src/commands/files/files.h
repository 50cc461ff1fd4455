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

// What JOIN does with one PGN file it meets (on disk or extracted from an
// archive, by the path it has there): it writes the file's games into the
// output and reports as it goes.
using JoinFileRoutine = std::function<void(const CommandContext& context, const DatabasePath& path,
                                           BufferedOutputFile& output)>;

// What a JOIN walk does with the files it meets.
struct JoinOptions {
    bool recurse = false;  // descend into sub-directories (JOINRECURSE)
    // In place of copying each PGN file whole: the routine the caller made
    // (JOIN with criteria filters each file). JOIN runs it without knowing
    // what it does.
    JoinFileRoutine perFile;
};

void joinDirectory(const CommandContext& context, const std::string& directory,
                   BufferedOutputFile& output, const JoinOptions& options);

}  // namespace gambix
