// The commands that work on whole files: STATS, BREAK, JOIN and JOINRECURSE.
//
// Every command takes the workspace directory first and paths as the user
// wrote them: files are opened under those paths, and messages show them
// upper-cased. Commands report everything on the console and mark the run
// as failed when they could not do what was asked.
#pragma once

#include <functional>
#include <string>

#include "support/support.h"

namespace gambix {

void statsCommand(const std::string& workspace, const std::string& path);

void breakCommand(const std::string& workspace, const std::string& inputPath,
                  const std::string& outputDirectory, long gamesPerFile);

// What a JOIN walk does with the files it meets.
struct JoinOptions {
    bool recurse = false;  // descend into sub-directories (JOINRECURSE)
    // With criteria: the routine that filters one PGN file into the output,
    // in place of copying it whole.
    std::function<void(const std::string& workspace, const std::string& path,
                       BufferedOutputFile& output)>
        filter;
};

void joinDirectory(const std::string& workspace, const std::string& directory,
                   BufferedOutputFile& output, const JoinOptions& options);

}  // namespace gambix
