#include "chess/position_list.h"

#include <cstring>

namespace gambix {

void PositionStore::clear() {
    count_ = 0;
    keys_.clear();
    changeStart_.clear();
    changes_.clear();
}

void PositionStore::record(const BoardLetters& letters) {
    if (count_ % keyEvery == 0) {
        keys_.push_back(letters);
        changeStart_.push_back(changes_.size());
    } else {
        // The squares that differ, found eight at a time.
        const std::size_t countAt = changes_.size();
        changes_.push_back(0);
        std::uint8_t changed = 0;
        for (std::size_t word = 0; word < 8; ++word) {
            std::uint64_t before = 0;
            std::uint64_t after = 0;
            std::memcpy(&before, last_.data() + 8 * word, 8);
            std::memcpy(&after, letters.data() + 8 * word, 8);
            if (before == after) continue;
            for (std::size_t k = 0; k < 8; ++k) {
                const std::size_t square = 8 * word + k;
                if (last_[square] == letters[square]) continue;
                changes_.push_back(static_cast<std::uint8_t>(square));
                changes_.push_back(static_cast<std::uint8_t>(letters[square]));
                ++changed;
            }
        }
        changes_[countAt] = changed;
    }
    last_ = letters;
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
    for (std::size_t k = 0; k < i % keyEvery; ++k) change = applyChange(change, letters);
    if (nextChange != nullptr) *nextChange = change;
    return letters;
}

}  // namespace gambix
