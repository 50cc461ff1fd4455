/*
 * Splits a nanosecond count into the seconds and remainder utimensat takes, and sets both times in
 * one call.
 */
#include "platform/file_times.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace gambix::platform {

Done setModifiedTime(const std::string& path, std::int64_t nanoseconds) {
    constexpr std::int64_t perSecond = 1000000000;
    std::int64_t seconds = nanoseconds / perSecond;
    std::int64_t rest = nanoseconds % perSecond;
    // Division rounds towards zero, but tv_nsec must not be negative: -1 splits into 0 and -1,
    // corrected to -1 s and 999999999 ns.
    if (rest < 0) {  // a time before the epoch
        rest += perSecond;
        --seconds;
    }
    struct timespec times[2] = {};
    times[0].tv_nsec = UTIME_NOW;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = static_cast<long>(rest);
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        return systemFailure(errno, "set the time of", path);
    return {};
}

}  // namespace gambix::platform
