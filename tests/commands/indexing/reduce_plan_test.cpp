// The fast duplicate plan against a literal comparison of every pair.
#include "commands/indexing/reduce_plan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "commands/indexing/pretest_key.h"
#include "pgn/move_text.h"
#include "support_files/literal_reference.h"
#include "support_files/random_reduce_database.h"

namespace gambix {
namespace {

using testing::Database;
using testing::literalPretest;
using testing::literalReduce;
using testing::neededWholeHeaders;
using testing::randomDatabase;

// The whole headers reach planReduce through neededWholeHeaders, while literalReduce is handed
// db.whole itself, so a difference between the plans can come from either function.
std::vector<ReduceEvent> fastPlan(const Database& db) {
    return planReduce(db.entries, db.moves, neededWholeHeaders(db.entries, db.moves, db.whole));
}

TEST(ReducePlan, MatchesTheLiteralPairwiseComparisonOnRandomDatabases) {
    std::mt19937 rng(77);
    for (int variety = 1; variety <= 6; ++variety) {
        for (int round = 0; round < 500; ++round) {
            // Every fourth round passes a value from 15 to 51 and the others pass 0: round 44
            // gives 15 + 44 % 40 = 19.
            const int unreadableEvery = round % 4 == 0 ? 15 + round % 40 : 0;
            // One round in 25 may reach 500 games and the rest stop at 60, because the literal
            // plan's cost grows with the square of the size. The lower bound 0 lets the empty
            // database come up too.
            std::uniform_int_distribution<int> size(0, round % 25 == 0 ? 500 : 60);
            Database db = randomDatabase(rng, size(rng), variety, unreadableEvery);
            ASSERT_EQ(fastPlan(db), literalReduce(db.entries, db.moves, db.whole))
                << "variety " << variety << " round " << round << " size " << db.entries.size();
        }
    }
}

TEST(ReducePlan, MatchesTheLiteralPairwiseComparisonOnLongBareMoves) {
    std::mt19937 rng(78);
    for (int round = 0; round < 600; ++round) {
        const int unreadableEvery = round % 4 == 0 ? 15 + round % 40 : 0;
        std::uniform_int_distribution<int> size(0, round % 25 == 0 ? 400 : 80);
        // Variety follows the round here instead of having a loop of its own. As unreadableEvery
        // is nonzero only in rounds divisible by 4, those rounds have variety 1, 3 or 5: round 4
        // gives variety 5 with 19.
        Database db = randomDatabase(rng, size(rng), 1 + round % 6, unreadableEvery, true);
        ASSERT_EQ(fastPlan(db), literalReduce(db.entries, db.moves, db.whole))
            << "round " << round << " size " << db.entries.size();
    }
}

// Large enough that the bare moves are sorted with several threads and the
// groups of their first level shared out among them.
TEST(ReducePlan, EveryThreadCountGivesTheLiteralPlan) {
    std::mt19937 rng(79);
    for (const bool longTexts : {false, true}) {
        const Database db = randomDatabase(rng, 5000, 6, 40, longTexts);
        const std::vector<ReduceEvent> literal = literalReduce(db.entries, db.moves, db.whole);
        for (int threads : {1, 2, 16}) {
            // planReduce takes no thread count, so it is set outside the call and put back to 1
            // before the check. Otherwise later tests in the same process would inherit the last
            // value, 16.
            setWorkerThreads(threads);
            const std::vector<ReduceEvent> plan = fastPlan(db);
            setWorkerThreads(1);
            EXPECT_EQ(plan, literal) << "long texts " << longTexts << " threads " << threads;
        }
    }
}

// Pairs whose entries agree (the cut fields) but whose header lines do not:
// the pair is tested by its moves like any other, so different moves keep
// both games and equal moves leave the second out as a move duplicate.
TEST(ReducePlan, EntriesThatAgreeOnlyInTheirCutFieldsAreDifferentHeaders) {
    // Builds the entry and the whole header of one game from the same strings. The two take their
    // fields in different orders, which is why setTags is fed from h by name.
    auto game = [](const char* event, const char* round, const char* white) {
        WholeHeader h{"B20", white, "Black", "2023.04.09", "Astana", event, round};
        PGIEntry e;
        e.setTags(h.white, h.black, h.eco, h.site, h.event, h.date, h.round, "1-0");
        return std::pair{e, h};
    };
    const std::string longName(40, 'N');
    struct Case {
        const char* name;
        std::pair<PGIEntry, WholeHeader> a, b;
    };
    const Case cases[] = {
        {"rounds 1.34 and 1.36", game("Ch", "1.34", "W"), game("Ch", "1.36", "W")},
        {"events parting after 15 characters", game("World Championship Match 2023", "1", "W"),
         game("World Championship Match 2023 Tiebreak", "1", "W")},
        {"names parting after 31 characters", game("Ch", "1", (longName + "a").c_str()),
         game("Ch", "1", (longName + "b").c_str())},
    };
    for (const Case& c : cases) {
        // Guards the premise of the test: the entries must agree although the whole headers
        // differ, as with the 41-character names that part only at their last letter. If the entry
        // fields grew enough to hold the difference, the test would stop here instead of passing
        // for another reason.
        ASSERT_TRUE(sameHeader(c.a.first, c.b.first)) << c.name;
        const std::vector<PGIEntry> entries{c.a.first, c.b.first};
        const std::vector<WholeHeader> whole{c.a.second, c.b.second};
        for (const char* secondMoves : {"1.e4e5", "1.d4d5"}) {
            BareMoveTable moves;
            moves.add("1.e4e5");
            moves.add(secondMoves);
            const auto plan = planReduce(entries, moves, neededWholeHeaders(entries, moves, whole));
            EXPECT_EQ(plan, literalReduce(entries, moves, whole)) << c.name;
            // Both operands would be const char* without the string_view, and == would compare
            // addresses instead of moves.
            const bool sameMoves = std::string_view(secondMoves) == "1.e4e5";
            // With equal moves, game 1's moveDuplicate, which names game 1 and then the game 0 it
            // repeats, comes between the processing and the write of game 0, and game 1 gets
            // neither event itself. Writing the list out by hand also catches a mistake that both
            // plans share.
            const std::vector<ReduceEvent> expected =
                sameMoves ? std::vector<ReduceEvent>{{ReduceEventKind::processing, 0},
                                                     {ReduceEventKind::moveDuplicate, 1, 0},
                                                     {ReduceEventKind::write, 0}}
                          : std::vector<ReduceEvent>{{ReduceEventKind::processing, 0},
                                                     {ReduceEventKind::write, 0},
                                                     {ReduceEventKind::processing, 1},
                                                     {ReduceEventKind::write, 1}};
            EXPECT_EQ(plan, expected) << c.name << " / " << secondMoves;
        }
    }
}

TEST(ReducePlan, PretestCases) {
    auto e = [](const char* date, const char* white, const char* black) {
        PGIEntry x;
        x.setTags(white, black, "", "", "", date, "", "");
        return x;
    };
    struct Case {
        const char* name;
        PGIEntry a, c;
        bool passes;
    };
    // Each passing case leaves a single way to pass. For "Anand" against "Anand, V" the dates 1
    // and 2 differ and so do the Black names B and D, so the White names alone decide.
    const Case cases[] = {
        {"same date", e("2000", "A", "B"), e("2000", "C", "D"), true},
        {"empty date", e("", "A", "B"), e("2000", "C", "D"), true},
        {"unknown date", e("2000", "A", "B"), e("????.??.??", "C", "D"), true},
        {"white contains the other", e("1", "Anand", "B"), e("2", "Anand, V", "D"), true},
        {"black contained", e("1", "A", "Kasparov, G"), e("2", "C", "Kasparov"), true},
        {"empty name is in every name", e("1", "", "B"), e("2", "C", "D"), true},
        {"all different", e("1", "A", "B"), e("2", "C", "D"), false},
        {"case matters", e("1", "anand", "B"), e("2", "Anand", "D"), false},
        {"partial unknown date is a date", e("2000.??.??", "A", "B"), e("2001", "C", "D"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(passesPretest(c.a, c.c), c.passes) << c.name;
        EXPECT_EQ(literalPretest(c.a, c.c), c.passes) << c.name;
        // Nothing is asked of the keys for the three failing cases, since mayPass may return true
        // for them.
        if (c.passes) {
            EXPECT_TRUE(PretestKey::mayPass(PretestKey::of(c.a), PretestKey::of(c.c))) << c.name;
        }
    }
}

// The keys may let a failing pair on, never turn away a passing one. Short
// names over a few letters meet often, as parts of one another or not.
TEST(ReducePlan, PretestKeysNeverTurnAwayAPassingPair) {
    std::mt19937 rng(5);
    auto text = [&rng](std::size_t most) {
        std::string s(rng() % (most + 1), 'a');
        for (char& ch : s) ch = "abc ,1"[rng() % 6];
        return s;
    };
    auto entry = [&]() {
        PGIEntry x;
        // About one date in eight is the unknown one. The others are "19" plus up to three
        // characters, and about a quarter of those add none, so equal dates come up often.
        const std::string date = rng() % 8 == 0 ? "????.??.??" : "19" + text(3);
        const std::string white = text(6);
        const std::string black = rng() % 4 == 0 ? std::string(40, 'b') : text(31);
        x.setTags(white.c_str(), black.c_str(), "", "", "", date.c_str(), "", "");
        return x;
    };
    int passing = 0;
    int turnedAway = 0;
    for (int k = 0; k < 20000; ++k) {
        const PGIEntry a = entry();
        const PGIEntry c = entry();
        const bool mayPass = PretestKey::mayPass(PretestKey::of(a), PretestKey::of(c));
        if (passesPretest(a, c)) {
            ++passing;
            ASSERT_TRUE(mayPass) << a.date.c_str() << "|" << a.white.c_str() << "|"
                                 << a.black.c_str() << " vs " << c.date.c_str() << "|"
                                 << c.white.c_str() << "|" << c.black.c_str();
        } else if (!mayPass) {
            // A failing pair that mayPass lets through is counted in neither total. A mayPass that
            // always returned true would satisfy the assertion above but leave this count at 0, so
            // the last check would fail.
            ++turnedAway;
        }
    }
    // Both kinds of pair were met, and the keys told some failing ones apart.
    EXPECT_GT(passing, 1000);
    EXPECT_GT(turnedAway, 1000);
}

}  // namespace
}  // namespace gambix
