// PositionList: the positions a replay records, one per half-move, kept
// compact and written out as placement texts when asked for.
//
// A replay of a long game records millions of positions; as 128-byte texts
// they would take a hundred times the game's own text. Each position is
// kept instead as the squares whose letters changed since the one before
// (a move changes two to four), with the whole board every 64 positions so
// that any one can be rebuilt from a near point. Reading them in order
// costs one small update per position.
//
// Elements are FENString values made on the fly: a reference to one (or a
// placementText of it) lasts as long as that value, not as long as the
// list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "chess/fen_string.h"

namespace gambix {

// The letter on each square, by Square::index (a8 first, h1 last; 0 for an
// empty square), as the board keeps them.
using BoardLetters = std::array<char, 64>;

// The placement text of a board.
FENString placementOf(const BoardLetters& letters);

// The recorded positions of one replay.
class PositionStore {
  public:
    void clear();
    // Records a board; changed holds a bit for each square whose letter may
    // differ from the last board recorded (it may name squares that do
    // not), and is not looked at for the first board after clear.
    void record(const BoardLetters& letters, std::uint64_t changed);
    std::size_t size() const { return count_; }

    static constexpr std::size_t keyEvery = 64;

    // The board of position i (0-based), and where the changes of the
    // position after it begin.
    BoardLetters lettersAt(std::size_t i, std::uint64_t* nextChange = nullptr) const;
    // Turns the board of a position that is not the last into the next
    // one's, when that is not a key, by the changes beginning at `change`;
    // returns where the following position's changes begin.
    std::uint64_t applyChange(std::uint64_t change, BoardLetters& letters) const;

  private:
    std::size_t count_ = 0;
    std::vector<BoardLetters> keys_;          // position k * keyEvery, whole
    std::vector<std::uint64_t> changeStart_;  // per key: where the changes after it begin
    // Per position that is not a key: a count of changed squares, then per
    // square its number and its new letter.
    std::vector<std::uint8_t> changes_;
};

// A view of the recorded positions with the interface of a container of
// FENString values: size, empty, [], front, back and iteration in order.
class PositionList {
  public:
    explicit PositionList(const PositionStore& store) : store_(&store) {}

    std::size_t size() const { return store_->size(); }
    bool empty() const { return size() == 0; }
    FENString operator[](std::size_t i) const { return placementOf(store_->lettersAt(i)); }
    FENString front() const { return (*this)[0]; }
    FENString back() const { return (*this)[size() - 1]; }

    class iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = FENString;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = FENString;

        iterator() = default;
        iterator(const PositionStore* store, std::size_t i) : store_(store), i_(i) {
            if (store_ != nullptr && i_ < store_->size())
                letters_ = store_->lettersAt(i_, &change_);
        }
        FENString operator*() const { return placementOf(letters_); }
        // The board of the current position, without making its text.
        const BoardLetters& letters() const { return letters_; }
        iterator& operator++() {
            if (++i_ < store_->size()) {
                if (i_ % PositionStore::keyEvery == 0) {
                    letters_ = store_->lettersAt(i_, &change_);
                } else {
                    change_ = store_->applyChange(change_, letters_);
                }
            }
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator& other) const { return i_ == other.i_; }

      private:
        const PositionStore* store_ = nullptr;
        std::size_t i_ = 0;
        std::uint64_t change_ = 0;  // where the next position's changes begin
        BoardLetters letters_{};
    };

    iterator begin() const { return iterator(store_, 0); }
    iterator end() const { return iterator(store_, size()); }

  private:
    const PositionStore* store_;
};

}  // namespace gambix
