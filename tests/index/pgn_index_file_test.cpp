#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/databases/databases.h"
#include "index/index.h"
#include "pgn/pgn.h"
#include "support_files/literal_reference.h"
#include "support_files/test_support.h"

namespace gambix {
namespace {

using testing::ConsoleCapture;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Three CR LF games; the third has no ECO tag and sorts first.
//   game A: bytes 0 .. 40 (the LF ending "1. e4 1-0" is at 40)
//   game B: starts at 43 = 40 + 3, its last LF at 82
//   game C: starts at 85, its last LF at 102
const std::string threeGames =
    "[White \"Bob\"]\r\n[ECO \"B20\"]\r\n\r\n1. e4 1-0\r\n\r\n"
    "[White \"Al\"]\r\n[ECO \"A00\"]\r\n\r\n1. d4 0-1\r\n\r\n"
    "[Event \"x\"]\r\n\r\n*\r\n\r\n";

std::string le32(std::uint32_t v) {
    std::string s;
    for (int k = 0; k < 4; ++k) s.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
    return s;
}

std::string le64(std::uint64_t v) {
    std::string s;
    for (int k = 0; k < 8; ++k) s.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
    return s;
}

std::string headerBytes(std::uint32_t count, std::uint16_t version = 1,
                        std::uint16_t recordSize = 142) {
    std::string h =
        le32(version | static_cast<std::uint32_t>(recordSize) << 16) + le32(count) + le32(76);
    h.append(64, '\0');
    return h;
}

std::string recordBytes(std::uint32_t start, std::uint32_t end,
                        std::vector<std::pair<std::size_t, std::string>> texts) {
    std::string r = le32(start) + le32(end);
    r.append(134, '\0');
    for (auto& [at, text] : texts) r.replace(at, text.size(), text);
    return r;
}

// A version 2 record with no texts.
std::string record2Bytes(std::int64_t start, std::int64_t end) {
    return le64(static_cast<std::uint64_t>(start)) + le64(static_cast<std::uint64_t>(end)) +
           std::string(134, '\0');
}

std::string buildIndex(const std::string& pgn, std::string* console = nullptr) {
    ConsoleCapture capture;
    {
        PGNIndexWriter index(pgn);
        EXPECT_TRUE(index.ready());
        EXPECT_TRUE(generateIndex(index));
    }
    if (console) *console = capture.text();
    return readFile(indexPathFor(pgn));
}

std::string manyGames(int n) {
    std::string text;
    for (int k = 0; k < n; ++k) {
        text += "[White \"P" + std::to_string(k) + "\"]\r\n[ECO \"C" + std::to_string(k % 7) +
                "\"]\r\n\r\n1. e4 *\r\n\r\n";
    }
    return text;
}

// The names in a folder, for telling that no temporary file is left.
std::vector<std::string> namesIn(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PGNIndexBuild, WritesTheExpectedBytesAndMessages) {
    TempDir dir;
    const std::string pgn = dir.file("three.pgn");
    writeFile(pgn, threeGames);
    std::string console;
    const std::string pgi = buildIndex(pgn, &console);
    const std::string expected = headerBytes(3) + recordBytes(85, 102, {{92, "x"}}) +
                                 recordBytes(43, 82, {{8, "Al"}, {124, "A00"}}) +
                                 recordBytes(0, 40, {{8, "Bob"}, {124, "B20"}});
    EXPECT_EQ(pgi, expected);
    const std::string shown = dir.path().string();
    std::string upper = shown;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(console,
              "Generating PGN index file: " + upper +
                  "/THREE.PGI\n\r\t3 entries parsed\nSorting index list  (Using BinarySort "
                  "algorithm)...\n\r\tIndex List has been sorted.\nSorting took 0 seconds\n\r\t3 "
                  "entries written\nIndex has been successfully completed.\n");
}

// The threads of a run for one scope; one thread again after it.
struct RunThreads {
    explicit RunThreads(int threads) { setWorkerThreads(threads); }
    ~RunThreads() { setWorkerThreads(1); }
};

// The index of a database as one reading of it, the literal insertion
// sort and one record after another give it.
std::string literalIndexBytes(const std::string& pgn) {
    std::vector<PGIEntry> entries;
    TextReader in;
    EXPECT_TRUE(in.open(pgn).ok());
    PGNGameReader reader;
    Game game;
    while (reader.readNextGame(in, game)) entries.emplace_back().fillFromGame(game);
    std::string bytes = headerBytes(static_cast<std::uint32_t>(entries.size()));
    for (std::uint32_t k : testing::literalInsertionOrder(entries)) {
        std::uint8_t record[142];
        entries[k].encode(record, pgiFormat1);
        bytes.append(reinterpret_cast<const char*>(record), sizeof record);
    }
    return bytes;
}

// A database of many chunks whose games tie in the sort key (ECO, Date,
// White and Black) in long runs, with and without the same header: at
// every thread count the index is the literal one and the messages are
// those of one thread.
TEST(PGNIndexBuild, EveryThreadCountWritesTheLiteralIndex) {
    TempDir dir;
    const std::string pgn = dir.file("ties.pgn");
    std::string text;
    for (int k = 0; k < 20000; ++k) {
        text += "[Event \"E" + std::to_string(k % 5) + "\"]\r\n[White \"W" + std::to_string(k % 3) +
                "\"]\r\n[Black \"B\"]\r\n[ECO \"C" + std::to_string(k % 2) +
                "\"]\r\n[Date \"2001\"]\r\n\r\n1. e4 *\r\n\r\n";
    }
    writeFile(pgn, text);
    const std::string literal = literalIndexBytes(pgn);
    // The seconds the sort took are whole seconds of the clock: a run may
    // cross from one to the next.
    const auto withoutSeconds = [](std::string console) {
        const std::size_t at = console.find("Sorting took ");
        if (at != std::string::npos) console.erase(at, console.find(" seconds", at) - at);
        return console;
    };
    std::string oneThread;
    for (int threads : {1, 2, 16}) {
        const RunThreads run(threads);
        std::string console;
        EXPECT_EQ(buildIndex(pgn, &console), literal) << threads;
        console = withoutSeconds(console);
        if (threads == 1) oneThread = console;
        EXPECT_EQ(console, oneThread) << threads;
    }
}

// The writer tells its steps to the caller's progress and prints nothing;
// so does a reader of what it wrote.
TEST(PGNIndexBuild, StepsGoToTheProgressAndNothingIsPrinted) {
    TempDir dir;
    const std::string pgn = dir.file("games.pgn");
    writeFile(pgn, manyGames(250));
    ConsoleCapture capture;
    std::vector<std::pair<IndexStep, std::int64_t>> steps;
    {
        PGNIndexWriter index(pgn);
        ASSERT_TRUE(index.ready());
        const platform::Done built =
            index.generate([&](IndexStep step, std::int64_t n) { steps.emplace_back(step, n); });
        EXPECT_TRUE(built.ok());
    }
    PGNIndexReader reader(indexPathFor(pgn));
    EXPECT_EQ(reader.entryCount(), 250);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(capture.errors(), "");
    ASSERT_GE(steps.size(), 8u);
    using S = IndexStep;
    EXPECT_EQ(steps.front(), std::make_pair(S::started, std::int64_t{0}));
    EXPECT_EQ(steps[1], std::make_pair(S::parsing, std::int64_t{100}));
    EXPECT_EQ(steps[2], std::make_pair(S::parsing, std::int64_t{200}));
    EXPECT_EQ(steps[3], std::make_pair(S::parsed, std::int64_t{250}));
    // The sort in memory tells two steps of work for each entry.
    EXPECT_EQ(steps[4], std::make_pair(S::sortStarted, std::int64_t{500}));
    EXPECT_EQ(steps.back(), std::make_pair(S::written, std::int64_t{250}));
    const auto count = [&](S step) {
        return std::count_if(steps.begin(), steps.end(),
                             [&](const auto& s) { return s.first == step; });
    };
    EXPECT_EQ(count(S::writing), 2);
    EXPECT_EQ(count(S::sorted), 1);
    std::int64_t placed = 0;
    for (const auto& [step, n] : steps) {
        if (step == S::placed) placed += n;
    }
    EXPECT_EQ(placed, 500) << "the sort counts and places every entry once";
}

TEST(PGNIndexBuild, ADatabaseThatCannotBeReadIsAFailedReadOfIt) {
    TempDir dir;
    const std::string pgn = dir.file("games.pgn");
    // A line longer than a line may be stops the read as damage does.
    writeFile(pgn, manyGames(2) + std::string(65u << 20, 'x') + "\n");
    ConsoleCapture capture;
    PGNIndexWriter index(pgn);
    ASSERT_TRUE(index.ready());
    const platform::Done built = index.generate([](IndexStep, std::int64_t) {});
    ASSERT_FALSE(built.ok());
    EXPECT_STREQ(built.failure().operation, "read");
    EXPECT_EQ(built.failure().path, pgn);
    EXPECT_EQ(built.failure().text(), "line longer than 64 MiB");
    EXPECT_EQ(capture.text(), "");
    EXPECT_FALSE(std::filesystem::exists(indexPathFor(pgn)));
}

// The count of an index is 32 bits: a database of more games than an index
// holds is found out while it is read, and nothing is written. The limit
// is lowered to the games of a small database.
TEST(PGNIndexBuild, MoreGamesThanAnIndexHoldsWritesNoIndex) {
    TempDir dir;
    const std::string pgn = dir.file("games.pgn");
    writeFile(pgn, manyGames(2));
    const std::string old = buildIndex(pgn);
    writeFile(pgn, manyGames(3));
    {
        ConsoleCapture capture;
        PGNIndexWriter writer(pgn, 2);
        ASSERT_TRUE(writer.ready());
        EXPECT_FALSE(generateIndex(writer));
        EXPECT_TRUE(writer.tooLarge());
        // The caller names the database; nothing else is told.
        EXPECT_EQ(capture.text().find("Error"), std::string::npos) << capture.text();
        EXPECT_EQ(capture.text().find("Sorting"), std::string::npos) << capture.text();
        EXPECT_EQ(capture.exitStatus(), 0);
    }
    EXPECT_EQ(readFile(dir.file("games.pgi")), old);
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"games.pgi", "games.pgn"}));
    {
        PGNIndexWriter writer(pgn, 2);
        const platform::Done built = writer.generate([](IndexStep, std::int64_t) {});
        ASSERT_FALSE(built.ok());
        EXPECT_STREQ(built.failure().operation, "index");
        EXPECT_EQ(built.failure().path, pgn);
    }
    // As many games as the index holds are indexed.
    ConsoleCapture capture;
    PGNIndexWriter writer(pgn, 3);
    EXPECT_TRUE(generateIndex(writer));
    EXPECT_FALSE(writer.tooLarge());
    EXPECT_EQ(readFile(dir.file("games.pgi")).size(), 76u + 3 * 142u);
}

