// INDEX, LIST and REDUCE through their command routines: the failure paths
// that need real files, and the whole chain on every corpus file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "commands/indexing/indexing.h"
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

std::string upper(std::string s) { return toUpper(s); }

const std::string twoGames =
    "[White \"Ann\"]\r\n[ECO \"B20\"]\r\n\r\n1. e4 c5 *\r\n\r\n"
    "[White \"Ben\"]\r\n[ECO \"A00\"]\r\n\r\n1. a3 *\r\n\r\n";

TEST(IndexCommand, APgiPathIsOpenedForReadingOnly) {
    TempDir dir;
    writeFile(dir.file("g.pgn"), twoGames);
    {
        ConsoleCapture capture;
        indexCommand(DatabasePath(dir.file("g.pgn")), std::nullopt);
    }
    const std::string before = readFile(dir.file("g.pgi"));
    ConsoleCapture capture;
    indexCommand(DatabasePath(dir.file("g.pgi")), std::nullopt);
    EXPECT_EQ(capture.text(), upper(dir.file("g.pgi")) + " has 2 entries.\n");
    EXPECT_EQ(capture.exitStatus(), 0);
    EXPECT_EQ(readFile(dir.file("g.pgi")), before);
}

TEST(IndexCommand, ReportsAnIndexThatCannotBeCreated) {
    TempDir dir;
    // The index's temporary name is longer than a file name may be.
    const std::string pgn = dir.file(std::string(248, 'g') + ".pgn");
    writeFile(pgn, twoGames);
    ConsoleCapture capture;
    indexCommand(DatabasePath(pgn), std::nullopt);
    EXPECT_EQ(capture.text(), "Error generating PGI file for " + upper(pgn) + "\n");
    EXPECT_TRUE(
        capture.errors().starts_with("gambix: " + dir.file(std::string(248, 'g') + ".pgi.")))
        << capture.errors();
    EXPECT_TRUE(capture.errors().ends_with(".tmp: File name too long\n")) << capture.errors();
    EXPECT_EQ(capture.exitStatus(), 1);

    // A folder in the index's place: the index is written, but cannot be
    // put there.
    writeFile(dir.file("g.pgn"), twoGames);
    std::filesystem::create_directories(dir.file("g.pgi/x"));
    ConsoleCapture blocked;
    indexCommand(DatabasePath(dir.file("g.pgn")), std::nullopt);
    EXPECT_TRUE(blocked.text().ends_with("\t2 entries written\nError writing " +
                                         upper(dir.file("g.pgi")) + "\n"))
        << blocked.text();
    EXPECT_EQ(blocked.exitStatus(), 1);
}

TEST(ListCommand, AnEmptyIndexIsPassedOverAndAnUnreadableFileFails) {
    TempDir dir;
    writeFile(dir.file("g.pgn"), twoGames);
    writeFile(dir.file("g.pgi"), std::string("\x01\x00\x8e\x00", 4) + std::string(72, '\0'));
    {
        ConsoleCapture capture;
        listCommand(testing::commandContext("ws"), DatabasePath(dir.file("g.pgn")));
        EXPECT_EQ(capture.text(), upper(dir.file("g.pgi")) +
                                      " has 0 entries.\n0000001> Ann vs. ,   [ECO=B20]\n0000002> "
                                      "Ben vs. ,   [ECO=A00]\n");
        EXPECT_EQ(capture.exitStatus(), 0);
    }
    std::filesystem::create_directory(dir.file("d.pgn"));
    ConsoleCapture capture;
    listCommand(testing::commandContext("ws"), DatabasePath(dir.file("d.pgn")));
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(capture.exitStatus(), 1);
}

