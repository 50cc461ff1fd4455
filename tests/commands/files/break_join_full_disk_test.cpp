// BREAK and JOIN writing to a disk that fills up: every file that could not
// be written whole is reported with "Error writing", no complete file is,
// and the run fails; a read-only directory gets no file at all. The full
// disk is a small tmpfs mounted in a private mount namespace when that is
// allowed, or else a file size limit (with SIGXFSZ ignored, so writes fail
// instead of killing the program).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support_files/test_support.h"

namespace gambix {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::withCrLf;

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

enum class Limit { none, tmpfs, fileSize };

bool fileSizeLimitPossible() { return shell("bash -c 'ulimit -f 16' >/dev/null 2>&1") == 0; }

Limit availableLimit(const TempDir& dir) {
    const std::string probe = dir.file("probe");
    fs::create_directory(probe);
    if (shell("unshare -m sh -c 'mount -t tmpfs -o size=64k tmpfs " + quoted(probe) +
              "' >/dev/null 2>&1") == 0) {
        return Limit::tmpfs;
    }
    if (fileSizeLimitPossible()) return Limit::fileSize;
    return Limit::none;
}

struct ShellRun {
    std::string stdoutText;
    int status = -1;
};

// Runs gambix in dir with `full` (a folder of dir) on a filled-up disk:
// a tmpfs mounted with the given options (64 KiB by default), or a 16 KiB
// limit on every file. The shell commands of `prepare` run first, on that
// disk. The files written to `full` are copied to `kept` before a tmpfs
// goes away.
ShellRun runOnFullDisk(Limit limit, const TempDir& dir, const std::string& arguments,
                       const std::string& mountOptions = "size=64k",
                       const std::string& prepare = "") {
    fs::create_directory(dir.file("full"));
    const std::string gambix =
        (prepare.empty() ? "" : prepare + "; ") + "TMP=. \"$1\" " + arguments + " > stdout.txt";
    std::string script;
    if (limit == Limit::tmpfs) {
        script =
            "unshare -m sh -c " + quoted("mount -t tmpfs -o " + mountOptions + " tmpfs full && (" +
                                         gambix + "); s=$?; cp -r full kept; exit $s");
    } else {
        // gambix itself must turn the limit's signal into a write error.
        script =
            "bash -c " + quoted("ulimit -f 16; " + gambix + "; s=$?; cp -r full kept; exit $s");
    }
    ShellRun run;
    run.status = shell("cd " + quoted(dir.path().string()) + " && " + script + " sh " +
                       quoted(GAMBIX_BINARY));
    run.stdoutText = testing::readFile(dir.file("stdout.txt"));
    return run;
}

// 1000 small games of about 100 bytes each.
std::string database() {
    std::string text;
    for (int i = 1; i <= 1000; ++i) {
        const std::string n = std::to_string(i);
        text += "[Event \"Club " + n + "\"]\n[White \"Player " + n + "\"]\n[Result \"1-0\"]\n\n";
        text += "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n\n";
    }
    return text;
}

// The games from..to (1-based) of database(), as a part file holds them.
std::string partBytes(const std::string& all, int from, int to) {
    const std::string marker = "[Event \"Club ";
    std::size_t begin = all.find(marker + std::to_string(from) + "\"");
    std::size_t end = to == 1000 ? all.size() : all.find(marker + std::to_string(to + 1) + "\"");
    return withCrLf(all.substr(begin, end - begin));
}

class FullDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        limit_ = availableLimit(dir_);
        if (limit_ == Limit::none) {
            GTEST_SKIP() << "neither a tmpfs mount nor a file size limit is possible here: "
                            "full-disk test skipped";
        }
        testing::writeFile(dir_.file("games.pgn"), database());
    }
    TempDir dir_;
    Limit limit_ = Limit::none;
};

TEST_F(FullDisk, BreakReportsEveryPartThatWasNotWrittenWhole) {
    // Parts of about 33, 33, 33 and 11 KiB.
    const ShellRun run = runOnFullDisk(limit_, dir_, "-b games.pgn full 300");
    EXPECT_EQ(run.status, 1) << run.stdoutText;
    const std::string all = database();
    int complete = 0;
    int reported = 0;
    for (int part = 0; part < 4; ++part) {
        const std::string name = "GAME000" + std::to_string(part);
        SCOPED_TRACE(name);
        const std::string expected =
            partBytes(all, part * 300 + 1, std::min(1000, part * 300 + 300));
        const bool whole = testing::readFile(dir_.file("kept/" + name + ".pgn")) == expected;
        const bool error = has(run.stdoutText, "Error writing FULL/" + name + ".PGN\n");
        EXPECT_NE(whole, error) << run.stdoutText;
        complete += whole ? 1 : 0;
        reported += error ? 1 : 0;
        // The command goes on after a failed part.
        EXPECT_TRUE(has(run.stdoutText, "Finished writing all games written to full/" + name))
            << run.stdoutText;
    }
    EXPECT_GE(complete, 1);
    EXPECT_GE(reported, 1);
}

