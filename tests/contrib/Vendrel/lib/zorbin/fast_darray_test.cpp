/*
 * Tests FastDArray, a DArray that keeps its free slots in a linked list. The list starts at
 * firstfree and follows m_nextFree to -1, and the shrink test expects used slots to hold -2 there;
 * m_usedCount counts the used slots. The tests check the order slots are handed out in after
 * removal, growth, SetSize, PutData at an index and Empty, including a random run against a model.
 * They also check the assertion texts for misuse.
 */
#include "zorbin/fast_darray.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// Free slots in the order the array would hand them out.
std::vector<int> FreeList(const FastDArray<int> &array)
{
    // Follows the links from firstfree and stops once it has more entries than the array has
    // slots, so a cycle yields a list that is too long and the comparing test rejects it.
    std::vector<int> slots;
    for (int slot = array.firstfree; slot != -1; slot = array.m_nextFree[slot]) {
        slots.push_back(slot);
        if (slots.size() > static_cast<size_t>(array.Size())) break;  // a loop: fail below
    }
    return slots;
}

TEST(FastDArrayTest, FreedSlotsComeBackLastInFirstOut)
{
    FastDArray<int> array(1);
    // Step 1 grows the array by one slot per put, so slots 0 to 7 are handed out in order.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(array.PutData(i), i);

    array.RemoveData(3);
    array.RemoveData(7);

    // Slot 7 was freed last, so it comes back first; once both freed slots are reused the array
    // grows to a new slot 8.
    EXPECT_EQ(array.PutData(70), 7);
    EXPECT_EQ(array.PutData(30), 3);
    EXPECT_EQ(array.PutData(80), 8);
    EXPECT_EQ(array.Size(), 9);
    EXPECT_EQ(array.m_usedCount, 9);
    EXPECT_EQ(array.GetData(3), 30);
    EXPECT_EQ(array.GetData(7), 70);
}

TEST(FastDArrayTest, GrowthHandsOutNewSlotsInAscendingOrder)
{
    struct Case
    {
        int step;
        int puts;
        int size;
    };
    // Step 4 with six puts ends at size 8, step -1 with five puts also ends at 8, and step 20
    // gives one block of 20; the unused tail must be free in ascending order.
    for (const Case &c : {Case{1, 5, 5}, Case{4, 6, 8}, Case{-1, 5, 8}, Case{20, 3, 20}}) {
        FastDArray<int> array(c.step);
        for (int i = 0; i < c.puts; ++i) EXPECT_EQ(array.PutData(i), i) << "step " << c.step;
        EXPECT_EQ(array.Size(), c.size);
        EXPECT_EQ(array.NumUsed(), c.puts);
        std::vector<int> expectedFree;
        for (int i = c.puts; i < c.size; ++i) expectedFree.push_back(i);
        EXPECT_EQ(FreeList(array), expectedFree);
    }
}

TEST(FastDArrayTest, GrowingPutsNewSlotsBeforeOldFreeSlots)
{
    FastDArray<int> array(1);
    for (int i = 0; i < 4; ++i) array.PutData(i);
    array.RemoveData(1);

    // Growing by SetSize links the new slots 4 and 5 ahead of slot 1, which was already free.
    array.SetSize(6);

    EXPECT_EQ(FreeList(array), (std::vector<int>{4, 5, 1}));
    EXPECT_EQ(array.PutData(0), 4);
    EXPECT_EQ(array.PutData(0), 5);
    EXPECT_EQ(array.PutData(0), 1);
}

TEST(FastDArrayTest, ShrinkingRecountsAndRethreadsFreeSlotsAscending)
{
    FastDArray<int> array(1);
    for (int i = 0; i < 10; ++i) array.PutData(i);
    for (int slot : {2, 8, 5, 0}) array.RemoveData(slot);

    // Cutting to 7 drops used slots 7 and 9 and the freed slot 8, then rebuilds the free list from
    // the slots that are left.
    array.SetSize(7);

    EXPECT_EQ(array.m_usedCount, 4);  // 1, 3, 4, 6 are left
    EXPECT_EQ(array.NumUsed(), array.DArray<int>::NumUsed());
    EXPECT_EQ(FreeList(array), (std::vector<int>{0, 2, 5}));
    for (int i = 0; i < 7; ++i) {
        if (array.ValidIndex(i)) {
            EXPECT_EQ(array.m_nextFree[i], -2) << i;
        }
    }
    EXPECT_EQ(array.PutData(0), 0);
    EXPECT_EQ(array.PutData(0), 2);
    EXPECT_EQ(array.PutData(0), 5);
    // With no free slot left, the next put grows past the new size.
    EXPECT_EQ(array.PutData(0), 7);
}

