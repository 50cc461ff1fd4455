#include <gtest/gtest.h>

#include <filesystem>
#include <set>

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

TEST(ZipArchive, FlattensNamesAndNeverWritesOutside) {
    testing::TempDir dir;
    fs::create_directories(dir.path() / "work" / "target");
    const std::string zip = dir.file("a.zip");
    ASSERT_TRUE(
        testing::writeZip(zip, {
                                   {"folder/", "", ZipEntry::Kind::directory},
                                   {"folder/deep/A.PGN", "a"},
                                   {"B.pgn", "b1"},
                                   {"other/B.pgn", "b2"},  // same name: the later entry wins
                                   {"../../escape.pgn", "x"},
                                   {"/tmp/absolute-gambix-test.pgn", "y"},
                                   {"link.pgn", "/etc/passwd", ZipEntry::Kind::symlink},
                                   {"..", "z"},
                                   {"dir/", "", ZipEntry::Kind::directory},
                               }));
    const fs::path target = dir.path() / "work" / "target";
    EXPECT_TRUE(platform::extractZipArchive(zip, target.string()));
    EXPECT_EQ(filesUnder(target),
              (std::set<std::string>{"A.PGN", "B.pgn", "escape.pgn", "absolute-gambix-test.pgn"}));
    EXPECT_EQ(testing::readFile((target / "B.pgn").string()), "b2");
    EXPECT_EQ(testing::readFile((target / "escape.pgn").string()), "x");
    EXPECT_EQ(filesUnder(dir.path() / "work"),
              (std::set<std::string>{"target", "target/A.PGN", "target/B.pgn", "target/escape.pgn",
                                     "target/absolute-gambix-test.pgn"}));
    EXPECT_FALSE(fs::exists("/tmp/absolute-gambix-test.pgn"));
}

TEST(ZipArchive, BrokenArchivesFail) {
    testing::TempDir dir;
    const fs::path target = dir.path() / "t";
    fs::create_directories(target);
    testing::writeFile(dir.file("text.zip"), "this is not an archive\n");
    EXPECT_FALSE(platform::extractZipArchive(dir.file("text.zip"), target.string()));
    EXPECT_FALSE(platform::extractZipArchive(dir.file("missing.zip"), target.string()));

    ASSERT_TRUE(testing::writeZip(dir.file("good.zip"),
                                  {{"A.PGN", std::string(100000, 'a')}, {"B.PGN", "b"}}));
    std::string bytes = testing::readFile(dir.file("good.zip"));
    testing::writeFile(dir.file("cut.zip"), bytes.substr(0, bytes.size() / 2));
    EXPECT_FALSE(platform::extractZipArchive(dir.file("cut.zip"), target.string()));
    // Nothing half-written is left behind.
    for (const auto& e : fs::directory_iterator(target)) {
        EXPECT_EQ(fs::file_size(e.path()), 100000u) << e.path();
    }
}

TEST(ZipArchive, EmptyArchiveExtractsNothing) {
    testing::TempDir dir;
    ASSERT_TRUE(testing::writeZip(dir.file("empty.zip"), {}));
    EXPECT_TRUE(platform::extractZipArchive(dir.file("empty.zip"), dir.path().string()));
    EXPECT_EQ(filesUnder(dir.path()), (std::set<std::string>{"empty.zip"}));
}

}  // namespace
}  // namespace gambix
