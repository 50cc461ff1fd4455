/*
 * Checks how a typed thread count is read and how a set one is kept in range. Typed text that is
 * no whole number of at least one is refused, while a set number is moved to the nearest bound.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <utility>

#include "support/support.h"

namespace gambix {
namespace {

struct CountCase {
    std::string_view typed;
    std::optional<int> threads;
};

TEST(ThreadCount, AWholeNumberOfAtLeastOneCappedToTheMost) {
    // Too large is capped, not refused, even when the digits overflow an integer, as the row of 23
    // nines shows.
    const CountCase cases[] = {
        {"1", 1},
        {"16", 16},
        {"007", 7},
        {"256", mostWorkerThreads},
        {"257", mostWorkerThreads},
        {"100000", mostWorkerThreads},
        {"99999999999999999999999", mostWorkerThreads},
        {"0", std::nullopt},
        {"00", std::nullopt},
        {"-1", std::nullopt},
        {"+4", std::nullopt},
        {"x", std::nullopt},
        {"4x", std::nullopt},
        {"", std::nullopt},
        {" 4", std::nullopt},
        {"4 ", std::nullopt},
        {"1.5", std::nullopt},
    };
    for (const CountCase& c : cases) EXPECT_EQ(parseThreadCount(c.typed), c.threads) << c.typed;
}

TEST(ThreadCount, SetCountsAreKeptWithinOneAndTheMost) {
    const std::pair<int, int> cases[] = {
        {0, 1}, {-3, 1}, {1, 1}, {15, 15}, {100000, mostWorkerThreads}};
    for (const auto& [set, kept] : cases) {
        setWorkerThreads(set);
        EXPECT_EQ(workerThreads(), kept) << set;
    }
    // The count is shared by the process, so it ends at one for later tests; one thread means one
    // chunk in flight.
    setWorkerThreads(1);
    EXPECT_EQ(chunksInFlight(), 1u);
}

}  // namespace
}  // namespace gambix
