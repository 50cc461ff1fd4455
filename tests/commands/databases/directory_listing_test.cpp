/*
 * Fills a temporary directory with files, folders and a link, and checks which names
 * listDirectoryInOrder returns, in what order and with which directory flag.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/databases/databases.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

namespace fs = std::filesystem;

TEST(ListDirectoryInOrder, SortedByUpperCasedNameWithoutHiddenFiles) {
    testing::TempDir dir;
    for (const char* name : {"b.pgn", "A.pgn", "a.pgn", "C.txt", ".hidden", "_x"})
        testing::writeFile(dir.file(name), "");
    fs::create_directory(dir.path() / "sub");
    // The hidden rule applies to files: .git is a directory and stays in the list, while the file
    // .hidden is left out.
    fs::create_directory(dir.path() / ".git");
    fs::create_directory_symlink(dir.path() / "sub", dir.path() / "loop");
    auto entries = listDirectoryInOrder(dir.path().string());
    // The list is dereferenced below, so a failed result has to end the test here.
    ASSERT_TRUE(entries.ok());
    std::vector<std::pair<std::string, bool>> seen;
    for (const auto& e : *entries) seen.emplace_back(e.name, e.isDirectory);
    // '.' < 'A' < '_' in byte order; the link to a directory is a file entry.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{{".git", true},
                                                               {"A.pgn", false},
                                                               {"a.pgn", false},
                                                               {"b.pgn", false},
                                                               {"C.txt", false},
                                                               {"loop", false},
                                                               {"sub", true},
                                                               {"_x", false}}));
    // A missing directory is a failure, which callers can tell from an empty list.
    EXPECT_FALSE(listDirectoryInOrder(dir.file("missing")).ok());
}

}  // namespace
}  // namespace gambix