// Without an index the games are read on every thread: the lines of a
// database of many chunks come in file order, numbered from 1, and a read
// that stops at a line too long is reported after the lines before it.
TEST(ListCommand, ManyChunksAreListedInFileOrderAtEveryThreadCount) {
    TempDir dir;
    std::string text;
    std::string expected;
    for (int k = 1; k <= 6000; ++k) {
        const std::string white = "Player " + std::to_string(k);
        text += "[Event \"Open\"]\r\n[White \"" + white +
                "\"]\r\n[Date \"2001\"]\r\n\r\n1. e4 *\r\n\r\n";
        std::string number = std::to_string(k);
        expected += std::string(7 - number.size(), '0') + number + "> " + white +
                    " vs. , Open 2001 [ECO=]\n";
    }
    writeFile(dir.file("g.pgn"), text + std::string(65u << 20, 'x') + "\n");
    for (int threads : {1, 2, 16}) {
        setWorkerThreads(threads);
        ConsoleCapture capture;
        listCommand(testing::commandContext("ws"), DatabasePath(dir.file("g.pgn")));
        setWorkerThreads(1);
        EXPECT_EQ(capture.text(), expected + "Error reading " + upper(dir.file("g.pgn")) + "\n")
            << threads;
        EXPECT_EQ(capture.exitStatus(), 1) << threads;
    }
}

TEST(ReduceCommand, AFullDiskIsReported) {
    TempDir dir;
    writeFile(dir.file("g.pgn"), twoGames);
    std::filesystem::create_symlink("/dev/full", dir.file("out.pgn"));
    ConsoleCapture capture;
    reduceCommand(DatabasePath(dir.file("g.pgn")), dir.file("out.pgn"));
    EXPECT_TRUE(capture.text().ends_with("Found 0 duplicates in " + upper(dir.file("g.pgn")) +
                                         ".\nError writing " + upper(dir.file("out.pgn")) + "\n"))
        << capture.text();
    EXPECT_EQ(capture.exitStatus(), 1);
}

// --- The whole chain on real databases ----------------------------------

// A corpus file, or for the large ones its first games (cut before a line
// that begins with "[Event"), so that the sanitizer build stays quick.
std::string sampleOf(const std::filesystem::path& file, std::size_t limit) {
    std::string text = readFile(file.string());
    if (text.size() <= limit) return text;
    std::size_t cut = text.find("\n[Event", limit);
    return cut == std::string::npos ? text : text.substr(0, cut + 1);
}

struct GameCopy {
    std::string headers;
    std::string bare;
};

std::vector<GameCopy> readGames(const std::string& path,
                                std::vector<std::int64_t>* starts = nullptr) {
    std::vector<GameCopy> games;
    TextReader in;
    if (!in.open(path)) return games;
    PGNGameReader reader;
    Game read;
    while (reader.readNextGame(in, read)) {
        games.push_back({std::string(read.headers.allLines()), normalizeMoves(read.moveText)});
        if (starts) starts->push_back(read.gameStart);
    }
    return games;
}

// The slots (0-based) that REDUCE reported as left out.
std::set<long> reportedSlots(const std::string& console) {
    std::set<long> slots;
    const std::string marker = " duplicate of #";
    for (std::size_t at = console.find(marker); at != std::string::npos;
         at = console.find(marker, at + 1)) {
        const std::size_t line = console.find("\n   ", at);
        slots.insert(std::stol(console.substr(line + 4, 7)) - 1);
    }
    return slots;
}

long foundDuplicates(const std::string& console) {
    const std::size_t at = console.rfind("Found ");
    return at == std::string::npos ? -1 : std::stol(console.substr(at + 6));
}

