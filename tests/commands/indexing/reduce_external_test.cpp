// The external duplicate plan against the in-memory one: the same events,
// in the same order, whatever the memory it is given (runs, chunks of the
// table and batches of members at their smallest) and however few
// candidates it keeps per game.
#include "commands/indexing/reduce_external.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "support/parallelism.h"
#include "support_files/literal_reference.h"
#include "support_files/random_reduce_database.h"

namespace gambix {
namespace {

using testing::Database;
using testing::literalInsertionOrder;
using testing::neededWholeHeaders;
using testing::randomDatabase;

// A database given as tables; its games are handed out in a shuffled
// order, as the file order of a real index would be.
class TableGames : public ReduceGames {
  public:
    TableGames(const Database& db, unsigned seed) : db_(db), seed_(seed) {}
    std::int32_t slotCount() const override { return static_cast<std::int32_t>(size()); }
    platform::Done forEachEntry(
        const std::function<void(std::int32_t, const PGIEntry&)>& take) override {
        for (std::size_t slot = 0; slot < size(); ++slot)
            take(static_cast<std::int32_t>(slot), db_.entries[slot]);
        return {};
    }
    platform::Done forEachGame(
        const std::function<void(std::int32_t, const PGIEntry&, RangeGame::Kind, std::string_view)>&
            take) override {
        std::vector<std::size_t> order(size());
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), std::mt19937(seed_));
        for (std::size_t slot : order) {
            const bool readable = db_.moves.readable(slot);
            take(static_cast<std::int32_t>(slot), db_.entries[slot],
                 readable ? RangeGame::Kind::read : RangeGame::Kind::unreadable,
                 readable ? db_.moves.at(slot) : std::string_view());
        }
        return {};
    }
    std::optional<std::string> wholeHeader(std::int32_t slot, const PGIEntry&) override {
        ++wholeReads;
        if (!db_.moves.readable(static_cast<std::size_t>(slot))) return std::nullopt;
        return wholeHeaderText(db_.whole[static_cast<std::size_t>(slot)]);
    }
    int wholeReads = 0;

  private:
    std::size_t size() const { return db_.entries.size(); }
    const Database& db_;
    unsigned seed_;
};

struct Played {
    std::vector<ReduceEvent> events;
    bool done = false;
};

Played externalPlan(const Database& db, std::int64_t memory, int candidates, unsigned seed = 1) {
    TableGames games(db, seed);
    Played played;
    const ReducePlayer player{nullptr, [&](const ReduceEvent& event, const PGIEntry&) {
                                  played.events.push_back(event);
                              }};
    played.done = playReduceExternally(games, {memory, candidates}, player).ok();
    return played;
}

std::vector<ReduceEvent> memoryPlan(const Database& db) {
    return planReduce(db.entries, db.moves, neededWholeHeaders(db.entries, db.moves, db.whole));
}

// The database in index order, as INDEX writes it: equal sort keys are
// neighbours, which the external walk relies on to forget header groups.
Database inIndexOrder(const Database& db) {
    Database sorted;
    for (std::uint32_t slot : literalInsertionOrder(db.entries)) {
        sorted.entries.push_back(db.entries[slot]);
        sorted.whole.push_back(db.whole[slot]);
        if (db.moves.readable(slot)) {
            sorted.moves.add(db.moves.at(slot));
        } else {
            sorted.moves.addUnreadable();
        }
    }
    return sorted;
}

TEST(ReduceExternal, MatchesTheInMemoryPlanOnRandomDatabases) {
    setSpillFolder(::testing::TempDir());
    std::mt19937 rng(91);
    for (int round = 0; round < 200; ++round) {
        const int unreadableEvery = round % 4 == 0 ? 10 + round % 30 : 0;
        std::uniform_int_distribution<int> size(0, round % 20 == 0 ? 400 : 60);
        const Database unsorted =
            randomDatabase(rng, size(rng), 1 + round % 6, unreadableEvery, round % 3 == 0);
        const Database sorted = inIndexOrder(unsorted);
        for (const Database* db : {&unsorted, &sorted}) {
            const std::vector<ReduceEvent> expected = memoryPlan(*db);
            // The smallest memory spills every few records; one candidate
            // makes every left-out candidate a search of the subtree.
            for (const auto& [memory, candidates] :
                 {std::pair{std::int64_t{2048}, 1}, std::pair{std::int64_t{8192}, 2},
                  std::pair{std::int64_t{1} << 24, 8}}) {
                // Odd rounds find the candidates on several threads.
                setWorkerThreads(round % 2 == 1 ? 4 : 1);
                const Played played = externalPlan(*db, memory, candidates, round);
                setWorkerThreads(1);
                ASSERT_TRUE(played.done);
                ASSERT_EQ(played.events, expected)
                    << "round " << round << (db == &sorted ? " sorted" : " unsorted") << " memory "
                    << memory << " candidates " << candidates;
            }
        }
    }
}

