// A pipeline that works on a sequence of items with every thread it is
// given, and still hands the results out one at a time in the sequence's
// order:
//   produce (one at a time, in order) -> work (in parallel) -> consume (one
//   at a time, in order).
// At most `inFlight` items exist at once, each in a slot of its own that is
// reused (with its buffers) by later items, so memory does not grow with
// the length of the sequence.
//
// produce(Item&) fills the next item and returns false when there is none;
// work(Item&, Result&) makes its result (Result is cleared by no one but
// work itself); consume(Item&, Result&) returns false to stop the run: the
// items after it are then neither worked on further nor consumed.
//
// With one thread the stages run in turn on the calling thread, and no
// thread is started. oneTBB's parallel_pipeline runs the stages otherwise:
// its serial_in_order filters give the order, its token limit the bound.
#pragma once

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_pipeline.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

namespace gambix::platform {

template <class Item, class Result, class Produce, class Work, class Consume>
void runOrderedPipeline(int threads, std::size_t inFlight, Produce&& produce, Work&& work,
                        Consume&& consume) {
    if (threads <= 1 || inFlight <= 1) {
        Item item{};
        Result result{};
        while (produce(item)) {
            work(item, result);
            if (!consume(item, result)) return;
        }
        return;
    }
    // Items complete in order (the last stage is serial in order), so when
    // item k + inFlight enters, item k has left its slot. Each result has
    // cache lines of its own: results that shared one would be written by
    // two threads at once (STATS counting into neighbouring slots ran
    // slower at 15 threads than at 8).
    struct alignas(128) Slot {
        Result result{};
    };
    std::vector<Item> items(inFlight);
    std::vector<Slot> results(inFlight);
    std::size_t next = 0;
    std::atomic<bool> stopped{false};
    // The library's own limit is the machine's cores; a run may ask for
    // more threads than that.
    const oneapi::tbb::global_control limit(oneapi::tbb::global_control::max_allowed_parallelism,
                                            static_cast<std::size_t>(threads));
    oneapi::tbb::task_arena arena(threads);
    arena.execute([&] {
        oneapi::tbb::parallel_pipeline(
            inFlight,
            oneapi::tbb::make_filter<void, std::size_t>(
                oneapi::tbb::filter_mode::serial_in_order,
                [&](oneapi::tbb::flow_control& control) -> std::size_t {
                    const std::size_t slot = next % inFlight;
                    if (stopped.load(std::memory_order_relaxed) || !produce(items[slot])) {
                        control.stop();
                        return 0;
                    }
                    ++next;
                    return slot;
                }) &
                oneapi::tbb::make_filter<std::size_t, std::size_t>(
                    oneapi::tbb::filter_mode::parallel,
                    [&](std::size_t slot) {
                        if (!stopped.load(std::memory_order_relaxed))
                            work(items[slot], results[slot].result);
                        return slot;
                    }) &
                oneapi::tbb::make_filter<std::size_t, void>(
                    oneapi::tbb::filter_mode::serial_in_order, [&](std::size_t slot) {
                        if (stopped.load(std::memory_order_relaxed)) return;
                        if (!consume(items[slot], results[slot].result))
                            stopped.store(true, std::memory_order_relaxed);
                    }));
    });
}

}  // namespace gambix::platform
