// The bare moves of the games of a REDUCE run, by slot: one arena holds
// them all, so that a million games cost a few allocations, not a million.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gambix {

// The bare moves of every game of an index, by slot (index order).
class BareMoveTable {
  public:
    explicit BareMoveTable(std::size_t slots = 0) { resize(slots); }
    void resize(std::size_t slots);
    // Room for this many bytes of bare moves in all.
    void reserve(std::size_t bytes) { arena_.reserve(bytes); }
    // Sets a slot's bare moves, or marks it as not readable by its range.
    void set(std::size_t slot, std::string_view bare);
    void setUnreadable(std::size_t slot);
    // Appends a slot.
    void add(std::string_view bare);
    void addUnreadable();
    // Renumbers the slots: slot k becomes slotOf[k]; slotOf must hold each
    // of 0 .. size() - 1 once.
    void renumber(std::span<const std::uint32_t> slotOf);

    std::size_t size() const { return readable_.size(); }
    bool readable(std::size_t slot) const { return readable_[slot]; }
    std::size_t length(std::size_t slot) const { return length_[slot]; }
    std::string_view at(std::size_t slot) const {
        return std::string_view(arena_).substr(start_[slot], length_[slot]);
    }

  private:
    std::string arena_;
    std::vector<std::uint64_t> start_;
    std::vector<std::uint32_t> length_;
    std::vector<bool> readable_;
};

}  // namespace gambix
