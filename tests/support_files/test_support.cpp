/*
 * Gives tests a scratch directory, byte-exact file access, captured console output and the list of
 * corpus games files. The directory and the capture last as long as their objects. A capture that
 * ends clears the shared targets instead of putting back earlier ones, so captures must not be
 * nested.
 */
#include "support_files/test_support.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>

#include "support/console.h"
#include "support/system_error.h"

namespace gambix::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "gambix-test-XXXXXX").string();
    // mkdtemp overwrites the six X in place, so it needs a writable buffer, and the path is taken
    // only afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Expects bare LF: a line that already ends in CR LF would get a second CR.
std::string withCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

ConsoleCapture::ConsoleCapture() {
    Console::instance().resetStatus();
    Console::instance().captureInto(&text_);
    captureSystemErrorsInto(&errors_);
}

ConsoleCapture::~ConsoleCapture() {
    // Both targets point at members of this object and must be dropped before those are destroyed.
    Console::instance().captureInto(nullptr);
    captureSystemErrorsInto(nullptr);
    Console::instance().resetStatus();
}

int ConsoleCapture::exitStatus() const { return Console::instance().exitStatus(); }

std::optional<fs::path> corpusRoot() {
    // The static runs the unpack script at most once per process and also remembers a failure.
    static const std::optional<fs::path> root = []() -> std::optional<fs::path> {
        fs::path unpack = fs::path(GAMBIX_SOURCE_DIR) / ".." / "shared" / "corpora" / "unpack";
        if (!fs::exists(unpack)) return std::nullopt;
        std::string command = "bash '" + unpack.string() + "' 2>/dev/null";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        if (!pipe) return std::nullopt;
        std::array<char, 4096> buffer{};
        std::string out;
        while (fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) out += buffer.data();
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        // Success is judged by the output: what the script prints, less trailing line ends, must
        // name a directory.
        if (out.empty() || !fs::is_directory(out)) return std::nullopt;
        return fs::path(out);
    }();
    return root;
}

std::vector<fs::path> corpusPgnFiles() {
    std::vector<fs::path> files;
    auto root = corpusRoot();
    if (!root) return files;
    for (const auto& entry : fs::recursive_directory_iterator(*root)) {
        std::string extension = entry.path().extension().string();
        for (char& c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (entry.is_regular_file() && extension == ".pgn") files.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting makes runs comparable.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace gambix::testing
