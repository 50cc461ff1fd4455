#include <cstdlib>
#include <memory>
#include <new>

#include "app/app.h"
#include "platform/platform.h"
#include "support/support.h"

namespace {

// Memory set aside at the start and given back when an allocation fails,
// so that the run's last steps have some to work with.
std::unique_ptr<char[]> reserve;

// A run whose memory ran out ends at once, much as a stopped run does:
// what it printed so far is written out, its temporary files and folders
// are removed, and it says why on standard error (status 1). This runs
// where the allocation failed, before anything unwinds, since unwinding
// would drop the registrations of the temporary paths without removing
// them.
[[noreturn]] void endOutOfMemory() {
    reserve.reset();
    gambix::Console::instance().flush();
    gambix::platform::removeTemporaryPathsNow();
    gambix::platform::writeStandardError("gambix: out of memory\n");
    std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything else, so that no temporary file or folder outlives a
    // run stopped by SIGINT or SIGTERM.
    gambix::platform::installInterruptCleanup();
    reserve = std::make_unique_for_overwrite<char[]>(std::size_t{1} << 20);
    std::set_new_handler(endOutOfMemory);
    try {
        return gambix::runProgram(argc, argv);
    } catch (const std::bad_alloc&) {
        // Thrown without asking the handler first (an array size beyond
        // what can be asked for).
        endOutOfMemory();
    }
}
