/*
 * Tests HashTable, an open-addressing table keyed by C strings compared without regard to case,
 * holding one value per key. A key hashes to a home slot under m_indexMask and probes forward,
 * wrapping at the end. The table doubles before an insertion would leave it more than half full,
 * reinserting keys from slot 0 upwards, and a removal rebuilds it. The tests pin hash values, slot
 * placements, growth points, key copying, slot iteration, emptying, and the fatal paths for a
 * duplicate key and for growth past the limit.
 */
#include "zorbin/hash_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

TEST(HashTableTest, HashFoldsCaseAndAlternatesSign)
{
    struct Case
    {
        const char *key;
        unsigned int hash;
    };
    // Each key's expected hash is fixed here, so any change to the function shows; the mixed-case
    // entries check case folding.
    const Case cases[] = {
        {"", 0}, {"a", 65}, {"A", 65}, {"ab", 65534}, {"AB", 65534}, {"aB", 65534}, {"abc", 65},
        {"\xff", 0xDF},  // bytes are unsigned
    };
    for (const Case &c : cases) EXPECT_EQ(HashTable<int>::Hash(c.key), c.hash) << c.key;
}

TEST(HashTableTest, GrowsBeforeTheInsertionThatWouldPassHalfFull)
{
    struct Case
    {
        int keys;
        unsigned int slots;
    };
    // Starting at 4 slots, the third key doubles the table to 8 and the fifth to 16, so free slots
    // always equal slots minus keys.
    const Case cases[] = {{0, 4}, {1, 4}, {2, 4}, {3, 8}, {4, 8}, {5, 16}, {8, 16}, {9, 32}};
    for (const Case &c : cases) {
        HashTable<int> table;
        for (int i = 0; i < c.keys; ++i) table.PutData(("key" + std::to_string(i)).c_str(), i + 1);
        EXPECT_EQ(table.Size(), c.slots) << c.keys << " keys";
        EXPECT_EQ(table.m_indexMask, c.slots - 1);
        EXPECT_EQ(table.m_freeSlots, c.slots - c.keys);
        // Reads with upper-case keys to check that lookup ignores case.
        for (int i = 0; i < c.keys; ++i) EXPECT_EQ(table.GetData(("KEY" + std::to_string(i)).c_str()), i + 1);
    }
}

// Growth visits the old slots from 0 upwards, so a key that had wrapped
// round to slot 0 is placed before the key it collided with.
TEST(HashTableTest, GrowthReinsertsFromSlotZeroUp)
{
    HashTable<int> table;
    table.PutData("C", 1);  // home 3
    table.PutData("K", 2);  // home 3, wraps to 0
    EXPECT_EQ(table.GetIndex("C"), 3);
    EXPECT_EQ(table.GetIndex("K"), 0);

    // The third key would pass half of 4, so the table grows to 8 before S goes in.
    table.PutData("S", 3);  // home 3 of 8 as well

    // K, met first from old slot 0, takes its home slot 3, which pushes C to 4 and S to 5.
    EXPECT_EQ(table.GetIndex("K"), 3);
    EXPECT_EQ(table.GetIndex("C"), 4);
    EXPECT_EQ(table.GetIndex("S"), 5);
}

TEST(HashTableTest, RemovalRebuildsSoCollidedKeysStayFindable)
{
    HashTable<int> table;
    // "a" and "abc" share home slot 1, so "abc" sits one slot further on.
    table.PutData("a", 1);
    table.PutData("abc", 2);
    EXPECT_EQ(table.GetIndex("a"), 1);
    EXPECT_EQ(table.GetIndex("abc"), 2);

    // Removing by upper case still matches, and the rebuild moves "abc" to its home slot 1.
    table.RemoveData("A");

    EXPECT_EQ(table.GetIndex("abc"), 1);
    EXPECT_EQ(table.GetData("ABC"), 2);
    EXPECT_EQ(table.GetIndex("a"), -1);
    EXPECT_EQ(table.m_freeSlots, 3u);
    EXPECT_EQ(table.Size(), 4u);

    // Removing an absent key leaves the free count alone.
    table.RemoveData("missing");
    EXPECT_EQ(table.m_freeSlots, 3u);
}

TEST(HashTableTest, LookupIgnoresCaseAndGivesDefaultWhenAbsent)
{
    HashTable<const char *> table;
    table.PutData("Alpha", "first");
    EXPECT_STREQ(table.GetData("alpha"), "first");
    EXPECT_EQ(table.GetIndex("ALPHA"), table.GetIndex("Alpha"));
    EXPECT_EQ(table.GetData("alph"), nullptr);
    EXPECT_EQ(table.GetIndex("alphas"), -1);
}

