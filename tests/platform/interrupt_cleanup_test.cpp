// A run stopped by SIGINT, SIGTERM or SIGHUP, or whose standard output
// pipe loses its reader, in the middle of its work: every temporary folder
// and file goes, with what it holds, an output being replaced stays as it
// was, and the process ends by the signal (SIGPIPE for the closed pipe)
// without a word. SIGKILL leaves the output as it was too, at worst with a
// temporary file beside it. Two runs that write the same output at once
// leave one run's whole result, never a mix.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

INSTANTIATE_TEST_SUITE_P(Signals, StoppedExtraction, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

// gambix with standard output into a pipe and standard error into a file,
// the workspace TMP set.
struct Spawned {
    pid_t pid = 0;
    int output = -1;  // the pipe's reading end
};

Spawned spawnGambix(std::vector<std::string> arguments, const std::string& workspace,
                    const std::string& errors) {
    Spawned run;
    int ends[2];
    if (pipe(ends) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    arguments.insert(arguments.begin(), GAMBIX_BINARY);
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> env;
    std::string tmpVar = "TMP=" + workspace;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string_view(*e).starts_with("TMP=")) continue;
        env.push_back(*e);
    }
    env.push_back(tmpVar.data());
    env.push_back(nullptr);
    if (posix_spawn(&run.pid, GAMBIX_BINARY, &actions, nullptr, argv.data(), env.data()) != 0)
        run.pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    run.output = ends[0];
    return run;
}

// Waits until the pipe nobody reads is full: gambix is then held in the
// middle of its run, writing out its console (which it does every 64 KiB).
bool waitUntilHeld(int output) {
    const int capacity = fcntl(output, F_GETPIPE_SZ);
    for (int i = 0; i < 3000; ++i) {
        int queued = 0;
        if (ioctl(output, FIONREAD, &queued) == 0 && queued >= capacity) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Reads the pipe to its end, which lets the run go on and finish.
void drain(int output) {
    char buffer[65536];
    while (read(output, buffer, sizeof buffer) > 0) {
    }
}

// Games enough for a console of more than 64 KiB: player lines of FILTER,
// progress lines of INDEX.
std::string manyGames(int count, const std::string& white) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "[White \"" + white + "\"]\n[Black \"B" + std::to_string(i % 7) +
                "\"]\n\n1. e4 e5 1-0\n\n";
    }
    return text;
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

constexpr const char* oldOutput = "yesterday's result\n";
constexpr int closedPipe = 0;  // the reader goes away instead of a signal

struct StopCase {
    const char* name;
    int signal;       // closedPipe, or the signal sent
    int threads = 0;  // given with --threads (the run's default when 0)
};

class StoppedRun : public ::testing::TestWithParam<StopCase> {
  protected:
    void SetUp() override {
        fs::create_directory(workspace_);
        // FILTER of an archive holds its extraction folder and the output's
        // temporary file; INDEX holds the index's temporary file.
        ASSERT_TRUE(
            testing::writeZip(dir_.file("games.zip"), {{"games.pgn", manyGames(4000, "A")}}));
        testing::writeFile(dir_.file("db.pgn"), manyGames(200000, "A"));
        testing::writeFile(dir_.file("out.pgn"), oldOutput);
    }

    // Runs the job, stops it while held, and returns its wait status.
    int stop(std::vector<std::string> arguments) {
        if (GetParam().threads > 0)
            arguments.insert(arguments.begin(), {"--threads", std::to_string(GetParam().threads)});
        Spawned run = spawnGambix(arguments, workspace_.string(), dir_.file("stderr.txt"));
        EXPECT_GT(run.pid, 0);
        if (GetParam().signal == closedPipe) {
            close(run.output);
            run.output = -1;
        } else {
            EXPECT_TRUE(waitUntilHeld(run.output));
            kill(run.pid, GetParam().signal);
        }
        int status = 0;
        waitpid(run.pid, &status, 0);
        if (run.output >= 0) close(run.output);
        return status;
    }

    void expectEndedBy(int status) {
        const int expected = GetParam().signal == closedPipe ? SIGPIPE : GetParam().signal;
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), expected);
        EXPECT_EQ(testing::readFile(dir_.file("stderr.txt")), "");
    }

    testing::TempDir dir_;
    fs::path workspace_ = dir_.path() / "tmp";
    const std::vector<std::string> inputs_ = {"db.pgn", "games.zip", "out.pgn", "stderr.txt",
                                              "tmp"};
};