// A slot filled by index must leave the free list, or a later PutData
// would hand out a slot that is in use.
TEST(FastDArrayTest, PutAtIndexTakesTheSlotOffTheFreeList)
{
    FastDArray<int> array(1);
    for (int i = 0; i < 6; ++i) array.PutData(i);
    for (int slot : {1, 4, 2}) array.RemoveData(slot);  // free list 2, 4, 1

    // Unlinks slot 4 from the middle of the list.
    array.PutData(40, 4);
    EXPECT_EQ(FreeList(array), (std::vector<int>{2, 1}));
    array.PutData(20, 2);
    EXPECT_EQ(FreeList(array), (std::vector<int>{1}));
    array.PutData(41, 4);  // overwriting a used slot changes nothing else
    // Three used slots plus slots 4 and 2 make 5.
    EXPECT_EQ(array.m_usedCount, 5);

    array.PutData(90, 9);  // grows; 6, 7 and 8 stay free
    EXPECT_EQ(array.Size(), 10);
    EXPECT_EQ(array.m_usedCount, 6);
    EXPECT_EQ(FreeList(array), (std::vector<int>{6, 7, 8, 1}));
}

// Random adds and removes against a model of the hand-out rule: a stack of
// freed slots, then fresh slots in ascending order.
TEST(FastDArrayTest, RandomUseFollowsTheHandOutRule)
{
    // A fixed seed makes every run the same.
    std::mt19937 random(99);
    for (int step : {1, 3, -1}) {
        FastDArray<int> array(step);
        std::vector<int> freed;
        std::set<int> used;
        int fresh = 0;
        for (int round = 0; round < 3000; ++round) {
            // Puts twice as often as removes, and always puts when nothing is in use.
            if (used.empty() || random() % 3 != 0) {
                int expected;
                if (!freed.empty()) {
                    expected = freed.back();
                    freed.pop_back();
                } else {
                    expected = fresh++;
                }
                ASSERT_EQ(array.PutData(round), expected) << "step " << step << " round " << round;
                used.insert(expected);
            } else {
                std::set<int>::iterator pick = used.begin();
                std::advance(pick, random() % used.size());
                array.RemoveData(*pick);
                freed.push_back(*pick);
                used.erase(pick);
            }
            ASSERT_EQ(array.m_usedCount, static_cast<int>(used.size()));
        }
        // Unused slots made by growth wait after the freed ones, ascending.
        std::vector<int> expected(freed.rbegin(), freed.rend());
        for (int slot = fresh; slot < array.Size(); ++slot) expected.push_back(slot);
        EXPECT_EQ(FreeList(array), expected);
    }
}

TEST(FastDArrayTest, EmptyResetsCountAndFreeList)
{
    FastDArray<int> array(2);
    for (int i = 0; i < 5; ++i) array.PutData(i);
    array.RemoveData(3);

    // Empty releases the storage, so the next put grows from zero by the step of 2.
    array.Empty();

    EXPECT_EQ(array.Size(), 0);
    EXPECT_EQ(array.m_usedCount, 0);
    EXPECT_EQ(array.firstfree, -1);
    EXPECT_EQ(array.PutData(1), 0);
    EXPECT_EQ(array.Size(), 2);
}

// FastDeathTest supplies m_dir, the temporary directory each death statement moves into first.
class FastDArrayDeathTest : public FastDeathTest {};

TEST_F(FastDArrayDeathTest, ChecksStopWithTheirTexts)
{
    // Each pattern matches the whole message: the failed condition, a blank line, the header path
    // and a line number.
    EXPECT_DEATH(
        {
            ScopedChdir inside(m_dir.Path());
            FastDArray<int> array(0);  // growth adds nothing
            array.PutData(1);
        },
        "^Assertion failed : 'firstfree != -1'\n\n.*fast_darray\\.h\nline number [0-9]+$");
    // Index 4 is one past the last slot of a size-4 array.
    EXPECT_DEATH(
        {
            ScopedChdir inside(m_dir.Path());
            FastDArray<int> array(4);
            array.PutData(1);
            array.RemoveData(4);
        },
        "^Assertion failed : 'index < this->m_arraySize && index >= 0'\n\n.*fast_darray\\.h\n");
    // Removing slot 0 a second time trips the check that the slot is in use.
    EXPECT_DEATH(
        {
            ScopedChdir inside(m_dir.Path());
            FastDArray<int> array(4);
            array.PutData(1);
            array.RemoveData(0);
            array.RemoveData(0);
        },
        "^Assertion failed : 'this->shadow\\[index\\] != 0'\n\n.*fast_darray\\.h\n");
}

}  // namespace
