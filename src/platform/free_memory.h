// Handing memory the program has freed back to the system.
#pragma once

namespace gambix::platform {

// Gives back the free memory the allocator keeps, in every thread's pool:
// work spread over threads that have each freed their buffers otherwise
// leaves each pool at its own high-water mark.
void releaseFreeMemory();

}  // namespace gambix::platform
