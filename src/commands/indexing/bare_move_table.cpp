/*
 * Keeps the texts as stretches of one string that only grows, and finds each through its slot's
 * start, length and readable flag. Setting a slot again leaves its earlier bytes in the arena with
 * nothing pointing to them.
 */
#include "commands/indexing/bare_move_table.h"

namespace gambix {

void BareMoveTable::resize(std::size_t slots) {
    start_.resize(slots, 0);
    length_.resize(slots, 0);
    readable_.resize(slots, false);
}

void BareMoveTable::set(std::size_t slot, std::string_view bare) {
    start_[slot] = arena_.size();
    length_[slot] = static_cast<std::uint32_t>(bare.size());
    readable_[slot] = true;
    // Appending may move the arena, so views from at() do not outlast this call.
    arena_.append(bare);
}

void BareMoveTable::setUnreadable(std::size_t slot) {
    length_[slot] = 0;
    readable_[slot] = false;
}

void BareMoveTable::add(std::string_view bare) {
    resize(size() + 1);
    set(size() - 1, bare);
}

void BareMoveTable::addUnreadable() {
    resize(size() + 1);
    setUnreadable(size() - 1);
}

// Fills new columns, since moving entries in place would overwrite ones still to be moved; the
// arena stays as it is. With slotOf {2, 0, 1}, the text of slot 0 is found at slot 2 afterwards.
void BareMoveTable::renumber(std::span<const std::uint32_t> slotOf) {
    std::vector<std::uint64_t> start(start_.size());
    std::vector<std::uint32_t> length(length_.size());
    std::vector<bool> readable(readable_.size());
    for (std::size_t k = 0; k < slotOf.size(); ++k) {
        start[slotOf[k]] = start_[k];
        length[slotOf[k]] = length_[k];
        readable[slotOf[k]] = readable_[k];
    }
    start_.swap(start);
    length_.swap(length);
    readable_.swap(readable);
}

}  // namespace gambix
