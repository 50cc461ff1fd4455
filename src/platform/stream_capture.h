// StreamCapture: standard output and standard error sent into two files
// for a while, as a task run on a worker hands everything it prints to
// the merge instead of to a terminal. The streams as they were are kept
// aside and come back with stop() (and at destruction), so that a failure
// found afterwards still reaches the real standard error.
#pragma once

#include <string>

#include "platform/failure.h"

namespace gambix::platform {

class StreamCapture {
  public:
    StreamCapture() = default;
    ~StreamCapture();
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

    // Creates (or empties) both files and points descriptors 1 and 2 at
    // them; the failure, with nothing changed, when that cannot be done.
    Done start(const std::string& outputPath, const std::string& errorPath);
    // Gives descriptors 1 and 2 back what they were; nothing to do when not
    // started.
    void stop();

  private:
    int savedOutput_ = -1;
    int savedError_ = -1;
};

}  // namespace gambix::platform
