/*
 * Keeps the boards of a replay as two streams: a whole board every 64 positions, and between them
 * bytes naming the changed squares. record appends to them; lettersAt copies the key at or before
 * a position and replays changes through applyChange, whose returned offset lets a reader step on
 * without rebuilding.
 */
#include "chess/position_list.h"

#include <bit>

namespace gambix {

void PositionStore::clear() {
    count_ = 0;
    keys_.clear();
    changeStart_.clear();
    changes_.clear();
}

void PositionStore::record(const BoardLetters& letters, std::uint64_t changed) {
    if (count_ % keyEvery == 0) {
        keys_.push_back(letters);
        // A key writes no change bytes, so the next position's changes begin here.
        changeStart_.push_back(changes_.size());
    } else {
        const std::size_t at = changes_.size();
        const int n = std::popcount(changed);
        // One count byte, then two bytes per square: three changed squares take 7 bytes.
        changes_.resize(at + 1 + 2 * static_cast<std::size_t>(n));
        std::uint8_t* out = changes_.data() + at;
        *out++ = static_cast<std::uint8_t>(n);
        for (; changed != 0; changed &= changed - 1) {
            const int square = std::countr_zero(changed);
            *out++ = static_cast<std::uint8_t>(square);
            *out++ = static_cast<std::uint8_t>(letters[static_cast<std::size_t>(square)]);
        }
    }
    ++count_;
}

std::uint64_t PositionStore::applyChange(std::uint64_t change, BoardLetters& letters) const {
    const std::uint8_t n = changes_[change++];
    for (std::uint8_t k = 0; k < n; ++k, change += 2) {
        letters[changes_[change]] = static_cast<char>(changes_[change + 1]);
    }
    return change;
}

BoardLetters PositionStore::lettersAt(std::size_t i, std::uint64_t* nextChange) const {
    const std::size_t key = i / keyEvery;
    BoardLetters letters = keys_[key];
    std::uint64_t change = changeStart_[key];
    // Position 130 starts from key 2 (position 128) and applies two changes.
    for (std::size_t k = 0; k < i % keyEvery; ++k) change = applyChange(change, letters);
    if (nextChange != nullptr) *nextChange = change;
    return letters;
}

}  // namespace gambix
