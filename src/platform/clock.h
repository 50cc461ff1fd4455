// Time of day and a monotonic clock.
#pragma once

#include <cstdint>

namespace gambix::platform {

// Calendar time in whole seconds.
std::int64_t secondsNow();

// A monotonic clock in milliseconds, for throttling console flushes.
std::int64_t monotonicMilliseconds();

}  // namespace gambix::platform