TEST_F(FullDisk, JoinReportsTheOutputItCouldNotWrite) {
    fs::create_directory(dir_.file("dir"));
    fs::rename(dir_.file("games.pgn"), dir_.file("dir/games.pgn"));
    const ShellRun run = runOnFullDisk(limit_, dir_, "-j dir full/out.pgn");
    EXPECT_EQ(run.status, 1) << run.stdoutText;
    EXPECT_TRUE(has(run.stdoutText, "Error writing FULL/OUT.PGN\n")) << run.stdoutText;
    const std::string kept = testing::readFile(dir_.file("kept/out.pgn"));
    EXPECT_NE(kept, withCrLf(database()));
    // The count is that of what the file holds, not of what was sent to it.
    long held = 0;
    for (std::size_t at = kept.find("[Event "); at != std::string::npos;
         at = kept.find("[Event ", at + 1))
        ++held;
    EXPECT_LT(held, 1000);
    EXPECT_TRUE(has(run.stdoutText, "\rFound " + std::to_string(held) + " games in FULL/OUT.PGN\n"))
        << run.stdoutText;
}

TEST_F(FullDisk, AFileSizeLimitIsAWriteErrorToo) {
    if (!fileSizeLimitPossible()) GTEST_SKIP() << "no file size limit possible: test skipped";
    fs::create_directory(dir_.file("dir"));
    fs::rename(dir_.file("games.pgn"), dir_.file("dir/games.pgn"));
    const ShellRun run = runOnFullDisk(Limit::fileSize, dir_, "-j dir full/out.pgn");
    EXPECT_EQ(run.status, 1) << run.stdoutText;
    EXPECT_TRUE(has(run.stdoutText, "Error writing FULL/OUT.PGN\n")) << run.stdoutText;
}

TEST_F(FullDisk, FilterReportsTheOutputItCouldNotWrite) {
    const ShellRun run = runOnFullDisk(limit_, dir_, "-f games.pgn full/out.pgn player=Player");
    EXPECT_EQ(run.status, 1) << run.stdoutText;
    EXPECT_TRUE(has(run.stdoutText, "Found 1000 games in GAMES.PGN")) << run.stdoutText;
    EXPECT_TRUE(has(run.stdoutText, "Error writing FULL/OUT.PGN\n")) << run.stdoutText;
}

// A result that could not get a single byte onto the full disk leaves the
// file it was to replace. (A file size limit would hold for standard
// output's file too, so only a tmpfs shows it.)
TEST_F(FullDisk, AnOutputThatGotNoByteLeavesTheOldFile) {
    if (limit_ != Limit::tmpfs)
        GTEST_SKIP() << "no tmpfs mount possible: test of an output that got no byte skipped";
    const std::string old = "echo old >full/out.pgn; ";
    const std::string fill = "cat /dev/zero >full/fill 2>/dev/null";
    const ShellRun run = runOnFullDisk(limit_, dir_, "-f games.pgn full/out.pgn player=Player",
                                       "size=64k", old + fill);
    EXPECT_EQ(run.status, 1) << run.stdoutText;
    EXPECT_TRUE(has(run.stdoutText, "Error writing FULL/OUT.PGN\n")) << run.stdoutText;
    EXPECT_EQ(testing::readFile(dir_.file("kept/out.pgn")), "old\n");
    for (const auto& entry : fs::directory_iterator(dir_.file("kept")))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

// A folder that cannot be written (read-only, so that not even root can):
// the output there stays as it was, and nothing is made beside it.
TEST_F(FullDisk, AReadOnlyFolderKeepsItsOutput) {
    if (limit_ != Limit::tmpfs)
        GTEST_SKIP() << "no tmpfs mount possible: read-only folder test skipped";
    const ShellRun run =
        runOnFullDisk(limit_, dir_, "-f games.pgn full/out.pgn player=Player", "size=64k",
                      "echo old >full/out.pgn; mount -o remount,ro full");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(has(run.stdoutText, "Error opening full/out.pgn\n")) << run.stdoutText;
    EXPECT_EQ(testing::readFile(dir_.file("kept/out.pgn")), "old\n");
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(dir_.file("kept")))
        kept.push_back(entry.path().filename().string());
    EXPECT_EQ(kept, std::vector<std::string>{"out.pgn"});
}

// An output directory that exists but cannot be written: nothing is made.
TEST_F(FullDisk, BreakIntoReadOnlyDirectoryCreatesNothing) {
    if (limit_ != Limit::tmpfs)
        GTEST_SKIP() << "no tmpfs mount possible: read-only directory test skipped";
    const ShellRun run = runOnFullDisk(limit_, dir_, "-b games.pgn full 300", "ro,size=64k");
    EXPECT_EQ(run.status, 1) << run.stdoutText;
    EXPECT_TRUE(has(run.stdoutText, "Error opening output file full/GAME0000.pgn\n"))
        << run.stdoutText;
    EXPECT_FALSE(has(run.stdoutText, "Breaking up file")) << run.stdoutText;
    EXPECT_TRUE(fs::is_empty(dir_.file("kept")));
}

}  // namespace
}  // namespace gambix
