// runOrderedPipeline: results come out in the items' order whatever order
// the work finishes in, a consume that says stop stops the run, and no
// more than inFlight items are alive at once, each in a slot no other
// living item holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace gambix {
namespace {

enum class Stage { free, produced, worked };

struct Item {
    int number = -1;
    Stage stage = Stage::free;
};

struct Result {
    int number = -1;
    long square = 0;
};

// What one run saw; the stages record it, the test looks at it after.
struct Seen {
    std::vector<int> consumed;  // numbers in the order consume met them
    std::atomic<int> produced{0};
    std::atomic<int> alive{0};
    std::atomic<int> mostAlive{0};
    std::atomic<int> misplaced{0};  // a slot met in a stage it should not be in
    std::atomic<int> wrong{0};      // a result that is not its item's
    std::mutex threadsLock;
    std::set<std::thread::id> workers;
    std::set<const void*> slots;
    std::vector<int> finished;  // numbers in the order their work ended
};

// Work that takes longer for some items than for those after them, so that
// with several threads later items finish first.
void unevenWork(int number) {
    if (number % 7 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (number % 5 == 1) std::this_thread::sleep_for(std::chrono::microseconds(300));
}

// Runs items 0 .. count-1 through the pipeline; consume stops after item
// stopAfter (never when negative).
void runItems(Seen& run, int threads, std::size_t inFlight, int count, int stopAfter = -1) {
    platform::runOrderedPipeline<Item, Result>(
        threads, inFlight,
        [&](Item& item) {
            if (run.produced.load() == count) return false;
            if (item.stage != Stage::free) ++run.misplaced;
            item.number = run.produced++;
            item.stage = Stage::produced;
            run.slots.insert(&item);
            const int alive = ++run.alive;
            run.mostAlive.store(std::max(run.mostAlive.load(), alive));
            return true;
        },
        [&](Item& item, Result& result) {
            if (item.stage != Stage::produced) ++run.misplaced;
            unevenWork(item.number);
            result.number = item.number;
            result.square = static_cast<long>(item.number) * item.number;
            item.stage = Stage::worked;
            const std::lock_guard<std::mutex> lock(run.threadsLock);
            run.workers.insert(std::this_thread::get_id());
            run.finished.push_back(item.number);
        },
        [&](Item& item, Result& result) {
            if (item.stage != Stage::worked) ++run.misplaced;
            if (result.number != item.number ||
                result.square != static_cast<long>(item.number) * item.number)
                ++run.wrong;
            run.consumed.push_back(item.number);
            item.stage = Stage::free;
            --run.alive;
            return item.number != stopAfter;
        });
}

std::vector<int> numbersUpTo(int last) {
    std::vector<int> numbers;
    for (int n = 0; n <= last; ++n) numbers.push_back(n);
    return numbers;
}

struct PipelineCase {
    int threads;
    std::size_t inFlight;
};

class OrderedPipeline : public ::testing::TestWithParam<PipelineCase> {};

TEST_P(OrderedPipeline, ConsumesEveryResultInOrderWithAtMostInFlightAlive) {
    const auto [threads, inFlight] = GetParam();
    Seen run;
    runItems(run, threads, inFlight, 300);
    EXPECT_EQ(run.consumed, numbersUpTo(299));
    EXPECT_EQ(run.misplaced.load(), 0);
    EXPECT_EQ(run.wrong.load(), 0);
    EXPECT_LE(run.mostAlive.load(), static_cast<int>(inFlight));
    EXPECT_LE(run.slots.size(), inFlight);
    if (threads == 1) {
        // No thread is started: the work runs where the call was made.
        EXPECT_EQ(run.workers, std::set<std::thread::id>{std::this_thread::get_id()});
    } else if (inFlight > 1) {
        // The work really ran side by side, and out of order.
        EXPECT_GT(run.mostAlive.load(), 1);
        EXPECT_FALSE(std::is_sorted(run.finished.begin(), run.finished.end()));
    }
}

TEST_P(OrderedPipeline, ConsumeSayingStopEndsTheRun) {
    const auto [threads, inFlight] = GetParam();
    for (const int stopAfter : {0, 1, 57, 299}) {
        Seen run;
        runItems(run, threads, inFlight, 300, stopAfter);
        EXPECT_EQ(run.consumed, numbersUpTo(stopAfter)) << stopAfter;
        EXPECT_EQ(run.wrong.load(), 0);
        // Items already made when the stop came are dropped, no others made.
        EXPECT_LE(run.produced.load(), stopAfter + 1 + static_cast<int>(inFlight)) << stopAfter;
    }
}

TEST_P(OrderedPipeline, NoItemsConsumesNothing) {
    const auto [threads, inFlight] = GetParam();
    Seen run;
    runItems(run, threads, inFlight, 0);
    EXPECT_TRUE(run.consumed.empty());
}

INSTANTIATE_TEST_SUITE_P(Threads, OrderedPipeline,
                         ::testing::Values(PipelineCase{1, 1}, PipelineCase{1, 8},
                                           PipelineCase{2, 4}, PipelineCase{2, 1},
                                           PipelineCase{16, 32}, PipelineCase{16, 3}),
                         [](const auto& p) {
                             return std::to_string(p.param.threads) + "threads_" +
                                    std::to_string(p.param.inFlight) + "inFlight";
                         });

}  // namespace
}  // namespace gambix
