#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "commands/databases/databases.h"
#include "support/support.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

using testing::readFile;
using testing::writeFile;

// What reaches the disk for a sequence of writes (true: write, false: writeText).
std::string written(const std::vector<std::pair<bool, std::string>>& writes) {
    testing::TempDir dir;
    {
        BufferedOutputFile out(dir.file("out.pgn"));
        EXPECT_TRUE(out.isOpen());
        for (const auto& [convert, bytes] : writes) {
            if (convert) {
                out.write(bytes);
            } else {
                out.writeText(bytes);
            }
        }
    }
    return readFile(dir.file("out.pgn"));
}

TEST(BufferedOutputFile, LineEndConversion) {
    struct Case {
        const char* name;
        std::vector<std::pair<bool, std::string>> writes;
        std::string disk;
    };
    const std::vector<Case> cases = {
        {"crlf and lone cr become crlf", {{true, "a\r\nb\rc"}}, "a\r\nb\r\nc"},
        {"lf becomes crlf", {{true, "a\nb\n"}}, "a\r\nb\r\n"},
        {"writeText keeps cr", {{false, "x\r\n"}}, "x\r\r\n"},
        {"pair split between writes", {{true, "a\r"}, {true, "\nb"}}, "a\r\nb"},
        {"cr then other byte in next write", {{true, "a\r"}, {true, "b"}}, "a\r\nb"},
        {"nothing", {}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(written(c.writes), c.disk) << c.name;
}

TEST(BufferedOutputFile, WritesLargerThanTheBufferKeepEveryByte) {
    std::string big;
    for (int i = 0; i < 300000; ++i) big += "line " + std::to_string(i) + "\n";
    std::string expected;
    for (int i = 0; i < 300000; ++i) expected += "line " + std::to_string(i) + "\r\n";
    EXPECT_EQ(written({{false, big}}), expected);
    EXPECT_EQ(written({{true, big}}), expected);
}

// writeText copies long texts in windows and runs: an LF must be found at
// every position of a window, next to bytes that differ from LF in one bit
// only or have the high bit set, and in runs of LFs; lines must come whole
// at every length around the sizes of the runs and the window.
TEST(BufferedOutputFile, WriteTextFindsEveryLineFeed) {
    const std::string fillers = std::string("\x0b\x8a\x0e\xff\r\x09a\x00", 8);
    std::string text;
    std::string expected;
    for (int length = 0; length < 140; ++length) {
        for (int i = 0; i < length; ++i) text += fillers[static_cast<std::size_t>(i + length) % 8];
        text += '\n';
    }
    text += "\n\n\n\n\n\n\n\n\n\ntail";
    for (char c : text) {
        if (c == '\n') expected += '\r';
        expected += c;
    }
    EXPECT_EQ(written({{false, text}}), expected);

    // Writes of every length up to a few windows, one after another: each
    // ends in a piece shorter than a window.
    std::vector<std::pair<bool, std::string>> writes;
    std::string all;
    for (std::size_t length = 0; length < 300; ++length) {
        writes.emplace_back(false, text.substr(length, length));
        for (char c : writes.back().second) {
            if (c == '\n') all += '\r';
            all += c;
        }
    }
    EXPECT_EQ(written(writes), all);
}

TEST(BufferedOutputFile, AppendFileAcrossChunkBoundaries) {
    testing::TempDir dir;
    std::string source;
    // Lines of varying length so that CR LF pairs straddle every chunk size.
    for (int i = 0; i < 200000; ++i)
        source += std::string(static_cast<std::size_t>(i % 97), 'a') + "\r\n";
    source += "lone\rcr and lf\nend";
    writeFile(dir.file("in.pgn"), source);
    {
        BufferedOutputFile out(dir.file("out.pgn"));
        EXPECT_TRUE(out.appendFile(dir.file("in.pgn"), LineEnds::convert).ok());
    }
    std::string expected;
    for (int i = 0; i < 200000; ++i)
        expected += std::string(static_cast<std::size_t>(i % 97), 'a') + "\r\n";
    expected += "lone\r\ncr and lf\r\nend";
    EXPECT_EQ(readFile(dir.file("out.pgn")), expected);
}

TEST(BufferedOutputFile, AppendFileWithMixedLineEndsMatchesALiteralConversion) {
    // Mostly CR LF with lone CRs and LFs sprinkled in, so that every kind of
    // line end falls on and next to chunk and window boundaries somewhere.
    std::string source;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 300000; ++i) {
        seed = seed * 1103515245u + 12345u;
        source += std::string(static_cast<std::size_t>((seed >> 8) % 70), 'x');
        const unsigned kind = (seed >> 20) % 50;
        source += kind == 0 ? "\r" : kind == 1 ? "\n" : "\r\n";
    }
    std::string expected;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '\r') {
            expected += "\r\n";
            if (i + 1 < source.size() && source[i + 1] == '\n') ++i;
        } else if (source[i] == '\n') {
            expected += "\r\n";
        } else {
            expected += source[i];
        }
    }
    testing::TempDir dir;
    writeFile(dir.file("in.pgn"), source);
    {
        BufferedOutputFile out(dir.file("out.pgn"));
        out.write("head\r");  // a CR LF split between a write and the file
        writeFile(dir.file("lf.pgn"), "\n" + source);
        EXPECT_TRUE(out.appendFile(dir.file("lf.pgn"), LineEnds::convert).ok());
        EXPECT_TRUE(out.appendFile(dir.file("in.pgn"), LineEnds::convert).ok());
    }
    EXPECT_EQ(readFile(dir.file("out.pgn")), "head\r\n" + expected + expected);
}

