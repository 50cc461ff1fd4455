// JOIN tells what the copy of a file handed back: a file that cannot be
// opened, or one that cannot be read to its end, with its reason on
// standard error; the run fails and the other files are still joined.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "commands/databases/databases.h"
#include "commands/files/files.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

namespace fs = std::filesystem;
using testing::ConsoleCapture;
using testing::TempDir;

const std::string good = "[Event \"good\"]\n\n1. e4 *\n";

TEST(JoinFailures, AFileThatCannotBeCopiedIsToldWithItsReason) {
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
        std::string message;  // @ stands for the file's path upper-cased
        std::string reason;
    };
    const Case cases[] = {
        {"gone since the listing (a link to nothing)",
         [](const std::string& path) { fs::create_symlink(path + ".nowhere", path); },
         "Error opening @.\n", std::strerror(ENOENT)},
        {"damaged compressed data",
         [](const std::string& path) {
             testing::writeFile(
                 path, std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + "garbage");
         },
         "Error reading @\n", std::strerror(EILSEQ)},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string folder = dir.file("games");
        fs::create_directory(folder);
        testing::writeFile(folder + "/a.pgn", good);
        const std::string bad = folder + "/b.pgn";
        c.make(bad);
        testing::writeFile(folder + "/c.pgn", good);
        ConsoleCapture capture;
        {
            BufferedOutputFile output(dir.file("joined.pgn"));
            joinDirectory(testing::commandContext(dir.path().string()), folder, output,
                          JoinOptions{});
            closeOutput(output);
        }
        const std::string message =
            "\n" + std::string(c.message).replace(c.message.find('@'), 1, toUpper(bad));
        EXPECT_NE(capture.text().find(message), std::string::npos) << c.name << capture.text();
        EXPECT_EQ(capture.errors(), "gambix: " + bad + ": " + c.reason + "\n") << c.name;
        EXPECT_EQ(capture.exitStatus(), 1) << c.name;
        // The files on either side are joined whole.
        const std::string copied = "[Event \"good\"]\r\n\r\n1. e4 *\r\n";
        EXPECT_EQ(testing::readFile(dir.file("joined.pgn")), copied + copied) << c.name;
    }
}

}  // namespace
}  // namespace gambix
