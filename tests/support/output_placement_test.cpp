// Every command that writes a result puts it in place when it ends: a run
// that fails before writing anything leaves an existing output exactly as
// it was (bytes and mode) and makes none; a finished run replaces the file
// the output path leads to, through symbolic links that stay links, with
// the old file's mode; no temporary file is left either way. Outputs that
// are no regular file are written directly, as before.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/databases/databases.h"
#include "support/support.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr const char* game = "[White \"A\"]\n[Black \"B\"]\n[ECO \"B20\"]\n\n1. e4 c5 1-0\n";
constexpr const char* ecoDatabase = "[ECO \"B20\"]\n[Opening \"Sicilian\"]\n\n1. e4 c5 *\n";
constexpr const char* oldBytes = "yesterday's result\n";
constexpr fs::perms oldMode =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::set_gid;

// Runs gambix in dir with the arguments (OUT stands for the output path);
// the exit status, or -1 when it did not exit.
int runGambix(const TempDir& dir, std::string arguments, const std::string& output,
              const std::string& redirect = ">stdout.txt 2>stderr.txt") {
    for (std::size_t at = arguments.find("OUT"); at != std::string::npos;
         at = arguments.find("OUT", at + output.size()))
        arguments.replace(at, 3, output);
    const std::string command = "cd '" + dir.path().string() + "' && TMP=. '" GAMBIX_BINARY "' " +
                                arguments + " " + redirect;
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The temporary files left anywhere under dir.
std::vector<std::string> temporaries(const TempDir& dir) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
        if (entry.path().extension() == ".tmp") found.push_back(entry.path().string());
    }
    return found;
}

void writeInputs(const TempDir& dir) {
    testing::writeFile(dir.file("x.pgn"), game);
    testing::writeFile(dir.file("eco.pgn"), ecoDatabase);
    fs::create_directory(dir.file("games"));
    testing::writeFile(dir.file("games/x.pgn"), game);
    fs::create_directory(dir.file("folder"));
}

void writeOld(const std::string& path) {
    testing::writeFile(path, oldBytes);
    fs::permissions(path, oldMode);
}

struct CommandRow {
    const char* name;
    const char* failing;   // a run that fails before writing anything
    const char* finished;  // a run that succeeds
};

const CommandRow commands[] = {
    {"FILTER", "-f nothere.pgn OUT ECO=B20", "-f x.pgn OUT ECO=B20"},
    {"SETECO", "-e nothere.pgn OUT eco.pgn", "-e x.pgn OUT eco.pgn"},
    {"SETECOALL", "-ea nothere.pgn OUT eco.pgn", "-ea x.pgn OUT eco.pgn"},
    {"REDUCE", "-r folder OUT", "-r x.pgn OUT"},
    {"REDUCEQUICK", "-rq folder OUT", "-rq x.pgn OUT"},
    {"INDEX", "-i folder OUT", "-i x.pgn OUT"},
    {"JOIN", "-j nothere OUT", "-j games OUT"},
    {"JOINRECURSE", "-jr nothere OUT", "-jr games OUT"},
    {"TEST", "-t nothere.pgn OUT", "-t x.pgn OUT"},
};

TEST(OutputPlacement, AFailedRunLeavesTheOutputAsItWasAndMakesNone) {
    for (const CommandRow& c : commands) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeInputs(dir);
        writeOld(dir.file("keep.pgn"));
        EXPECT_EQ(runGambix(dir, c.failing, "keep.pgn"), 1);
        EXPECT_EQ(testing::readFile(dir.file("keep.pgn")), oldBytes);
        EXPECT_EQ(fs::status(dir.file("keep.pgn")).permissions(), oldMode);
        EXPECT_EQ(runGambix(dir, c.failing, "none.pgn"), 1);
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file("none.pgn"))));
        EXPECT_EQ(temporaries(dir), std::vector<std::string>());
    }
}