TEST(PGNIndexBuild, CountsAndSizesAcrossWriteBlocks) {
    for (int n : {1, 127, 128, 129, 300, 2047, 2048, 2049}) {
        TempDir dir;
        const std::string pgn = dir.file("games.pgn");
        writeFile(pgn, manyGames(n));
        std::string console;
        const std::string pgi = buildIndex(pgn, &console);
        ASSERT_EQ(pgi.size(), 76u + 142u * static_cast<unsigned>(n)) << n;
        EXPECT_EQ(pgi.substr(0, 76), headerBytes(static_cast<std::uint32_t>(n))) << n;
        EXPECT_EQ(console.find("entries sorted") != std::string::npos, n > 200) << n;
        EXPECT_EQ(console.find("\r\tWriting entry 100...") != std::string::npos, n >= 100) << n;
    }
}

TEST(PGNIndexBuild, NoGamesLeavesOnlyTheHeaderAndReindexingReplaces) {
    TempDir dir;
    const std::string pgn = dir.file("games.pgn");
    writeFile(pgn, manyGames(5));
    EXPECT_EQ(buildIndex(pgn).size(), 76u + 5 * 142u);
    writeFile(pgn, "no games here\r\n");
    std::string console;
    EXPECT_EQ(buildIndex(pgn, &console), headerBytes(0));
    EXPECT_NE(console.find("\r\t0 entries parsed\n"), std::string::npos);
    EXPECT_NE(console.find(
                  "\r\t0 entries written\nDid not find any game entries. Check that the PGN input "
                  "file is valid.\n"),
              std::string::npos);
}

