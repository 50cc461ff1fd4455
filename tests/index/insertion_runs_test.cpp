// The sort in runs on disk against the sort in memory, and an index build
// whose runs do not fit the memory budget or the disk.
#include "index/insertion_runs.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "commands/databases/databases.h"
#include "index/index.h"
#include "support/support.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

using testing::ConsoleCapture;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Sets the memory budget and the spill folder for one test.
class SortSettings {
  public:
    SortSettings(std::int64_t budget, const std::string& folder) {
        setMemoryBudget(budget);
        setSpillFolder(folder);
    }
    ~SortSettings() {
        setMemoryBudget(defaultMemoryBudget);
        setSpillFolder(".");
    }
    SortSettings(const SortSettings&) = delete;
    SortSettings& operator=(const SortSettings&) = delete;
};

std::size_t filesIn(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator()));
}

// Few sort keys, so that each has many members, some of them with the same
// header as earlier ones (same Site, Event and Round) and some not; each
// entry's gameStart is its number in reading order.
std::vector<PGIEntry> crowdedEntries(std::mt19937& rng, std::size_t count, int keys) {
    std::vector<PGIEntry> entries(count);
    for (std::size_t k = 0; k < count; ++k) {
        const auto key = static_cast<int>(rng() % static_cast<unsigned>(keys));
        const std::string site[] = {"Here", "There", ""};
        entries[k].setTags(key % 2 ? "Anna" : "Bob", "Carl", key % 3 ? "B20" : "A00",
                           site[rng() % 3], rng() % 4 ? "Open" : "Cup",
                           key % 5 ? "2001.01.01" : "????.??.??", rng() % 2 ? "1" : "2", "*");
        entries[k].gameStart = static_cast<std::int32_t>(k);
    }
    return entries;
}

void addRuns(InsertionRuns& runs, std::span<const PGIEntry> entries, std::size_t runEntries) {
    for (std::size_t first = 0; first < entries.size(); first += runEntries) {
        const auto run = entries.subspan(first, std::min(runEntries, entries.size() - first));
        std::vector<PGIEntry> taken(run.begin(), run.end());
        runs.addRun(taken);
        EXPECT_TRUE(taken.empty());
    }
    runs.finishRuns();
}

// The reading numbers of the entries as the merge puts them, each at its
// place; a place put twice or never shows as a number out of order.
platform::Result<std::vector<std::uint32_t>> orderOf(InsertionRuns& runs, std::size_t count) {
    std::vector<std::uint32_t> order(count, 0xFFFFFFFFu);
    std::mutex mutex;
    const platform::Done merged =
        runs.merge([&](std::int64_t first, std::span<const PGIEntry> block) {
            const std::lock_guard lock(mutex);
            for (std::size_t k = 0; k < block.size(); ++k) {
                const auto at = static_cast<std::size_t>(first) + k;
                if (at >= order.size()) order.resize(at + 1, 0xFFFFFFFFu);
                EXPECT_EQ(order[at], 0xFFFFFFFFu) << "place " << at << " put twice";
                order[at] = static_cast<std::uint32_t>(block[k].gameStart);
            }
        });
    if (!merged) return merged.failure();
    return order;
}

std::vector<std::uint32_t> mergedOrder(std::span<const PGIEntry> entries, RunLimits limits,
                                       int threads) {
    InsertionRuns runs(limits, threads);
    addRuns(runs, entries, limits.runEntries);
    auto order = orderOf(runs, entries.size());
    EXPECT_TRUE(order.ok()) << (order ? "" : order.failure().text());
    return order ? *order : std::vector<std::uint32_t>();
}

TEST(InsertionRuns, TheMergeOfRunsGivesTheInsertionOrder) {
    TempDir dir;
    const SortSettings settings(defaultMemoryBudget, dir.path().string());
    std::mt19937 rng(2026);
    // Room for thousands of a key's entries, or for a few dozen, so that
    // the larger keys keep their entries in a file while they are placed.
    for (const std::int64_t groupBytes : {std::int64_t{1} << 20, std::int64_t{4000}}) {
        for (const std::size_t runEntries : {1, 2, 3, 7, 50}) {
            for (const int keys : {1, 3, 12}) {
                if (keys == 1 && groupBytes < 5000) continue;  // one key of all: too many
                const std::vector<PGIEntry> entries = crowdedEntries(rng, 150, keys);
                // Ranges of the merge as small as a few entries: the keys
                // are then merged on several threads, each from its own
                // place on, or on one.
                for (const int threads : {1, 4}) {
                    const RunLimits limits{runEntries, 1 << 20, groupBytes, 0, 8};
                    EXPECT_EQ(mergedOrder(entries, limits, threads), binaryInsertionOrder(entries))
                        << "run " << runEntries << ", " << keys << " keys, group " << groupBytes
                        << ", " << threads << " threads";
                }
            }
        }
    }
    EXPECT_EQ(filesIn(dir.path()), 0u);
}

// The writer hands the entries it held for a sort in memory as one piece
// and the rest a run at a time: the piece is made into runs of runEntries,
// and the order is the same. finishRuns tells every entry made, once.
TEST(InsertionRuns, AFirstPieceBeyondARunIsMadeIntoSeveralRuns) {
    TempDir dir;
    const SortSettings settings(defaultMemoryBudget, dir.path().string());
    std::mt19937 rng(77);
    const std::vector<PGIEntry> entries = crowdedEntries(rng, 200, 5);
    for (const int threads : {1, 3}) {
        InsertionRuns runs(RunLimits{20, 1 << 20, 1 << 20, 90}, threads);
        std::vector<PGIEntry> first(entries.begin(), entries.begin() + 90);
        runs.addRun(first);
        for (std::size_t at = 90; at < entries.size(); at += 20) {
            std::vector<PGIEntry> run(
                entries.begin() + static_cast<std::ptrdiff_t>(at),
                entries.begin() + static_cast<std::ptrdiff_t>(std::min(at + 20, entries.size())));
            runs.addRun(run);
        }
        std::int64_t made = 0;
        runs.finishRuns([&made](std::int64_t more) { made += more; });
        EXPECT_EQ(made, 200) << threads << " threads";
        EXPECT_EQ(runs.runCount(), 5u + 6u) << threads << " threads";
        auto order = orderOf(runs, entries.size());
        ASSERT_TRUE(order.ok());
        EXPECT_EQ(*order, binaryInsertionOrder(entries)) << threads << " threads";
    }
}

