#include "platform/standard_output.h"

#include <unistd.h>

#include <cerrno>

#include "platform/descriptor_io.h"

namespace gambix::platform {

int writeStandardOutput(const char* data, std::size_t n) {
    if (writeFully(STDOUT_FILENO, data, n)) return 0;
    // A write that made no progress leaves errno as it was; name it still.
    return errno != 0 ? errno : EIO;
}

bool standardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

}  // namespace gambix::platform