TEST(PGNIndexBuild, NotReadyWhenEitherFileCannotBeOpened) {
    TempDir dir;
    ConsoleCapture capture;
    {
        PGNIndexWriter missing(dir.file("missing.pgn"));
        EXPECT_FALSE(missing.ready());
        EXPECT_FALSE(generateIndex(missing));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.pgi")));
    // The temporary name beside the index is longer than a name may be.
    const std::string longName = dir.file(std::string(248, 'g') + ".pgn");
    writeFile(longName, threeGames);
    PGNIndexWriter blocked(longName);
    EXPECT_FALSE(blocked.ready());
    ASSERT_TRUE(blocked.openFailure().has_value());
    EXPECT_EQ(blocked.openFailure()->path, blocked.temporaryPath());
    EXPECT_NE(blocked.openFailure()->error, 0);
    EXPECT_EQ(capture.text(), "");
}

TEST(PGNIndexBuild, AReaderOfTheOldIndexKeepsReadingItWhole) {
    TempDir dir;
    const std::string pgn = dir.file("db.pgn");
    writeFile(pgn, manyGames(300));
    buildIndex(pgn);
    ConsoleCapture capture;
    PGNIndexReader before(dir.file("db.pgi"));
    ASSERT_TRUE(before.ready());
    PGIEntry first;
    ASSERT_TRUE(before.readEntryAt(0, first));

    // The database changes and is indexed anew while the reader is open.
    writeFile(pgn, manyGames(2));
    buildIndex(pgn);
    EXPECT_EQ(PGNIndexReader(dir.file("db.pgi")).entryCount(), 2);

    std::int64_t read = 1;
    PGIEntry e;
    while (before.readNextEntry(e)) ++read;
    EXPECT_EQ(read, 300);
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"db.pgi", "db.pgn"}));
}

