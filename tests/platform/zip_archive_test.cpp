#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support_files/test_support.h"
#include "support_files/zip_writer.h"

namespace gambix {
namespace {

namespace fs = std::filesystem;
using testing::ZipEntry;

std::set<std::string> filesUnder(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        names.insert(fs::relative(e.path(), dir).string() + (e.is_symlink() ? "@" : ""));
    }
    return names;
}

std::vector<std::string> madePaths(const std::vector<platform::ExtractedEntry>& made) {
    std::vector<std::string> paths;
    for (const auto& e : made) paths.push_back(e.path + (e.isDirectory ? "/" : ""));
    return paths;
}

TEST(ZipArchive, KeepsFoldersAndNeverWritesOutside) {
    testing::TempDir dir;
    fs::create_directories(dir.path() / "work" / "target");
    const std::string zip = dir.file("a.zip");
    ASSERT_TRUE(
        testing::writeZip(zip, {
                                   {"folder/", "", ZipEntry::Kind::directory},
                                   {"folder/deep/A.PGN", "a"},
                                   {"B.pgn", "b1"},
                                   {"other/B.pgn", "b2"},  // same name, another folder: both kept
                                   {"../../escape.pgn", "x"},
                                   {"/tmp/absolute-gambix-test.pgn", "y"},
                                   {"link.pgn", "/etc/passwd", ZipEntry::Kind::symlink},
                                   {"..", "z"},
                                   {"dir/", "", ZipEntry::Kind::directory},
                                   {"B.pgn", "b3"},  // the same path again: the first is kept
                                   {"B.pgn/under.pgn", "u"},  // below a file: passed over
                                   {"./folder//C.PGN", "c"},  // "." and empty components dropped
                               }));
    const fs::path target = dir.path() / "work" / "target";
    std::vector<platform::ExtractedEntry> made;
    EXPECT_TRUE(platform::extractZipArchive(zip, target.string(), made));
    EXPECT_EQ(madePaths(made),
              (std::vector<std::string>{"folder/", "folder/deep/", "folder/deep/A.PGN", "B.pgn",
                                        "other/", "other/B.pgn", "escape.pgn", "tmp/",
                                        "tmp/absolute-gambix-test.pgn", "dir/", "folder/C.PGN"}));
    EXPECT_EQ(testing::readFile((target / "B.pgn").string()), "b1");
    EXPECT_EQ(testing::readFile((target / "other" / "B.pgn").string()), "b2");
    EXPECT_EQ(testing::readFile((target / "escape.pgn").string()), "x");
    EXPECT_EQ(
        filesUnder(dir.path() / "work"),
        (std::set<std::string>{"target", "target/folder", "target/folder/deep",
                               "target/folder/deep/A.PGN", "target/folder/C.PGN", "target/B.pgn",
                               "target/other", "target/other/B.pgn", "target/escape.pgn",
                               "target/tmp", "target/tmp/absolute-gambix-test.pgn", "target/dir"}));
    EXPECT_FALSE(fs::exists("/tmp/absolute-gambix-test.pgn"));
}

TEST(ZipArchive, BrokenArchivesFail) {
    testing::TempDir dir;
    const fs::path target = dir.path() / "t";
    fs::create_directories(target);
    testing::writeFile(dir.file("text.zip"), "this is not an archive\n");
    std::vector<platform::ExtractedEntry> made;
    EXPECT_FALSE(platform::extractZipArchive(dir.file("text.zip"), target.string(), made));
    EXPECT_FALSE(platform::extractZipArchive(dir.file("missing.zip"), target.string(), made));

    ASSERT_TRUE(testing::writeZip(dir.file("good.zip"),
                                  {{"A.PGN", std::string(100000, 'a')}, {"B.PGN", "b"}}));
    std::string bytes = testing::readFile(dir.file("good.zip"));
    testing::writeFile(dir.file("cut.zip"), bytes.substr(0, bytes.size() / 2));
    EXPECT_FALSE(platform::extractZipArchive(dir.file("cut.zip"), target.string(), made));
    // Nothing half-written is left behind.
    for (const auto& e : fs::directory_iterator(target)) {
        EXPECT_EQ(fs::file_size(e.path()), 100000u) << e.path();
    }
}

TEST(ZipArchive, EmptyArchiveExtractsNothing) {
    testing::TempDir dir;
    ASSERT_TRUE(testing::writeZip(dir.file("empty.zip"), {}));
    std::vector<platform::ExtractedEntry> made;
    EXPECT_TRUE(platform::extractZipArchive(dir.file("empty.zip"), dir.path().string(), made));
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(filesUnder(dir.path()), (std::set<std::string>{"empty.zip"}));
}

}  // namespace
}  // namespace gambix
