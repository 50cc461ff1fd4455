/*
 * Checks the reading and showing of memory sizes and the life of a spill file on disk. Sizes go
 * through tables of typed text and expected bytes, where no value means refused. The spill tests
 * set the folder first, then create, append, finish writing and only then read, in sequence and at
 * an offset. That folder is a setting shared by the whole process, so each of them puts it back to
 * the current folder.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "support/support.h"

namespace gambix {
namespace {

struct SizeCase {
    std::string_view typed;
    std::optional<std::int64_t> bytes;
};

TEST(MemorySize, WholeNumbersWithBinarySuffixesOfAtLeastAMebibyte) {
    constexpr std::int64_t M = 1 << 20;
    // 1023K is 1047552 bytes, 1024 short of the smallest size accepted. 8589934592G is 2^33 times
    // 2^30, or 2^63, one more than a signed 64-bit integer holds: the digits fit, and only the
    // multiplication overflows.
    const SizeCase cases[] = {
        {"16M", 16 * M},
        {"16m", 16 * M},
        {"1G", 1024 * M},
        {"2g", 2048 * M},
        {"1024K", M},
        {"1048576", M},
        {"256M", 256 * M},
        {"1023K", std::nullopt},
        {"0", std::nullopt},
        {"1", std::nullopt},
        {"-5G", std::nullopt},
        {"12Q", std::nullopt},
        {"1.5G", std::nullopt},
        {"G", std::nullopt},
        {"", std::nullopt},
        {" 16M", std::nullopt},
        {"16 M", std::nullopt},
        {"16MB", std::nullopt},
        {"99999999999999999999G", std::nullopt},
        {"8589934592G", std::nullopt},
    };
    for (const SizeCase& c : cases) EXPECT_EQ(parseMemorySize(c.typed), c.bytes) << c.typed;
}

TEST(MemorySize, ShownInTheLargestWholeUnit) {
    EXPECT_EQ(memorySizeText(std::int64_t{1} << 30), "1G");
    EXPECT_EQ(memorySizeText(std::int64_t{16} << 20), "16M");
    // One and a half mebibytes is no whole number of M, so it stays in K; the next size, a
    // mebibyte plus one byte, fits no unit and is shown in bytes.
    EXPECT_EQ(memorySizeText(std::int64_t{1536} << 10), "1536K");
    EXPECT_EQ(memorySizeText(1048577), "1048577");
}

TEST(SpillFile, ReadsBackWhatWasWrittenAndLeavesNothingBehind) {
    const std::string folder = testing::TempDir() + "spill-test";
    platform::removeTree(folder);
    ASSERT_TRUE(platform::makeDirectory(folder).ok());
    setSpillFolder(folder);
    // Declared outside the block so that the path can still be looked up once the SpillFile is
    // destroyed.
    std::string path;
    {
        SpillFile file;
        ASSERT_TRUE(file.create().ok());
        path = file.path();
        EXPECT_EQ(path.rfind(folder, 0), 0u);
        // More than one write buffer, in pieces of odd sizes.
        std::vector<std::uint32_t> values(3'000'000);
        // The multiplier is odd, so all values differ modulo 2^32 and a lost, repeated or swapped
        // piece shows as a wrong value.
        for (std::size_t k = 0; k < values.size(); ++k)
            values[k] = static_cast<std::uint32_t>(k * 2654435761u);
        for (std::size_t k = 0; k < values.size(); k += 777) {
            // 3000000 is 3861 pieces of 777 and 3 more, so the last append is 12 bytes.
            const std::size_t n = std::min<std::size_t>(777, values.size() - k);
            file.append(values.data() + k, n * sizeof(std::uint32_t));
        }
        ASSERT_TRUE(file.finishWriting().ok());
        EXPECT_EQ(file.size(), static_cast<std::int64_t>(values.size() * sizeof(std::uint32_t)));
        SpillReader reader(file, 10000);
        std::uint32_t value = 0;
        std::size_t k = 0;
        while (reader.read(&value, sizeof value)) {
            ASSERT_EQ(value, values[k]) << k;
            ++k;
        }
        EXPECT_EQ(k, values.size());
        EXPECT_FALSE(reader.failure());
        std::uint32_t at = 0;
        auto got = file.readAt(&at, sizeof at, 4 * 1234567);
        ASSERT_TRUE(got.ok());
        ASSERT_EQ(*got, sizeof at);
        EXPECT_EQ(at, values[1234567]);
        EXPECT_TRUE(platform::fileStatus(path).value().has_value());
    }
    EXPECT_FALSE(platform::fileStatus(path).value().has_value());
    setSpillFolder(".");
    platform::removeTree(folder);
}

TEST(SpillFile, AFolderThatCannotBeWrittenIsAFailureNamingIt) {
    setSpillFolder("/nonexistent-gambix-folder");
    SpillFile file;
    const platform::Done made = file.create();
    ASSERT_FALSE(made.ok());
    EXPECT_NE(made.failure().path.find("/nonexistent-gambix-folder"), std::string::npos);
    EXPECT_FALSE(file.exists());
    setSpillFolder(".");
}

}  // namespace
}  // namespace gambix
