// Setting a file's modification time.
#pragma once

#include <cstdint>
#include <string>

namespace gambix::platform {

// Sets the modification time of the file a path names (links followed) to
// a time in nanoseconds since the epoch, as FileStatus gives it; the access
// time becomes the current time. False, with the system's error number in
// *error when given, on failure.
bool setModifiedTime(const std::string& path, std::int64_t nanoseconds, int* error = nullptr);

}  // namespace gambix::platform
