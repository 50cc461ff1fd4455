// What the fuzz targets share: a scratch directory of the process, files
// written from the input, and a console that keeps its messages to itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "support/support.h"

namespace gambix::fuzzing {

// A directory of this process alone, made on first use and removed when
// the process ends normally (a crash leaves it for a look).
inline const std::filesystem::path& scratchDirectory() {
    static const std::filesystem::path path = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "gambix-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchDirectory(), ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return path;
}

inline std::string scratchFile(std::string_view name) {
    return (scratchDirectory() / name).string();
}

inline void writeBytes(const std::string& path, std::span<const char> bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::perror(path.c_str());
        std::abort();
    }
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        std::abort();
    if (std::fclose(f) != 0) std::abort();
}

inline std::span<const char> asChars(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Stops a property check with a message libFuzzer keeps with the input.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
}

// Collects the console's messages for one input, so that millions of runs
// print nothing, and starts each input from a clean exit status.
class QuietConsole {
  public:
    QuietConsole() {
        Console::instance().captureInto(&text_);
        Console::instance().resetStatus();
    }
    ~QuietConsole() {
        Console::instance().captureInto(nullptr);
        Console::instance().resetStatus();
    }
    QuietConsole(const QuietConsole&) = delete;
    QuietConsole& operator=(const QuietConsole&) = delete;
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

}  // namespace gambix::fuzzing
