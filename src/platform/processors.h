// The processors this process may run on.
#pragma once

namespace gambix::platform {

// How many CPUs the process may be scheduled on (its affinity mask, which a
// container or taskset narrows); at least 1.
int usableProcessors();

}  // namespace gambix::platform
