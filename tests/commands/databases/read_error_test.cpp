#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "commands/databases/databases.h"
#include "commands/files/files.h"
#include "commands/indexing/indexing.h"
#include "commands/replay/replay.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

// A file that opens but whose first read fails: Linux refuses to read a
// process's memory at offset 0 (EIO). Every command that reads a database
// in sequence ends with what it read, tells the reason and fails, on one
// thread or several.
TEST(ReadErrors, AReadErrorInsideAFileFailsTheRunWithItsReason) {
    const std::string path = "/proc/self/mem";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path << " here";
    testing::TempDir dir;
    const std::string ws = dir.path().string();
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"STATS", [&] { statsCommand(testing::commandContext(ws), DatabasePath(path)); }},
        {"LIST", [&] { listCommand(testing::commandContext(ws), DatabasePath(path)); }},
        {"count", [&] { countGames(testing::commandContext(ws), DatabasePath(path)); }},
        {"test", [&] { testMoveReplay(DatabasePath(path), dir.file("out.txt")); }},
    };
    for (const int threads : {1, 2, 16}) {
        setWorkerThreads(threads);
        for (const auto& [name, run] : commands) {
            testing::ConsoleCapture capture;
            run();
            EXPECT_EQ(capture.errors(), "gambix: /proc/self/mem: Input/output error\n")
                << name << " on " << threads << " threads";
            EXPECT_EQ(capture.exitStatus(), 1) << name << " on " << threads << " threads";
        }
    }
    setWorkerThreads(1);
}

}  // namespace
}  // namespace gambix
