// Sorting in runs: the order of std::sort at every memory size, from all
// in memory to runs of a few records merged over several levels, and a run
// that cannot be written.
#include "support/record_sorter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/memory_budget.h"

namespace gambix {
namespace {

bool byText(std::string_view a, std::string_view b) { return a < b; }
// The first two bytes, zero filled: records that share them are compared
// whole (NULs make some of those differ past them).
std::uint64_t firstBytes(std::string_view r) {
    auto byte = [&r](std::size_t k) {
        return k < r.size() ? static_cast<unsigned char>(r[k]) : 0u;
    };
    return std::uint64_t{byte(0)} << 8 | byte(1);
}

TEST(RecordSorter, GivesTheOrderOfASortAtEveryMemorySize) {
    setSpillFolder(::testing::TempDir());
    std::mt19937 rng(5);
    std::vector<std::string> records;
    for (int k = 0; k < 3000; ++k) {
        // Records of 0 to 60 bytes, NULs among them, and many copies.
        std::string record(rng() % 61, '\0');
        for (char& c : record) c = static_cast<char>(rng() % 4 == 0 ? 0 : 'a' + rng() % 3);
        records.push_back(k % 5 == 0 && k > 0 ? records[rng() % k] : record);
    }
    std::vector<std::string> expected = records;
    std::sort(expected.begin(), expected.end());
    // 1 KiB holds a dozen records and merges two runs at a time.
    for (const std::int64_t memory :
         {std::int64_t{1} << 24, std::int64_t{16} << 10, std::int64_t{1024}})
        for (const RecordSorter::KeyOf key : {RecordSorter::KeyOf{nullptr}, &firstBytes})
            for (const bool background : {false, true}) {
                RecordSorter sorter(byText, key, memory);
                if (background) sorter.spillInBackground();
                for (const std::string& r : records) sorter.add(r);
                EXPECT_EQ(sorter.size(), static_cast<std::int64_t>(records.size()));
                ASSERT_TRUE(sorter.startReading().ok()) << memory;
                std::vector<std::string> got;
                std::string_view record;
                while (sorter.next(record)) got.emplace_back(record);
                EXPECT_FALSE(sorter.failure());
                EXPECT_EQ(got, expected) << memory << (background ? " in the background" : "");
            }
    RecordSorter empty(byText, 1024);
    ASSERT_TRUE(empty.startReading().ok());
    std::string_view record;
    EXPECT_FALSE(empty.next(record));
}

TEST(RecordSorter, ARunThatCannotBeWrittenIsHandedBack) {
    const std::string missing = ::testing::TempDir() + "/no-such-folder";
    setSpillFolder(missing);
    for (const bool background : {false, true}) {
        RecordSorter sorter(byText, 1024);
        if (background) sorter.spillInBackground();
        for (int k = 0; k < 200; ++k) sorter.add(std::string(20, static_cast<char>('a' + k % 26)));
        const platform::Done started = sorter.startReading();
        if (started.ok()) {
            ADD_FAILURE() << "no failure" << (background ? " in the background" : "");
            continue;
        }
        EXPECT_TRUE(started.failure().path.starts_with(missing)) << started.failure().path;
    }
    setSpillFolder(".");
}

}  // namespace
}  // namespace gambix
