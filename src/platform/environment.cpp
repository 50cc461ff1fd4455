/*
 * Wraps the C library's calls for environment variables, the process id and signals; a variable
 * set to nothing yields an empty string, not nullopt.
 */
#include "platform/environment.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace gambix::platform {

std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

long processId() { return static_cast<long>(getpid()); }

void ignoreFileSizeLimitSignal() {
#if defined(SIGXFSZ)
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace gambix::platform
