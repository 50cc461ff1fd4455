/*
 * Finds the opening database entry that best fits a game by looking up its board positions in a
 * hash table. The constructor turns each entry into one or two pairs of entry and position index,
 * groups pairs that share index and placement, and files each group under one key. Both kinds of
 * bestEntry look up a game's positions through collect, which gathers the matching pairs, and
 * scanFound then picks one entry from them. The result is the entry's place in the given span, or
 * -1 when nothing matches.
 */
#include "commands/eco/eco_classifier.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace gambix {

namespace {

// The board a placement text shows (the texts come from placementOf, so
// the two are one-to-one).
BoardLetters lettersOfPlacement(std::string_view text) {
    // Empty squares stay zero bytes, and boards from a PositionList must mark them the same way to
    // compare equal. For "8/4P3" the P lands at row 1, column 4, so in letters[12].
    BoardLetters letters{};
    std::size_t row = 0;
    std::size_t column = 0;
    for (const char c : text) {
        if (c == '/') {
            ++row;
            column = 0;
        } else if (c >= '1' && c <= '8') {
            column += static_cast<std::size_t>(c - '0');
        } else if (row < 8 && column < 8) {
            letters[row * 8 + column++] = c;
        }
    }
    return letters;
}

}  // namespace

std::uint64_t EcoClassifier::hashOf(const BoardLetters& letters, std::int32_t at) {
    // Eight squares at a time: there is one lookup for every position a
    // game is compared at.
    constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15ULL;
    // The index seeds the hash, so one placement reached at different indexes gets separate keys.
    std::uint64_t h = static_cast<std::uint64_t>(at) * multiplier;
    for (std::size_t i = 0; i < letters.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, letters.data() + i, 8);
        h = (h ^ word) * multiplier;
        h ^= h >> 29;
    }
    return h ^ (h >> 32);
}

EcoClassifier::EcoClassifier(std::span<const FENEntry> entries) : entries_(entries) {
    // Every entry can match at two indexes of a game: its last and the one
    // two half-moves before (when that is a position at all).
    std::vector<Key> raw;
    std::vector<Candidate> pairs;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const std::int32_t last = entries[e].plyCount - 1;
        // An entry of 6 plies is filed at indexes 5 and 3; one of 1 ply only at 0, since -2 is no
        // position.
        for (const std::int32_t at : {last, last - 2}) {
            if (at < 0) continue;
            pairs.push_back({static_cast<std::int32_t>(e), at});
            highestAt_ = std::max(highestAt_, at);
        }
    }
    // Group the pairs by (index, placement), keeping database order within
    // a group.
    auto textOf = [&](const Candidate& c) {
        return placementText(entries[static_cast<std::size_t>(c.entry)].fen);
    };
    std::stable_sort(pairs.begin(), pairs.end(), [&](const Candidate& a, const Candidate& b) {
        if (a.at != b.at) return a.at < b.at;
        return textOf(a) < textOf(b);
    });
    // Keys refer to their group by first place and count, so candidates_ must keep exactly this
    // sorted order.
    candidates_ = pairs;
    for (std::size_t i = 0; i < pairs.size();) {
        std::size_t j = i + 1;
        while (j < pairs.size() && pairs[j].at == pairs[i].at &&
               textOf(pairs[j]) == textOf(pairs[i]))
            ++j;
        const BoardLetters letters = lettersOfPlacement(textOf(pairs[i]));
        keys_.push_back({hashOf(letters, pairs[i].at), pairs[i].at, letters,
                         static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j - i)});
        i = j;
    }
    // The size is a power of two, so the mask can replace a modulo, and at least twice the number
    // of keys, so a probe always meets an empty slot: 100 keys give 256 slots.
    const std::size_t slotCount = std::bit_ceil(std::max<std::size_t>(16, keys_.size() * 2));
    slots_.assign(slotCount, 0);
    slotMask_ = slotCount - 1;
    for (std::size_t k = 0; k < keys_.size(); ++k) {
        std::uint64_t slot = keys_[k].hash & slotMask_;
        while (slots_[slot] != 0) slot = (slot + 1) & slotMask_;
        // Slots hold the key's number plus one, because 0 marks an empty slot.
        slots_[slot] = static_cast<std::uint32_t>(k + 1);
    }
}

const EcoClassifier::Key* EcoClassifier::find(const BoardLetters& letters, std::int32_t at) const {
    const std::uint64_t hash = hashOf(letters, at);
    for (std::uint64_t slot = hash & slotMask_; slots_[slot] != 0; slot = (slot + 1) & slotMask_) {
        const Key& key = keys_[slots_[slot] - 1];
        // Different boards can share a hash, so the index and the whole board are compared too.
        if (key.hash == hash && key.at == at && key.letters == letters) return &key;
    }
    return nullptr;
}

int EcoClassifier::bestEntry(const PositionList& positions) const {
    Scratch scratch;
    return bestEntry(positions, scratch);
}

int EcoClassifier::bestEntry(const PositionList& positions, Scratch& scratch) const {
    // The caller's buffer is emptied but keeps its capacity for the next game; calls running at
    // the same time need a Scratch each.
    std::vector<Candidate>& found = scratch.found_;
    found.clear();
    const std::size_t reach = std::min(positions.size(), positionsCompared());
    auto it = positions.begin();
    for (std::size_t at = 0; at < reach; ++at, ++it)
        collect(it.letters(), static_cast<std::int32_t>(at), found);
    return scanFound(found);
}

void EcoClassifier::collect(const BoardLetters& letters, std::int32_t at,
                            std::vector<Candidate>& found) const {
    const Key* key = find(letters, at);
    if (key == nullptr) return;
    found.insert(found.end(), candidates_.begin() + key->first,
                 candidates_.begin() + key->first + key->count);
}

int EcoClassifier::bestEntry(std::span<const FENString> positions) const {
    std::vector<Candidate> found;
    // Positions past the highest filed index cannot match any key, so they are not converted.
    const std::int32_t reach =
        std::min(static_cast<std::int32_t>(positions.size()), highestAt_ + 1);
    for (std::int32_t at = 0; at < reach; ++at)
        collect(lettersOfPlacement(placementText(positions[static_cast<std::size_t>(at)])), at,
                found);
    return scanFound(found);
}

int EcoClassifier::scanFound(std::vector<Candidate>& found) const {
    if (found.empty()) return -1;

    // The scan in database order over the entries that match; within one
    // entry its last index comes before the one two half-moves earlier.
    std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        if (a.entry != b.entry) return a.entry < b.entry;
        return a.at > b.at;
    });
    int best = -1;
    std::int32_t bestIndex = -1;
    for (std::size_t i = 0; i < found.size();) {
        const std::int32_t entry = found[i].entry;
        const std::int32_t last = entries_[static_cast<std::size_t>(entry)].plyCount - 1;
        // Decided once per entry, before its matches change bestIndex. After a match at index 4, a
        // later entry of 5 plies (last index 4) is passed over, so the earlier one stays; one of 6
        // plies matched only at 3 replaces it and sets bestIndex to 3.
        const bool looked = last > bestIndex;
        for (; i < found.size() && found[i].entry == entry; ++i) {
            if (!looked) continue;
            best = entry;
            bestIndex = found[i].at;
        }
    }
    return best;
}

}  // namespace gambix
