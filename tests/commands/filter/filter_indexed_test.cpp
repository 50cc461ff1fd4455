// The ECO and player filters reading through an index: the binary search
// and its runs, the records' cut fields, damaged records, and when the
// index is not used.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/support.h"
#include "support_files/filter_fixtures.h"

namespace gambix {
namespace {

using testing::databaseText;
using testing::GameSpec;
using testing::PgiRecord;
using testing::runFilter;
using testing::sortedGames;
using testing::TempDir;
using testing::ThreadCount;
using testing::withCrLf;

// A database and an index beside it whose records are sorted by ECO (the
// only order the searches rely on); the database is made older than the
// index so that the index is used.
struct IndexedDatabase {
    std::string pgn;
    std::string pgi;
    // The bytes written to the database file. The gameStart and gameEnd of the records are offsets
    // into this text.
    std::string text;
    std::vector<PgiRecord> records;  // in index order
};

// Works on its own copy. The sort is stable, so games with equal codes keep their file order, and
// tests that name records by number rely on this.
std::vector<PgiRecord> sortedByEco(std::vector<PgiRecord> records) {
    std::stable_sort(records.begin(), records.end(),
                     [](const PgiRecord& a, const PgiRecord& b) { return a.eco < b.eco; });
    return records;
}

// Moves the database ten seconds back rather than the index forward. Call it after the last write
// to either file, because a write renews that file's time and could undo the order.
void makeIndexNewer(const IndexedDatabase& db) {
    namespace fs = std::filesystem;
    fs::last_write_time(db.pgn, fs::last_write_time(db.pgi) - std::chrono::seconds(10));
}

// The records are written in the order given, so that a test can lay out damaged or repeated ones
// itself. The caller must keep them in ECO order. The announced count is only passed on to
// writePgiFile.
IndexedDatabase makeIndexed(const TempDir& dir, const std::string& text,
                            std::vector<PgiRecord> records, std::int32_t announced = -1) {
    // The two files share a directory and a stem and differ only in extension. The tests hand
    // runFilter the database path alone, and the index beside it is picked up from that.
    IndexedDatabase db{dir.file("db.pgn"), dir.file("db.pgi"), text, std::move(records)};
    testing::writeFile(db.pgn, text);
    testing::writePgiFile(db.pgi, db.records, announced);
    makeIndexNewer(db);
    return db;
}

IndexedDatabase makeIndexed(const TempDir& dir, const std::vector<GameSpec>& games) {
    // The line ends must be converted before recordsOf runs, because each added carriage return
    // shifts the offsets of all that follows.
    const std::string text = withCrLf(databaseText(games));
    return makeIndexed(dir, text, sortedByEco(testing::recordsOf(text)));
}

// The first lines of a run with an index that is in use: the index is announced before the
// database is named.
std::string head(const IndexedDatabase& db, std::size_t entries) {
    return toUpper(db.pgi) + " has " + std::to_string(entries) + " entries.\n" + "Filtering file " +
           toUpper(db.pgn) + " (" + std::to_string(db.text.size()) + " bytes)...\n";
}

// Builds the line expected for a game reported from its record, with the n-th number. Each field
// is cut as the index cuts it, to one byte less than the width given here: 31 for a player, 15 for
// the event, 11 for the date and 9 for the code.
std::string summary(long n, const PgiRecord& r) {
    char number[16];
    std::snprintf(number, sizeof number, "%.7ld", n);
    // Shorter texts pass unchanged, as substr stops at the end of the string.
    auto cut = [](const std::string& s, std::size_t width) { return s.substr(0, width - 1); };
    return std::string(number) + "> " + cut(r.white, 32) + " vs. " + cut(r.black, 32) + ", " +
           cut(r.event, 16) + " " + cut(r.date, 12) + " [ECO=" + cut(r.eco, 10) + "]\n";
}

// Records 0 to 5 hold A00, A00, B20, B20, B21, C50; the file holds the
// games in another order.
const std::vector<GameSpec> exampleGames = {
    {"G-C50", "X", "C50"}, {"G-B20a", "X", "B20"}, {"G-A00a", "X", "A00"},
    {"G-B21", "X", "B21"}, {"G-A00b", "X", "A00"}, {"G-B20b", "X", "B20"},
};

TEST(IndexedEcoFilter, SearchesAndRunsOfTheIndexExample) {
    TempDir dir;
    const auto db = makeIndexed(dir, exampleGames);
    const auto& r = db.records;
    // The two B20 games must stand in file order, or the record numbers in the table below would
    // point at the wrong games.
    ASSERT_EQ(r[2].white, "G-B20a");
    ASSERT_EQ(r[3].white, "G-B20b");
    // The bytes a selected record writes. Its range stops at the carriage return of the game's
    // last line, so the added text first completes that line and then adds an empty one.
    auto game = [&](int i) {
        return db.text.substr(r[i].gameStart, r[i].gameEnd - r[i].gameStart) + "\n\r\n";
    };
    struct Case {
        const char* criteria;
        // Left empty where a search has several values, since each value prints its own line among
        // the summaries.
        std::string searching;     // the lines after the codes line
        std::vector<int> records;  // written, in order
    };
    // Entries are counted from 0. Records 0 and 1 hold A00, so the first B20 is entry #2.
    const std::string found2 = "\nFound first match at PGI list entry #2\n";
    const std::string notFound = "\nDid not find any matches in PGI list.\n";
    // B2 is first met at record 2, and the run goes on through 3 and 4 until C50 ends it. Each
    // value of a list is searched by itself: B20+B2 writes records 2 and 3 for B20 and then 2, 3
    // and 4 for B2, where a sequential search writes each game once.
    const Case cases[] = {
        {"ECO=B2", found2, {2, 3, 4}},
        {"ECO=B21+C50", "", {4, 5}},  // lines checked below
        {"ECO=D00", notFound, {}},
        {"ECO=B20+B2", "", {2, 3, 2, 3, 4}},
        {"ECO=A00*B20", "", {0, 1, 2, 3}},
        {"ECO=B20-B99", found2, {2, 3, 4}},
        {"ECO=B99-B20", notFound, {}},
        {"ECO=", "\nFound first match at PGI list entry #0\n", {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        auto run = runFilter(dir, db.pgn, c.criteria);
        std::string output;
        std::string listed;
        long n = 0;
        // The expected games and their console lines are built together, and the number goes on
        // rising when a record comes up a second time.
        for (int i : c.records) {
            output += game(i);
            listed += summary(++n, r[i]);
        }
        EXPECT_EQ(run.output, output) << c.criteria;
        EXPECT_NE(run.console.find("Using " + toUpper(db.pgi) + " for an indexed search...\n"),
                  std::string::npos)
            << c.criteria;
        if (!c.searching.empty()) {
            // Joined into one text, so that nothing may stand between the search line, the
            // summaries and the final count.
            EXPECT_NE(run.console.find(c.searching + listed + "\rFound " + std::to_string(n) +
                                       " games in "),
                      std::string::npos)
                << c.criteria << "\n"
                << run.console;
        }
        EXPECT_TRUE(run.console.starts_with(head(db, 6))) << c.criteria << "\n" << run.console;
        EXPECT_EQ(run.status, 0) << c.criteria;
    }
    // One found line per value, and the count goes on across the values.
    auto pair = runFilter(dir, db.pgn, "ECO=B21+C50");
    EXPECT_EQ(pair.console, head(db, 6) + "Filtering by ECO code(s): B21 C50 \n" + "Using " +
                                toUpper(db.pgi) + " for an indexed search...\n" +
                                "\nFound first match at PGI list entry #4\n" + summary(1, r[4]) +
                                "\nFound first match at PGI list entry #5\n" + summary(2, r[5]) +
                                "\rFound 2 games in " + toUpper(db.pgn) + "\n");
}

// Runs each criteria text on the same database with and without an index. The index gives the
// games in another order, so the two outputs are compared after sorting.
TEST(IndexedFilters, SelectTheGamesOfTheSequentialSearch) {
    const std::vector<GameSpec> games = {
        {"Vantrell, A", "Morvick, B", "A00"},
        {"W-A2", "Lopez", "A2"},
        {"Morvick, B", "Vantrell, A", "A21"},
        {"Kim", "Vantrell, A", "A22"},
        {"Kim", "Lopez", "A23"},
        {"Lopez", "Kim", "A23a"},
        {"Jean-Paul", "Kim", "B20"},
        {"Kim", "Vantrell", "B21"},
        {"Kim", "Moss", "C50"},
        {"Moss", "Kim", ""},
        {"Kim", "Kim", "E60"},
        {"Ng", "Ode", "b20"},
    };
    struct Case {
        const char* criteria;
        // Without this, two searches that both wrongly found nothing would compare as equal.
        bool selects;  // false: the case selects nothing at all
    };
    // No list here has two values that hit the same game, as the indexed search would write that
    // game twice. "ECO=" is a list whose empty value is in every code, while "ECO=-" is a range
    // from empty to empty and selects only the game without a code.
    const Case cases[] = {
        {"ECO=A21-A23", true},     {"ECO=A23-A21", false},
        {"ECO=A2", true},          {"ECO=B2", true},
        {"eco=b20", true},         {"ECO=C50+A00+E6", true},
        {"ECO=A00-Z", true},       {"ECO=", true},
        {"ECO=-", true},           {"ECO=D00+A23", true},
        {"player=Kim", true},      {"player=Vantrell*Morvick", true},
        {"player=Kim*Kim", true},  {"player=Jean-Paul", true},
        {"player=Moss+Ode", true}, {"player=vantrell", false},
    };
    TempDir plain;
    TempDir indexed;
    const std::string text = withCrLf(databaseText(games));
    testing::writeFile(plain.file("db.pgn"), text);
    const auto db = makeIndexed(indexed, text, sortedByEco(testing::recordsOf(text)));
    for (const auto& c : cases) {
        auto sequential = runFilter(plain, plain.file("db.pgn"), c.criteria);
        auto viaIndex = runFilter(indexed, db.pgn, c.criteria);
        // The line belongs to the ECO search; a player search reads the index without printing it.
        // The row typed as "eco" is not checked for it either.
        if (std::string_view(c.criteria).starts_with("ECO")) {
            EXPECT_NE(viaIndex.console.find(" for an indexed search...\n"), std::string::npos)
                << c.criteria;
        }
        EXPECT_EQ(sortedGames(viaIndex.output), sortedGames(sequential.output)) << c.criteria;
        EXPECT_EQ(sequential.output.empty(), !c.selects) << c.criteria;
    }
}

// By code the records stand as A10, B10, C10, the reverse of the file. The search walks them in
// that order, so the last game of the file is written first.
TEST(IndexedFilters, PlayerSearchGoesInIndexOrder) {
    TempDir dir;
    const auto db = makeIndexed(dir, {{"Vantrell, A", "Morvick, B", "C10"},
                                      {"Vantrell, A", "Lopez", "B10"},
                                      {"Morvick, B", "Vantrell, A", "A10"}});
    auto run = runFilter(dir, db.pgn, "player=Vantrell*Morvick");
    const auto& r = db.records;
    // Compared as a whole, which also shows that a player search prints neither an indexed search
    // line nor a first match line.
    EXPECT_EQ(run.console, head(db, 3) + "Searching for Vantrell AND Searching for Morvick\n" +
                               summary(1, r[0]) + summary(2, r[2]) + "\rFound 2 games in " +
                               toUpper(db.pgn) + "\n");
    EXPECT_EQ(r[0].white, "Morvick, B");
    EXPECT_EQ(run.output, db.text.substr(r[0].gameStart, r[0].gameEnd - r[0].gameStart) + "\n\r\n" +
                              db.text.substr(r[2].gameStart, r[2].gameEnd - r[2].gameStart) +
                              "\n\r\n");
}

TEST(IndexedFilters, MatchAndReportTheCutFields) {
    TempDir dir;
    const std::string longWhite = "Abcdefghijklmnopqrstuvwxyz01234WXYZ-and-more";  // 44 bytes
    const auto db = makeIndexed(
        dir, {{longWhite, "Kim", "B20EXTENDED", "1. e4 *", "An event of 24 bytes ..."}});
    // The event keeps its first 15 bytes, "An event of 24 " with the space at the end, hence the
    // two spaces before the date. B20EXTENDED keeps 9 bytes and becomes B20EXTEND.
    const std::string cutLine =
        "0000001> Abcdefghijklmnopqrstuvwxyz01234 vs. Kim, An event of 24  2001.01.01 "
        "[ECO=B20EXTEND]\n";

    // All 31 bytes that the index keeps of the name are searched for, so a cut even one byte
    // shorter would fail here.
    auto byPlayer = runFilter(dir, db.pgn, "player=Abcdefghijklmnopqrstuvwxyz01234");
    EXPECT_NE(byPlayer.console.find(cutLine), std::string::npos) << byPlayer.console;
    // Past the 31 bytes the index keeps, the name is not found ...
    auto beyond = runFilter(dir, db.pgn, "player=WXYZ");
    EXPECT_NE(beyond.console.find("\rFound 0 games"), std::string::npos) << beyond.console;
    EXPECT_EQ(beyond.output, "");
    auto byEco = runFilter(dir, db.pgn, "ECO=B20EXTEND");
    EXPECT_NE(byEco.console.find(cutLine), std::string::npos) << byEco.console;
    // The last two letters of B20EXTENDED are bytes 10 and 11, past the 9 that the index keeps.
    auto ecoBeyond = runFilter(dir, db.pgn, "ECO=ED");
    EXPECT_NE(ecoBeyond.console.find("\rFound 0 games"), std::string::npos) << ecoBeyond.console;

    // ... while the sequential search sees the whole tag.
    std::filesystem::remove(db.pgi);
    auto sequential = runFilter(dir, db.pgn, "player=WXYZ");
    EXPECT_NE(sequential.console.find("0000001> " + longWhite +
                                      " vs. Kim, An event of 24 bytes ... 2001.01.01 "
                                      "[ECO=B20EXTENDED]\n"),
              std::string::npos)
        << sequential.console;
}

TEST(IndexedFilters, DamagedRecordsArePassedOver) {
    TempDir dir;
    const std::string text = withCrLf(databaseText({{"Kim", "A", "A00"}, {"Kim", "B", "B20"}}));
    auto found = testing::recordsOf(text);
    ASSERT_EQ(found.size(), 2u);
    // Each damaged record is a copy of the good B20 record, so its code and players still match
    // the searches. Only its range can keep it out.
    PgiRecord empty = found[1];
    // A range of no bytes, although its start is a real game.
    empty.gameEnd = empty.gameStart;
    PgiRecord pastEnd = found[1];
    // Starts inside the file, 10 bytes before its end, but runs 50 bytes past it.
    pastEnd.gameStart = static_cast<std::int32_t>(text.size()) - 10;
    pastEnd.gameEnd = static_cast<std::int32_t>(text.size()) + 50;
    PgiRecord farAway = found[1];
    // Both offsets fit in 32 bits but lie far past the end of this small file.
    farAway.gameStart = 2000000000;
    farAway.gameEnd = 2100000000;
    PgiRecord negative = found[1];
    // The end lies in the file, but the start is before its first byte.
    negative.gameStart = -20;
    negative.gameEnd = 5;
    // One A00 record followed by five with B20, which is still the order the ECO search needs. The
    // good B20 game comes last, so the search must get past all four damaged records to reach it.
    const auto db =
        makeIndexed(dir, text, {found[0], empty, pastEnd, farAway, negative, found[1]}, 6);
    const std::string written =
        text.substr(found[1].gameStart, found[1].gameEnd - found[1].gameStart) + "\n\r\n";

    auto eco = runFilter(dir, db.pgn, "ECO=B20");
    // The first match is entry #1, which is a damaged record: the search goes by the code and the
    // range matters only for writing. Records passed over use up no number, so the good game is
    // 0000001 and the count is 1.
    EXPECT_EQ(eco.console,
              head(db, 6) + "Filtering by ECO code(s): B20 \nUsing " + toUpper(db.pgi) +
                  " for an indexed search...\n\nFound first match at PGI list entry #1\n" +
                  summary(1, found[1]) + "\rFound 1 games in " + toUpper(db.pgn) + "\n");
    EXPECT_EQ(eco.output, written);

    auto player = runFilter(dir, db.pgn, "player=Kim");
    EXPECT_NE(player.console.find("\rFound 2 games in "), std::string::npos) << player.console;
    EXPECT_EQ(player.output,
              text.substr(found[0].gameStart, found[0].gameEnd - found[0].gameStart) + "\n\r\n" +
                  written);
}

TEST(IndexedFilters, PlayerSearchOnManyBlocksGivesTheBytesOfOneThread) {
    TempDir dir;
    std::vector<GameSpec> games;
    // Every third White name starts with "Kim-", which gives 1000 games for the search to select.
    for (int i = 0; i < 3000; ++i)
        games.push_back({(i % 3 == 0 ? "Kim-" : "W-") + std::to_string(i), "B", "A00"});
    const std::string text = withCrLf(databaseText(games));
    const std::vector<PgiRecord> found = testing::recordsOf(text);
    // Among the games' records, in blocks of many records: damaged ones,
    // one that misses its game's '[' and ranges of the whole file, more of
    // them than a block holds bytes for.
    std::vector<PgiRecord> records;
    std::vector<std::string> expected;  // the bytes each selected record writes
    std::string lines;
    // Appends a record and, if it is to be written, its expected bytes and its summary under the
    // next number. Doing all this in one step keeps the three in index order.
    const auto add = [&](const PgiRecord& r, bool written) {
        records.push_back(r);
        if (!written) return;
        const std::string range = text.substr(r.gameStart, r.gameEnd - r.gameStart);
        // A game's range ends with a carriage return and still needs its line feed. A range that
        // already ends its line gets only the empty line.
        expected.push_back(range + (range.ends_with('\r') ? "\n\r\n" : "\r\n"));
        lines += summary(static_cast<long>(expected.size()), r);
    };
    // Copied from game 0, so its White name is "Kim-0" and the search selects it. Its end equals
    // the size of the file, the largest end that is still accepted.
    PgiRecord whole = found[0];
    whole.gameStart = 0;
    whole.gameEnd = static_cast<std::int32_t>(text.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        add(found[i], i % 3 == 0);
        // True for 31 games, which adds 62 damaged records. Where i is also a multiple of 3, as at
        // 0, 291 and 582, the copy still has a "Kim-" name, so only its range keeps it out.
        if (i % 97 == 0) {
            PgiRecord pastEnd = found[i];
            // One byte past the end of the file, the nearest wrong neighbour of the end used in
            // whole.
            pastEnd.gameEnd = static_cast<std::int32_t>(text.size()) + 1;
            add(pastEnd, false);
            PgiRecord offByOne = found[i];
            // The range now begins on the byte after the '[', while its end and its fields stay
            // right.
            ++offByOne.gameStart;
            add(offByOne, false);
        }
        // Adds 60 records of the whole file, with one ordinary game between each two of them. The
        // index then has 3122 records, of which 1060 are written.
        if (i >= 600 && i < 660) add(whole, true);
    }
    // Whichever way the blocks fall, one holds 30 of them.
    ASSERT_GT(30 * text.size(), std::size_t{2} << 20);
    // The records go in unsorted, which is right here because they all hold the code A00.
    const auto db = makeIndexed(dir, text, records);
    std::string output;
    for (const std::string& bytes : expected) output += bytes;

    // Declared outside the block, so that the result outlives the thread setting and can be
    // compared with the later runs.
    testing::FilterRun one;
    {
        const ThreadCount threads(1);
        one = runFilter(dir, db.pgn, "player=Kim");
    }
    EXPECT_EQ(one.console, head(db, records.size()) + "Searching for Kim\n" + lines + "\rFound " +
                               std::to_string(expected.size()) + " games in " + toUpper(db.pgn) +
                               "\n");
    // The run on one thread is checked against the text built above, and the later runs are then
    // measured against it. A plain comparison inside EXPECT_TRUE keeps a failure from printing
    // several megabytes.
    EXPECT_TRUE(one.output == output);
    // Thread counts may change neither the written bytes nor the order and numbers of the console
    // lines.
    for (const int n : {2, 16}) {
        const ThreadCount threads(n);
        const testing::FilterRun many = runFilter(dir, db.pgn, "player=Kim");
        EXPECT_EQ(many.console, one.console) << n << " threads";
        EXPECT_TRUE(many.output == one.output) << n << " threads";
    }
}

TEST(IndexedFilters, IndexNotUsed) {
    TempDir dir;
    const auto db = makeIndexed(dir, exampleGames);
    // The same bytes without an index, to show what a run must write when it sets the index aside.
    TempDir plainDir;
    testing::writeFile(plainDir.file("db.pgn"), db.text);
    const std::string shownPgi = toUpper(db.pgi);

    // Moves are always read as text; the index is still announced.
    testing::writeFile(dir.file("block.pgn"), "[Event \"b\"]\n\n1. e4 e5 *\n");
    auto moves = runFilter(dir, db.pgn, "moves=" + dir.file("block.pgn"));
    EXPECT_TRUE(moves.console.starts_with(head(db, 6) + "Using move block from ")) << moves.console;
    // All six games are selected and come in file order, so the output equals the database. In
    // index order the A00 games would come first.
    EXPECT_EQ(moves.output, db.text);

    // An index older than its database is announced, then set aside.
    namespace fs = std::filesystem;
    // Turns the two ages round: the index is now ten seconds older than the database.
    fs::last_write_time(db.pgi, fs::last_write_time(db.pgn) - std::chrono::seconds(10));
    auto stale = runFilter(dir, db.pgn, "ECO=B2");
    auto plain = runFilter(plainDir, plainDir.file("db.pgn"), "ECO=B2");
    EXPECT_TRUE(stale.console.starts_with(shownPgi + " has 6 entries.\n" + shownPgi +
                                          " is out of date; it will not be used.\nFiltering file "))
        << stale.console;
    EXPECT_EQ(stale.console.find("indexed search"), std::string::npos);
    // The order tells the two ways of reading apart. The file gives G-B20a, G-B21, G-B20b, while
    // the index would give both B20 games before B21.
    EXPECT_EQ(stale.output, plain.output);
    EXPECT_EQ(stale.status, 0);

    // An index without records is announced and not used.
    testing::writePgiFile(db.pgi, {});
    // Writing the index again renewed its time, and this puts the database behind it once more.
    // The lack of records is then the only reason not to use the index.
    makeIndexNewer(db);
    auto empty = runFilter(dir, db.pgn, "ECO=B2");
    // The file line follows the announcement directly, so no out of date message is printed in
    // this case.
    EXPECT_TRUE(empty.console.starts_with(shownPgi + " has 0 entries.\nFiltering file "))
        << empty.console;
    EXPECT_EQ(empty.output, plain.output);
}

}  // namespace
}  // namespace gambix