TEST(InsertionRuns, AKeyTooLargeForTheMemoryIsNoOrder) {
    TempDir dir;
    const SortSettings settings(defaultMemoryBudget, dir.path().string());
    std::mt19937 rng(5);
    const std::vector<PGIEntry> entries = crowdedEntries(rng, 300, 1);
    InsertionRuns runs(RunLimits{40, 1 << 20, 2000}, 1);
    addRuns(runs, entries, 40);
    EXPECT_EQ(runs.runCount(), 8u);
    EXPECT_FALSE(runs.merge([](std::int64_t, std::span<const PGIEntry>) {}).ok());
    EXPECT_TRUE(runs.memoryTooSmall());
}

std::string sameKeyGames(int n, bool numbered) {
    std::string text;
    for (int k = 0; k < n; ++k) {
        text += "[White \"P" + (numbered ? std::to_string(k % 500) : std::string()) +
                "\"]\n[Round \"" + std::to_string(k % 3) + "\"]\n\n1. e4 *\n\n";
    }
    return text;
}

std::string indexOf(const std::string& pgn) {
    ConsoleCapture capture;
    PGNIndexWriter index(pgn);
    EXPECT_TRUE(generateIndex(index));
    return readFile(indexPathFor(pgn));
}

// The smallest budget makes runs of some thousand entries: 5000 games are
// several runs, and the index is byte for byte the one sorted in memory.
TEST(IndexRuns, AnIndexSortedInRunsIsTheOneSortedInMemory) {
    TempDir dir;
    const std::string pgn = dir.file("db.pgn");
    writeFile(pgn, sameKeyGames(5000, true));
    const std::string inMemory = indexOf(pgn);
    std::filesystem::create_directory(dir.file("spill"));
    const SortSettings settings(leastMemoryBudget, dir.file("spill"));
    ASSERT_GT(5000u, runLimitsFor(leastMemoryBudget).runEntries * 2);
    EXPECT_EQ(indexOf(pgn), inMemory);
    EXPECT_EQ(filesIn(dir.file("spill")), 0u);
}

TEST(IndexRuns, AKeyBeyondTheBudgetIsRefusedAndTheOldIndexStays) {
    TempDir dir;
    const std::string pgn = dir.file("db.pgn");
    writeFile(pgn, sameKeyGames(3, false));
    const std::string old = indexOf(pgn);
    // Some 13000 games of one sort key: more than the budget can place.
    writeFile(pgn, sameKeyGames(13000, false));
    std::filesystem::create_directory(dir.file("spill"));
    const SortSettings settings(leastMemoryBudget, dir.file("spill"));
    ConsoleCapture capture;
    {
        PGNIndexWriter index(pgn);
        ASSERT_TRUE(index.ready());
        EXPECT_FALSE(generateIndex(index));
    }
    EXPECT_EQ(capture.text().find("entries written"), std::string::npos) << capture.text();
    EXPECT_TRUE(capture.errors().empty()) << capture.errors();
    EXPECT_NE(capture.text().find("Error: the memory budget 1M is too small for this database.\n"),
              std::string::npos)
        << capture.text();
    EXPECT_EQ(capture.exitStatus(), 1);
    EXPECT_EQ(readFile(indexPathFor(pgn)), old);
    EXPECT_EQ(filesIn(dir.path()), 3u);  // db.pgn, db.pgi, spill
    EXPECT_EQ(filesIn(dir.file("spill")), 0u);
}

TEST(IndexRuns, AFailedRunWriteLeavesTheOldIndexAndNoRunFile) {
    TempDir dir;
    const std::string pgn = dir.file("db.pgn");
    writeFile(pgn, sameKeyGames(3, true));
    const std::string old = indexOf(pgn);
    writeFile(pgn, sameKeyGames(5000, true));
    const std::string spill = dir.file("spill");
    std::filesystem::create_directory(spill);
    const SortSettings settings(leastMemoryBudget, spill);
    ConsoleCapture capture;
    {
        // A file size limit of 64 kB, as a full disk would cut the write:
        // the first run is some 180 kB, the index not yet written.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 65536;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        PGNIndexWriter index(pgn);
        ASSERT_TRUE(index.ready());
        const bool written = generateIndex(index);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        EXPECT_FALSE(written);
    }
    EXPECT_NE(capture.text().find("Sorting index list  (Using BinarySort algorithm)...\nError "
                                  "writing " +
                                  toUpper(spill) + "/GAMBIX-RUN."),
              std::string::npos)
        << capture.text();
    EXPECT_EQ(capture.text().find("successfully completed"), std::string::npos) << capture.text();
    EXPECT_NE(capture.errors().find(".tmp: File too large\n"), std::string::npos)
        << capture.errors();
    EXPECT_EQ(capture.exitStatus(), 1);
    EXPECT_EQ(readFile(indexPathFor(pgn)), old);
    EXPECT_EQ(filesIn(dir.path()), 3u);  // db.pgn, db.pgi, spill
    EXPECT_EQ(filesIn(spill), 0u);
}

}  // namespace
}  // namespace gambix