TEST(PGNIndexBuild, AWriteCutShortLeavesThePreviousIndex) {
    TempDir dir;
    const std::string pgn = dir.file("db.pgn");
    writeFile(pgn, manyGames(3));
    const std::string old = buildIndex(pgn);
    writeFile(pgn, manyGames(400));  // an index of some 57 kB

    ConsoleCapture capture;
    {
        // A file size limit of 8 kB, as a full disk would cut the write.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 8192;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        PGNIndexWriter index(pgn);
        ASSERT_TRUE(index.ready());
        const bool written = generateIndex(index);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        EXPECT_FALSE(written);
    }
    EXPECT_EQ(readFile(dir.file("db.pgi")), old);
    EXPECT_EQ(capture.text().find("successfully completed"), std::string::npos) << capture.text();
    EXPECT_TRUE(capture.text().ends_with("/DB.PGI\n")) << capture.text();
    EXPECT_NE(capture.text().find("\t400 entries written\nError writing "), std::string::npos);
    EXPECT_EQ(capture.exitStatus(), 1);
    EXPECT_NE(capture.errors().find(".tmp: File too large\n"), std::string::npos)
        << capture.errors();
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"db.pgi", "db.pgn"}));
}

TEST(PGNIndexBuild, AFailedRenameIsAFailedWriteOfTheIndex) {
    TempDir dir;
    const std::string pgn = dir.file("db.pgn");
    writeFile(pgn, manyGames(3));
    // The index's name is taken by a folder that is not empty.
    std::filesystem::create_directories(dir.file("db.pgi/inside"));
    ConsoleCapture capture;
    {
        PGNIndexWriter index(pgn);
        ASSERT_TRUE(index.ready());
        EXPECT_FALSE(generateIndex(index));
    }
    EXPECT_TRUE(capture.text().ends_with("\t3 entries written\nError writing " +
                                         toUpper(dir.file("db.pgi")) + "\n"))
        << capture.text();
    EXPECT_EQ(capture.errors().substr(0, 8 + dir.file("db.pgi").size() + 2),
              "gambix: " + dir.file("db.pgi") + ": ")
        << capture.errors();
    EXPECT_EQ(capture.exitStatus(), 1);
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"db.pgi", "db.pgn"}));
}

TEST(PGNIndexBuild, AWriterNeverRunLeavesNoFile) {
    TempDir dir;
    const std::string pgn = dir.file("db.pgn");
    writeFile(pgn, manyGames(3));
    const std::string old = buildIndex(pgn);
    {
        ConsoleCapture capture;
        PGNIndexWriter index(pgn);
        ASSERT_TRUE(index.ready());
        EXPECT_TRUE(std::filesystem::exists(index.temporaryPath()));
        EXPECT_TRUE(index.temporaryPath().starts_with(dir.file("db.pgi.")));
        EXPECT_TRUE(index.temporaryPath().ends_with(".tmp"));
    }
    EXPECT_EQ(readFile(dir.file("db.pgi")), old);
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"db.pgi", "db.pgn"}));
}

// The index takes the database's time from before the build read it: a
// game appended while the build runs leaves the database newer than its
// index, which is then out of date; an index of an unchanged database has
// its database's time, and equal times are not stale.
TEST(PGNIndexBuild, TheIndexCarriesTheDatabaseTimeFromBeforeItWasRead) {
    TempDir dir;
    const std::string pgn = dir.file("games.pgn");
    writeFile(pgn, threeGames);
    const auto before = std::filesystem::last_write_time(pgn) - std::chrono::hours(1);
    std::filesystem::last_write_time(pgn, before);
    {
        ConsoleCapture capture;
        EXPECT_EQ(buildIndex(pgn).size(), 76u + 3 * 142);
        EXPECT_EQ(std::filesystem::last_write_time(indexPathFor(pgn)), before);
        EXPECT_TRUE(openAnnouncedIndexFor(pgn)->ready()) << capture.text();
    }
    ConsoleCapture capture;
    {
        PGNIndexWriter index(pgn);
        ASSERT_TRUE(index.ready());
        bool appended = false;
        const GameKeeping appendLate{[](const Game&, std::string&) {},
                                     [&](const PGIEntry&, std::string_view) {
                                         if (appended) return;
                                         std::ofstream(pgn, std::ios::binary | std::ios::app)
                                             << "[White \"Late\"]\r\n\r\n*\r\n";
                                         appended = true;
                                     }};
        EXPECT_TRUE(generateIndex(index, &appendLate));
    }
    EXPECT_EQ(std::filesystem::last_write_time(indexPathFor(pgn)), before);
    EXPECT_GT(std::filesystem::last_write_time(pgn), before);
    EXPECT_FALSE(openAnnouncedIndexFor(pgn)->ready());
    EXPECT_TRUE(capture.text().ends_with("/GAMES.PGI is out of date; it will not be used.\n"))
        << capture.text();
}

