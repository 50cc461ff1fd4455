// What a run stopped by SIGINT, SIGTERM or SIGHUP leaves behind: nothing it
// made for itself. Temporary folders and files are registered while they
// exist; on any of these signals they are removed, with all they hold, and
// the process then ends as the signal's default action ends it (status
// 128 + signal in a shell). A write into a pipe whose reader has gone (the
// output piped into head or less) ends the run the same way, by SIGPIPE.
//
// No signal handler runs: installInterruptCleanup blocks these signals
// (SIGPIPE too, so that such a write fails with EPIPE instead of ending
// the process at once) and leaves them to a thread of its own that waits
// for them (sigwait). That
// thread removes the registered paths as ordinary code, free of the limits
// of a handler (no allocation, no locks, no directory listing), while the
// interrupted work goes on until the process ends; it goes over each tree
// until it is gone, in case that work added to it meanwhile.
#pragma once

#include <functional>
#include <string>

namespace gambix::platform {

// Starts the waiting thread; called once, before any other thread exists
// (threads made later inherit the blocked signals).
void installInterruptCleanup();

// Removes every registered path and ends the process by the signal's
// default action, as the waiting thread does on a stop; for a run that
// cannot go on, such as one whose output pipe has no reader any more.
[[noreturn]] void endRunBySignal(int signal);

// Removes every registered path now, with all it holds, for a run that
// must end at once for another reason (memory ran out). The paths stay
// registered. Does nothing while the registry is held (a stop being
// carried out, or a path being made when memory ran out).
void removeTemporaryPathsNow();

// A path removed when the run is stopped, for as long as the object
// lives. The object never removes the path itself.
class TemporaryPath {
  public:
    TemporaryPath() = default;
    ~TemporaryPath();
    TemporaryPath(TemporaryPath&& other) noexcept;
    TemporaryPath& operator=(TemporaryPath&& other) noexcept;
    TemporaryPath(const TemporaryPath&) = delete;
    TemporaryPath& operator=(const TemporaryPath&) = delete;

    // Runs make() and registers path when it returns true, both while the
    // registry is held: a stop arriving meanwhile finds the path either not
    // made yet or registered, never made and unknown. An empty object when
    // make() returned false.
    static TemporaryPath create(std::string path, const std::function<bool()>& make);

    bool registered() const { return id_ != 0; }
    const std::string& path() const { return path_; }
    // Stops watching the path (when it has been removed or renamed).
    void forget();

  private:
    std::string path_;
    unsigned long id_ = 0;
};

}  // namespace gambix::platform
