/*
 * Reads the calendar clock in seconds and a steady clock in milliseconds, whose values serve only
 * for differences.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace gambix::platform {

std::int64_t secondsNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::int64_t monotonicMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace gambix::platform
