// The process environment.
#pragma once

#include <optional>
#include <string>

namespace gambix::platform {

// The value of an environment variable, or nothing when it is not set.
std::optional<std::string> environmentValue(const char* name);

}  // namespace gambix::platform
