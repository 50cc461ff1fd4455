// Sorting with every thread a command is given. The order is that of
// std::sort with the same comparison; a comparison that leaves ties must
// break them itself where the order of equal elements matters.
#pragma once

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_sort.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <iterator>

namespace gambix::platform {

template <class Iterator, class Compare>
void parallelSort(int threads, Iterator first, Iterator last, Compare compare) {
    // Below this many elements the threads cost more than they save.
    constexpr std::ptrdiff_t worthThreads = 4096;
    if (threads <= 1 || std::distance(first, last) < worthThreads) {
        std::sort(first, last, compare);
        return;
    }
    // The library's own limit is the machine's cores; a run may ask for
    // more threads than that.
    const oneapi::tbb::global_control limit(oneapi::tbb::global_control::max_allowed_parallelism,
                                            static_cast<std::size_t>(threads));
    oneapi::tbb::task_arena arena(threads);
    arena.execute([&] { oneapi::tbb::parallel_sort(first, last, compare); });
}

}  // namespace gambix::platform
