/*
 * Checks an array of pointers that grows by a fixed step and, unless ownsItems is switched off,
 * deletes its items on removal, flush and destruction. Counted items make each deletion visible.
 * The tests that use plain ints borrow them from unique_ptrs and switch ownership off first, since
 * both owners would otherwise delete them.
 */
#include "support/array.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace gambix {
namespace {

// An item that counts its deletions, so that ownership can be observed.
struct Counted {
    explicit Counted(int* counter) : deletions(counter) {}
    ~Counted() { ++*deletions; }
    // Points to a counter in the test, which must be declared before the array so that it outlives
    // the items.
    int* deletions;
};

TEST(ArrayTest, GrowsLinearlyByItsStepAndKeepsInsertionOrder) {
    int deletions = 0;
    Array<Counted> array(4, 4);
    std::vector<Counted*> items;
    for (int i = 0; i < 9; ++i) {
        items.push_back(new Counted(&deletions));
        ASSERT_TRUE(array.add(items.back()));
        // The fifth item takes the block from 4 to 8 slots, and the ninth takes it to 12.
        EXPECT_EQ(array.capacity(), i < 4 ? 4 : i < 8 ? 8 : 12) << "after " << i + 1 << " items";
    }
    ASSERT_EQ(array.count(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(array.itemAt(i), items[static_cast<std::size_t>(i)]);
    EXPECT_EQ(array.itemAt(-1), nullptr);
    EXPECT_EQ(array.itemAt(9), nullptr);
}

// A step of 0 is raised to 1, without which a full array could never grow.
TEST(ArrayTest, ZeroCapacityAndStepGiveNoBlockAndAStepOfOne) {
    int deletions = 0;
    Array<Counted> array(0, 0);
    EXPECT_EQ(array.capacity(), 0);
    EXPECT_EQ(array.growBy(), 1);
    array.add(new Counted(&deletions));
    EXPECT_EQ(array.capacity(), 1);
    array.add(new Counted(&deletions));
    EXPECT_EQ(array.capacity(), 2);
}

TEST(ArrayTest, InsertAtPlacesBeforeTheSlotOrAppendsPastTheEnd) {
    const auto a = std::make_unique<int>(), b = std::make_unique<int>(),
               c = std::make_unique<int>(), d = std::make_unique<int>();
    Array<int> array(2, 2);
    array.ownsItems = false;
    array.add(a.get());
    array.add(b.get());
    // Both slots are taken, so this insertion has to enlarge the block as well as shift b.
    array.insertAt(c.get(), 1);   // a c b
    array.insertAt(d.get(), 99);  // a c b d
    ASSERT_EQ(array.count(), 4);
    EXPECT_EQ(array.itemAt(0), a.get());
    EXPECT_EQ(array.itemAt(1), c.get());
    EXPECT_EQ(array.itemAt(2), b.get());
    EXPECT_EQ(array.itemAt(3), d.get());
}

TEST(ArrayTest, RemovingDeletesOwnedItemsAndKeepsTheOrder) {
    int deletions = 0;
    Array<Counted> array(4, 4);
    Counted* first = new Counted(&deletions);
    Counted* second = new Counted(&deletions);
    Counted* third = new Counted(&deletions);
    array.add(first);
    array.add(second);
    array.add(third);

    // Indexes outside the array are ignored: with three items, 3 is the first one past the end.
    array.removeAt(3);
    array.removeAt(-1);
    EXPECT_EQ(array.count(), 3);
    EXPECT_EQ(deletions, 0);

    array.removeAt(0);
    EXPECT_EQ(deletions, 1);
    ASSERT_EQ(array.count(), 2);
    EXPECT_EQ(array.itemAt(0), second);
    EXPECT_EQ(array.itemAt(1), third);
    // itemAt gives nullptr from count() on, so the slot itself is read through slotAt.
    EXPECT_EQ(array.slotAt(2), nullptr) << "the vacated last slot holds no pointer";

    array.remove(third);
    EXPECT_EQ(deletions, 2);
    // A pointer the array doesn't hold must be neither removed nor deleted; its unique_ptr still
    // owns it.
    const auto stranger = std::make_unique<Counted>(&deletions);
    array.remove(stranger.get());
    EXPECT_EQ(array.count(), 1);
    EXPECT_EQ(deletions, 2);
}

TEST(ArrayTest, RemoveTakesOnlyTheFirstSlotHoldingThePointer) {
    const auto a = std::make_unique<int>(), b = std::make_unique<int>();
    Array<int> array(4, 4);
    array.ownsItems = false;
    array.add(a.get());
    array.add(b.get());
    array.add(a.get());
    array.remove(a.get());
    ASSERT_EQ(array.count(), 2);
    EXPECT_EQ(array.itemAt(0), b.get());
    EXPECT_EQ(array.itemAt(1), a.get());
}

TEST(ArrayTest, FlushDeletesOnlyOwnedItemsAndKeepsTheBlock) {
    int deletions = 0;
    {
        Array<Counted> owning(2, 2);
        owning.add(new Counted(&deletions));
        owning.add(new Counted(&deletions));
        owning.add(new Counted(&deletions));
        owning.flush();
        EXPECT_EQ(deletions, 3);
        EXPECT_EQ(owning.count(), 0);
        // The third item raised the capacity from 2 to 4, and flush keeps it there.
        EXPECT_EQ(owning.capacity(), 4);
        owning.add(new Counted(&deletions));
    }
    EXPECT_EQ(deletions, 4) << "destruction deletes what an owning array holds";

    const auto kept = std::make_unique<Counted>(&deletions);
    {
        Array<Counted> borrowing(2, 2);
        borrowing.ownsItems = false;
        borrowing.add(kept.get());
        // Held twice, the item would be deleted twice if the array owned it. The add after flush
        // leaves one for the destructor to pass over.
        borrowing.add(kept.get());
        borrowing.flush();
        EXPECT_EQ(borrowing.count(), 0);
        EXPECT_EQ(borrowing.capacity(), 2);
        borrowing.add(kept.get());
    }
    EXPECT_EQ(deletions, 4);
}

}  // namespace
}  // namespace gambix
