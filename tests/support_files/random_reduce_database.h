// Random REDUCE inputs: index entries, the whole headers they were cut
// from, and bare moves, with planted copies, shared moves and unreadable
// games, for checking the duplicate plans against one another.
#pragma once

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "commands/indexing/bare_move_table.h"
#include "commands/indexing/reduce_plan.h"
#include "index/index.h"

namespace gambix::testing {

struct Database {
    std::vector<PGIEntry> entries;
    std::vector<WholeHeader> whole;
    BareMoveTable moves;
};

// Bare moves that agree, or part, near the 16-byte steps the sort works
// in: beginnings of a few long lines cut around multiples of 16, some with
// one byte changed (a NUL among them), so that texts share long beginnings,
// end exactly at a step, or are copies of one another far along.
inline std::string longMoves(std::mt19937& rng) {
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

// Tag values are picked whole and cut into the entry as the index cuts
// them, so that some pairs agree in the index but not in their header
// lines: rounds "1.34" and "1.36" (both "1.3"), events and names longer
// than their fields that part after the cut.
inline Database randomDatabase(std::mt19937& rng, int size, int variety, int unreadableEvery,
                               bool longTexts = false) {
    auto pick = [&](std::initializer_list<const char*> values) {
        std::uniform_int_distribution<int> d(
            0, std::min<int>(variety, static_cast<int>(values.size())) - 1);
        return std::string(values.begin()[d(rng)]);
    };
    Database db;
    std::vector<std::string> bare;
    for (int k = 0; k < size; ++k) {
        WholeHeader h;
        h.white = pick({"Anna", "Alexandrovich-Petrosyan, Tigran V", "", "An",
                        "Alexandrovich-Petrosyan, Tigran W", "Bob", "Annabel", "anna"});
        h.black = pick({"Carl", "", "Ca", "Dora", "Carla"});
        h.eco = pick({"B20", "", "A00"});
        h.site = pick({"Here", "Wijk aan Zee NED 2023 A", "", "Wijk aan Zee NED 2023 B", "There"});
        h.event = pick({"Open", "World Championship Match 2023",
                        "World Championship Match 2023 Tiebreak", "", "Cup"});
        h.date = pick({"2001.01.01", "", "????.??.??", "1999.12.31", "2001"});
        h.round = pick({"1", "1.34", "1.36", "1.3", "", "2"});
        std::string moves =
            longTexts ? longMoves(rng)
                      : pick({"1.e4e5", "", "1.e4", "1.e4e52.Nf3", "1.d4", "1.e", "1.d4d5"});
        if (k > 0 && rng() % 5 == 0) {  // plant an exact copy of an earlier game
            const auto from = rng() % static_cast<unsigned>(k);
            h = db.whole[from];
            moves = bare[from];
        } else if (k > 0 && rng() % 5 == 0) {  // or its moves under another header
            moves = bare[rng() % static_cast<unsigned>(k)];
        }
        PGIEntry e;
        e.setTags(h.white, h.black, h.eco, h.site, h.event, h.date, h.round, pick({"1-0", "0-1"}));
        db.entries.push_back(e);
        db.whole.push_back(h);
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

}  // namespace gambix::testing
