// The fast sort order against a literal binary insertion sort.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "index/index.h"
#include "support_files/literal_reference.h"

namespace gambix {
namespace {

using testing::literalInsertionOrder;

PGIEntry randomEntry(std::mt19937& rng, int variety) {
    auto pick = [&](std::initializer_list<const char*> values) {
        std::uniform_int_distribution<int> d(
            0, std::min<int>(variety, static_cast<int>(values.size())) - 1);
        return std::string(values.begin()[d(rng)]);
    };
    PGIEntry e;
    e.setTags(pick({"", "Anna", "An", "Bob", "anna", "Annabel"}), pick({"", "Carl", "Ca", "Dora"}),
              pick({"", "B20", "B2", "A00", "E99"}), pick({"", "Here", "There"}),
              pick({"", "Open", "Cup"}),
              pick({"", "????.??.??", "2001.01.01", "2001", "1999.12.31"}), pick({"", "1", "2"}),
              pick({"1-0", "0-1", "*"}));
    return e;
}

TEST(BinaryInsertionOrder, MatchesTheLiteralSortOnRandomDatabases) {
    std::mt19937 rng(20240601);
    for (int variety = 1; variety <= 6; ++variety) {
        for (int round = 0; round < 600; ++round) {
            std::uniform_int_distribution<int> size(0, round % 10 == 0 ? 700 : 90);
            std::vector<PGIEntry> entries(static_cast<std::size_t>(size(rng)));
            for (auto& e : entries) e = randomEntry(rng, variety);
            // Plant copies of earlier entries (same header, other result).
            for (std::size_t k = 1; k < entries.size(); k += 7) {
                entries[k] = entries[rng() % k];
                entries[k].result.set("1/2-1/2");
            }
            ASSERT_EQ(binaryInsertionOrder(entries), literalInsertionOrder(entries))
                << "variety " << variety << " round " << round << " size " << entries.size();
        }
    }
}

// Large enough that every step of the sort is shared out among threads;
// few distinct values make long runs of equal keys, whose members are
// copies of one another (same header) or not.
TEST(BinaryInsertionOrder, EveryThreadCountGivesTheLiteralOrder) {
    std::mt19937 rng(7);
    for (int variety : {1, 3, 6}) {
        std::vector<PGIEntry> entries(40000);
        for (auto& e : entries) e = randomEntry(rng, variety);
        for (std::size_t k = 1; k < entries.size(); k += 5) {
            entries[k] = entries[rng() % k];
            entries[k].result.set("1/2-1/2");
        }
        const std::vector<std::uint32_t> literal = literalInsertionOrder(entries);
        for (int threads : {1, 2, 16}) {
            EXPECT_EQ(binaryInsertionOrder(entries, {}, threads), literal)
                << "variety " << variety << " threads " << threads;
        }
    }
}

TEST(BinaryInsertionOrder, EqualKeysEndInReverseReadingOrderUnlessASameHeaderIsProbed) {
    auto make = [](const char* event, const char* site = "") {
        PGIEntry e;
        e.setTags("W", "B", "A00", site, event, "2000", "", "");
        return e;
    };
    // Same key, different Event: reverse order of reading.
    EXPECT_EQ(binaryInsertionOrder(std::vector<PGIEntry>{make("1"), make("2"), make("3")}),
              (std::vector<std::uint32_t>{2, 1, 0}));
    // A copy of the first entry whose search probes it lands right before
    // it: after 1, 2 and a greater key the slots hold 2, 1, greater; the
    // copy's first probe (slot 1) meets entry 1.
    PGIEntry greater = make("9");
    greater.eco.set("B00");
    EXPECT_EQ(binaryInsertionOrder(std::vector<PGIEntry>{make("1"), make("2"), greater, make("1")}),
              (std::vector<std::uint32_t>{1, 3, 0, 2}));
    // Without that probe it goes before the whole run.
    EXPECT_EQ(
        binaryInsertionOrder(std::vector<PGIEntry>{make("1"), make("2"), make("3"), make("1")}),
        (std::vector<std::uint32_t>{3, 2, 1, 0}));
}

TEST(BinaryInsertionOrder, ReportsProgressEveryTwoHundredInsertions) {
    std::vector<PGIEntry> entries(650);
    std::vector<std::int64_t> seen;
    for (int threads : {1, 16}) {
        seen.clear();
        binaryInsertionOrder(
            entries, [&](std::int64_t i) { seen.push_back(i); }, threads);
        EXPECT_EQ(seen, (std::vector<std::int64_t>{200, 400, 600})) << threads;
    }
}

}  // namespace
}  // namespace gambix