// Hand-made tables for the cases the random ones reach only by luck.
TEST(ReduceExternal, CraftedTables) {
    setSpillFolder(::testing::TempDir());
    struct Game {
        const char* moves;  // nullptr: cannot be read
        const char* date;
        const char* white;
        const char* event;
    };
    struct Case {
        const char* name;
        std::vector<Game> games;
    };
    const std::string longEvent = "World Championship Match 2023";
    const std::string tiebreak = longEvent + " Tiebreak";
    const Case cases[] = {
        // The first candidates of the last game are left out by header
        // duplicates before it; the survivor after them is found in the
        // subtree.
        {"left-out candidates",
         {{"X", "2001", "A", "E1"},
          {"1.e4e5", "2001", "A", "E1"},
          {"Y", "2001", "B", "E2"},
          {"1.e4e5", "2001", "B", "E2"},
          {"1.e4e52.Nf3", "2001", "C", "E3"},
          {"1.e4", "2001", "D", "E4"}}},
        // A game of no moves begins every other: the hub of the table.
        {"empty moves under every game",
         {{"1.d4", "1990", "P", "A"},
          {"", "1991", "Q", "B"},
          {"1.e4", "1991", "R", "C"},
          {"", "1992", "S", "D"},
          {"", "1990", "T", "E"}}},
        {"equal texts, some dates apart",
         {{"1.e4", "1990", "A", "A"},
          {"1.e4", "1991", "B", "B"},
          {"1.e4", "1991", "C", "C"},
          {"1.e4", "1990", "D", "D"}}},
        {"name containment",
         {{"1.c4", "1990", "Anand", "A"},
          {"1.c4", "1991", "Anand, V", "B"},
          {"1.c4", "1992", "nand", "C"},
          {"1.c4", "1993", "Kramnik", "D"}}},
        {"unknown dates",
         {{"1.f4", "1990", "A", "A"},
          {"1.f4", "????.??.??", "B", "B"},
          {"1.f4", "", "C", "C"},
          {"1.f4", "1993", "D", "D"}}},
        {"a game that cannot be read stops the run",
         {{"1.e4", "1990", "A", "A"},
          {"1.d4", "1991", "B", "B"},
          {nullptr, "1990", "C", "C"},
          {"1.e4", "1990", "A", "B"}}},
        {"cut events: header duplicates only where the whole headers agree",
         {{"1.e4", "1990", "A", longEvent.c_str()},
          {"1.d4", "1991", "A", tiebreak.c_str()},
          {"1.c4", "1992", "A", longEvent.c_str()}}},
    };
    for (const Case& c : cases) {
        Database db;
        for (const Game& g : c.games) {
            WholeHeader h{"B20", g.white, "Black", g.date, "Site", g.event, "1"};
            // The cut-event case shares its date so that the index headers agree.
            if (std::string_view(c.name).starts_with("cut")) h.date = "1990";
            PGIEntry e;
            e.setTags(h.white, h.black, h.eco, h.site, h.event, h.date, h.round, "1-0");
            db.entries.push_back(e);
            db.whole.push_back(h);
            if (g.moves == nullptr) {
                db.moves.addUnreadable();
            } else {
                db.moves.add(g.moves);
            }
        }
        const std::vector<ReduceEvent> expected = memoryPlan(db);
        for (int candidates : {1, 2, 8}) {
            const Played played = externalPlan(db, 2048, candidates);
            ASSERT_TRUE(played.done) << c.name;
            EXPECT_EQ(played.events, expected) << c.name << " candidates " << candidates;
        }
    }
}

// What the walk finds in the first case above, spelled out: game 5 (1.e4)
// is left out by game 4, the first survivor whose moves begin with its
// own, after games 1 and 3, which header duplicates took first.
TEST(ReduceExternal, ASurvivorBehindLeftOutCandidatesIsFound) {
    setSpillFolder(::testing::TempDir());
    Database db;
    const char* moves[] = {"X", "1.e4e5", "Y", "1.e4e5", "1.e4e52.Nf3", "1.e4"};
    const char* whites[] = {"A", "A", "B", "B", "C", "D"};
    for (int k = 0; k < 6; ++k) {
        WholeHeader h{"B20", whites[k], "Black", "2001", "Site", "E", "1"};
        PGIEntry e;
        e.setTags(h.white, h.black, h.eco, h.site, h.event, h.date, h.round, "1-0");
        db.entries.push_back(e);
        db.whole.push_back(h);
        db.moves.add(moves[k]);
    }
    using K = ReduceEventKind;
    const std::vector<ReduceEvent> expected{
        {K::processing, 0}, {K::headerDuplicate, 1, 0}, {K::write, 0},
        {K::processing, 2}, {K::headerDuplicate, 3, 2}, {K::write, 2},
        {K::processing, 4}, {K::moveDuplicate, 5, 4},   {K::write, 4},
    };
    EXPECT_EQ(externalPlan(db, 2048, 1).events, expected);
    EXPECT_EQ(memoryPlan(db), expected);
}

}  // namespace
}  // namespace gambix
