/*
 * Sends bytes to descriptors 1 and 2 through writeFully, and asks isatty whether either one is a
 * terminal.
 */
#include "platform/standard_output.h"

#include <unistd.h>

#include "platform/descriptor_io.h"

namespace gambix::platform {

Done writeStandardOutput(const char* data, std::size_t n) {
    Done written = writeFully(STDOUT_FILENO, data, n);
    // Only the error number is taken from the inner failure; the operation and the stream's name
    // are set here.
    if (!written) return Failure{written.failure().error, "write", "standard output", ""};
    return written;
}

bool standardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

Done writeStandardErrorBytes(const char* data, std::size_t n) {
    Done written = writeFully(STDERR_FILENO, data, n);
    if (!written) return Failure{written.failure().error, "write", "standard error", ""};
    return written;
}

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace gambix::platform
