// The process environment.
#pragma once

#include <optional>
#include <string>

namespace gambix::platform {

// The value of an environment variable, or nothing when it is not set.
std::optional<std::string> environmentValue(const char* name);

// The id of this process.
long processId();

// Makes a write past the process's file size limit fail as a write error
// (reported like a full disk) instead of ending the process unannounced.
void ignoreFileSizeLimitSignal();

}  // namespace gambix::platform
