/*
 * These tests drive LList through its public calls and also read and set its fields directly
 * (m_head, m_tail, m_cursor, m_cursorIndex, m_count). That lets them check the remembered cursor
 * that indexed access leaves behind, not just the contents. RouteList hand-builds a list whose
 * head, tail and cursor each lead into a separate chain, so a read's value shows which starting
 * point it used. The fixed cases cover range checks, insertion and removal, search and the
 * deleting helpers. A seeded random run then replays thousands of edits against a std::vector.
 */
#include "zorbin/llist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "misc/string_utils.h"

namespace {

// The size is asserted first so the loop never reads past a short list; an ASSERT failure here
// returns only from this helper, and the test goes on.
void ExpectContents(const LList<int> &list, const std::vector<int> &expected)
{
    ASSERT_EQ(list.Size(), static_cast<int>(expected.size()));
    // Each GetData(i) leaves the cursor at i, so this forward sweep also exercises stepping on
    // from the previous read.
    for (int i = 0; i < list.Size(); ++i) EXPECT_EQ(list.GetData(i), expected[i]) << "index " << i;
}

// Each value equals its index (0 to count-1), which the expected vectors in later tests rely on.
void Fill(LList<int> &list, int count)
{
    for (int i = 0; i < count; ++i) list.PutData(i);
}

// Three separate chains of n nodes stand behind the head, the tail and the
// cursor, each tagged with its own hundreds, so the value read tells which
// starting point the lookup took and the value's remainder where it ended.
class RouteList
{
public:
    enum Start { HEAD = 1000, TAIL = 2000, CURSOR = 3000 };

    // A chain's position matches the list index, so with count 10 the tail chain holds 2000 to
    // 2009, and a read of index 7 that walks back from the tail yields 2007. With cursorIndex -1
    // no cursor node is set, and the cursor chain is built but never reached.
    RouteList(int count, int cursorIndex)
    {
        for (int tag : {HEAD, TAIL, CURSOR}) {
            std::vector<LListNode<int> *> chain;
            for (int i = 0; i < count; ++i) {
                chain.push_back(new LListNode<int>(tag + i));
                m_allNodes.push_back(chain.back());
            }
            // Links are set both ways because a lookup may walk forward or backward within
            // whichever chain it entered.
            for (int i = 0; i + 1 < count; ++i) {
                chain[i]->m_next = chain[i + 1];
                chain[i + 1]->m_previous = chain[i];
            }
            if (tag == HEAD) m_list.m_head = chain.front();
            if (tag == TAIL) m_list.m_tail = chain.back();
            if (tag == CURSOR && cursorIndex >= 0) m_list.m_cursor = chain[cursorIndex];
        }
        // The claimed cursor index and count are written directly, since they, not the nodes,
        // decide which start a lookup picks.
        m_list.m_cursorIndex = cursorIndex;
        m_list.m_count = count;
    }

    ~RouteList()
    {
        // The nodes are ours, not the list's.
        m_list.m_head = m_list.m_tail = m_list.m_cursor = nullptr;
        // The list is left looking empty before its own destructor runs after this body.
        m_list.m_count = 0;
        // m_allNodes holds all three chains, 3 * count nodes, each deleted once.
        for (LListNode<int> *node : m_allNodes) delete node;
    }

