#include "platform/standard_output.h"

#include <unistd.h>

#include <cerrno>

namespace gambix::platform {

void writeStandardOutput(const char* data, std::size_t n) {
    while (n > 0) {
        ssize_t put = ::write(STDOUT_FILENO, data, n);
        if (put < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += put;
        n -= static_cast<std::size_t>(put);
    }
}

bool standardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

}  // namespace gambix::platform
