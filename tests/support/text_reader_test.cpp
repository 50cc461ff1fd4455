/*
 * Checks how text is cut into lines, from memory and from files, with the byte offsets of each
 * line. Most tests open a TextReader and call nextLine until it gives false, which means either
 * the end or a failure; failed, lineTooLong and failure tell the two apart. Large files are used
 * to go past a single block, where a line or a line end can be split between reads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/support.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

struct Seen {
    std::string text;
    std::int64_t start;
    std::int64_t end;
    bool crlf;
    // Lets whole lists of lines be compared at once, offsets and line end kind included.
    bool operator==(const Seen&) const = default;
};

// The base is the offset given to the first byte, for memory that is a part of something larger.
std::vector<Seen> linesOfMemory(std::string_view bytes, std::int64_t base = 0) {
    TextReader reader;
    reader.openMemory(std::span<const char>(bytes.data(), bytes.size()), base);
    std::vector<Seen> seen;
    TextLine line;
    while (reader.nextLine(line))
        seen.push_back({std::string(line.text), line.start, line.end, line.endsInCrLf});
    return seen;
}

TEST(TextReader, LineEndsAndOffsets) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Seen> lines;
    };
    // The end offset lies just past the line end, so it is the start of the next line: "ab" with
    // CR LF runs from 0 to 4 and "cd" starts at 4. A CR that is the very last byte is taken off
    // the text and counted in the end, yet the line is not marked as ending in CR LF.
    const std::vector<Case> cases = {
        {"crlf", "ab\r\ncd\r\n", {{"ab", 0, 4, true}, {"cd", 4, 8, true}}},
        {"lf", "ab\ncd\n", {{"ab", 0, 3, false}, {"cd", 3, 6, false}}},
        {"mixed",
         "ab\r\ncd\nef\r\n",
         {{"ab", 0, 4, true}, {"cd", 4, 7, false}, {"ef", 7, 11, true}}},
        {"lone cr is a character", "a\rb\n", {{"a\rb", 0, 4, false}}},
        {"cr at the very end ends a line", "ab\r", {{"ab", 0, 3, false}}},
        {"last line without end", "ab\ncd", {{"ab", 0, 3, false}, {"cd", 3, 5, false}}},
        {"empty lines", "\r\n\n", {{"", 0, 2, true}, {"", 2, 3, false}}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(linesOfMemory(c.bytes), c.lines) << c.name;
}

TEST(TextReader, MemoryOffsetsStartAtTheBase) {
    EXPECT_EQ(linesOfMemory("x\r\n", 1000), (std::vector<Seen>{{"x", 1000, 1003, true}}));
}

TEST(TextReader, FileSkipsByteOrderMarkAndHandlesLongLines) {
    testing::TempDir dir;
    // A line much longer than the reader's block, a CR LF pair that may fall
    // on a block boundary, and a BOM at the start.
    std::string longLine(1'000'000, 'x');
    std::string bytes = "\xEF\xBB\xBF[A]\r\n" + longLine + "\r\n";
    // Lines that differ, so that a line read twice or skipped shows, and
    // enough of them to fill the grown block several times.
    for (int i = 0; i < 500000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
    testing::writeFile(dir.file("f.pgn"), bytes);

    TextReader reader;
    ASSERT_TRUE(reader.open(dir.file("f.pgn")));
    TextLine line;
    ASSERT_TRUE(reader.nextLine(line));
    EXPECT_EQ(line.text, "[A]");
    // The byte order mark is left out of the text, but its 3 bytes still count in the offsets,
    // which are positions in the file.
    EXPECT_EQ(line.start, 3);
    ASSERT_TRUE(reader.nextLine(line));
    EXPECT_EQ(line.text.size(), longLine.size());
    // Mark 3, "[A]" with its line end 5, a million characters and CR LF 2: the second line ends at
    // 1000010.
    EXPECT_EQ(line.end, 3 + 5 + static_cast<std::int64_t>(longLine.size()) + 2);
    int count = 0;
    std::int64_t expectedStart = line.end;
    while (reader.nextLine(line)) {
        ASSERT_EQ(line.text, "line " + std::to_string(count));
        ASSERT_TRUE(line.endsInCrLf);
        // Each line must start where the one before ended, and the last must end at the file's
        // size, so no byte is skipped or read twice.
        ASSERT_EQ(line.start, expectedStart);
        expectedStart = line.end;
        ++count;
    }
    EXPECT_EQ(count, 500000);
    EXPECT_EQ(expectedStart, static_cast<std::int64_t>(bytes.size()));
}

TEST(TextReader, LineLimitCountsTheLineFeed) {
    struct Case {
        const char* name;
        std::size_t limit;
        std::string bytes;
        std::vector<std::size_t> lengths;  // of the lines delivered, without line end
        bool tooLong;
    };
    const std::string x999(999, 'x');
    const std::string x1000(1000, 'x');
    // Beyond the reader's first block, which must grow up to the limit.
    const std::size_t large = 300'000;
    const std::string bigExact(large - 1, 'x');
    const std::string bigOver(large, 'x');
    // With a limit of 1000, 999 characters and the line feed just fit. A last line without a line
    // feed is held to the same text length: 999 characters pass and 1000 do not. A line that is
    // too long stops the reading, so the "b" after it is not delivered, while the lines before it
    // are.
    const std::vector<Case> cases = {
        {"exactly the limit", 1000, "a\n" + x999 + "\nb\n", {1, 999, 1}, false},
        {"one byte over", 1000, "a\n" + x1000 + "\nb\n", {1}, true},
        {"the CR of CR LF is not counted", 1000, x999 + "\r\nb\n", {999, 1}, false},
        {"CR LF one byte over", 1000, x1000 + "\r\nb\n", {}, true},
        {"last line without line end", 1000, "a\n" + x999, {1, 999}, false},
        {"last line without line end over", 1000, "a\n" + x1000, {1}, true},
        {"CR as the last byte ends the line", 1000, x999 + "\r", {999}, false},
        {"byte order mark not counted", 1000, "\xEF\xBB\xBF" + x999 + "\n", {999}, false},
        {"no line end at all", 1000, x1000 + x1000 + x1000, {}, true},
        {"grown block, exactly the limit",
         large,
         "a\n" + bigExact + "\nb\n",
         {1, large - 1, 1},
         false},
        {"grown block, one byte over", large, "a\n" + bigOver + "\nb\n", {1}, true},
    };
    testing::TempDir dir;
    for (const auto& c : cases) {
        testing::writeFile(dir.file("f.pgn"), c.bytes);
        TextReader reader(c.limit);
        ASSERT_TRUE(reader.open(dir.file("f.pgn")).ok()) << c.name;
        std::vector<std::size_t> lengths;
        TextLine line;
        while (reader.nextLine(line)) lengths.push_back(line.text.size());
        EXPECT_EQ(lengths, c.lengths) << c.name;
        // A line over the limit counts as a failure of the reader, so a caller that checks only
        // failed still learns that the reading stopped early.
        EXPECT_EQ(reader.lineTooLong(), c.tooLong) << c.name;
        EXPECT_EQ(reader.failed(), c.tooLong) << c.name;
        const std::optional<platform::Failure> failure = reader.failure();
        EXPECT_EQ(failure ? failure->text() : "",
                  c.tooLong ? "line longer than " + std::to_string(c.limit) + " bytes" : "")
            << c.name;
        if (failure) {
            EXPECT_EQ(failure->path, dir.file("f.pgn")) << c.name;
        }
    }
}

TEST(TextReader, BytesInMemoryHaveNoLineLimit) {
    const std::string bytes = std::string(5000, 'x') + "\n";
    // The limit of 1000 applies to files only: the same reader gives a line of 5000 characters
    // from memory without failing.
    TextReader reader(1000);
    reader.openMemory(std::span<const char>(bytes.data(), bytes.size()), 0);
    TextLine line;
    ASSERT_TRUE(reader.nextLine(line));
    EXPECT_EQ(line.text.size(), 5000u);
    EXPECT_FALSE(reader.failed());
}

TEST(TextReader, UnreadDeliversTheLineAgain) {
    TextReader reader;
    std::string bytes = "a\nb\n";
    reader.openMemory(std::span<const char>(bytes.data(), bytes.size()), 0);
    TextLine line;
    ASSERT_TRUE(reader.nextLine(line));
    // Steps back by one line, so "a" comes twice and the reading then goes on with "b" as if
    // nothing had happened.
    reader.unread();
    ASSERT_TRUE(reader.nextLine(line));
    EXPECT_EQ(line.text, "a");
    ASSERT_TRUE(reader.nextLine(line));
    EXPECT_EQ(line.text, "b");
    EXPECT_FALSE(reader.nextLine(line));
}

TEST(TextReader, DirectoryCannotBeOpened) {
    testing::TempDir dir;
    TextReader reader;
    // A folder is refused by open itself, like a missing file, and not only at the first read.
    EXPECT_FALSE(reader.open(dir.path().string()));
    EXPECT_FALSE(reader.open(dir.file("missing.pgn")));
}

}  // namespace
}  // namespace gambix