// Copies of games far apart, in other chunks of the file and other
// batches of ranges: one copy with the same header (a header duplicate),
// one with an unknown date (a move duplicate). Building the index and
// using it, every thread count leaves out the same games with the same
// messages and writes the same file.
TEST(ReduceCommand, EveryThreadCountMakesTheSameChoices) {
    TempDir dir;
    constexpr int games = 5000;
    std::string text;
    for (int k = 0; k < 3 * games; ++k) {
        const int game = k % games;
        text += "[Event \"E" + std::to_string(game % 7) + "\"]\r\n[White \"W" +
                std::to_string(game) + "\"]\r\n[Black \"B\"]\r\n[Date \"" +
                (k / games == 1 ? "????.??.??" : "2001.01.01") + "\"]\r\n\r\n1. e4 e5 2. a" +
                std::to_string(game) + " *\r\n\r\n";
    }
    const std::string pgn = dir.file("copies.pgn");
    const std::string out = dir.file("out.pgn");
    writeFile(pgn, text);
    // The seconds the index sort took are whole seconds of the clock.
    const auto withoutSeconds = [](std::string console) {
        const std::size_t at = console.find("Sorting took ");
        if (at != std::string::npos) console.erase(at, console.find(" seconds", at) - at);
        return console;
    };
    for (const bool built : {true, false}) {
        std::string oneThread;
        std::string oneThreadOutput;
        for (int threads : {1, 2, 16}) {
            if (built) std::filesystem::remove(indexPathFor(pgn));
            setWorkerThreads(threads);
            ConsoleCapture capture;
            reduceCommand(DatabasePath(pgn), out);
            setWorkerThreads(1);
            const std::string console = withoutSeconds(capture.text());
            if (threads == 1) {
                oneThread = console;
                oneThreadOutput = readFile(out);
                EXPECT_EQ(foundDuplicates(console), 2 * games) << built;
                EXPECT_NE(console.find("[header] duplicate of #0000001:"), std::string::npos);
                EXPECT_NE(console.find("[move] duplicate of #0000001:"), std::string::npos);
            }
            EXPECT_EQ(console, oneThread) << built << " " << threads;
            EXPECT_EQ(readFile(out), oneThreadOutput) << built << " " << threads;
        }
    }
}

// The plan made in runs on disk (the least budget) and the plan made in
// memory (the default) leave out the same games with the same messages
// and write the same file, with the index built by REDUCE and with one
// found ready; the runs are gone afterwards.
TEST(ReduceCommand, TheMemoryBudgetChangesNoChoice) {
    TempDir dir;
    TempDir spill;
    setSpillFolder(spill.path().string());
    constexpr int games = 3000;
    std::string text;
    for (int k = 0; k < 3 * games; ++k) {
        const int game = k % games;
        // Copies with the same header, with an unknown date, and games whose
        // moves begin others' (a2 begins a20 .. a29).
        text += "[Event \"E" + std::to_string(game % 7) + "\"]\r\n[White \"W" +
                std::to_string(game % 1000) + "\"]\r\n[Black \"B\"]\r\n[Date \"" +
                (k / games == 1 ? "????.??.??" : "2001.01.0" + std::to_string(game % 3)) +
                "\"]\r\n\r\n1. e4 e5 2. a" + std::to_string(game) + " *\r\n\r\n";
    }
    const std::string pgn = dir.file("copies.pgn");
    const std::string out = dir.file("out.pgn");
    writeFile(pgn, text);
    const auto withoutSeconds = [](std::string console) {
        const std::size_t at = console.find("Sorting took ");
        if (at != std::string::npos) console.erase(at, console.find(" seconds", at) - at);
        return console;
    };
    for (const bool built : {true, false}) {
        std::string inMemory;
        std::string inMemoryOutput;
        for (const std::int64_t budget : {defaultMemoryBudget, leastMemoryBudget}) {
            if (built) std::filesystem::remove(indexPathFor(pgn));
            setMemoryBudget(budget);
            ConsoleCapture capture;
            reduceCommand(DatabasePath(pgn), out);
            setMemoryBudget(defaultMemoryBudget);
            const std::string console = withoutSeconds(capture.text());
            EXPECT_EQ(capture.exitStatus(), 0);
            if (budget == defaultMemoryBudget) {
                inMemory = console;
                inMemoryOutput = readFile(out);
                EXPECT_GT(foundDuplicates(console), games) << built;
                continue;
            }
            EXPECT_EQ(console, inMemory) << built;
            EXPECT_EQ(readFile(out), inMemoryOutput) << built;
            EXPECT_TRUE(std::filesystem::is_empty(spill.path()));
        }
    }
    setSpillFolder(".");
}

