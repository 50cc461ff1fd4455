// Every call of the platform layer that fails hands back the system's
// error number and the path it was given, which the reason line names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/zip_directory.h"
#include "support/support.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

namespace fs = std::filesystem;
using platform::Failure;

// The failure of a call that succeeded is none.
template <typename T>
std::optional<Failure> failureOf(const platform::Result<T>& result) {
    if (result) return std::nullopt;
    return result.failure();
}

TEST(PlatformFailures, EachFailingCallNamesItsErrorAndPath) {
    testing::TempDir dir;
    const std::string file = dir.file("file.pgn");
    const std::string missing = dir.file("missing.pgn");
    const std::string folder = dir.file("folder");
    const std::string noParent = dir.file("none/x.pgn");
    testing::writeFile(file, "[Event \"e\"]\n\n*\n");
    fs::create_directory(folder);

    struct Case {
        const char* name;
        std::function<std::optional<Failure>()> call;
        int error;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"status of nothing", [&] { return failureOf(platform::fileStatus(missing)); }, ENOENT,
         missing},
        {"listing a file", [&] { return failureOf(platform::listDirectory(file)); }, ENOTDIR, file},
        {"renaming nothing names the target",
         [&] { return failureOf(platform::renameFile(missing, dir.file("to.pgn"))); }, ENOENT,
         dir.file("to.pgn")},
        {"removing nothing", [&] { return failureOf(platform::removeFile(missing)); }, ENOENT,
         missing},
        {"a directory where one stands", [&] { return failureOf(platform::makeDirectory(folder)); },
         EEXIST, folder},
        {"a fresh directory without a parent",
         [&] { return failureOf(platform::makeFreshDirectory(noParent)); }, ENOENT, noParent},
        {"the time of nothing", [&] { return failureOf(platform::setModifiedTime(missing, 0)); },
         ENOENT, missing},
        {"mode bits onto nothing", [&] { return failureOf(platform::copyModeBits(file, missing)); },
         ENOENT, missing},
        {"extracting nothing",
         [&] {
             std::vector<platform::ExtractedEntry> made;
             return failureOf(platform::extractZipArchive(missing, folder, made));
         },
         ENOENT, missing},
        {"opening a folder to read",
         [&] {
             platform::InputFile in;
             return failureOf(in.open(folder));
         },
         EISDIR, folder},
        {"opening nothing to read",
         [&] {
             platform::InputFile in;
             return failureOf(in.open(missing));
         },
         ENOENT, missing},
        {"reading before the start",
         [&] {
             platform::InputFile in;
             char byte = 0;
             EXPECT_TRUE(in.open(file).ok());
             return failureOf(in.readAt(&byte, 1, -1));
         },
         EINVAL, file},
        {"creating in no folder",
         [&] {
             platform::OutputFile out;
             return failureOf(out.create(noParent));
         },
         ENOENT, noParent},
        {"creating anew over a file",
         [&] {
             platform::OutputFile out;
             return failureOf(out.createNew(file));
         },
         EEXIST, file},
        {"streaming a folder",
         [&] {
             platform::InputStream in;
             return failureOf(in.open(folder));
         },
         EISDIR, folder},
        {"text of nothing",
         [&] {
             TextReader in;
             return failureOf(in.open(missing));
         },
         ENOENT, missing},
    };
    for (const Case& c : cases) {
        const std::optional<Failure> failure = c.call();
        ASSERT_TRUE(failure.has_value()) << c.name;
        EXPECT_EQ(failure->error, c.error) << c.name << ": " << std::strerror(failure->error);
        EXPECT_EQ(failure->path, c.path) << c.name;
        EXPECT_EQ(failure->text(), std::strerror(c.error)) << c.name;
    }
}

// A name taken is told apart from any other failure to make a file or a
// folder: the callers try the next name only then.
TEST(PlatformFailures, ANameTakenIsToldApart) {
    testing::TempDir dir;
    testing::writeFile(dir.file("file"), "");
    fs::create_symlink(dir.file("nowhere"), dir.file("dangling"));
    for (const char* taken : {"file", "dangling"}) {
        const platform::Done made = platform::makeFreshDirectory(dir.file(taken));
        ASSERT_FALSE(made.ok()) << taken;
        EXPECT_TRUE(platform::nameTaken(made.failure())) << taken;
    }
    platform::OutputFile out;
    const platform::Done created = out.createNew(dir.file("file"));
    ASSERT_FALSE(created.ok());
    EXPECT_TRUE(platform::nameTaken(created.failure()));
    const platform::Done noParent = platform::makeFreshDirectory(dir.file("none/x"));
    ASSERT_FALSE(noParent.ok());
    EXPECT_FALSE(platform::nameTaken(noParent.failure()));
}

// Files remember their failure, naming the path they were opened with; a
// write failure is the first one, also after the close.
TEST(PlatformFailures, FilesRememberTheirFirstFailure) {
    testing::TempDir dir;
    platform::InputFile in;
    ASSERT_FALSE(in.open(dir.file("missing")).ok());
    ASSERT_TRUE(in.failure().has_value());
    EXPECT_EQ(in.failure()->path, dir.file("missing"));
    testing::writeFile(dir.file("here"), "x");
    EXPECT_TRUE(in.open(dir.file("here")).ok());
    EXPECT_FALSE(in.failure().has_value());  // a new open starts afresh

    if (!fs::exists("/dev/full")) GTEST_SKIP() << "/dev/full is not available";
    platform::OutputFile out;
    ASSERT_TRUE(out.create("/dev/full").ok());
    const platform::Done written = out.write("abc", 3);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.failure().error, ENOSPC);
    EXPECT_EQ(written.failure().path, "/dev/full");
    EXPECT_TRUE(out.failed());
    const platform::Done closed = out.close();
    ASSERT_FALSE(closed.ok());
    EXPECT_EQ(closed.failure().error, ENOSPC);
}

// The directory of a ZIP archive is read from a descriptor: a device cannot
// be read from its end (ESPIPE), and the failure names no path.
TEST(PlatformFailures, AZipDirectoryOfADeviceIsNoSeekableFile) {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const platform::Result<platform::ZipDirectory> directory = platform::readZipDirectory(fd);
    ::close(fd);
    ASSERT_FALSE(directory.ok());
    EXPECT_EQ(directory.failure().error, ESPIPE);
    EXPECT_EQ(directory.failure().path, "");
}

// The reason line: the system's text or the program's own words, the
// path as the failure names it or as the caller names it instead; a
// failure without a reason tells nothing.
TEST(PlatformFailures, TheReasonLineNamesThePathAndTheReason) {
    testing::ConsoleCapture capture;
    reportFailure(platform::systemFailure(ENOENT, "open", "a\tb.pgn"));
    reportFailure("shown.pgn", platform::systemFailure(EISDIR, "open", "tmp.pgn.1-0.tmp"));
    reportFailure(platform::reasonFailure("line longer than 64 MiB", "read", "long.pgn"));
    reportFailure(platform::reasonFailure("", "read", "quiet.pgn"));
    reportFailure("none.pgn", std::optional<Failure>());
    EXPECT_EQ(capture.errors(), "gambix: a?b.pgn: " + std::string(std::strerror(ENOENT)) +
                                    "\ngambix: shown.pgn: " + std::strerror(EISDIR) +
                                    "\ngambix: long.pgn: line longer than 64 MiB\n");
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(capture.exitStatus(), 0);
}

}  // namespace
}  // namespace gambix