class PGNIndexRead : public ::testing::Test {
  protected:
    void SetUp() override {
        writeFile(pgn, manyGames(10));
        buildIndex(pgn);
    }
    TempDir dir;
    std::string pgn = dir.file("ten.pgn");
    std::string pgi = dir.file("ten.pgi");
};

TEST_F(PGNIndexRead, ReadsRecordsInOrderAndByNumber) {
    ConsoleCapture capture;
    PGNIndexReader index(pgi);
    ASSERT_TRUE(index.ready());
    EXPECT_EQ(capture.text(), "");  // the reader tells nothing itself
    announceIndex(index);
    EXPECT_TRUE(capture.text().ends_with("/TEN.PGI has 10 entries.\n"));
    std::vector<PGIEntry> sequence;
    PGIEntry e;
    while (index.readNextEntry(e)) sequence.push_back(e);
    ASSERT_EQ(sequence.size(), 10u);
    for (std::size_t k = 1; k < sequence.size(); ++k)
        EXPECT_FALSE(precedes(sequence[k], sequence[k - 1]));

    PGIEntry at;
    EXPECT_TRUE(index.readEntryAt(9, at));
    EXPECT_EQ(at.gameStart, sequence[9].gameStart);
    EXPECT_FALSE(index.readNextEntry(at));  // past the last record
    EXPECT_TRUE(index.readEntryAt(5, at));
    EXPECT_TRUE(index.readNextEntry(at));
    EXPECT_EQ(at.gameStart, sequence[6].gameStart);
    PGIEntry unchanged = at;
    EXPECT_FALSE(index.readEntryAt(10, at));
    EXPECT_FALSE(index.readEntryAt(-1, at));
    EXPECT_EQ(at.gameStart, unchanged.gameStart);
    EXPECT_TRUE(sameHeader(at, unchanged));
}

TEST_F(PGNIndexRead, DamagedHeaders) {
    const std::string full = readFile(pgi);
    struct Case {
        const char* name;
        std::string bytes;
        long announced;
        bool damaged;
    };
    const Case cases[] = {
        {"shorter than its header", full.substr(0, 75), 0, false},
        {"negative count", headerBytes(0xFFFFFFFFu), -1, true},
        {"zero count", headerBytes(0), 0, false},
        {"announces more than it holds", headerBytes(12) + full.substr(76), 12, true},
        {"2^31-1 records in 76 bytes", headerBytes(0x7FFFFFFFu), 2147483647, true},
        {"one byte short", full.substr(0, full.size() - 1), 10, true},
        // Records of a format not known cannot be found, however many
        // bytes the file holds.
        {"version 2 with records of 142 bytes", headerBytes(10, 2, 142) + full.substr(76), 10,
         true},
        {"version 1 with records of 150 bytes", headerBytes(10, 1, 150) + full.substr(76), 10,
         true},
        {"version 3", headerBytes(10, 3, 150) + full.substr(76) + std::string(80, '\0'), 10, true},
        {"version 0", headerBytes(10, 0, 142) + full.substr(76), 10, true},
        {"version 2 with room for its 150-byte records", headerBytes(9, 2, 150) + full.substr(76),
         9, false},
    };
    for (const Case& c : cases) {
        writeFile(pgi, c.bytes);
        ConsoleCapture capture;
        PGNIndexReader index(pgi);
        announceIndex(index);
        EXPECT_EQ(index.ready(), !c.damaged && c.announced > 0) << c.name;
        EXPECT_EQ(index.damaged(), c.damaged) << c.name;
        std::string expected = "TEN.PGI has " + std::to_string(c.announced) + " entries.\n";
        if (c.damaged)
            expected += capture.text().substr(0, capture.text().find(" has ")) +
                        " is damaged; it will not be used.\n";
        EXPECT_TRUE(capture.text().ends_with(expected)) << c.name << ": " << capture.text();
        EXPECT_EQ(capture.exitStatus(), 0) << c.name;
    }
    // A damaged index that is also older than its database is only damaged.
    writeFile(pgi, headerBytes(12) + full.substr(76));
    const auto now = std::filesystem::last_write_time(pgn);
    std::filesystem::last_write_time(pgi, now - std::chrono::seconds(10));
    ConsoleCapture capture;
    auto index = openAnnouncedIndexFor(pgn);
    EXPECT_FALSE(index->ready());
    EXPECT_TRUE(capture.text().ends_with("TEN.PGI is damaged; it will not be used.\n"))
        << capture.text();
    EXPECT_EQ(capture.text().find("out of date"), std::string::npos) << capture.text();
}

