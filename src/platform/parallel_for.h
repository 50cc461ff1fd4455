// Work on the numbers 0 .. count - 1 shared out among every thread a
// command is given: body(begin, end) is called for ranges that together
// cover them once each, several at a time on different threads, in no
// order. body must touch nothing that another range's call touches.
#pragma once

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <cstddef>

namespace gambix::platform {

// Ranges hold about `grain` numbers each (from half of it to all of it);
// with one thread, or no more than `grain` numbers, body is called once on
// the calling thread with the whole.
template <class Body>
void parallelFor(int threads, std::size_t count, std::size_t grain, Body&& body) {
    if (count == 0) return;
    if (threads <= 1 || count <= grain) {
        body(std::size_t{0}, count);
        return;
    }
    // The library's own limit is the machine's cores; a run may ask for
    // more threads than that.
    const oneapi::tbb::global_control limit(oneapi::tbb::global_control::max_allowed_parallelism,
                                            static_cast<std::size_t>(threads));
    oneapi::tbb::task_arena arena(threads);
    arena.execute([&] {
        oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::size_t>(0, count, grain),
                                  [&](const oneapi::tbb::blocked_range<std::size_t>& range) {
                                      body(range.begin(), range.end());
                                  });
    });
}

}  // namespace gambix::platform
