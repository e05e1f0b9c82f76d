/*
 * Tests DArray, an array of slots that are each marked used or free. PutData fills the lowest free
 * slot, or grows the array by m_growStep when none is free, doubling when the step is -1.
 * RemoveData frees a slot, and SetSize and EmptyAndDelete change the size. ValidIndex reports free
 * slots as invalid, and bad indices end the program with the header's assertion text.
 */
#include "zorbin/darray.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

std::vector<int> UsedSlots(const DArray<int> &array)
{
    std::vector<int> used;
    for (int i = 0; i < array.Size(); ++i) {
        if (array.ValidIndex(i)) used.push_back(i);
    }
    return used;
}

TEST(DArrayTest, FullArrayGrowsByItsStep)
{
    struct Case
    {
        int step;
        std::vector<int> sizesAfterEachPut;
    };
    // Step -1 doubles: the fifth put finds 4 slots full and grows to 8, and the ninth grows to 16.
    // A step of 20 allocates all 20 slots on the first put.
    const Case cases[] = {
        {1, {1, 2, 3, 4, 5}},
        {-1, {1, 2, 4, 4, 8, 8, 8, 8, 16}},
        {4, {4, 4, 4, 4, 8}},
        {20, {20, 20}},
    };
    for (const Case &c : cases) {
        DArray<int> array(c.step);
        SCOPED_TRACE(c.step);
        for (size_t i = 0; i < c.sizesAfterEachPut.size(); ++i) {
            EXPECT_EQ(array.PutData(static_cast<int>(i) * 10), static_cast<int>(i));
            EXPECT_EQ(array.Size(), c.sizesAfterEachPut[i]);
        }
        for (size_t i = 0; i < c.sizesAfterEachPut.size(); ++i) {
            EXPECT_EQ(array.GetData(static_cast<int>(i)), static_cast<int>(i) * 10);
        }
    }
}

TEST(DArrayTest, PutDataTakesLowestFreeSlotWithoutGrowing)
{
    DArray<int> array(1);
    for (int i = 0; i < 4; ++i) array.PutData(i);
    array.RemoveData(2);
    array.RemoveData(1);

    // Freed slots are refilled lowest first, whatever order they were freed in; only when none is
    // free does the array grow, from 4 to 5 with step 1.
    EXPECT_EQ(array.PutData(11), 1);
    EXPECT_EQ(array.PutData(12), 2);
    EXPECT_EQ(array.Size(), 4);
    EXPECT_EQ(array.PutData(13), 4);
    EXPECT_EQ(array.NumUsed(), 5);
}

TEST(DArrayTest, PutDataAtFarIndexGrowsStepByStep)
{
    DArray<int> array(4);
    for (int i = 0; i < 4; ++i) array.PutData(i);

    // Index 10 is past the size of 4, so the size grows by the step of 4 until it covers the
    // index: first 8, then 12. Slots 4 to 9 and slot 11 stay free.
    array.PutData(99, 10);

    EXPECT_EQ(array.Size(), 12);
    EXPECT_EQ(UsedSlots(array), (std::vector<int>{0, 1, 2, 3, 10}));
    EXPECT_EQ(array[10], 99);

    array.PutData(5, 10);  // a used slot is overwritten
    EXPECT_EQ(array[10], 5);
    EXPECT_EQ(array.NumUsed(), 5);
}

struct Counted
{
    // Counts destructor runs through a shared counter, so tests can see which elements were
    // deleted.
    explicit Counted(int *deletions) : m_deletions(deletions) {}
    ~Counted() { ++*m_deletions; }
    int *m_deletions;
};

TEST(DArrayTest, ShrinkingDropsElementsWithoutDeletingThem)
{
    int deletions = 0;
    Counted *objects[4];
    DArray<Counted *> array(1);
    for (Counted *&object : objects) {
        object = new Counted(&deletions);
        array.PutData(object);
    }

    // The elements in the dropped slots 2 and 3 are not deleted, so the test deletes them itself
    // at the end.
    array.SetSize(2);

    EXPECT_EQ(array.Size(), 2);
    EXPECT_EQ(array.GetData(0), objects[0]);
    EXPECT_EQ(array.GetData(1), objects[1]);
    EXPECT_EQ(deletions, 0);

    array.SetSize(5);  // new slots come back free
    EXPECT_EQ(array.NumUsed(), 2);
    EXPECT_FALSE(array.ValidIndex(2));

    array.EmptyAndDelete();
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(array.Size(), 0);
    delete objects[2];
    delete objects[3];
}

TEST(DArrayTest, EmptyAndDeleteDeletesUsedNonNullElementsOnly)
{
    int deletions = 0;
    DArray<Counted *> array(-1);
    array.PutData(new Counted(&deletions));
    array.PutData(nullptr);
    Counted *removed = new Counted(&deletions);
    array.PutData(removed);
    // RemoveData frees the slot without deleting its element. EmptyAndDelete skips that slot and
    // also the used slot holding null, so only one deletion is counted.
    array.RemoveData(2);

    array.EmptyAndDelete();

    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(array.Size(), 0);
    EXPECT_EQ(array.m_growStep, -1);
    EXPECT_EQ(array.PutData(nullptr), 0);  // usable again, doubling from 1
    EXPECT_EQ(array.Size(), 1);
    delete removed;
}

TEST(DArrayTest, ValidIndexNeedsRangeAndUsedSlot)
{
    DArray<int> array(4);
    array.PutData(1);
    array.PutData(2);
    array.RemoveData(0);
    struct Case
    {
        int index;
        bool valid;
    };
    // The array has 4 slots: slot 0 was freed, slot 1 is used, slot 2 was never used and index 4
    // is out of range. Out-of-range indices give false rather than failing a check.
    for (const Case &c : {Case{-1, false}, Case{0, false}, Case{1, true}, Case{2, false}, Case{4, false}}) {
        EXPECT_EQ(array.ValidIndex(c.index), c.valid) << c.index;
    }
}

class DArrayDeathTest : public FastDeathTest {};

TEST_F(DArrayDeathTest, BadAccessStopsWithItsCheck)
{
    struct Case
    {
        const char *name;
        std::function<void(DArray<int> &)> access;
        const char *check;
    };
    // Each access runs on an array of size 4 whose slot 0 is used and slot 1 freed. Brackets in
    // the checked expression are escaped for the regular expression.
    const Case cases[] = {
        {"free slot", [](DArray<int> &a) { a.GetData(1); }, "shadow\\[index\\] != 0"},
        {"index Size", [](DArray<int> &a) { a.GetData(a.Size()); }, "index < m_arraySize && index >= 0"},
        {"negative", [](DArray<int> &a) { a[-1]; }, "index < m_arraySize && index >= 0"},
        {"remove free", [](DArray<int> &a) { a.RemoveData(1); }, "shadow\\[index\\] != 0"},
        {"put negative", [](DArray<int> &a) { a.PutData(3, -2); }, "index >= 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(
            {
                ScopedChdir inside(m_dir.Path());
                DArray<int> array(4);
                array.PutData(1);
                array.PutData(2);
                array.RemoveData(1);
                c.access(array);
            },
            std::string("^Assertion failed : '") + c.check + "'\n\n.*darray\\.h\nline number [0-9]+$");
    }
}

}  // namespace