TEST_F(PGNIndexRead, OpenIndexForFindsTheIndexAndDistrustsAnOldOne) {
    {
        ConsoleCapture capture;
        auto index = openAnnouncedIndexFor(pgn);
        EXPECT_TRUE(index->ready());
        EXPECT_EQ(index->path(), pgi);
    }
    // An index older than its database is announced and then refused.
    const auto now = std::filesystem::last_write_time(pgn);
    std::filesystem::last_write_time(pgi, now - std::chrono::seconds(10));
    ConsoleCapture capture;
    auto index = openAnnouncedIndexFor(pgn);
    EXPECT_FALSE(index->ready());
    EXPECT_TRUE(index->outOfDate());
    EXPECT_NE(capture.text().find("/TEN.PGI has 10 entries.\n"), std::string::npos);
    EXPECT_TRUE(capture.text().ends_with("/TEN.PGI is out of date; it will not be used.\n"));
    EXPECT_EQ(capture.exitStatus(), 0);
}

// The first and the last record in index order must fit the database (a
// range that ends within it and starts with '[', unless it is empty);
// records between them are not looked at when the index is opened.
TEST(OpenIndexFor, DistrustsAnIndexWhoseEndRecordsDoNotFitItsDatabase) {
    TempDir dir;
    const std::string pgn = dir.file("games.pgn");
    const std::string pgi = dir.file("games.pgi");
    writeFile(pgn, threeGames);  // 105 bytes, games at 0, 43 and 85
    const std::string a = recordBytes(0, 40, {}), b = recordBytes(43, 82, {}),
                      c = recordBytes(85, 102, {});
    struct Case {
        const char* name;
        std::vector<std::string> records;
        bool used;
    };
    const Case cases[] = {
        {"both ends fit", {a, b, c}, true},
        {"one record that fits", {b}, true},
        {"the last ends past the end", {a, b, recordBytes(85, 106, {})}, false},
        {"the last ends far past the end", {a, recordBytes(85, 0x7FFFFFFF, {})}, false},
        {"the first does not start with '['", {recordBytes(1, 40, {}), b, c}, false},
        {"the last starts inside a game", {a, b, recordBytes(90, 102, {})}, false},
        {"the last starts before the file", {a, recordBytes(0xFFFFFFFFu, 40, {})}, false},
        {"an empty last range is not judged by its first byte", {a, recordBytes(50, 50, {})}, true},
        {"an empty range at the very end", {a, recordBytes(105, 105, {})}, true},
        {"a record between them is not looked at", {a, recordBytes(1, 40, {}), c}, true},
    };
    for (const Case& k : cases) {
        std::string bytes = headerBytes(static_cast<std::uint32_t>(k.records.size()));
        for (const std::string& r : k.records) bytes += r;
        writeFile(pgi, bytes);
        std::filesystem::last_write_time(
            pgi, std::filesystem::last_write_time(pgn) + std::chrono::seconds(10));
        ConsoleCapture capture;
        auto index = openAnnouncedIndexFor(pgn);
        EXPECT_EQ(index->ready(), k.used) << k.name;
        EXPECT_EQ(index->outOfDate(), !k.used) << k.name;
        EXPECT_EQ(capture.text().ends_with("/GAMES.PGI is out of date; it will not be used.\n"),
                  !k.used)
            << k.name << ": " << capture.text();
        // A reader in use reads from its first record on.
        PGIEntry first;
        if (k.used) {
            EXPECT_TRUE(index->readNextEntry(first)) << k.name;
            EXPECT_EQ(bytes.substr(76, 4), le32(static_cast<std::uint32_t>(first.gameStart)))
                << k.name;
        }
    }
}

