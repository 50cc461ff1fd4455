#include "platform/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace gambix::platform {

namespace {

bool writeAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        ssize_t put = ::write(fd, data, n);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

int writeStandardOutput(const char* data, std::size_t n) {
    return writeAll(STDOUT_FILENO, data, n) ? 0 : errno;
}

void reportStandardOutputFailure(int error) {
    const std::string line = std::string("gambix: standard output: ") + std::strerror(error) + "\n";
    writeAll(STDERR_FILENO, line.data(), line.size());
}

bool standardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

}  // namespace gambix::platform
