/*
 * Checks platform::InputStream, which tells a file's compression by its first bytes and gives the
 * plain text through read(). The file tests write compressed bytes to a temporary file and drain
 * the stream, then compare both the bytes given and the way the last read ended. From whole
 * streams they go on to cut, damaged, joined, framed and doubly compressed ones. The last two
 * tests use pipes, whose bytes can be read only once.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "support_files/compressor.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

using platform::Compression;
using testing::compressed;

// The formats that the tests below loop over; Compression::none is left out because plain text is
// checked on its own.
constexpr std::array<Compression, 4> formats = {Compression::gzip, Compression::bzip2,
                                                Compression::xz, Compression::zstd};

// Serves failure messages and file names. The switch has no default, so a compiler can warn when a
// new format is not named here; the last return is for values outside the enumeration.
const char* nameOf(Compression c) {
    switch (c) {
        case Compression::none:
            return "none";
        case Compression::gzip:
            return "gzip";
        case Compression::bzip2:
            return "bzip2";
        case Compression::xz:
            return "xz";
        case Compression::zstd:
            return "zstd";
    }
    return "?";
}

// Text of several of the decompressor's blocks, varied enough that it does
// not shrink to nothing.
std::string sampleText() {
    std::string text;
    // A fixed start value makes the text the same on each call, so sizes and cut points do not
    // vary between runs.
    unsigned x = 12345;
    // The size is tested only between lines, so the text ends with a whole line, a little above
    // 1.5 million bytes.
    for (int line = 0; text.size() < 1'500'000; ++line) {
        text += "[Event \"line " + std::to_string(line) + "\"] ";
        for (int k = 0; k < 8; ++k) {
            x = x * 1103515245u + 12345u;
            text += static_cast<char>('a' + (x >> 16) % 26);
        }
        text += '\n';
    }
    return text;
}

struct Drained {
    std::string bytes;
    // 0 means a clean end and -1 a failed read. The bytes given before it are kept in both cases,
    // which lets a test check what came out ahead of a failure.
    std::ptrdiff_t last = 0;  // what the read that ended it returned
};

// Reads the stream to its end in pieces of an awkward size.
Drained drain(platform::InputStream& in, std::size_t piece = 70'001) {
    Drained d;
    std::vector<char> buffer(piece);
    for (;;) {
        const platform::Result<std::size_t> got = in.read(buffer.data(), buffer.size());
        // Folds a failed Result into -1, so that one signed number tells data, end and failure
        // apart. The reason itself stays with the stream.
        d.last = got ? static_cast<std::ptrdiff_t>(*got) : -1;
        if (d.last <= 0) return d;
        d.bytes.append(buffer.data(), static_cast<std::size_t>(d.last));
    }
}

// The stream is gone when this returns, and its failure() with it; a test that needs the reason or
// the format opens its own stream and calls drain.
Drained drainFile(const std::string& path) {
    platform::InputStream in;
    EXPECT_TRUE(in.open(path)) << path;
    return drain(in);
}

TEST(Compression, IsToldByTheFirstBytes) {
    struct Case {
        std::string bytes;
        Compression expected;
    };
    // The xz signature is split after \xFD because the digit 7 would otherwise be read as part of
    // the hex escape. Its last byte is a NUL, so the length is given: 6 bytes are recognised, the
    // 5 without the NUL are not. For zstd's skippable frames the first byte may be 0x50 to 0x5F,
    // hence the row with 0x60 just beyond.
    const Case cases[] = {
        {"\x1f\x8b\x08", Compression::gzip},
        {"\x1f\x8b", Compression::gzip},
        {"BZh9\x31\x41", Compression::bzip2},
        {"BZh1", Compression::bzip2},
        {"BZh0", Compression::none},  // no such block size
        {"BZ", Compression::none},
        {std::string("\xFD"
                     "7zXZ\0",
                     6),
         Compression::xz},
        {std::string("\xFD"
                     "7zXZ",
                     5),
         Compression::none},
        {"\x28\xB5\x2F\xFD", Compression::zstd},
        {"\x50\x2A\x4D\x18", Compression::zstd},  // a skippable frame first
        {"\x5F\x2A\x4D\x18", Compression::zstd},
        {"\x60\x2A\x4D\x18", Compression::none},
        {"[Event \"x\"]", Compression::none},
        {"\xEF\xBB\xBF[Event", Compression::none},
        {"", Compression::none},
    };
    for (const Case& c : cases) {
        const auto* p = reinterpret_cast<const unsigned char*>(c.bytes.data());
        // Passes the length along with the pointer, as signatures may hold a NUL and the empty row
        // has no bytes to look at.
        EXPECT_EQ(platform::compressionOf(std::span(p, c.bytes.size())), c.expected)
            << "bytes of " << c.bytes.size() << ": " << c.bytes;
    }
}

TEST(InputStream, ReadsEachFormatAsItsPlainText) {
    const testing::TempDir dir;
    const std::string text = sampleText();
    for (Compression format : formats) {
        const std::string path = dir.file(std::string("db.") + nameOf(format));
        testing::writeFile(path, compressed(format, text));
        // Asks by path first and then through an opened stream; both ways must agree on the
        // format.
        EXPECT_EQ(platform::fileCompression(path), format) << nameOf(format);
        platform::InputStream in;
        ASSERT_TRUE(in.open(path));
        EXPECT_EQ(in.compression(), format);
        const Drained d = drain(in);
        EXPECT_EQ(d.last, 0) << nameOf(format);
        // Compares inside EXPECT_TRUE, since EXPECT_EQ would print over a megabyte of text on a
        // mismatch; the size in the message has to do.
        EXPECT_TRUE(d.bytes == text) << nameOf(format) << ": " << d.bytes.size() << " bytes";
    }
    const std::string plain = dir.file("plain.pgn");
    testing::writeFile(plain, text);
    EXPECT_EQ(platform::fileCompression(plain), Compression::none);
    EXPECT_TRUE(drainFile(plain).bytes == text);
}

TEST(InputStream, EmptyStreamsEndAtOnce) {
    const testing::TempDir dir;
    for (Compression format : formats) {
        const std::string path = dir.file("empty");
        // Even an empty text compresses to some bytes of header and trailer, so this file is not
        // empty. The first read must return 0 and not a failure.
        testing::writeFile(path, compressed(format, ""));
        const Drained d = drainFile(path);
        EXPECT_EQ(d.last, 0) << nameOf(format);
        EXPECT_TRUE(d.bytes.empty()) << nameOf(format);
    }
}

// A stream cut short hands out a beginning of the text (all of it when only
// its trailer is cut), then fails; it never makes up bytes and never ends
// as if it were whole.
TEST(InputStream, StreamCutShortFailsAfterABeginningOfTheText) {
    const testing::TempDir dir;
    const std::string text = sampleText();
    for (Compression format : formats) {
        const std::string whole = compressed(format, text);
        // Cuts near the start, in the middle of the data, and just before the last byte, where
        // only the end of the trailer is lacking.
        for (std::size_t cut : {std::size_t{10}, whole.size() / 2, whole.size() - 1}) {
            const std::string path = dir.file("cut");
            testing::writeFile(path, whole.substr(0, cut));
            const Drained d = drainFile(path);
            EXPECT_EQ(d.last, -1) << nameOf(format) << " cut at " << cut;
            EXPECT_LE(d.bytes.size(), text.size()) << nameOf(format) << " cut at " << cut;
            // An empty result passes as well, so a format may fail before it gives its first byte.
            EXPECT_TRUE(text.starts_with(d.bytes)) << nameOf(format) << " cut at " << cut;
        }
    }
}

// What a compressed file gives, whole, cut short, damaged or followed by
// other bytes, holds every byte the format's own tool writes out for it;
// then the stream ends (0) or fails with the reason of the row. The tools
// of bzip2 and zstd drop the last piece they decoded before an error (up
// to one buffer of theirs), which is given here: so a failed read may have
// given more, but only bytes of the plain text, unless the stream was
// damaged in the middle.
TEST(InputStream, GivesWhatTheFormatsOwnToolRecovers) {
    struct Case {
        const char* name;
        // Builds a row's bytes from a whole stream and a second one. The lambdas capture nothing,
        // so they convert to this plain function pointer.
        std::string (*make)(const std::string& whole, const std::string& next);
        int error;             // the reason read() fails with; 0: the stream ends whole
        int xzError;           // the same for xz, whose streams may be padded with zeros
        bool damaged = false;  // the bytes given may differ from the text's
    };
    constexpr int trailing = platform::trailingDataError;
    // Padding is what sets xz apart: its streams may be followed by zero bytes in multiples of
    // four. Eight zeros, or four before another stream, therefore end well for xz but count as
    // trailing data elsewhere, while three zeros are trailing data for xz too. A lone signature
    // counts as a stream cut short and not as trailing data, so it gives EILSEQ.
    const Case cases[] = {
        {"whole", [](const std::string& w, const std::string&) { return w; }, 0, 0},
        {"cut in the header",
         [](const std::string& w, const std::string&) { return w.substr(0, 8); }, EILSEQ, EILSEQ},
        {"cut a third in",
         [](const std::string& w, const std::string&) { return w.substr(0, w.size() / 3); }, EILSEQ,
         EILSEQ},
        {"cut two thirds in",
         [](const std::string& w, const std::string&) { return w.substr(0, w.size() * 2 / 3); },
         EILSEQ, EILSEQ},
        {"cut before its last byte",
         [](const std::string& w, const std::string&) { return w.substr(0, w.size() - 1); }, EILSEQ,
         EILSEQ},
        {"damaged in the middle",
         [](const std::string& w, const std::string&) {
             std::string d = w;
             // XOR with a value other than zero changes every one of the 16 bytes, so the damage
             // cannot leave the stream as it was.
             for (std::size_t k = d.size() / 2; k < d.size() / 2 + 16; ++k) d[k] ^= 0x5A;
             return d;
         },
         EILSEQ, EILSEQ, true},
        {"plain text after it",
         [](const std::string& w, const std::string&) { return w + "[Event \"after\"]\n"; },
         trailing, trailing},
        {"one byte after it", [](const std::string& w, const std::string&) { return w + "x"; },
         trailing, trailing},
        {"three zero bytes after it",
         [](const std::string& w, const std::string&) { return w + std::string(3, '\0'); },
         trailing, trailing},
        {"eight zero bytes after it",
         [](const std::string& w, const std::string&) { return w + std::string(8, '\0'); },
         trailing, 0},
        {"zero bytes, then another stream",
         [](const std::string& w, const std::string& n) { return w + std::string(4, '\0') + n; },
         trailing, 0},
        {"another stream after it",
         [](const std::string& w, const std::string& n) { return w + n; }, 0, 0},
        {"another stream cut short after it",
         [](const std::string& w, const std::string& n) { return w + n.substr(0, n.size() / 2); },
         EILSEQ, EILSEQ},
        {"the signature alone after it",
         [](const std::string& w, const std::string&) { return w + w.substr(0, 6); }, EILSEQ,
         EILSEQ},
        {"another stream, then plain text",
         [](const std::string& w, const std::string& n) { return w + n + "1. e4 e5\n"; }, trailing,
         trailing},
    };
    const testing::TempDir dir;
    const std::string text = sampleText();
    // Differs from the sample text, so bytes of the second stream cannot be mistaken for a repeat
    // of the first.
    const std::string more = "[Event \"next\"]\n\n1. d4 d5 *\n\n";
    for (Compression format : formats) {
        const std::optional<std::string> whole = testing::toolCompressed(format, text);
        const std::optional<std::string> next = testing::toolCompressed(format, more);
        // GTEST_SKIP returns from the whole test, so the formats after the one whose tool is
        // lacking are not tried either.
        if (!whole || !next) GTEST_SKIP() << nameOf(format) << " is not installed";
        for (const Case& c : cases) {
            const std::string bytes = c.make(*whole, *next);
            // Runs the tool on the same bytes, broken or not, so the expected text is what it
            // really recovers and not what the row assumes.
            const std::optional<std::string> expected = testing::toolDecompressed(format, bytes);
            ASSERT_TRUE(expected.has_value());
            const std::string path = dir.file("db");
            testing::writeFile(path, bytes);
            platform::InputStream in;
            ASSERT_TRUE(in.open(path));
            const Drained d = drain(in);
            const int error = format == Compression::xz ? c.xzError : c.error;
            EXPECT_EQ(d.last, error == 0 ? 0 : -1) << nameOf(format) << ", " << c.name;
            EXPECT_EQ(in.failure() ? in.failure()->error : 0, error)
                << nameOf(format) << ", " << c.name;
            if (in.failure()) {
                EXPECT_EQ(in.failure()->path, path) << nameOf(format) << ", " << c.name;
            }
            // A stream that ends well must match the tool byte for byte. After a failure the
            // tool's output need only begin ours, and ours must begin text + more, which also
            // covers rows where the second stream gave some bytes. Only the damaged row is let off
            // that last check.
            const bool asTheTool = error == 0
                                       ? d.bytes == *expected
                                       : d.bytes.starts_with(*expected) &&
                                             (c.damaged || (text + more).starts_with(d.bytes));
            EXPECT_TRUE(asTheTool) << nameOf(format) << ", " << c.name << ": " << d.bytes.size()
                                   << " bytes, the tool " << expected->size();
        }
    }
}

// Opening succeeds, since the signature alone decides the format; the failure comes with the first
// read. No byte may be given, neither decoded garbage nor the raw file as if it were plain text.
TEST(InputStream, SignatureWithoutAStreamBehindItFails) {
    const testing::TempDir dir;
    const std::string garbage = "this is not what the signature promised\n[Event \"x\"]\n";
    const std::string starts[] = {"\x1f\x8b", "BZh9",
                                  std::string("\xFD"
                                              "7zXZ\0",
                                              6),
                                  "\x28\xB5\x2F\xFD"};
    for (const std::string& start : starts) {
        const std::string path = dir.file("fake");
        testing::writeFile(path, start + garbage);
        const Drained d = drainFile(path);
        EXPECT_EQ(d.last, -1) << start;
        EXPECT_TRUE(d.bytes.empty()) << start;
    }
}

TEST(InputStream, ConcatenatedStreamsReadAsOne) {
    const testing::TempDir dir;
    const std::string first = "[Event \"first\"]\n\n1. e4 1-0\n\n";
    const std::string second = "[Event \"second\"]\n\n1. d4 0-1\n\n";
    for (Compression format : formats) {
        const std::string path = dir.file("joined");
        // Each part is a complete stream with its own header and trailer, so the reader has to
        // start anew after the first instead of taking its end for the end of the file.
        testing::writeFile(path, compressed(format, first) + compressed(format, second));
        const Drained d = drainFile(path);
        EXPECT_EQ(d.last, 0) << nameOf(format);
        EXPECT_EQ(d.bytes, first + second) << nameOf(format);
    }
}

// zstd frames that carry no data (magic 0x184D2A5?, a little-endian
// length, that many bytes) may stand before, between and after the frames.
TEST(InputStream, SkippableZstdFramesGiveNoBytes) {
    // Builds one such frame. The nibble fills the low half of the first byte, so 0xA gives 0x5A.
    // The 19 bytes of "seekable index, say" are written as the length bytes 13 00 00 00 in hex.
    const auto skippable = [](char nibble, const std::string& payload) {
        std::string frame = {static_cast<char>(0x50 | nibble), 0x2A, 0x4D, 0x18};
        for (int k = 0; k < 4; ++k) frame += static_cast<char>((payload.size() >> (8 * k)) & 0xFF);
        return frame + payload;
    };
    const std::string first = "[Event \"first\"]\n\n1. e4 1-0\n\n";
    const std::string second = "[Event \"second\"]\n\n1. d4 0-1\n\n";
    // Begins with a skippable frame, so the format must be told from that frame's magic. The
    // nibbles 0, 0xA and 0xF take both ends of the range and a value between, and the middle frame
    // has a length of zero.
    const std::string bytes = skippable(0, "seekable index, say") +
                              compressed(Compression::zstd, first) + skippable(0xA, "") +
                              compressed(Compression::zstd, second) + skippable(0xF, "end");
    const testing::TempDir dir;
    const std::string path = dir.file("framed.zst");
    testing::writeFile(path, bytes);
    platform::InputStream in;
    ASSERT_TRUE(in.open(path));
    EXPECT_EQ(in.compression(), Compression::zstd);
    const Drained d = drain(in);
    EXPECT_EQ(d.last, 0);
    EXPECT_EQ(d.bytes, first + second);
}

TEST(InputStream, EveryLayerOfADoublyCompressedFileIsRemoved) {
    const testing::TempDir dir;
    const std::string text = "[Event \"twice\"]\n\n1. e4 1-0\n\n";
    const std::string path = dir.file("twice");
    // The outer gzip layer decodes to bytes that are again a compressed stream. A reader that
    // looked at the signature only once would hand out the zstd bytes as text.
    testing::writeFile(path, compressed(Compression::gzip, compressed(Compression::zstd, text)));
    const Drained d = drainFile(path);
    EXPECT_EQ(d.last, 0);
    EXPECT_EQ(d.bytes, text);
}

// A pipe is looked at once: the bytes read to tell its compression are
// not lost, plain or compressed.
TEST(InputStream, ReadsAPipe) {
    const std::string text = sampleText();
    for (bool compress : {false, true}) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        const std::string bytes = compress ? compressed(Compression::zstd, text) : text;
        // Writes from a second thread, because a pipe holds far less than this text and a write on
        // the test's own thread would block before anything was read. The bytes are captured by
        // reference, so the thread must be joined before they go out of scope. Its close of the
        // write end is what lets the reader see the end.
        std::thread writer([&bytes, fd = ends[1]] {
            const char* p = bytes.data();
            std::size_t left = bytes.size();
            while (left > 0) {
                // write() may take fewer bytes than asked, so the loop moves on by what it
                // returned. Pieces of 4099 bytes do not line up with the 1000-byte reads below.
                const ssize_t put = ::write(fd, p, std::min<std::size_t>(left, 4099));
                if (put <= 0) break;
                p += put;
                left -= static_cast<std::size_t>(put);
            }
            ::close(fd);
        });
        platform::InputStream in;
        ASSERT_TRUE(in.open("/dev/fd/" + std::to_string(ends[0])));
        EXPECT_EQ(in.compression(), compress ? Compression::zstd : Compression::none);
        const Drained d = drain(in, 1000);
        // Joined only after the drain; waiting for the writer first would hang, as nothing would
        // empty the pipe.
        writer.join();
        ::close(ends[0]);
        EXPECT_EQ(d.last, 0);
        EXPECT_TRUE(d.bytes == text) << (compress ? "compressed" : "plain");
    }
}

// Closing a compressed pipe whose writer neither writes nor goes away
// must not wait for it.
TEST(InputStream, ClosesAPipeThatWaitsForInput) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // A thousand bytes fit into an empty pipe, so this write returns without a reader. They are
    // only a beginning, so the decompressor is left wanting more.
    const std::string start = compressed(Compression::gzip, sampleText()).substr(0, 1000);
    ASSERT_EQ(::write(ends[1], start.data(), start.size()), static_cast<ssize_t>(start.size()));
    {
        // The stream is closed at the end of this block while the write end is still open, so no
        // end of file can come to release a blocked read. If closing waited for one, the test
        // would hang here instead of failing.
        platform::InputStream in;
        ASSERT_TRUE(in.open("/dev/fd/" + std::to_string(ends[0])));
        EXPECT_EQ(in.compression(), Compression::gzip);
    }
    ::close(ends[0]);
    ::close(ends[1]);
}

}  // namespace
}  // namespace gambix