// The entries of threeGames in file order, as a reader gives them.
std::vector<PGIEntry> entriesOf(const std::string& pgn) {
    std::vector<PGIEntry> entries;
    TextReader in;
    EXPECT_TRUE(in.open(pgn).ok());
    PGNGameReader reader;
    Game game;
    while (reader.readNextGame(in, game)) entries.emplace_back().fillFromGame(game);
    return entries;
}

std::string indexBytes(const std::vector<PGIEntry>& entries, PGIFormat format) {
    std::string bytes =
        headerBytes(static_cast<std::uint32_t>(entries.size()), format.version, format.recordSize);
    for (const PGIEntry& e : entries) {
        std::uint8_t record[pgiLargestRecordSize];
        e.encode(record, format);
        bytes.append(reinterpret_cast<const char*>(record), format.recordSize);
    }
    return bytes;
}

void writeFreshIndex(const std::string& pgi, const std::string& bytes, const std::string& pgn) {
    writeFile(pgi, bytes);
    std::filesystem::last_write_time(
        pgi, std::filesystem::last_write_time(pgn) + std::chrono::seconds(10));
}

// A version 2 index of a small database is read as its version 1 index is:
// the same entries, in order, by number and all at once.
TEST(OpenIndexFor, ReadsAVersion2IndexAsItsVersion1Twin) {
    TempDir dir;
    const std::string pgn = dir.file("games.pgn");
    const std::string pgi = dir.file("games.pgi");
    writeFile(pgn, threeGames);
    const std::vector<PGIEntry> entries = entriesOf(pgn);
    ASSERT_EQ(entries.size(), 3u);
    for (const PGIFormat format : {pgiFormat1, pgiFormat2}) {
        writeFreshIndex(pgi, indexBytes(entries, format), pgn);
        ConsoleCapture capture;
        auto index = openAnnouncedIndexFor(pgn);
        ASSERT_TRUE(index->ready()) << format.version << ": " << capture.text();
        EXPECT_EQ(index->format(), format);
        EXPECT_TRUE(capture.text().ends_with("/GAMES.PGI has 3 entries.\n")) << capture.text();
        PGIEntry e;
        for (const PGIEntry& expected : entries) {
            ASSERT_TRUE(index->readNextEntry(e)) << format.version;
            EXPECT_EQ(e.gameStart, expected.gameStart) << format.version;
            EXPECT_EQ(e.gameEnd, expected.gameEnd) << format.version;
            EXPECT_TRUE(sameHeader(e, expected)) << format.version;
            EXPECT_EQ(e.result.view(), expected.result.view()) << format.version;
        }
        EXPECT_FALSE(index->readNextEntry(e)) << format.version;
        ASSERT_TRUE(index->readEntryAt(1, e)) << format.version;
        EXPECT_EQ(e.gameStart, 43) << format.version;
        std::vector<std::uint8_t> block;
        EXPECT_EQ(index->readNextRecords(block), 1u) << format.version;
        EXPECT_EQ(block.size(), format.recordSize) << format.version;
        index->loadAllEntries();
        ASSERT_EQ(index->entryList().size(), 3u) << format.version;
        EXPECT_EQ(index->entryList()[2].gameStart, 85) << format.version;
        EXPECT_EQ(index->entryList()[2].gameEnd, 102) << format.version;
    }
}

// Version 2 offsets are judged whole: one past 4 GiB whose low 32 bits
// would fit, or a negative one, does not fit the database.
TEST(OpenIndexFor, DistrustsVersion2EndRecordsPastTheFileOrNegative) {
    TempDir dir;
    const std::string pgn = dir.file("games.pgn");
    const std::string pgi = dir.file("games.pgi");
    writeFile(pgn, threeGames);  // 105 bytes, games at 0, 43 and 85
    constexpr std::int64_t four = std::int64_t{1} << 32;
    const std::string a = record2Bytes(0, 40), c = record2Bytes(85, 102);
    struct Case {
        const char* name;
        std::vector<std::string> records;
        bool used;
    };
    const Case cases[] = {
        {"both ends fit", {a, c}, true},
        {"past 4 GiB, a game in the low half", {a, record2Bytes(four + 85, four + 102)}, false},
        {"starts past 4 GiB, ends within", {record2Bytes(four, 40), c}, false},
        {"ends past 4 GiB", {a, record2Bytes(85, four + 102)}, false},
        {"negative start", {record2Bytes(-1, 40), c}, false},
        {"negative, a game in the low half", {a, record2Bytes(85 - four, 102)}, false},
        {"the most negative start", {a, record2Bytes(INT64_MIN, 102)}, false},
        {"the largest end", {a, record2Bytes(85, INT64_MAX)}, false},
    };
    for (const Case& k : cases) {
        std::string bytes = headerBytes(static_cast<std::uint32_t>(k.records.size()), 2, 150);
        for (const std::string& r : k.records) bytes += r;
        writeFreshIndex(pgi, bytes, pgn);
        ConsoleCapture capture;
        auto index = openAnnouncedIndexFor(pgn);
        EXPECT_EQ(index->ready(), k.used) << k.name;
        EXPECT_EQ(index->outOfDate(), !k.used) << k.name;
        EXPECT_EQ(capture.text().ends_with("/GAMES.PGI is out of date; it will not be used.\n"),
                  !k.used)
            << k.name << ": " << capture.text();
    }
}

