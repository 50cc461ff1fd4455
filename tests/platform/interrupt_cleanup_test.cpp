// A run stopped by SIGINT or SIGTERM in the middle of an extraction: the
// extraction folder goes, with what it holds, and the process ends by the
// signal. The archive is a FIFO fed with one whole entry and the start of
// the next, so gambix is sure to be extracting when the signal comes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "support_files/test_support.h"
#include "support_files/zip_writer.h"

extern char** environ;

namespace gambix {
namespace {

namespace fs = std::filesystem;

bool waitFor(const fs::path& path) {
    for (int i = 0; i < 1000; ++i) {
        if (fs::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// What a run that must end at once (memory ran out) removes itself.
TEST(TemporaryPaths, RemovedNowWithWhatTheyHold) {
    testing::TempDir dir;
    const std::string folder = dir.file("made");
    platform::TemporaryPath made = platform::TemporaryPath::create(folder, [&] {
        fs::create_directory(folder);
        testing::writeFile(folder + "/inside.pgn", "[Event \"a\"]\n");
        return true;
    });
    ASSERT_TRUE(made.registered());
    platform::removeTemporaryPathsNow();
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(made.registered());
}

class StoppedExtraction : public ::testing::TestWithParam<int> {};

TEST_P(StoppedExtraction, RemovesTheExtractionFolderAndEndsByTheSignal) {
    const int signal = GetParam();
    testing::TempDir dir;
    const fs::path workspace = dir.path() / "tmp";
    fs::create_directory(workspace);
    ASSERT_TRUE(testing::writeZip(
        dir.file("whole.zip"),
        {{"a/b.pgn", "[White \"A\"]\n\n1. e4 1-0\n"}, {"c.pgn", std::string(4096, 'c')}}));
    const std::string zip = testing::readFile(dir.file("whole.zip"));
    // The bytes up to the second entry's local header, and a few of it.
    const std::size_t second = zip.find("PK\x03\x04", 4);
    ASSERT_NE(second, std::string::npos);
    const std::string part = zip.substr(0, second + 10);
    const std::string fifo = dir.file("db.zip");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string binary = GAMBIX_BINARY, stats = "-s", archive = fifo;
    char* argv[] = {binary.data(), stats.data(), archive.data(), nullptr};
    std::vector<char*> env;
    std::string tmpVar = "TMP=" + workspace.string();
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string_view(*e).starts_with("TMP=")) continue;
        env.push_back(*e);
    }
    env.push_back(tmpVar.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, env.data()), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Opening blocks until gambix opens the archive for reading.
    const int writer = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, part.data(), part.size()), static_cast<ssize_t>(part.size()));
    const bool extracting = waitFor(workspace / "UNZIP0" / "a" / "b.pgn");
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    close(writer);

    EXPECT_TRUE(extracting);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_TRUE(fs::is_empty(workspace)) << fs::directory_iterator(workspace)->path();
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedExtraction, ::testing::Values(SIGINT, SIGTERM));

}  // namespace
}  // namespace gambix