// An index that is trusted but no longer fits its file in the middle: a
// record whose range is empty (its game cannot be read: the run stops
// there), one whose range does not begin a game (passed over) and one
// past the end of the file (never read). Both plans see the same.
TEST(ReduceCommand, RecordsThatNoLongerFitAreTreatedAlikeAtEveryBudget) {
    TempDir dir;
    TempDir spill;
    setSpillFolder(spill.path().string());
    std::string text;
    for (int k = 0; k < 60; ++k) {
        text += "[White \"W" + std::to_string(k % 20) + "\"]\r\n[Date \"2001.01.0" +
                std::to_string(k % 2) + "\"]\r\n\r\n1. d4 d5 2. h" + std::to_string(k % 9) +
                " *\r\n\r\n";
    }
    const std::string pgn = dir.file("db.pgn");
    writeFile(pgn, text);
    {
        ConsoleCapture capture;
        indexCommand(DatabasePath(pgn), std::nullopt);
    }
    const std::string pgi = indexPathFor(pgn);
    std::vector<PGIEntry> entries;
    {
        PGNIndexReader index(pgi);
        index.loadAllEntries();
        entries = index.entryList();
    }
    ASSERT_EQ(entries.size(), 60u);
    struct Change {
        const char* name;
        std::size_t record;
        void (*apply)(PGIEntry&, std::int64_t fileSize);
    };
    const Change changes[] = {
        {"empty range", 30, [](PGIEntry& e, std::int64_t) { e.gameEnd = e.gameStart; }},
        {"not a game", 10, [](PGIEntry& e, std::int64_t) { e.gameStart += 1; }},
        {"past the end", 20,
         [](PGIEntry& e, std::int64_t size) { e.gameEnd = static_cast<std::int32_t>(size + 5); }},
    };
    for (const bool stopping : {false, true}) {
        std::vector<PGIEntry> changed = entries;
        for (const Change& change : changes) {
            if (!stopping && std::string_view(change.name) == "empty range") continue;
            change.apply(changed[change.record], static_cast<std::int64_t>(text.size()));
        }
        std::string bytes = readFile(pgi).substr(0, pgiHeaderSize);
        for (const PGIEntry& e : changed) {
            std::array<std::uint8_t, pgiFormat1.recordSize> record{};
            e.encode(record, pgiFormat1);
            bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
        }
        writeFile(pgi, bytes);
        std::filesystem::last_write_time(
            pgi, std::filesystem::last_write_time(pgn) + std::chrono::seconds(10));
        std::string consoles[2];
        std::string outputs[2];
        int statuses[2] = {};
        for (int run = 0; run < 2; ++run) {
            setMemoryBudget(run == 0 ? defaultMemoryBudget : leastMemoryBudget);
            ConsoleCapture capture;
            reduceCommand(DatabasePath(pgn), dir.file("out.pgn"));
            setMemoryBudget(defaultMemoryBudget);
            consoles[run] = capture.text();
            statuses[run] = capture.exitStatus();
            outputs[run] = readFile(dir.file("out.pgn"));
        }
        EXPECT_NE(consoles[0].find("Using existing Index"), std::string::npos) << consoles[0];
        EXPECT_EQ(consoles[0].find("Error reading PGN entry") != std::string::npos, stopping)
            << consoles[0];
        EXPECT_EQ(consoles[1], consoles[0]);
        EXPECT_EQ(outputs[1], outputs[0]);
        EXPECT_EQ(statuses[1], statuses[0]);
    }
    setSpillFolder(".");
}