// The failure is handed back, not told: JOIN tells it (join_failures_test).
TEST(BufferedOutputFile, AppendOfMissingFileFailsAndWritesNothing) {
    testing::TempDir dir;
    testing::ConsoleCapture console;
    {
        BufferedOutputFile out(dir.file("out.pgn"));
        const platform::Done appended = out.appendFile(dir.file("gone.pgn"), LineEnds::convert);
        ASSERT_FALSE(appended.ok());
        EXPECT_EQ(appended.failure().error, ENOENT);
        EXPECT_STREQ(appended.failure().operation, "open");
        EXPECT_EQ(appended.failure().path, dir.file("gone.pgn"));
    }
    EXPECT_EQ(console.text(), "");
    EXPECT_EQ(console.errors(), "");
    EXPECT_EQ(console.exitStatus(), 0);
    EXPECT_EQ(readFile(dir.file("out.pgn")), "");
}

TEST(BufferedOutputFile, CreationEmptiesAndPathIsShownUpperCased) {
    testing::TempDir dir;
    writeFile(dir.file("games.pgn"), "old content");
    BufferedOutputFile out(dir.file("games.pgn"));
    EXPECT_EQ(readFile(dir.file("games.pgn")), "");
    EXPECT_EQ(out.path(), dir.file("games.pgn"));
    EXPECT_EQ(out.shownPath(), toUpper(dir.file("games.pgn")));
    out.write("x\n");
    EXPECT_TRUE(out.close().ok());
    EXPECT_TRUE(out.close().ok());
    EXPECT_EQ(readFile(dir.file("games.pgn")), "x\r\n");
}

TEST(BufferedOutputFile, FlushPutsPendingBytesOnDisk) {
    testing::TempDir dir;
    BufferedOutputFile out(dir.file("o.pgn"));
    out.write("abc\n");
    EXPECT_EQ(readFile(dir.file("o.pgn")), "");
    out.flush();
    EXPECT_EQ(readFile(dir.file("o.pgn")), "abc\r\n");
}

TEST(BufferedOutputFile, UncreatableFileIsNotOpenAndIgnoresWrites) {
    testing::TempDir dir;
    testing::ConsoleCapture console;
    BufferedOutputFile out(dir.file("no/such/dir/o.pgn"));
    EXPECT_FALSE(out.isOpen());
    ASSERT_TRUE(out.failure().has_value());
    EXPECT_EQ(out.failure()->error, ENOENT);
    out.write("abc");
    EXPECT_TRUE(out.close().ok());  // nothing was written, so no write failed
    EXPECT_EQ(console.text(), "");
}