// A database one byte past 2147483647 gets version 2, and a version 1
// index of it, however fresh, is of an older file: it cannot reach what
// lies past its offsets. The databases are sparse files: the three games
// and then a hole, so nothing of 2 GiB is written or read.
TEST(OpenIndexFor, TheVersionFollowsTheDatabaseSizeAtTwoGibibytes) {
    TempDir dir;
    const std::string pgn = dir.file("games.pgn");
    const std::string pgi = dir.file("games.pgi");
    writeFile(pgn, threeGames);
    const std::vector<PGIEntry> entries = entriesOf(pgn);
    struct Case {
        std::uintmax_t size;
        PGIFormat written;
        bool version1Used, version2Used;
    };
    const Case cases[] = {{2147483647u, pgiFormat1, true, true},
                          {2147483648u, pgiFormat2, false, true}};
    for (const Case& c : cases) {
        std::filesystem::resize_file(pgn, c.size);
        {
            PGNIndexWriter writer(pgn);
            ASSERT_TRUE(writer.ready()) << c.size;
            EXPECT_EQ(writer.format(), c.written) << c.size;
        }
        for (const PGIFormat format : {pgiFormat1, pgiFormat2}) {
            writeFreshIndex(pgi, indexBytes(entries, format), pgn);
            ConsoleCapture capture;
            auto index = openAnnouncedIndexFor(pgn);
            const bool used = format == pgiFormat1 ? c.version1Used : c.version2Used;
            EXPECT_EQ(index->ready(), used) << c.size << " v" << format.version;
            EXPECT_EQ(index->outOfDate(), !used) << c.size << " v" << format.version;
        }
    }
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"games.pgi", "games.pgn"}));
}

TEST(OpenIndexFor, NamesTheIndexBesideItsDatabase) {
    struct Case {
        const char* pgn;
        const char* pgi;
    };
    const Case cases[] = {
        {"games.pgn", "games.pgi"},
        {"GAMES.PGN", "GAMES.PGI"},
        {"Games.Pgn", "Games.PGI"},
        {"games", "games.PGI"},
        {"a.b.pgn", "a.b.pgi"},
        {"x.1", "x.PGI"},
        // The extension is cut only within the last component.
        {"dir.v2/games", "dir.v2/games.PGI"},
        {"dir.d/games.pgn", "dir.d/games.pgi"},
        {"./games", "./games.PGI"},
        {"../g.pgn", "../g.pgi"},
    };
    for (const Case& c : cases) EXPECT_EQ(indexPathFor(c.pgn), c.pgi) << c.pgn;
    // A path is taken for an index only when its last component ends in
    // ".pgi", in any case.
    for (const char* path : {"g.pgi", "G.PGI", "d/g.Pgi", "a.pgn/.pgi"})
        EXPECT_TRUE(namesAnIndex(path)) << path;
    for (const char* path : {"g.pgn", "pgi", "g.pg", "gpgi.pgn", "club.pgindex/db.pgn", "g.Pgi.pgn",
                             "g.pgi/", "x.pgi/db"})
        EXPECT_FALSE(namesAnIndex(path)) << path;

    TempDir dir;
    writeFile(dir.file("games.pgn"), manyGames(2));
    writeFile(dir.file("games.PGI"), headerBytes(0));
    ConsoleCapture capture;
    auto index =
        openAnnouncedIndexFor(dir.file("games.pgn"));  // games.pgi is missing: the other spelling
    EXPECT_EQ(index->path(), dir.file("games.PGI"));
    EXPECT_FALSE(index->ready());
    EXPECT_TRUE(capture.text().ends_with("/GAMES.PGI has 0 entries.\n"));
    auto none = openAnnouncedIndexFor(dir.file("other.pgn"));
    EXPECT_FALSE(none->ready());
    EXPECT_TRUE(capture.text().ends_with("/GAMES.PGI has 0 entries.\n"));  // nothing more printed
}

}  // namespace
}  // namespace gambix
