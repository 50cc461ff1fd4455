/*
 * Checks the platform layer's directory listing, file identity and tree removal on real files in a
 * temporary directory. Symbolic links are the common thread: a listing reports them as files,
 * sameFile looks through them, and removeTree deletes the link but not what it points to.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/platform.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

namespace fs = std::filesystem;

TEST(ListDirectory, LeavesOutHiddenFilesAndListsLinksAsFiles) {
    testing::TempDir dir;
    for (const char* name : {"b.pgn", "A.pgn", ".hidden", "_x"})
        testing::writeFile(dir.file(name), "");
    fs::create_directory(dir.path() / "sub");
    fs::create_directory(dir.path() / ".git");
    // The link leads to a directory but must be listed with isDirectory false, so that a caller
    // descending only into directories does not follow it.
    fs::create_directory_symlink(dir.path() / "sub", dir.path() / "loop");
    auto entries = platform::listDirectory(dir.path().string());
    ASSERT_TRUE(entries.ok());
    std::vector<std::pair<std::string, bool>> seen;
    for (const auto& e : *entries) seen.emplace_back(e.name, e.isDirectory);
    // The system's own order is not promised.
    std::sort(seen.begin(), seen.end());
    // Hidden files are left out, yet the hidden directory .git is listed. Pairs sort by the bytes
    // of the name: '.' before 'A', then '_', then the small letters.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{{".git", true},
                                                               {"A.pgn", false},
                                                               {"_x", false},
                                                               {"b.pgn", false},
                                                               {"loop", false},
                                                               {"sub", true}}));
    EXPECT_FALSE(platform::listDirectory(dir.file("missing")).ok());
}

TEST(FileSystem, SameFileByIdentity) {
    testing::TempDir dir;
    testing::writeFile(dir.file("a.pgn"), "x");
    fs::create_symlink(dir.path() / "a.pgn", dir.path() / "link.pgn");
    // Reaches the same file through a link and a detour in the path, so comparing path strings
    // would not do.
    EXPECT_TRUE(platform::sameFile(dir.file("a.pgn"), dir.path().string() + "/./link.pgn"));
    // The same content as a.pgn, to show that identity counts and not the bytes.
    testing::writeFile(dir.file("b.pgn"), "x");
    EXPECT_FALSE(platform::sameFile(dir.file("a.pgn"), dir.file("b.pgn")));
    // A missing file is the same as none, and the answer is plain false.
    EXPECT_FALSE(platform::sameFile(dir.file("a.pgn"), dir.file("missing.pgn")));
}

TEST(FileSystem, RemoveTreeDoesNotFollowLinks) {
    testing::TempDir dir;
    fs::create_directories(dir.path() / "keep");
    testing::writeFile(dir.file("keep/precious.pgn"), "x");
    fs::create_directories(dir.path() / "gone" / "deep");
    testing::writeFile(dir.file("gone/deep/f.pgn"), "x");
    // Puts a link to keep inside the tree to be removed; a removal that went through it would
    // delete precious.pgn.
    fs::create_directory_symlink(dir.path() / "keep", dir.path() / "gone" / "link");
    platform::removeTree(dir.file("gone"));
    EXPECT_FALSE(fs::exists(dir.path() / "gone"));
    EXPECT_TRUE(fs::exists(dir.path() / "keep" / "precious.pgn"));
}

}  // namespace
}  // namespace gambix
