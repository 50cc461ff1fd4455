// The fast duplicate plan against a literal comparison of every pair.
#include "commands/indexing/reduce_plan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "pgn/move_text.h"
#include "support_files/literal_reference.h"

namespace gambix {
namespace {

using testing::literalPretest;
using testing::literalReduce;

struct Database {
    std::vector<PGIEntry> entries;
    BareMoveTable moves;
};

// Bare moves that agree, or part, near the 16-byte steps the sort works
// in: beginnings of a few long lines cut around multiples of 16, some with
// one byte changed (a NUL among them), so that texts share long beginnings,
// end exactly at a step, or are copies of one another far along.
std::string longMoves(std::mt19937& rng) {
    static const std::string lines[] = {
        "1.e4e52.Nf3Nc63.Bb5a64.Ba4Nf65.O-OBe76.Re1b57.Bb3d68.c3O-O9.h3Nb810.d4Nbd7",
        "1.e4e52.Nf3Nc63.Bb5a64.Ba4Nf65.O-OBe76.Re1b57.Bb3O-O8.c3d59.exd5Nxd510.Nxe5",
        "1.e4c52.Nf3d63.d4cxd44.Nxd4Nf65.Nc3a66.Be3e57.Nb3Be68.f3Be79.Qd2O-O10.O-O-O",
        std::string("1.d4Nf62.c4e63.Nc3Bb4") + std::string(1, '\0') + "4.e3O-O5.Bd3d56.Nf3c57.O-O",
    };
    std::string text = lines[rng() % 4];
    const std::size_t cuts[] = {0, 1, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, text.size()};
    text.resize(std::min(text.size(), cuts[rng() % std::size(cuts)]));
    if (!text.empty() && rng() % 4 == 0) text[rng() % text.size()] = rng() % 2 ? '\0' : 'x';
    return text;
}

Database randomDatabase(std::mt19937& rng, int size, int variety, int unreadableEvery,
                        bool longTexts = false) {
    auto pick = [&](std::initializer_list<const char*> values) {
        std::uniform_int_distribution<int> d(
            0, std::min<int>(variety, static_cast<int>(values.size())) - 1);
        return std::string(values.begin()[d(rng)]);
    };
    Database db;
    std::vector<std::string> bare;
    for (int k = 0; k < size; ++k) {
        PGIEntry e;
        e.setTags(pick({"Anna", "", "An", "Bob", "Annabel", "anna"}),
                  pick({"Carl", "", "Ca", "Dora", "Carla"}), pick({"B20", "", "A00"}),
                  pick({"Here", "", "There"}), pick({"Open", "", "Cup"}),
                  pick({"2001.01.01", "", "????.??.??", "1999.12.31", "2001"}),
                  pick({"1", "", "2"}), pick({"1-0", "0-1"}));
        std::string moves =
            longTexts ? longMoves(rng)
                      : pick({"1.e4e5", "", "1.e4", "1.e4e52.Nf3", "1.d4", "1.e", "1.d4d5"});
        if (k > 0 && rng() % 5 == 0) {  // plant an exact copy of an earlier game
            const auto from = rng() % static_cast<unsigned>(k);
            e = db.entries[from];
            moves = bare[from];
        } else if (k > 0 && rng() % 5 == 0) {  // or its moves under another header
            moves = bare[rng() % static_cast<unsigned>(k)];
        }
        db.entries.push_back(e);
        bare.push_back(moves);
    }
    for (int k = 0; k < size; ++k) {
        if (unreadableEvery > 0 && rng() % static_cast<unsigned>(unreadableEvery) == 0) {
            db.moves.addUnreadable();
        } else {
            db.moves.add(bare[static_cast<std::size_t>(k)]);
        }
    }
    return db;
}

TEST(ReducePlan, MatchesTheLiteralPairwiseComparisonOnRandomDatabases) {
    std::mt19937 rng(77);
    for (int variety = 1; variety <= 6; ++variety) {
        for (int round = 0; round < 500; ++round) {
            const int unreadableEvery = round % 4 == 0 ? 15 + round % 40 : 0;
            std::uniform_int_distribution<int> size(0, round % 25 == 0 ? 500 : 60);
            Database db = randomDatabase(rng, size(rng), variety, unreadableEvery);
            ASSERT_EQ(planReduce(db.entries, db.moves), literalReduce(db.entries, db.moves))
                << "variety " << variety << " round " << round << " size " << db.entries.size();
        }
    }
}

TEST(ReducePlan, MatchesTheLiteralPairwiseComparisonOnLongBareMoves) {
    std::mt19937 rng(78);
    for (int round = 0; round < 600; ++round) {
        const int unreadableEvery = round % 4 == 0 ? 15 + round % 40 : 0;
        std::uniform_int_distribution<int> size(0, round % 25 == 0 ? 400 : 80);
        Database db = randomDatabase(rng, size(rng), 1 + round % 6, unreadableEvery, true);
        ASSERT_EQ(planReduce(db.entries, db.moves), literalReduce(db.entries, db.moves))
            << "round " << round << " size " << db.entries.size();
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
    }
}

}  // namespace
}  // namespace gambix
