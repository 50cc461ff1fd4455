// Array: a growable sequence of item pointers that keeps insertion order and
// may own its items.
//
// The block of slots grows linearly, by a fixed step, and never shrinks, so
// an array that is emptied and refilled to the same size allocates nothing
// the second time. An owning array (ownsItems, the default) deletes its
// items when they are removed, when it is flushed and when it is destroyed;
// a non-owning one only forgets the pointers. Items are compared by pointer
// identity, never by content, and the same pointer may be held twice.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace gambix {

template <typename Item>
class Array {
  public:
    // An array with a block of initialCapacity slots (none when it is not
    // positive) that grows by growStep slots (1 when it is not positive).
    Array(std::int32_t initialCapacity, std::int32_t growStep)
        : growBy_(growStep > 0 ? growStep : 1) {
        if (initialCapacity > 0) {
            slots_.resize(static_cast<std::size_t>(initialCapacity), nullptr);
            capacity_ = initialCapacity;
        }
    }

    virtual ~Array() { flush(); }

    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;

    // Appends an item; false (and the item not taken) when the block cannot
    // grow.
    bool add(Item* item) { return insertAt(item, count_); }

    // Inserts an item before the slot at position; a position at or past
    // the end appends. False (and the item not taken) when the block cannot
    // grow; the array is then unchanged.
    bool insertAt(Item* item, std::int32_t position) {
        if (!ensureRoom()) return false;
        if (position < 0) position = 0;
        if (position >= count_) {
            slots_[static_cast<std::size_t>(count_)] = item;
        } else {
            for (std::int32_t i = count_; i > position; --i) {
                slots_[static_cast<std::size_t>(i)] = slots_[static_cast<std::size_t>(i - 1)];
            }
            slots_[static_cast<std::size_t>(position)] = item;
        }
        ++count_;
        return true;
    }

    // Removes the first slot holding exactly this pointer (deleting the item
    // when the array owns it); nothing when no slot holds it.
    void remove(const Item* item) {
        for (std::int32_t i = 0; i < count_; ++i) {
            if (slots_[static_cast<std::size_t>(i)] == item) {
                removeAt(i);
                return;
            }
        }
    }

    // Removes the item at index, keeping the order of the others (deleting
    // it when the array owns it); nothing outside 0 .. count() - 1.
    void removeAt(std::int32_t index) {
        if (index < 0 || index >= count_) return;
        Item* item = slots_[static_cast<std::size_t>(index)];
        for (std::int32_t i = index; i + 1 < count_; ++i) {
            slots_[static_cast<std::size_t>(i)] = slots_[static_cast<std::size_t>(i + 1)];
        }
        --count_;
        slots_[static_cast<std::size_t>(count_)] = nullptr;
        if (ownsItems) std::default_delete<Item>()(item);
    }

    // Removes every item (deleting them, from the front, when the array
    // owns them). The block is kept.
    void flush() {
        for (std::int32_t i = 0; i < count_; ++i) {
            Item*& slot = slots_[static_cast<std::size_t>(i)];
            if (ownsItems) std::default_delete<Item>()(slot);
            slot = nullptr;
        }
        count_ = 0;
    }

    // Makes room for one more item, growing the block by the step when it
    // is full; false when no memory could be had (nothing changes then).
    bool ensureRoom() {
        if (count_ < capacity_) return true;
        const std::int64_t wanted = std::int64_t{capacity_} + growBy_;
        if (wanted > INT32_MAX) return false;
        std::vector<Item*> bigger;
        try {
            bigger.resize(static_cast<std::size_t>(wanted), nullptr);
        } catch (const std::bad_alloc&) {
            return false;
        }
        std::copy(slots_.begin(), slots_.begin() + count_, bigger.begin());
        slots_ = std::move(bigger);
        capacity_ = static_cast<std::int32_t>(wanted);
        return true;
    }

    // The item at index, or nullptr outside 0 .. count() - 1.
    Item* itemAt(std::int32_t index) const {
        if (index < 0 || index >= count_) return nullptr;
        return slots_[static_cast<std::size_t>(index)];
    }

    // What a slot holds, vacated slots included (nullptr there); nullptr
    // outside the block. For checking that removed pointers do not linger.
    Item* slotAt(std::int32_t index) const {
        if (index < 0 || index >= capacity_) return nullptr;
        return slots_[static_cast<std::size_t>(index)];
    }

    std::int32_t count() const { return count_; }
    std::int32_t capacity() const { return capacity_; }
    std::int32_t growBy() const { return growBy_; }

    // When true, emptying and destroying the array delete the items. A user
    // that wants a non-owning array sets it to false right after
    // construction.
    bool ownsItems = true;

  private:
    std::vector<Item*> slots_;  // capacity_ slots; those past count_ hold nullptr
    std::int32_t growBy_;
    std::int32_t count_ = 0;
    std::int32_t capacity_ = 0;
};

}  // namespace gambix
