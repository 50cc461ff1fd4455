/*
 * Counts the CPUs set in the kernel's affinity mask.
 */
#include "platform/processors.h"

#include <sched.h>

namespace gambix::platform {

int usableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // This also fails when the kernel's mask outgrows cpu_set_t.
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? count : 1;
}

}  // namespace gambix::platform
