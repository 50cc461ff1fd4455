/*
 * Builds zip archives in a temporary folder, extracts them with platform::extractZipArchive and
 * compares the returned status, the entries reported as made and what is really on disk. Damaged
 * archives come from patching the bytes of a good one at offsets counted from its record
 * signatures. An archive that fails must still hand over the entries that were whole, so failure
 * cases check the list and the files as strictly as successful ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// Gives paths relative to dir, with "@" after a symbolic link so that it can't pass for a file.
// Directories carry no mark, and a linked directory is listed without being entered.
std::set<std::string> filesUnder(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        names.insert(fs::relative(e.path(), dir).string() + (e.is_symlink() ? "@" : ""));
    }
    return names;
}

// Unlike the set from filesUnder, this keeps the order in which the extractor reported its
// entries, so comparisons check that order too.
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
    EXPECT_TRUE(platform::extractZipArchive(zip, target.string(), made).ok());
    // A parent folder without an entry of its own is reported just before the first file that
    // needs it, as folder/deep/ and tmp/ are. Leading ".." components and the leading slash are
    // dropped, so "../../escape.pgn" becomes "escape.pgn". The symbolic link, the bare "..", the
    // second B.pgn and the path below B.pgn are passed over without making the extraction fail.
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

// The offset of the n-th (from 0) record with the signature "PK<third><fourth>".
std::size_t recordAt(const std::string& bytes, char third, char fourth, int n) {
    // The search is for bytes, not for parsed records, so the contents of the entries must not
    // hold the signature themselves. A missing record gives npos for the n used here, 0 and 1.
    const std::string signature{'P', 'K', third, fourth};
    std::size_t at = bytes.find(signature);
    while (n-- > 0) at = bytes.find(signature, at + 1);
    return at;
}

// Flips the given bits in a copy, leaving the caller's bytes alone. A mask of 0xff is sure to
// change the byte; a mask of 1 sets a flag that was clear.
std::string withBits(std::string bytes, std::size_t at, unsigned char bits) {
    bytes[at] = static_cast<char>(static_cast<unsigned char>(bytes[at]) ^ bits);
    return bytes;
}

// An archive of A.PGN (`a`) and B.PGN whose classic end record defers every
// field to the ZIP64 one.
std::string zip64Deferring(const testing::TempDir& dir, const std::string& a) {
    // These checks are EXPECT because ASSERT returns without a value, which a function returning a
    // string can't do.
    EXPECT_TRUE(
        testing::writeZip(dir.file("zip64.zip"), {{"A.PGN", a}, {"B.PGN", "bbbbbbbbbb"}}, true));
    std::string bytes = testing::readFile(dir.file("zip64.zip"));
    const std::size_t end = recordAt(bytes, 5, 6, 0);
    EXPECT_NE(recordAt(bytes, 6, 6, 0), std::string::npos);
    EXPECT_NE(end, std::string::npos);
    // Bytes 8 to 19 hold the two entry counts (2 bytes each) and the size and offset of the
    // central directory (4 bytes each). All ones in such a field send the reader to the ZIP64
    // record; the comment length at byte 20 must stay as it is.
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(end) + 8,
              bytes.begin() + static_cast<std::ptrdiff_t>(end) + 20, '\xff');
    return bytes;
}

// An archive that cannot be read whole fails with its reason; what it still
// gave is extracted whole, and nothing half-written is left behind.
TEST(ZipArchive, ArchivesNotReadWholeFailWithTheirReason) {
    testing::TempDir dir;
    const std::string a(100000, 'a');
    ASSERT_TRUE(testing::writeZip(dir.file("good.zip"), {{"A.PGN", a}, {"B.PGN", "bbbbbbbbbb"}}));
    const std::string good = testing::readFile(dir.file("good.zip"));
    const std::size_t localB = recordAt(good, 3, 4, 1);
    const std::size_t centralA = recordAt(good, 1, 2, 0);
    const std::size_t centralB = recordAt(good, 1, 2, 1);
    const std::size_t end = recordAt(good, 5, 6, 0);
    ASSERT_NE(centralB, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    std::string damagedDirectory = good;
    std::fill(damagedDirectory.begin() + static_cast<std::ptrdiff_t>(centralA),
              damagedDirectory.begin() + static_cast<std::ptrdiff_t>(end), '\xff');
    std::string announcesMore = good;
    // These are the low bytes of little-endian 16-bit counts: 2 becomes 3 in both, so the counts
    // agree with each other and only the listing falls short.
    for (const std::size_t field : {end + 8, end + 10})  // entries on this disk, in all
        announcesMore[field] = static_cast<char>(announcesMore[field] + 1);
    const std::string onlyEnd = good.substr(end);  // announces 2 entries, lists none
    // Twenty components of 250 bytes and a slash, plus "deep.pgn", make 5028 bytes: more than the
    // 4096 of PATH_MAX on Linux, while each component stays within the usual limit of 255.
    const std::string longName = [] {
        std::string name;
        for (int k = 0; k < 20; ++k) name += std::string(250, static_cast<char>('a' + k)) + "/";
        return name + "deep.pgn";
    }();
    ASSERT_TRUE(testing::writeZip(dir.file("long.zip"), {{longName, "x"}, {"short.pgn", "s"}}));
    std::string zip64MoreThanListed = zip64Deferring(dir, a);
    const std::size_t zip64End = recordAt(zip64MoreThanListed, 6, 6, 0);
    for (const std::size_t field : {zip64End + 24, zip64End + 32})  // entries on this disk, in all
        zip64MoreThanListed[field] = static_cast<char>(zip64MoreThanListed[field] + 1);

    // The text in what is also a file name, so it can't hold a slash. The expected error is an
    // errno value, and made lists the entries that must survive, in order.
    struct Case {
        const char* what;
        std::string bytes;  // the archive written to <what>.zip; nothing: the file named
        std::string file;
        int error;
        std::vector<std::string> made;
    };
    // Byte 16 of a central header starts the CRC-32 of the entry. The encryption flag is bit 0 at
    // byte 6 of the local header and at byte 8 of the central one, set in both so that they agree.
    // In the long path case short.pgn follows the failing entry, so extraction must go on past it.
    const std::vector<Case> cases = {
        {"not a zip", "this is not an archive\n", "", EILSEQ, {}},
        {"missing", "", dir.file("missing.zip"), ENOENT, {}},
        {"a folder", "", dir.path().string(), EISDIR, {}},
        {"cut inside its second entry", good.substr(0, localB + 10), "", EILSEQ, {"A.PGN"}},
        {"central directory damaged", damagedDirectory, "", EILSEQ, {}},
        {"only an end record", onlyEnd, "", EILSEQ, {}},
        {"more entries announced than listed", announcesMore, "", EILSEQ, {"A.PGN", "B.PGN"}},
        {"more entries announced by ZIP64 than listed",
         zip64MoreThanListed,
         "",
         EILSEQ,
         {"A.PGN", "B.PGN"}},
        {"bad checksum of an entry", withBits(good, centralB + 16, 0xff), "", EILSEQ, {"A.PGN"}},
        {"encrypted entry",
         withBits(withBits(good, localB + 6, 1), centralB + 8, 1),
         "",
         ENOTSUP,
         {"A.PGN"}},
        {"path longer than PATH_MAX", "", dir.file("long.zip"), ENAMETOOLONG, {"short.pgn"}},
    };
    for (const auto& c : cases) {
        const fs::path target = dir.path() / "target";
        fs::remove_all(target);
        fs::create_directories(target);
        std::string path = c.file;
        if (path.empty()) {
            path = dir.file(std::string(c.what) + ".zip");
            testing::writeFile(path, c.bytes);
        }
        std::vector<platform::ExtractedEntry> made;
        const platform::Done done = platform::extractZipArchive(path, target.string(), made);
        ASSERT_FALSE(done.ok()) << c.what;
        const int error = done.failure().error;
        EXPECT_EQ(error, c.error) << c.what << ": " << std::strerror(error);
        EXPECT_EQ(done.failure().path, path) << c.what;
        EXPECT_EQ(madePaths(made), c.made) << c.what;
        std::set<std::string> files;
        for (const auto& name : c.made) {
            files.insert(name);
            const std::string expected = name == "A.PGN" ? a : name == "B.PGN" ? "bbbbbbbbbb" : "s";
            EXPECT_TRUE(testing::readFile((target / name).string()) == expected)
                << c.what << ": " << name;
        }
        // A partial B.PGN, or a folder made for the overlong path, would appear here.
        EXPECT_EQ(filesUnder(target), files) << c.what;
    }
}

TEST(ZipArchive, Zip64EndRecordIsRead) {
    testing::TempDir dir;
    testing::writeFile(dir.file("deferring.zip"), zip64Deferring(dir, "a"));
    const fs::path target = dir.path() / "target";
    fs::create_directories(target);
    std::vector<platform::ExtractedEntry> made;
    EXPECT_TRUE(platform::extractZipArchive(dir.file("deferring.zip"), target.string(), made).ok());
    EXPECT_EQ(madePaths(made), (std::vector<std::string>{"A.PGN", "B.PGN"}));
}

// The hand-made archive is 4 bytes of signature, 16 zero bytes, the comment length 3 and "abc".
// Its last piece needs the explicit length 5 because it contains a zero byte, at which a plain
// conversion from a literal would stop.
TEST(ZipArchive, EmptyArchivesAreWhole) {
    testing::TempDir dir;
    ASSERT_TRUE(testing::writeZip(dir.file("empty.zip"), {}));
    // An end record alone, announcing no entries, with a comment.
    testing::writeFile(dir.file("end-only.zip"), std::string("PK\5\6", 4) + std::string(16, '\0') +
                                                     std::string("\3\0abc", 5));
    for (const char* name : {"empty.zip", "end-only.zip"}) {
        std::vector<platform::ExtractedEntry> made;
        EXPECT_TRUE(platform::extractZipArchive(dir.file(name), dir.path().string(), made).ok())
            << name;
        EXPECT_TRUE(made.empty()) << name;
    }
    // Extraction went into the folder holding the archives, so these two must be all there is.
    EXPECT_EQ(filesUnder(dir.path()), (std::set<std::string>{"empty.zip", "end-only.zip"}));
}

}  // namespace
}  // namespace gambix
