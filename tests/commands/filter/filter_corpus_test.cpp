// On every file of the shared corpora: the ECO and player filters select
// the same games through a freshly built index as by reading the file, as
// sets of games compared by their text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "commands/databases/databases.h"
#include "index/index.h"
#include "pgn/pgn.h"
#include "platform/platform.h"
#include "support/support.h"
#include "support_files/filter_fixtures.h"

namespace gambix {
namespace {

namespace fs = std::filesystem;
using testing::sortedGames;
using testing::TempDir;

bool plainCode(const std::string& eco) {
    return !eco.empty() && eco.size() <= 9 && std::all_of(eco.begin(), eco.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// A player's surname as a search value: the name up to its first comma or
// blank, when that is long enough to mean something and holds no operator.
std::string surname(const std::string& name) {
    std::string s = name.substr(0, name.find_first_of(", "));
    if (s.size() < 3 || s.size() > 31 || s.find_first_of("+*-=") != std::string::npos) return "";
    return s;
}

template <class Key>
std::vector<Key> byFrequency(const std::map<Key, long>& counts) {
    std::vector<std::pair<long, Key>> order;
    for (const auto& [key, n] : counts) order.emplace_back(-n, key);
    std::sort(order.begin(), order.end());
    std::vector<Key> keys;
    for (const auto& entry : order) keys.push_back(entry.second);
    return keys;
}

// Criteria drawn from the file's own tags: its most frequent ECO code, the
// code's first two characters, a range from it, a list of two codes
// neither of which holds the other (so no game is written twice), the most
// frequent White surname, and the most frequent pair of surnames.
std::vector<std::string> criteriaFor(const fs::path& file) {
    std::map<std::string, long> ecos;
    std::map<std::string, long> names;
    std::map<std::pair<std::string, std::string>, long> pairs;
    TextReader in;
    if (!in.open(file.string())) return {};
    PGNGameReader reader;
    Game read;
    while (reader.readNextGame(in, read)) {
        const HeaderText& h = read.headers;
        if (plainCode(h.eco)) ++ecos[h.eco];
        const std::string white = surname(h.white);
        const std::string black = surname(h.black);
        if (!white.empty()) ++names[white];
        if (!white.empty() && !black.empty() && white != black) ++pairs[{white, black}];
    }
    std::vector<std::string> criteria;
    const auto codes = byFrequency(ecos);
    if (!codes.empty()) {
        const std::string& top = codes[0];
        criteria.push_back("ECO=" + top);
        if (top.size() > 2) criteria.push_back("ECO=" + top.substr(0, 2));
        criteria.push_back("ECO=" + top + "-" + top[0] + "99");
        for (std::size_t i = 1; i < codes.size(); ++i) {
            if (!contains(codes[i], top) && !contains(top, codes[i])) {
                criteria.push_back("eco=" + toUpper(codes[i]) + "+" + top);
                break;
            }
        }
    }
    const auto players = byFrequency(names);
    if (!players.empty()) criteria.push_back("player=" + players[0]);
    const auto couples = byFrequency(pairs);
    if (!couples.empty())
        criteria.push_back("player=" + couples[0].first + "*" + couples[0].second);
    return criteria;
}

TEST(FilterCorpus, IndexedAndSequentialSearchesSelectTheSameGames) {
    const auto files = testing::corpusPgnFiles();
    if (files.empty()) GTEST_SKIP() << testing::corpusMissingNotice;
    long compared = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        const auto criteria = criteriaFor(file);
        if (criteria.empty()) continue;

        TempDir plain;
        TempDir indexed;
        const std::string plainPath = plain.file("db.pgn");
        const std::string indexedPath = indexed.file("db.pgn");
        fs::create_symlink(file, plainPath);
        fs::create_symlink(file, indexedPath);
        {
            testing::ConsoleCapture quiet;
            PGNIndexWriter builder(indexedPath);
            ASSERT_TRUE(generateIndex(builder));
        }
        for (const auto& c : criteria) {
            SCOPED_TRACE(c);
            auto sequential = testing::runFilter(plain, plainPath, c);
            auto viaIndex = testing::runFilter(indexed, indexedPath, c);
            ASSERT_EQ(sequential.status, 0);
            ASSERT_EQ(viaIndex.status, 0);
            // The ECO search announces itself; the player search is known
            // to read the index by its order (ECO first) only, so the
            // reading mode is checked by the console line of the ECO search.
            if (c.starts_with("ECO") || c.starts_with("eco")) {
                ASSERT_NE(viaIndex.console.find(" for an indexed search...\n"), std::string::npos);
            }
            const auto a = sortedGames(sequential.output);
            const auto b = sortedGames(viaIndex.output);
            EXPECT_FALSE(a.empty());
            EXPECT_EQ(a.size(), b.size());
            EXPECT_TRUE(a == b);
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}

// Tag criteria alone and several criteria at once, drawn from the file's
// own tags: the most frequent ECO code, White and Black surnames and year.
std::vector<std::vector<std::string>> queriesFor(const fs::path& file) {
    std::map<std::string, long> ecos, whites, blacks, years;
    TextReader in;
    if (!in.open(file.string())) return {};
    PGNGameReader reader;
    Game read;
    while (reader.readNextGame(in, read)) {
        const HeaderText& h = read.headers;
        if (plainCode(h.eco)) ++ecos[h.eco];
        if (const std::string w = surname(h.white); !w.empty()) ++whites[w];
        if (const std::string b = surname(h.black); !b.empty()) ++blacks[b];
        if (h.date.size() >= 4 && std::all_of(h.date.begin(), h.date.begin() + 4,
                                              [](char c) { return c >= '0' && c <= '9'; }))
            ++years[h.date.substr(0, 4)];
    }
    const auto top = [](const std::map<std::string, long>& counts) {
        const auto keys = byFrequency(counts);
        return keys.empty() ? std::string() : keys[0];
    };
    const std::string eco = top(ecos), white = top(whites), black = top(blacks), year = top(years);
    std::vector<std::vector<std::string>> queries = {
        {"result=1-0"}, {"result=1/2-1/2", "plies=20-60"}, {"elo=2000", "event=o"}};
    if (!white.empty()) {
        queries.push_back({"white=" + white});
        queries.push_back({"white=" + white, "result=1-0"});
    }
    if (!black.empty()) queries.push_back({"black=" + black, "plies=0-40"});
    if (!year.empty()) {
        queries.push_back({"date=" + year});
        const int y = std::stoi(year);
        queries.push_back(
            {"date=" + std::to_string(y - 5) + "-" + std::to_string(y + 5), "result=0-1"});
    }
    if (!eco.empty()) {
        queries.push_back({"ECO=" + eco, "result=1-0"});
        queries.push_back(
            {"ECO=" + eco.substr(0, 1) + "00-" + eco.substr(0, 1) + "99",
             "white=" + (white.empty() ? std::string("a") : white),
             "date=" + (year.empty() ? std::string("2000")
                                     : year.substr(0, 2) + "00-" + year.substr(0, 2) + "99")});
    }
    if (!white.empty() && !black.empty())
        queries.push_back({"player=" + white + "*" + black, "elo=0"});
    return queries;
}

// The records of an index hold what these criteria need, so a query of
// them reads the index; a query with one they lack reads the file. Either
// way the same games are selected. Files larger than 64 MB are left out:
// the sequential side of every query reads the file whole.
TEST(FilterCorpus, CombinedQueriesSelectTheSameGamesWithAndWithoutAnIndex) {
    const auto files = testing::corpusPgnFiles();
    if (files.empty()) GTEST_SKIP() << testing::corpusMissingNotice;
    long compared = 0;
    long selected = 0;
    for (const auto& file : files) {
        if (fs::file_size(file) > (64u << 20)) continue;
        SCOPED_TRACE(file.string());
        const auto queries = queriesFor(file);
        TempDir plain;
        TempDir indexed;
        const std::string plainPath = plain.file("db.pgn");
        const std::string indexedPath = indexed.file("db.pgn");
        fs::create_symlink(file, plainPath);
        fs::create_symlink(file, indexedPath);
        {
            testing::ConsoleCapture quiet;
            PGNIndexWriter builder(indexedPath);
            ASSERT_TRUE(generateIndex(builder));
        }
        for (const auto& query : queries) {
            std::string shown;
            for (const auto& c : query) shown += c + " ";
            SCOPED_TRACE(shown);
            auto sequential = testing::runFilter(plain, plainPath, query);
            auto viaIndex = testing::runFilter(indexed, indexedPath, query);
            ASSERT_EQ(sequential.status, 0);
            ASSERT_EQ(viaIndex.status, 0);
            const auto a = sortedGames(sequential.output);
            const auto b = sortedGames(viaIndex.output);
            EXPECT_TRUE(a == b);
            selected += static_cast<long>(a.size());
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
    EXPECT_GT(selected, 0);
}

}  // namespace
}  // namespace gambix