    LList<int> m_list;

private:
    std::vector<LListNode<int> *> m_allNodes;
};

TEST(LListTest, IndexedReadStartsFromHeadTailOrCursor)
{
    struct Case
    {
        int count;
        int cursor;
        int index;
        RouteList::Start start;
    };
    const Case cases[] = {
        {10, 2, 7, RouteList::TAIL},    // 10 - 7 = 3 is below 7 - 2 = 5
        {10, 2, 6, RouteList::CURSOR},  // 4 is not below 4: the tie goes to the cursor
        {10, 2, 1, RouteList::HEAD},    // index equal to half the cursor
        {10, 2, 2, RouteList::CURSOR},
        {10, 8, 3, RouteList::HEAD},
        {10, 8, 5, RouteList::CURSOR},  // backwards from the cursor
        {10, 0, 9, RouteList::TAIL},
        {10, 3, 4, RouteList::CURSOR},
        {10, 5, 2, RouteList::HEAD},
        {10, -1, 0, RouteList::HEAD},   // no cursor: -1 halves to -1
        {10, -1, 4, RouteList::HEAD},   // a null cursor falls back to the head
        {10, -1, 9, RouteList::TAIL},
    };
    for (const Case &c : cases) {
        RouteList routes(c.count, c.cursor);
        // A wrong start still gives the right remainder but the wrong thousands, so the message
        // names the case that went astray.
        EXPECT_EQ(routes.m_list.GetData(c.index), c.start + c.index)
            << "n " << c.count << " cursor " << c.cursor << " index " << c.index;
        // The read must leave the cursor on the node it found, in the chain of the start it took.
        EXPECT_EQ(routes.m_list.m_cursorIndex, c.index);
        EXPECT_EQ(routes.m_list.m_cursor->m_data, c.start + c.index);
    }
}

TEST(LListTest, OutOfRangeAccessGivesDefaultAndKeepsCursor)
{
    LList<int> list;
    Fill(list, 5);
    // The cursor is put at 3 first so each out-of-range call below can be seen not to move it.
    list.GetData(3);
    LListNode<int> *cursor = list.m_cursor;

    // One below the range, exactly Size(), and far past it.
    for (int index : {-1, 5, 100}) {
        EXPECT_EQ(list.GetData(index), 0);
        EXPECT_EQ(list.GetPointer(index), nullptr);
        // An out-of-range removal must remove nothing; the contents check afterwards confirms it.
        list.RemoveData(index);
        EXPECT_EQ(list.m_cursorIndex, 3);
        EXPECT_EQ(list.m_cursor, cursor);
    }
    ExpectContents(list, {0, 1, 2, 3, 4});

    LList<const char *> pointers;
    // The default returned is T(), which is null for a pointer element type.
    EXPECT_EQ(pointers.GetData(0), nullptr);
}

TEST(LListTest, PuttingAtTheStartKeepsTheCursorOnItsNode)
{
    LList<int> list;
    Fill(list, 6);
    list.GetData(3);
    LListNode<int> *cursor = list.m_cursor;

    // Every index shifts up by one, so the cursor must keep its node and its index must become 4.
    list.PutDataAtStart(-1);

    EXPECT_EQ(list.m_cursor, cursor);
    EXPECT_EQ(list.m_cursorIndex, 4);
    // Reading 4 must now land on that same unchanged cursor node.
    EXPECT_EQ(list.GetData(4), 3);
    EXPECT_EQ(list.m_cursor, cursor);
    ExpectContents(list, {-1, 0, 1, 2, 3, 4, 5});
}

TEST(LListTest, FirstItemBecomesHeadTailAndCursor)
{
    // Both insertion ends are tried on an empty list, where the new node must become head, tail
    // and cursor.
    for (bool atStart : {false, true}) {
        LList<int> list;
        if (atStart) list.PutDataAtStart(7);
        else list.PutDataAtEnd(7);
        EXPECT_EQ(list.m_head, list.m_tail);
        EXPECT_EQ(list.m_cursor, list.m_head);
        EXPECT_EQ(list.m_cursorIndex, 0);
        EXPECT_EQ(list.Size(), 1);
    }
}

TEST(LListTest, PutDataAtIndexInsertsOnlyWithinRange)
{
    struct Case
    {
        int index;
        std::vector<int> expected;
    };
    // Index 3 equals Size() and appends; 4 and -1 are outside 0..Size() and leave the list as it
    // was.
    const Case cases[] = {
        {0, {9, 0, 1, 2}},
        {1, {0, 9, 1, 2}},
        {2, {0, 1, 9, 2}},
        {3, {0, 1, 2, 9}},
        {4, {0, 1, 2}},
        {-1, {0, 1, 2}},
    };
    for (const Case &c : cases) {
        LList<int> list;
        Fill(list, 3);
        list.PutDataAtIndex(9, c.index);
        SCOPED_TRACE(c.index);
        ExpectContents(list, c.expected);
        // Tail and end links are checked because an append through PutDataAtIndex must update
        // m_tail as well.
        EXPECT_EQ(list.m_tail->m_data, c.expected.back());
        EXPECT_EQ(list.m_tail->m_next, nullptr);
        EXPECT_EQ(list.m_head->m_previous, nullptr);
    }

    // An insertion in the middle sends the cursor back to the first node.
    LList<int> list;
    Fill(list, 4);
    // The cursor is placed on the last node first, so the reset to the head below is visible.
    list.GetData(3);
    list.PutDataAtIndex(9, 2);
    EXPECT_EQ(list.m_cursor, list.m_head);
    EXPECT_EQ(list.m_cursorIndex, 0);
}

TEST(LListTest, RemoveDataLeavesCursorBeforeTheGap)
{
    struct Case
    {
        int size;
        int index;
        int cursorIndex;
        int cursorValue;
        std::vector<int> left;
    };
    // After removing index i the cursor sits on the node just before the gap, at i - 1; for
    // example size 5, remove 3 gives cursor index 2, value 2. Removing index 0 puts it on the new
    // first node instead.
    const Case cases[] = {
        {3, 0, 0, 1, {1, 2}},
        {3, 1, 0, 0, {0, 2}},
        {3, 2, 1, 1, {0, 1}},
        {5, 3, 2, 2, {0, 1, 2, 4}},
    };
    for (const Case &c : cases) {
        LList<int> list;
        Fill(list, c.size);
        list.RemoveData(c.index);
        SCOPED_TRACE(c.index);
        EXPECT_EQ(list.m_cursorIndex, c.cursorIndex);
        EXPECT_EQ(list.m_cursor->m_data, c.cursorValue);
        ExpectContents(list, c.left);
    }

    LList<int> only;
    only.PutData(1);
    // Removing the only node must bring back the empty state, cursor index -1, and the list must
    // still take new data.
    only.RemoveData(0);
    EXPECT_EQ(only.m_head, nullptr);
    EXPECT_EQ(only.m_tail, nullptr);
    EXPECT_EQ(only.m_cursor, nullptr);
    EXPECT_EQ(only.m_cursorIndex, -1);
    EXPECT_EQ(only.Size(), 0);
    only.PutData(2);
    ExpectContents(only, {2});
}

// Random edits against a vector catch broken links that the fixed cases
// miss: every read goes through the cursor from wherever the last one left
// it.
TEST(LListTest, RandomEditsMatchAVector)
{
    // The fixed seed makes any failing sequence repeat exactly.
    std::mt19937 random(1234);
    LList<int> list;
    std::vector<int> model;
    for (int step = 0; step < 4000; ++step) {
        const int size = static_cast<int>(model.size());
        // random() % (size + 3) is 0..size+2, so index runs from -1 to size+1: one below and two
        // above the removal range.
        const int index = static_cast<int>(random() % (size + 3)) - 1;
        // Cases 0 to 4 each come up about a seventh of the time, and reads (5 and 6) about two
        // sevenths.
        switch (random() % 7) {
        case 0:
            list.PutDataAtEnd(step);
            model.push_back(step);
            break;
        case 1:
            list.PutDataAtStart(step);
            model.insert(model.begin(), step);
            break;
        case 2:
            list.PutDataAtIndex(step, index);
            // The model changes only where the list accepts the index, following the ranges pinned
            // by the fixed tests.
            if (index >= 0 && index <= size) model.insert(model.begin() + index, step);
            break;
        case 3:
            list.RemoveData(index);
            if (index >= 0 && index < size) model.erase(model.begin() + index);
            break;
        case 4: {
            // MoveLastToStart returns a pointer to the moved data, and null on an empty list.
            int *moved = list.MoveLastToStart();
            if (model.empty()) {
                ASSERT_EQ(moved, nullptr);
                break;
            }
            ASSERT_NE(moved, nullptr);
            ASSERT_EQ(*moved, model.back());
            model.insert(model.begin(), model.back());
            model.pop_back();
            break;
        }
        default:
            EXPECT_EQ(list.GetData(index), index >= 0 && index < size ? model[index] : 0);
            break;
        }
        ASSERT_EQ(list.Size(), static_cast<int>(model.size()));
        if (list.Size() > 0) {
            // The cursor must still sit on the node its index claims, which catches index drift
            // after any edit.
            ASSERT_EQ(list.m_cursor->m_data, model[list.m_cursorIndex]);
        } else {
            ASSERT_EQ(list.m_cursorIndex, -1);
        }
    }
    ExpectContents(list, model);
    // The backward sweep makes lookups start from the tail and walk back, a path the forward check
    // favours less.
    for (int i = list.Size() - 1; i >= 0; --i) ASSERT_EQ(list.GetData(i), model[i]);
}

TEST(LListTest, FindDataGivesFirstMatchingIndex)
{
    LList<int> list;
    for (int value : {4, 7, 4, 9}) list.PutData(value);
    // With 4 stored twice, the first match, index 0, is the one returned; a missing value gives
    // -1.
    EXPECT_EQ(list.FindData(4), 0);
    EXPECT_EQ(list.FindData(9), 3);
    EXPECT_EQ(list.FindData(5), -1);
}

// Each Tracked object appends its id to the shared vector when destroyed, so the deletion order
// and count become visible.
struct Tracked
{
    explicit Tracked(int id, std::vector<int> *deleted) : m_id(id), m_deleted(deleted) {}
    ~Tracked() { m_deleted->push_back(m_id); }
    int m_id;
    std::vector<int> *m_deleted;
};

TEST(LListTest, EmptyAndDeleteDeletesEachElementOnceInOrder)
{
    std::vector<int> deleted;
    LList<Tracked *> list;
    for (int i = 0; i < 4; ++i) list.PutData(new Tracked(i, &deleted));

    list.EmptyAndDelete();

    // Ids 0 to 3 in order mean each element was deleted once, from head to tail.
    EXPECT_EQ(deleted, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(list.Size(), 0);
    EXPECT_EQ(list.m_head, nullptr);
    EXPECT_EQ(list.m_cursorIndex, -1);
}

TEST(LListTest, EmptyAndDeleteArrayReleasesCopiedStrings)
{
    LList<char *> list;
    list.PutData(CopyString("one"));
    list.PutData(CopyString("two"));
    list.EmptyAndDeleteArray();  // a mismatched delete shows under the sanitizer build
    EXPECT_EQ(list.Size(), 0);
}

TEST(LListTest, StoresCopiesOfRecords)
{
    struct Position
    {
        int x, y, z;
    };
    LList<Position> list;
    Position source = {1, 2, 3};
    // Elements are stored by value, so the later change to source must not reach the list.
    list.PutData(source);
    source.x = 50;
    EXPECT_EQ(list.GetData(0).x, 1);
    // GetPointer gives the stored element itself, so writing through it changes what GetData
    // returns.
    list.GetPointer(0)->y = 8;
    EXPECT_EQ(list.GetData(0).y, 8);
}

}  // namespace
