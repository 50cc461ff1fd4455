// OutputPlacement: where the bytes of an output go while a command runs,
// and how they take the output's place when it ends.
//
// An output path that names a regular file, or nothing yet, is written
// under a temporary name in the folder of the file it leads to (links are
// followed, see platform::replaceableFile): that file's name plus
// ".<pid>-<n>.tmp", removed should the run be stopped. When the command
// ends, the temporary file is renamed onto that file, whose mode bits it
// takes over, and the links that lead there stay as they are. When the run
// has failed and no byte reached the temporary file, it is removed
// instead: a file that was there stays exactly as it was (a mistyped
// database does not empty yesterday's result), and none is made. Any other
// output (a FIFO, a device, the file standard output writes to) is created
// and written directly, as a part file of BREAK always is.
#pragma once

#include <string>

#include "platform/platform.h"

namespace gambix {

// The output path that means standard output.
inline bool isStandardOutputPath(const std::string& path) { return path == "-"; }

// From now on the output path (as given) is written into the file `to`
// instead, which takes that output's place when the command ends exactly
// as the output itself would (a task of a run cut into tasks hands its
// output to the merge this way). Set before the command starts.
void redirectOutput(const std::string& path, const std::string& to);

class OutputPlacement {
  public:
    OutputPlacement() = default;
    // A temporary file never finished is removed.
    ~OutputPlacement();
    OutputPlacement(const OutputPlacement&) = delete;
    OutputPlacement& operator=(const OutputPlacement&) = delete;

    // Creates the file the bytes for path go to and opens it in file; the
    // failure when it cannot be made (naming the file it tried).
    platform::Done create(const std::string& path, platform::OutputFile& file);
    // Creates (or empties) the file path names itself, whatever it is.
    platform::Done createDirectly(const std::string& path, platform::OutputFile& file);
    // Writes to standard output, the output "-" (see isStandardOutputPath).
    platform::Done useStandardOutput(platform::OutputFile& file);

    // The file the bytes go to: the temporary file, or the path itself.
    const std::string& writtenPath() const { return written_; }

    // Called when the command ends, with the file closed: puts the
    // temporary file in place, or removes it when the run has failed
    // (runFailed) and it holds nothing. A mode or rename that fails gives
    // its failure, naming path (the output as given), and the temporary
    // file is removed. Nothing to do for an output written directly.
    platform::Done finish(const std::string& path, bool runFailed);

  private:
    void discard();

    std::string replaced_;  // the file put in place of; empty when written directly
    std::string written_;
    platform::TemporaryPath temporary_;  // removed if the run is stopped
};

}  // namespace gambix
