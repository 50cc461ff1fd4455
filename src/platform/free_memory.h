// Handing memory the program has freed back to the system.
#pragma once

namespace gambix::platform {

// Gives back the free memory the allocator keeps, in every thread's pool:
// work spread over threads that have each freed their buffers otherwise
// leaves each pool at its own high-water mark.
void releaseFreeMemory();

// From now on, large blocks are mapped apart and handed back as they are
// freed, and each thread's pool gives back its free end as soon as it is
// more than a little. Left to itself the allocator raises both limits to
// the largest block freed so far (up to 32 MiB, kept 64 MiB), in every
// thread's pool: after work spread over many threads that is hundreds of
// MiB held free, on top of what the next piece of work takes.
void returnFreedMemoryPromptly();

}  // namespace gambix::platform
