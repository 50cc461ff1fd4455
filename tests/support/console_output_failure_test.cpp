// Standard output that cannot be written (/dev/full): the run still does
// its work, fails with status 1 (a usage error's 2 included) and says why
// on standard error, once.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support_files/test_support.h"

namespace gambix {
namespace {

struct FullOutputRun {
    int status = -1;
    std::string stderrText;
};

FullOutputRun runWithFullStandardOutput(const testing::TempDir& dir, const std::string& arguments) {
    const std::string command = "cd '" + dir.path().string() + "' && TMP=. '" GAMBIX_BINARY "' " +
                                arguments + " >/dev/full 2>stderr.txt";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            testing::readFile(dir.file("stderr.txt"))};
}

TEST(StandardOutputFailure, FailsTheRunAndSaysWhyOnce) {
    testing::TempDir dir;
    testing::writeFile(dir.file("x.pgn"), "[White \"A\"]\n[ECO \"B20\"]\n\n1. e4 c5 1-0\n");
    const std::string reason = "gambix: standard output: No space left on device\n";
    struct Case {
        const char* arguments;
        const char* fileLeft;  // a file the command still writes, "" for none
    };
    for (const Case& c : {Case{"-l x.pgn", ""}, Case{"-f x.pgn out.pgn ECO=B20", "out.pgn"},
                          Case{"-s x.pgn", ""}, Case{"-zz", ""}, Case{"-h", ""}}) {
        SCOPED_TRACE(c.arguments);
        const FullOutputRun run = runWithFullStandardOutput(dir, c.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.stderrText, reason);
        if (*c.fileLeft != '\0') {
            EXPECT_NE(testing::readFile(dir.file(c.fileLeft)).find("[White \"A\"]"),
                      std::string::npos);
        }
    }
}

}  // namespace
}  // namespace gambix
