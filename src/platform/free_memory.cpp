#include "platform/free_memory.h"

// Any standard header names the C library (__GLIBC__) before it is asked.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace gambix::platform {

void releaseFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void returnFreedMemoryPromptly() {
#if defined(__GLIBC__)
    // Fixed limits: the allocator stops moving them. Blocks under 4 MiB
    // (a chunk of the database, a buffer) stay in the pools, so that
    // reusing them costs no new pages; the free end is given back past
    // 128 KiB, the allocator's own starting figure.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 10);
#endif
}

}  // namespace gambix::platform
