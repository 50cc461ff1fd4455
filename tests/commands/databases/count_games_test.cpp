/*
 * Runs countGames on files, directories and zip archives made in a temporary directory, and checks
 * what reaches the console. Each run happens while a ConsoleCapture is alive, which then holds the
 * text, the error lines and the exit status. The first tests fix what counts as a game and how
 * messages look, and the WalkArchive tests add the unpacking folder, which must be gone after
 * success and failure alike.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "commands/databases/databases.h"
#include "support_files/test_support.h"
#include "support_files/zip_writer.h"

namespace gambix {
namespace {

namespace fs = std::filesystem;

// Writes the bytes to a new file, counts its games and reads the number back from the console
// text, so the callers can compare plain numbers.
long countedGames(const std::string& bytes) {
    testing::TempDir dir;
    testing::writeFile(dir.file("g.pgn"), bytes);
    testing::ConsoleCapture console;
    countGames(testing::commandContext(dir.path().string()), DatabasePath(dir.file("g.pgn")));
    const std::string& text = console.text();
    auto at = text.find("\rFound ");
    // EXPECT is used because the ASSERT macros return no value and cannot stand in a function that
    // returns long.
    EXPECT_NE(at, std::string::npos) << text;
    // "\rFound " is 7 characters long, and stol stops at the space after the number.
    return std::stol(text.substr(at + 7));
}

// A game starts at a line whose first character is '[' when the line before is not such a line.
// Move text without tags therefore counts as 0, and so does a bracket after a leading space.
TEST(CountGames, AGameIsARunOfBracketLines) {
    EXPECT_EQ(countedGames(""), 0);
    EXPECT_EQ(countedGames("1. e4 e5 *\n\n1. d4 *\n"), 0);
    EXPECT_EQ(countedGames("[A \"1\"]\n[B \"2\"]\n\n*\n\n[A \"3\"]\n\n*\n"), 2);
    EXPECT_EQ(countedGames("[A \"1\"]\n[A \"2\"]\n"), 1);  // no line between: one game
    EXPECT_EQ(countedGames("[A \"1\"]\nx\n[A \"2\"]\n"), 2);
    EXPECT_EQ(countedGames(" [A \"1\"]\n"), 0);
    std::string thirty;
    for (int i = 0; i < 30; ++i) thirty += "[T \"v\"]\r\n";
    EXPECT_EQ(countedGames(thirty + "\r\n*\r\n"), 1);
    // One tag line of 100006 characters must still count as a single line, however the file is
    // read.
    EXPECT_EQ(countedGames("[A \"" + std::string(100000, 'x') + "\"]\n\n*\n"), 1);
}

TEST(CountGames, MessagesShowThePathUpperCased) {
    testing::TempDir dir;
    testing::writeFile(dir.file("games.pgn"), "[A \"1\"]\n\n*\n");
    testing::ConsoleCapture console;
    countGames(testing::commandContext(dir.path().string()), DatabasePath(dir.file("games.pgn")));
    const std::string shown = toUpper(dir.file("games.pgn"));
    // The '\r' sends the cursor back to the line start, so on a terminal the result is written
    // over the progress text.
    EXPECT_EQ(console.text(),
              "Counting games in " + shown + "...\rFound 1 games in " + shown + "\n    ");
    EXPECT_EQ(console.exitStatus(), 0);
}

TEST(CountGames, MissingPathAndDirectory) {
    testing::TempDir dir;
    {
        // The inner scope ends this capture before the next one starts, so the second case sees
        // its own text and status.
        testing::ConsoleCapture console;
        countGames(testing::commandContext(dir.path().string()),
                   DatabasePath(dir.file("none.pgn")));
        EXPECT_EQ(console.text(), "Error accessing " + toUpper(dir.file("none.pgn")) + "\n");
        EXPECT_EQ(console.exitStatus(), 1);
    }
    // A directory exists, so it gets past the access check and fails at opening, after the
    // progress text is out.
    fs::create_directory(dir.path() / "d.pgn");
    testing::ConsoleCapture console;
    countGames(testing::commandContext(dir.path().string()), DatabasePath(dir.file("d.pgn")));
    const std::string shown = toUpper(dir.file("d.pgn"));
    EXPECT_EQ(console.text(),
              "Counting games in " + shown + "...Error opening " + shown + " for game count\n");
    EXPECT_EQ(console.exitStatus(), 1);
}

TEST(WalkArchive, ProcessesPgnFilesAndLeavesTheWorkspaceAsItWas) {
    testing::TempDir dir;
    const fs::path workspace = dir.path() / "ws";
    fs::create_directory(workspace);
    testing::writeFile((workspace / "before.pgn").string(), "[A \"1\"]\n");
    fs::create_directory(workspace / "UNZIP0");  // taken: the walk must use another
    // Entry names come out in upper case, so "x/one.pgn" is reported as X/ONE.PGN. notes.txt is
    // unpacked but not counted.
    ASSERT_TRUE(
        testing::writeZip(dir.file("db.zip"), {{"x/one.pgn", "[A \"1\"]\n\n*\n"},
                                               {"notes.txt", "text"},
                                               {"two.PGN", "[A \"1\"]\n\n*\n\n[A \"2\"]\n\n*\n"}}));
    testing::ConsoleCapture console;
    countGames(testing::commandContext(workspace.string()), DatabasePath(dir.file("db.zip")));
    const std::string ws = toUpper(workspace.string());
    // The folder x is kept, and walked where it stands: after TWO.PGN.
    EXPECT_EQ(console.text(), "Counting games in " + ws + "/UNZIP1/TWO.PGN...\rFound 2 games in " +
                                  ws + "/UNZIP1/TWO.PGN\n    Counting games in " + ws +
                                  "/UNZIP1/X/ONE.PGN...\rFound 1 games in " + ws +
                                  "/UNZIP1/X/ONE.PGN\n    ");
    EXPECT_EQ(console.exitStatus(), 0);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(workspace))
        left.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order. In byte order 'U' comes before 'b', so UNZIP0 is
    // first.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"UNZIP0", "before.pgn"}));
}

TEST(WalkArchive, DamagedAndForeignArchives) {
    testing::TempDir dir;
    ASSERT_TRUE(testing::writeZip(
        dir.file("good.zip"), {{"A.PGN", "[A \"1\"]\n\n*\n"}, {"B.PGN", std::string(50000, 'b')}}));
    std::string bytes = testing::readFile(dir.file("good.zip"));
    // A zip file keeps its directory at the end, so losing the last 200 bytes takes away the
    // record a reader starts from.
    testing::writeFile(dir.file("cut.zip"), bytes.substr(0, bytes.size() - 200));
    testing::writeFile(dir.file("text.zip"), "not a zip\n");
    const std::string ws = dir.path().string();
    for (const char* name : {"cut.zip", "text.zip"}) {
        testing::ConsoleCapture console;
        countGames(testing::commandContext(ws), DatabasePath(dir.file(name)));
        EXPECT_TRUE(
            console.text().starts_with("Error extracting " + toUpper(dir.file(name)) + "\n"))
            << console.text();
        // The error line shows the path as given, unlike the upper-cased console text, and takes
        // its reason from strerror.
        EXPECT_EQ(console.errors(),
                  "gambix: " + dir.file(name) + ": " + std::strerror(EILSEQ) + "\n");
        EXPECT_EQ(console.exitStatus(), 1);
    }
    testing::ConsoleCapture console;
    countGames(testing::commandContext(ws), DatabasePath(dir.file("none.zip")));
    EXPECT_EQ(console.text(), "Error accessing " + toUpper(dir.file("none.zip")) + "\n");
    // The workspace is this same directory, so a folder left by any of the three failed runs would
    // show here.
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_FALSE(e.is_directory()) << e.path();
}

}  // namespace
}  // namespace gambix
