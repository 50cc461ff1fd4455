#include "platform/standard_error.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace gambix::platform {

void writeStandardError(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::string errorText(int error) { return std::strerror(error); }

}  // namespace gambix::platform