TEST(HashTableTest, KeepsItsOwnCopyOfEachKey)
{
    HashTable<int> table;
    char key[] = "volume";
    // PutData returns the slot the key went into.
    const int slot = table.PutData(key, 5);
    // Changing the caller's buffer after the put must not change the stored key.
    key[0] = 'x';
    EXPECT_STREQ(table.GetKey(slot), "volume");
    EXPECT_EQ(table.GetData("volume"), 5);
    // 0 is what a missing key gives for an int table.
    EXPECT_EQ(table.GetData("xolume"), 0);
}

TEST(HashTableTest, SlotWalkVisitsEveryEntry)
{
    HashTable<int> table;
    const char *keys[] = {"red", "green", "blue", "alpha", "depth"};
    for (int i = 0; i < 5; ++i) table.PutData(keys[i], i);

    std::vector<std::string> seen(5);
    int visited = 0;
    // Walks every slot and skips empty ones with ValidIndex; operator[] gives the value stored at
    // a slot.
    for (unsigned int slot = 0; slot < table.Size(); ++slot) {
        if (!table.ValidIndex(static_cast<int>(slot))) continue;
        seen[table[slot]] = table.GetKey(slot);
        ++visited;
    }
    EXPECT_EQ(visited, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(seen[i], keys[i]);
    // Indices below 0 or at Size are invalid.
    EXPECT_FALSE(table.ValidIndex(-1));
    EXPECT_FALSE(table.ValidIndex(static_cast<int>(table.Size())));
}

TEST(HashTableTest, EmptyKeepsTheSizeForTheSameKeys)
{
    HashTable<int> table;
    for (int i = 0; i < 8; ++i) table.PutData(("k" + std::to_string(i)).c_str(), i);
    const unsigned int size = table.Size();

    // Empty clears all keys but keeps the grown slot count, so putting the same keys back does not
    // grow the table again.
    table.Empty();

    EXPECT_EQ(table.m_freeSlots, size);
    EXPECT_EQ(table.GetIndex("k1"), -1);
    for (int i = 0; i < 8; ++i) table.PutData(("k" + std::to_string(i)).c_str(), i);
    EXPECT_EQ(table.Size(), size);
}

// Counts its own deletions through a shared int, so the test can see how many values were deleted.
struct Counted
{
    explicit Counted(int *deletions) : m_deletions(deletions) {}
    ~Counted() { ++*m_deletions; }
    int *m_deletions;
};

TEST(HashTableTest, EmptyAndDeleteDeletesEveryStoredValue)
{
    int deletions = 0;
    HashTable<Counted *> table;
    for (const char *key : {"one", "two", "three"}) table.PutData(key, new Counted(&deletions));
    // Deletes each stored value, then frees every slot.
    table.EmptyAndDelete();
    EXPECT_EQ(deletions, 3);
    EXPECT_EQ(table.m_freeSlots, table.Size());
}

class HashTableDeathTest : public FastDeathTest {};

TEST_F(HashTableDeathTest, DuplicateKeyDumpsTheTableAndStops)
{
    // The dying process writes its log to this file, which is still there for the check after the
    // process exits.
    const std::string log = m_dir.File("debug.txt");
    // Lower-case c duplicates C; the third insert grows the table first, so the dump shows the
    // 8-slot layout with K at 3 and C at 4.
    EXPECT_DEATH(
        {
            ScopedChdir inside(m_dir.Path());
            SetLogFile(log.c_str());
            HashTable<int> table;
            table.PutData("C", 1);
            table.PutData("K", 2);
            table.PutData("c", 3);  // grows to 8 first, then meets C
        },
        "^Abort : 'Error with HashTable'\n\n.*hash_table\\.h\nline number [0-9]+$");

    // The dump has one line per slot and marks the empty ones.
    EXPECT_EQ(ReadWholeFile(log),
              "GetInsertPos critical error : trying to insert key 'c'\n"
              "000: empty\n"
              "001: empty\n"
              "002: empty\n"
              "003: K - 0\n"
              "004: C - 1\n"
              "005: empty\n"
              "006: empty\n"
              "007: empty\n");
}

// With 65536 slots and half of them free, the next insert must double the table, and that growth
// is refused.
TEST_F(HashTableDeathTest, GrowingPastTheLimitStops)
{
    // Filling 32768 real keys would take long with this hash, so the table
    // is set up as if it held them.
    EXPECT_DEATH(
        {
            ScopedChdir inside(m_dir.Path());
            HashTable<int> table;
            delete[] table.m_keys;
            delete[] table.m_values;
            table.m_keys = new char *[65536]();
            table.m_values = new int[65536]();
            table.m_slotCount = 65536;
            table.m_indexMask = 65535;
            table.m_freeSlots = 32768;
            table.PutData("one more", 1);
        },
        "^Hashtable grew too large$");
}

}  // namespace