TEST(BufferedOutputFile, WriteErrorIsHandedBackOnceByClose) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "/dev/full is not available";
    testing::ConsoleCapture console;
    BufferedOutputFile out("/dev/full");
    ASSERT_TRUE(out.isOpen());
    out.write(std::string(3'000'000, 'x'));
    out.write("tail\n");
    const platform::Done closed = out.close();
    ASSERT_FALSE(closed.ok());
    EXPECT_EQ(closed.failure().error, ENOSPC);
    EXPECT_EQ(closed.failure().path, "/dev/full");
    EXPECT_TRUE(out.close().ok());
    EXPECT_EQ(console.text(), "");
    EXPECT_EQ(console.exitStatus(), 0);
}

TEST(BufferedOutputFile, WriteErrorIsReportedOnceWhenTheCommandClosesIt) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "/dev/full is not available";
    testing::ConsoleCapture console;
    {
        BufferedOutputFile out("/dev/full");
        ASSERT_TRUE(out.isOpen());
        out.write(std::string(3'000'000, 'x'));
        out.write("tail\n");
        EXPECT_EQ(console.text(), "");
        closeOutput(out);
        closeOutput(out);
    }
    EXPECT_EQ(console.text(), "Error writing /DEV/FULL\n");
    EXPECT_EQ(console.errors(), "gambix: /dev/full: " + platform::errorText(ENOSPC) + "\n");
    EXPECT_EQ(console.exitStatus(), 1);
}

// An output named for a compressed format is that format, and reads back,
// decompressed by its content, as the plain output's bytes; files from
// other programs read it too (the gzip, xz, bzip2 and zstd tools, where
// installed: checked by hand).
TEST(BufferedOutputFile, NamesEndingInACompressedFormatAreWrittenInIt) {
    testing::TempDir dir;
    std::string text;
    for (int k = 0; k < 40000; ++k)
        text += "[Event \"game " + std::to_string(k * 7919 % 100003) + "\"]\n1. e4 e5 1-0\n\n";
    struct Case {
        const char* name;
        platform::Compression format;
    };
    const Case cases[] = {
        {"out.pgn.gz", platform::Compression::gzip}, {"out.pgn.BZ2", platform::Compression::bzip2},
        {"out.pgn.xz", platform::Compression::xz},   {"out.pgn.zst", platform::Compression::zstd},
        {"out.pgn", platform::Compression::none},    {"out.gzip", platform::Compression::none}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        {
            BufferedOutputFile out(path, OutputMode::replaceWhenClosed);
            ASSERT_TRUE(out.isOpen());
            out.writeText(text);
            ASSERT_TRUE(out.close().ok());
            ASSERT_TRUE(out.putInPlace(false).ok());
        }
        EXPECT_EQ(platform::fileCompression(path), c.format);
        if (c.format != platform::Compression::none) {
            EXPECT_LT(std::filesystem::file_size(path), text.size() / 4);
        }
        TextReader in;
        ASSERT_TRUE(in.open(path).ok());
        std::string back;
        TextLine line;
        while (in.nextLine(line)) {
            back.append(line.text);
            back.push_back('\n');
        }
        EXPECT_FALSE(in.failed());
        // Every LF went out as CR LF and comes back as LF.
        EXPECT_TRUE(back == text);
    }
}

TEST(BufferedOutputFile, AFailedWriteOfACompressedOutputIsHandedBackByClose) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "/dev/full is not available";
    // A device keeps its name: /dev/full under a name ending in .gz is the
    // file of a link.
    testing::TempDir dir;
    const std::string link = dir.file("full.pgn.gz");
    std::filesystem::create_symlink("/dev/full", link);
    BufferedOutputFile out(link);
    ASSERT_TRUE(out.isOpen());
    out.write(std::string(3'000'000, 'x'));
    const platform::Done closed = out.close();
    ASSERT_FALSE(closed.ok());
    EXPECT_EQ(closed.failure().error, ENOSPC);
}

}  // namespace
}  // namespace gambix