// A run that cannot be written stops REDUCE with the file's reason:
// "Error writing" names it, the run fails, and the output that was there
// stays.
TEST(ReduceCommand, ARunThatCannotBeWrittenIsReported) {
    TempDir dir;
    writeFile(dir.file("g.pgn"), twoGames);
    writeFile(dir.file("out.pgn"), "old");
    const std::string missing = dir.file("no-such-folder");
    setSpillFolder(missing);
    setMemoryBudget(leastMemoryBudget);
    ConsoleCapture capture;
    reduceCommand(DatabasePath(dir.file("g.pgn")), dir.file("out.pgn"));
    setMemoryBudget(defaultMemoryBudget);
    setSpillFolder(".");
    EXPECT_NE(capture.text().find("Error writing " + missing + "/gambix-run."), std::string::npos)
        << capture.text();
    EXPECT_EQ(capture.text().find("Found "), std::string::npos) << capture.text();
    EXPECT_EQ(capture.exitStatus(), 1);
    EXPECT_EQ(readFile(dir.file("out.pgn")), "old");
}

TEST(IndexCommandsOnCorpora, IndexListAndReduceKeepEveryGame) {
    const auto files = testing::corpusPgnFiles();
    if (files.empty()) GTEST_SKIP() << testing::corpusMissingNotice;
    int checked = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        TempDir dir;
        const std::string pgn = dir.file("db.pgn");
        writeFile(pgn, sampleOf(file, 3 << 20));
        std::vector<std::int64_t> starts;
        const std::vector<GameCopy> games = readGames(pgn, &starts);

        std::string indexConsole;
        {
            ConsoleCapture capture;
            indexCommand(DatabasePath(pgn), std::nullopt);
            indexConsole = capture.text();
        }
        // The index holds every game once.
        std::vector<PGIEntry> entries;
        {
            ConsoleCapture capture;
            PGNIndexReader index(dir.file("db.pgi"));
            PGIEntry e;
            while (index.readNextEntry(e)) entries.push_back(e);
        }
        ASSERT_EQ(entries.size(), games.size());
        std::vector<std::int64_t> indexed;
        for (const auto& e : entries) indexed.push_back(e.gameStart);
        std::sort(indexed.begin(), indexed.end());
        ASSERT_EQ(indexed, starts);
        if (games.empty()) continue;

        // LIST lists each record once, numbered in index order.
        {
            ConsoleCapture capture;
            listCommand(testing::commandContext("ws"), DatabasePath(pgn));
            const std::string& text = capture.text();
            EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')),
                      games.size() + 1);
            char last[32];
            std::snprintf(last, sizeof last, "\n%.7ld> ", static_cast<long>(games.size()));
            EXPECT_NE(text.find(last), std::string::npos);
        }

        // REDUCE writes every game it did not report, in index order.
        std::string console;
        {
            ConsoleCapture capture;
            reduceCommand(DatabasePath(pgn), dir.file("out.pgn"));
            console = capture.text();
        }
        const std::set<long> left = reportedSlots(console);
        EXPECT_EQ(foundDuplicates(console), static_cast<long>(left.size()));
        std::vector<GameCopy> expected;
        {
            platform::InputFile in;
            ASSERT_TRUE(in.open(pgn));
            PGNGameReader reader;
            Game read;
            for (std::size_t k = 0; k < entries.size(); ++k) {
                if (left.count(static_cast<long>(k))) continue;
                ASSERT_TRUE(
                    reader.readGameRange(in, entries[k].gameStart, entries[k].gameEnd, read));
                expected.push_back(
                    {std::string(read.headers.allLines()), normalizeMoves(read.moveText)});
            }
        }
        // REDUCE that builds the index itself takes the bare moves from the
        // build's reading of the games, not from their ranges: the same
        // output and the same report either way.
        {
            std::filesystem::remove(dir.file("db.pgi"));
            ConsoleCapture capture;
            reduceCommand(DatabasePath(pgn), dir.file("built.pgn"));
            const std::string& built = capture.text();
            // (A build shows the input's path upper-cased; the report in
            // between does not name it.)
            auto report = [](const std::string& text) {
                const std::size_t from = text.find("\nRead ");
                return text.substr(from, text.rfind("Found ") - from);
            };
            ASSERT_NE(built.find("Creating PGI file..."), std::string::npos);
            EXPECT_EQ(report(built), report(console));
            EXPECT_EQ(foundDuplicates(built), foundDuplicates(console));
            EXPECT_EQ(readFile(dir.file("built.pgn")), readFile(dir.file("out.pgn")));
        }
        const std::vector<GameCopy> written = readGames(dir.file("out.pgn"));
        ASSERT_EQ(written.size(), expected.size());
        for (std::size_t k = 0; k < written.size(); ++k) {
            ASSERT_EQ(written[k].headers, expected[k].headers) << k;
            ASSERT_EQ(written[k].bare, expected[k].bare) << k;
        }

        // Reducing the output again finds no header duplicate and no game
        // with the same bare moves: those all went in the first run. What
        // it may find is a game whose bare moves are a proper beginning of
        // another's that now sorts before it (entries equal in ECO, Date,
        // White and Black change places when the output is indexed anew).
        {
            ConsoleCapture capture;
            reduceCommand(DatabasePath(dir.file("out.pgn")), dir.file("again.pgn"));
            const std::string& again = capture.text();
            EXPECT_EQ(again.find("[header] duplicate"), std::string::npos);
            std::vector<PGIEntry> outEntries;
            {
                PGNIndexReader index(dir.file("out.pgi"));
                PGIEntry e;
                while (index.readNextEntry(e)) outEntries.push_back(e);
            }
            platform::InputFile in;
            ASSERT_TRUE(in.open(dir.file("out.pgn")));
            auto bareAt = [&](long slot) {
                PGNGameReader reader;
                Game game;
                const PGIEntry& e = outEntries.at(static_cast<std::size_t>(slot));
                EXPECT_TRUE(reader.readGameRange(in, e.gameStart, e.gameEnd, game));
                return normalizeMoves(game.moveText);
            };
            const std::string marker = "[move] duplicate of #";
            for (std::size_t at = again.find(marker); at != std::string::npos;
                 at = again.find(marker, at + 1)) {
                const long of = std::stol(again.substr(at + marker.size(), 7)) - 1;
                const long slot = std::stol(again.substr(again.find("\n   ", at) + 4, 7)) - 1;
                const std::string reference = bareAt(of);
                const std::string candidate = bareAt(slot);
                EXPECT_LT(candidate.size(), reference.size()) << slot;
                EXPECT_TRUE(reference.starts_with(candidate)) << slot;
                EXPECT_FALSE(precedes(outEntries[static_cast<std::size_t>(of)],
                                      outEntries[static_cast<std::size_t>(slot)]))
                    << "only entries equal in the sort key change places";
            }
        }
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

