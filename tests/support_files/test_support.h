// Helpers shared by the unit tests: temporary directories, files, console
// capture and the shared corpora.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/support.h"

namespace gambix::testing {

// A fresh directory, removed with everything in it at the end of scope.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(std::string_view name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

void writeFile(const std::string& path, std::string_view bytes);
std::string readFile(const std::string& path);

// The same text with every LF as CR LF.
std::string withCrLf(const std::string& text);

// The context of a command run with the given workspace and the program's
// console (which ConsoleCapture captures).
inline CommandContext commandContext(std::string workspace) {
    return CommandContext{.workspace = std::move(workspace), .console = Console::instance()};
}

// The thread count of the run (workerThreads) while it lives; one thread
// again after.
class ThreadCount {
  public:
    explicit ThreadCount(int threads) { setWorkerThreads(threads); }
    ~ThreadCount() { setWorkerThreads(1); }
    ThreadCount(const ThreadCount&) = delete;
    ThreadCount& operator=(const ThreadCount&) = delete;
};

// Collects everything printed on the console while it lives, and the
// reasons of failed system calls meant for standard error, and restores a
// clean exit status before and after.
class ConsoleCapture {
  public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;
    const std::string& text() const { return text_; }
    const std::string& errors() const { return errors_; }
    // The exit status the run would end with.
    int exitStatus() const;

  private:
    std::string text_;
    std::string errors_;
};

// The unpacked shared corpora (../shared/corpora beside the project), or
// nothing when they are not there. Tests that need them skip with a notice;
// their names hold Corpus or Corpora, which gives them the longer timeout
// (tests/CMakeLists.txt).
std::optional<std::filesystem::path> corpusRoot();

// Every .pgn file (of any case) under the corpus root, sorted by path.
std::vector<std::filesystem::path> corpusPgnFiles();

// The notice a corpus test skips with.
inline constexpr const char* corpusMissingNotice =
    "shared corpora not found beside the project (../shared/corpora): corpus test skipped";

}  // namespace gambix::testing