TEST_P(StoppedRun, FilterOfAnArchiveLeavesNeitherFolderNorTemporaryFile) {
    expectEndedBy(stop({"-f", dir_.file("games.zip"), dir_.file("out.pgn"), "player=A"}));
    EXPECT_EQ(testing::readFile(dir_.file("out.pgn")), oldOutput);
    EXPECT_EQ(namesIn(dir_.path()), inputs_);
    EXPECT_EQ(namesIn(workspace_), std::vector<std::string>());
}

// The database is many chunks long: with several threads, workers are busy
// on later chunks while the output is held.
TEST_P(StoppedRun, FilterOfAFileLeavesTheOutputAsItWas) {
    expectEndedBy(stop({"-f", dir_.file("db.pgn"), dir_.file("out.pgn"), "player=A"}));
    EXPECT_EQ(testing::readFile(dir_.file("out.pgn")), oldOutput);
    EXPECT_EQ(namesIn(dir_.path()), inputs_);
}

TEST_P(StoppedRun, IndexLeavesNoTemporaryIndex) {
    expectEndedBy(stop({"-i", dir_.file("db.pgn")}));
    EXPECT_EQ(namesIn(dir_.path()), inputs_);
}

INSTANTIATE_TEST_SUITE_P(Stops, StoppedRun,
                         ::testing::Values(StopCase{"SIGINT", SIGINT}, StopCase{"SIGTERM", SIGTERM},
                                           StopCase{"SIGHUP", SIGHUP},
                                           StopCase{"ClosedPipe", closedPipe},
                                           StopCase{"SIGINT16threads", SIGINT, 16},
                                           StopCase{"ClosedPipe16threads", closedPipe, 16}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(KilledRun, LeavesTheOutputAsItWasWithAtMostATemporaryFile) {
    testing::TempDir dir;
    const fs::path workspace = dir.path() / "tmp";
    fs::create_directory(workspace);
    testing::writeFile(dir.file("db.pgn"), manyGames(4000, "A"));
    testing::writeFile(dir.file("out.pgn"), oldOutput);
    Spawned run = spawnGambix({"-f", dir.file("db.pgn"), dir.file("out.pgn"), "player=A"},
                              workspace.string(), dir.file("stderr.txt"));
    ASSERT_GT(run.pid, 0);
    EXPECT_TRUE(waitUntilHeld(run.output));
    kill(run.pid, SIGKILL);
    int status = 0;
    waitpid(run.pid, &status, 0);
    close(run.output);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(testing::readFile(dir.file("out.pgn")), oldOutput);
    for (const std::string& name : namesIn(dir.path())) {
        if (name == "db.pgn" || name == "out.pgn" || name == "stderr.txt" || name == "tmp")
            continue;
        EXPECT_TRUE(name.starts_with("out.pgn.") && name.ends_with(".tmp")) << name;
    }
}

// Both runs are held with their outputs opened; then the first finishes,
// and the second after it. Its result, the shorter one, must stand whole:
// two writers into one file would leave the end of the first result
// after it.
TEST(RunsAtOnce, LeaveTheWholeResultOfTheRunThatEndedLast) {
    testing::TempDir dir;
    const fs::path workspace = dir.path() / "tmp";
    fs::create_directory(workspace);
    testing::writeFile(dir.file("a.pgn"), manyGames(5000, "Aa"));
    testing::writeFile(dir.file("b.pgn"), manyGames(4000, "B"));
    const std::vector<std::vector<std::string>> jobs = {
        {"-f", dir.file("a.pgn"), dir.file("out.pgn"), "player=Aa"},
        {"-f", dir.file("b.pgn"), dir.file("out.pgn"), "player=B"}};
    std::vector<std::string> results;
    for (const auto& job : jobs) {
        Spawned alone = spawnGambix(job, workspace.string(), dir.file("stderr.txt"));
        drain(alone.output);
        close(alone.output);
        waitpid(alone.pid, nullptr, 0);
        results.push_back(testing::readFile(dir.file("out.pgn")));
    }
    ASSERT_GT(results[0].size(), results[1].size());
    fs::remove(dir.file("out.pgn"));

    std::vector<Spawned> runs;
    for (const auto& job : jobs) {
        runs.push_back(spawnGambix(job, workspace.string(), dir.file("stderr.txt")));
        EXPECT_TRUE(waitUntilHeld(runs.back().output));
    }
    for (const Spawned& run : runs) {
        drain(run.output);
        int status = 0;
        waitpid(run.pid, &status, 0);
        close(run.output);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string result = testing::readFile(dir.file("out.pgn"));
    EXPECT_TRUE(result == results[1]) << result.size() << " bytes";
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{"a.pgn", "b.pgn", "out.pgn", "stderr.txt", "tmp"}));
}

}  // namespace
}  // namespace gambix
