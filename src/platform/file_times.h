// Setting a file's modification time.
#pragma once

#include <cstdint>
#include <string>

#include "platform/failure.h"

namespace gambix::platform {

// Sets the modification time of the file a path names (links followed) to
// a time in nanoseconds since the epoch, as FileStatus gives it; the access
// time becomes the current time.
Done setModifiedTime(const std::string& path, std::int64_t nanoseconds);

}  // namespace gambix::platform
