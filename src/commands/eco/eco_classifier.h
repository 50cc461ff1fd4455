// EcoClassifier: which ECO database entry classifies a game.
//
// The rule: scanning the entries in database order, with the best index
// starting at -1, an entry whose last index (plyCount - 1) is not greater
// than the best index is passed over; otherwise, for j = last and then
// j = last - 2, a game that stands in the entry's end position after
// half-move j + 1 makes the entry the match and j the best index. The game
// gets the code of the last entry that matched.
//
// Only entries that match at all change anything in that scan, so the
// classifier looks the game's positions up in a table of the entries' end
// positions (keyed by the index at which each entry can match) and replays
// the scan over the entries found, in database order. The result is the
// scan's, at the cost of one lookup per position the entries can reach.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "chess/chess.h"
#include "commands/eco/eco_database.h"

namespace gambix {

class EcoClassifier {
    // An entry that matches a game standing in its end position at index
    // `at` of the game's positions.
    struct Candidate {
        std::int32_t entry;
        std::int32_t at;
    };

  public:
    // What one classification keeps while it runs: a thread that
    // classifies many games keeps one and hands it to every call. The
    // classifier itself is never changed by a classification, so threads
    // share it.
    class Scratch {
        friend class EcoClassifier;
        std::vector<Candidate> found_;
    };

    // The entries must outlive the classifier.
    explicit EcoClassifier(std::span<const FENEntry> entries);

    // The index of the entry that classifies a game with these positions
    // (element i after half-move i + 1), or -1 when none matches.
    int bestEntry(std::span<const FENString> positions) const;
    // The same for a replay's recorded positions, of which only the first
    // positionsCompared() are looked at.
    int bestEntry(const PositionList& positions) const;
    int bestEntry(const PositionList& positions, Scratch& scratch) const;

    // How many of a game's first positions can decide its entry: none
    // after these is ever compared.
    std::size_t positionsCompared() const { return static_cast<std::size_t>(highestAt_ + 1); }

  private:
    // One (index, placement) pair and the candidates it stands for, in
    // database order.
    struct Key {
        std::uint64_t hash;
        std::int32_t at;
        BoardLetters letters;
        std::uint32_t first;
        std::uint32_t count;
    };

    static std::uint64_t hashOf(const BoardLetters& letters, std::int32_t at);
    const Key* find(const BoardLetters& letters, std::int32_t at) const;
    // Adds the candidates of a game's position at index `at` to found.
    void collect(const BoardLetters& letters, std::int32_t at, std::vector<Candidate>& found) const;
    // The scan in database order over the candidates found: the winning
    // entry.
    int scanFound(std::vector<Candidate>& found) const;

    std::span<const FENEntry> entries_;
    std::vector<Key> keys_;
    std::vector<std::uint32_t> slots_;  // open addressing: key index + 1, 0 for empty
    std::uint64_t slotMask_ = 0;
    std::vector<Candidate> candidates_;  // grouped by key
    std::int32_t highestAt_ = -1;        // no entry matches beyond this index
};

}  // namespace gambix