TEST(OutputPlacement, AFinishedRunReplacesTheFileAndKeepsItsMode) {
    for (const CommandRow& c : commands) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeInputs(dir);
        ASSERT_EQ(runGambix(dir, c.finished, "fresh.pgn"), 0);
        const std::string expected = testing::readFile(dir.file("fresh.pgn"));
        writeOld(dir.file("keep.pgn"));
        EXPECT_EQ(runGambix(dir, c.finished, "keep.pgn"), 0);
        EXPECT_EQ(testing::readFile(dir.file("keep.pgn")), expected);
        EXPECT_EQ(fs::status(dir.file("keep.pgn")).permissions(), oldMode);
        EXPECT_EQ(temporaries(dir), std::vector<std::string>());
    }
}

// Output paths through symbolic links: each link is followed from the
// folder it lies in, and stays as it was; the file at the end of the chain
// is replaced, or made when the chain ends nowhere.
TEST(OutputPlacement, LinksAreFollowedOneByOneAndKept) {
    struct Link {
        const char* path;
        const char* target;
    };
    struct Case {
        const char* name;
        std::vector<Link> links;  // made in this order
        const char* file;         // the file the output lands in
        bool existed;
    };
    const Case cases[] = {
        {"a link to a file in another folder",
         {{"out.pgn", "real/target.pgn"}},
         "real/target.pgn",
         true},
        {"a chain of relative links across folders",
         {{"real/hop.pgn", "../deep/inner/target.pgn"}, {"out.pgn", "real/hop.pgn"}},
         "deep/inner/target.pgn",
         true},
        {"a link that leads nowhere yet", {{"out.pgn", "real/made.pgn"}}, "real/made.pgn", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeInputs(dir);
        fs::create_directories(dir.file("real"));
        fs::create_directories(dir.file("deep/inner"));
        if (c.existed) writeOld(dir.file(c.file));
        for (const Link& link : c.links) fs::create_symlink(link.target, dir.file(link.path));
        EXPECT_EQ(runGambix(dir, "-f x.pgn out.pgn ECO=B20", ""), 0);
        for (const Link& link : c.links) {
            ASSERT_TRUE(fs::is_symlink(dir.file(link.path))) << link.path;
            EXPECT_EQ(fs::read_symlink(dir.file(link.path)), link.target);
        }
        EXPECT_NE(testing::readFile(dir.file(c.file)).find("[White \"A\"]"), std::string::npos);
        if (c.existed) {
            EXPECT_EQ(fs::status(dir.file(c.file)).permissions(), oldMode);
        }
        EXPECT_EQ(temporaries(dir), std::vector<std::string>());
    }
}

// Each row's setup and check are shell commands run in the folder; the
// check must succeed after the run.
TEST(OutputPlacement, OutputsThatAreNoRegularFileAreWrittenDirectly) {
    struct Case {
        const char* name;
        const char* setup;
        const char* output;
        const char* redirect;
        int status;
        const char* check;
    };
    const Case cases[] = {
        {"a device", "", "/dev/null", ">stdout.txt", 0, "test -c /dev/null"},
        {"a FIFO with a reader", "mkfifo fifo && (cat fifo >got.txt &)", "fifo", ">stdout.txt", 0,
         "for i in $(seq 50); do grep -q 'White \"A\"' got.txt && break; sleep 0.1; done; "
         "test -p fifo && grep -q 'White \"A\"' got.txt"},
        // A new file in place of standard output's would part it from the
        // messages.
        {"the file standard output writes to", ": >log.txt && stat -c %i log.txt >inode.txt",
         "/dev/stdout", ">>log.txt", 0,
         "test \"$(stat -c %i log.txt)\" = \"$(cat inode.txt)\" && grep -q 'White \"A\"' log.txt"},
        {"a link loop", "ln -s loop loop", "loop", ">stdout.txt", 1,
         "test -L loop && grep -q 'Error opening loop' stdout.txt"},
        {"a folder", "", "folder", ">stdout.txt", 1,
         "test -d folder && grep -q 'Error opening folder' stdout.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeInputs(dir);
        const std::string inDir = "cd '" + dir.path().string() + "' && ";
        if (*c.setup != '\0') {
            ASSERT_EQ(std::system((inDir + c.setup).c_str()), 0);
        }
        EXPECT_EQ(runGambix(dir, "-f x.pgn OUT ECO=B20", c.output,
                            std::string(c.redirect) + " 2>stderr.txt"),
                  c.status);
        EXPECT_EQ(std::system((inDir + c.check).c_str()), 0)
            << testing::readFile(dir.file("stdout.txt"));
        EXPECT_EQ(temporaries(dir), std::vector<std::string>());
    }
}

// A user without the right to write the file or its folder gets "Error
// opening" as before, and the file stays as it was. Root has every right,
// so the runs are made as nobody.
TEST(OutputPlacement, WithoutTheRightToWriteNothingChanges) {
    const bool root = geteuid() == 0;
    if (root && std::system("setpriv --help >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "running as root without setpriv: test without rights skipped";
    struct Case {
        const char* name;
        const char* output;
        bool existed;
    };
    const Case cases[] = {
        {"a file that may not be written", "readonly.pgn", true},
        {"a writable file in a folder that may not be written", "locked/writable.pgn", true},
        {"a new file in a folder that may not be written", "locked/new.pgn", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeInputs(dir);
        fs::permissions(dir.path(), fs::perms::all);
        fs::create_directory(dir.file("locked"));
        testing::writeFile(dir.file("readonly.pgn"), oldBytes);
        fs::permissions(dir.file("readonly.pgn"),
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        testing::writeFile(dir.file("locked/writable.pgn"), oldBytes);
        fs::permissions(dir.file("locked/writable.pgn"),
                        fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
        fs::permissions(dir.file("locked"), fs::perms::owner_read | fs::perms::owner_exec |
                                                fs::perms::group_read | fs::perms::group_exec |
                                                fs::perms::others_read | fs::perms::others_exec);
        const std::string asUser =
            root ? "setpriv --reuid=65534 --regid=65534 --clear-groups env " : "";
        const std::string command = "cd '" + dir.path().string() + "' && " + asUser +
                                    "TMP=. '" GAMBIX_BINARY "' -f x.pgn " + c.output +
                                    " ECO=B20 >stdout.txt 2>stderr.txt";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
        EXPECT_NE(testing::readFile(dir.file("stdout.txt"))
                      .find("Error opening " + std::string(c.output) + "\n"),
                  std::string::npos);
        EXPECT_EQ(testing::readFile(dir.file("stderr.txt")),
                  "gambix: " + std::string(c.output) + ": Permission denied\n");
        if (c.existed) {
            EXPECT_EQ(testing::readFile(dir.file(c.output)), oldBytes);
        } else {
            EXPECT_FALSE(fs::exists(dir.file(c.output)));
        }
        EXPECT_EQ(temporaries(dir), std::vector<std::string>());
    }
}

// The file cannot be put in place (a folder took its name meanwhile): a
// failed write of the output, and no temporary file left.
TEST(OutputPlacement, AFailedRenameIsAFailedWriteOfTheOutput) {
    TempDir dir;
    testing::ConsoleCapture console;
    const std::string path = dir.file("out.pgn");
    BufferedOutputFile output(path, OutputMode::replaceWhenClosed);
    ASSERT_TRUE(output.isOpen());
    EXPECT_NE(output.writtenPath(), path);
    output.write(game);
    fs::create_directory(path);
    closeOutput(output);
    EXPECT_EQ(console.text(), "Error writing " + output.shownPath() + "\n");
    EXPECT_EQ(console.errors(), "gambix: " + path + ": Is a directory\n");
    EXPECT_EQ(console.exitStatus(), 1);
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(temporaries(dir), std::vector<std::string>());
}

}  // namespace
}  // namespace gambix