// The fast sort and the fast reduce plan against the literal ones on real
// games: the first games of each medium and large corpus file.
TEST(IndexCommandsOnCorpora, FastRulesMatchTheLiteralOnesOnRealGames) {
    const auto files = testing::corpusPgnFiles();
    if (files.empty()) GTEST_SKIP() << testing::corpusMissingNotice;
    int checked = 0;
    for (const auto& file : files) {
        if (file.string().find("/tricky/") != std::string::npos ||
            file.string().find("/eco/") != std::string::npos)
            continue;
        SCOPED_TRACE(file.string());
        TempDir dir;
        const std::string pgn = dir.file("db.pgn");
        writeFile(pgn, sampleOf(file, 1 << 20));
        std::vector<PGIEntry> entries;
        std::vector<WholeHeader> whole;
        BareMoveTable moves;
        TextReader in;
        ASSERT_TRUE(in.open(pgn));
        PGNGameReader reader;
        Game read;
        while (reader.readNextGame(in, read) && entries.size() < 3000) {
            entries.emplace_back().fillFromGame(read);
            whole.push_back(wholeHeaderOf(read.headers));
            moves.add(normalizeMoves(read.moveText));
        }
        EXPECT_EQ(binaryInsertionOrder(entries), testing::literalInsertionOrder(entries));
        EXPECT_EQ(planReduce(entries, moves, testing::neededWholeHeaders(entries, moves, whole)),
                  testing::literalReduce(entries, moves, whole));
        ++checked;
    }
    EXPECT_GT(checked, 5);
}

}  // namespace
}  // namespace gambix
