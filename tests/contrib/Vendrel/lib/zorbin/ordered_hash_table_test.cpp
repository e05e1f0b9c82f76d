/*
 * These tests cover OrderedHashTable, which keeps, alongside its hashed slots, a chain through
 * m_orderNext that links the slots in case-insensitive key order. FirstInOrder and NextInOrder
 * walk that chain, return slot numbers and give -1 at the end; the walk's position lives in the
 * table itself. The tests check the order across many growths, a walk that is under way while the
 * table grows, and Empty. Death tests check the 16-bit limit on slot numbers and the abort on
 * duplicate keys. PretendHalfFull rewrites the table's arrays to reach large sizes without
 * inserting thousands of keys.
 */
#include "zorbin/ordered_hash_table.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// NextInOrder takes no argument and resumes the table's own walk, so only one walk per table can
// be in progress at a time.
std::vector<std::string> WalkKeys(OrderedHashTable<int> &table)
{
    std::vector<std::string> keys;
    for (short slot = table.FirstInOrder(); slot != -1; slot = table.NextInOrder()) {
        keys.push_back(table.GetKey(slot));
        if (keys.size() > table.Size()) break;  // a loop: fail in the caller
    }
    return keys;
}

TEST(OrderedHashTableTest, WalksKeysInCaseInsensitiveOrderAcrossGrowth)
{
    OrderedHashTable<int> table;
    table.PutData("beta", 1);
    table.PutData("Alpha", 2);
    EXPECT_EQ(WalkKeys(table), (std::vector<std::string>{"Alpha", "beta"}));
    table.PutData("gamma", 3);  // grows to 8
    // Size() counts slots, not keys: three keys here give 8.
    EXPECT_EQ(table.Size(), 8u);
    EXPECT_EQ(WalkKeys(table), (std::vector<std::string>{"Alpha", "beta", "gamma"}));

    // Many growths, keys in scrambled order; '_' sorts before letters.
    std::vector<std::string> keys = {"Alpha", "beta", "gamma"};
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        // The first letter's case is randomized to check that order ignores case, and "_x" endings
        // test where '_' falls.
        std::string key = "k" + std::to_string(random() % 100000);
        if (random() % 2) key[0] = 'K';
        if (random() % 5 == 0) key += "_x";
        bool present = false;
        // Keys equal when case is ignored are skipped, because the table aborts on such a
        // duplicate.
        for (const std::string &k : keys) present = present || strcasecmp(k.c_str(), key.c_str()) == 0;
        if (present) continue;
        table.PutData(key.c_str(), i);
        keys.push_back(key);
    }
    // The expected order uses the same strcasecmp comparison the walk should follow.
    std::sort(keys.begin(), keys.end(),
              [](const std::string &a, const std::string &b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    EXPECT_EQ(WalkKeys(table), keys);
    for (const std::string &key : keys) EXPECT_NE(table.GetIndex(key.c_str()), -1) << key;
}

TEST(OrderedHashTableTest, EmptyTableWalksNothing)
{
    OrderedHashTable<int> table;
    EXPECT_EQ(table.FirstInOrder(), -1);
    // Calling NextInOrder again after the end must keep giving -1.
    EXPECT_EQ(table.NextInOrder(), -1);
    EXPECT_EQ(table.NextInOrder(), -1);
}

TEST(OrderedHashTableTest, WalkEndsAndStaysAtMinusOne)
{
    OrderedHashTable<int> table;
    table.PutData("x", 1);
    EXPECT_EQ(table.FirstInOrder(), table.GetIndex("x"));
    EXPECT_EQ(table.NextInOrder(), -1);
    EXPECT_EQ(table.NextInOrder(), -1);
}

TEST(OrderedHashTableTest, WalkInProgressFollowsItsEntryThroughGrowth)
{
    OrderedHashTable<int> table;
    table.PutData("b", 1);
    table.PutData("d", 2);

    std::vector<std::string> seen;
    seen.push_back(table.GetKey(table.FirstInOrder()));
    // "c" sorts before the walk's position and is never seen; "e" sorts after it and is.
    table.PutData("c", 3);  // grows while the walk stands on "d"
    table.PutData("e", 4);
    for (short slot = table.NextInOrder(); slot != -1; slot = table.NextInOrder()) {
        seen.push_back(table.GetKey(slot));
        if (seen.size() > 10) break;
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"b", "d", "e"}));
}

TEST(OrderedHashTableTest, EmptyClearsTheOrder)
{
    OrderedHashTable<int> table;
    for (const char *key : {"one", "two", "three"}) table.PutData(key, 1);
    table.Empty();
    // Empty must reset the order chain as well, so the next walk sees only the keys added
    // afterwards.
    EXPECT_EQ(table.FirstInOrder(), -1);
    table.PutData("zeta", 1);
    table.PutData("eta", 2);
    EXPECT_EQ(WalkKeys(table), (std::vector<std::string>{"eta", "zeta"}));
}

class OrderedHashTableDeathTest : public FastDeathTest {};

// Puts the table in the state of one holding half its slots' worth of keys
// at the given size (filling it for real would take long).
void PretendHalfFull(OrderedHashTable<int> &table, unsigned int slots)
{
    // The arrays are replaced by empty ones of the given size with every order link set to -1.
    // Half the slots are then claimed free, so the next PutData grows the table. slots must be a
    // power of two for m_indexMask to work.
    delete[] table.m_keys;
    delete[] table.m_values;
    delete[] table.m_orderNext;
    table.m_keys = new char *[slots]();
    table.m_values = new int[slots]();
    table.m_orderNext = new short[slots];
    for (unsigned int i = 0; i < slots; ++i) table.m_orderNext[i] = -1;
    table.m_slotCount = slots;
    table.m_indexMask = slots - 1;
    table.m_freeSlots = slots / 2;
}

// Slot numbers in the order chain are 16-bit: 32768 slots is the most the
// table can address.
TEST_F(OrderedHashTableDeathTest, GrowingPast32768SlotsStops)
{
    OrderedHashTable<int> table;
    PretendHalfFull(table, 16384);
    // Growth doubles 16384 to 32768, the largest size allowed, and the single real key must
    // survive it.
    table.PutData("last growth", 1);
    EXPECT_EQ(table.Size(), 32768u);
    EXPECT_EQ(WalkKeys(table), (std::vector<std::string>{"last growth"}));

    // From 32768 slots the next growth would be 65536, so the child process must die printing
    // exactly this line.
    EXPECT_DEATH(
        {
            ScopedChdir inside(m_dir.Path());
            OrderedHashTable<int> full;
            PretendHalfFull(full, 32768);
            full.PutData("one more", 1);
        },
        "^Hashtable grew too large$");
}

TEST_F(OrderedHashTableDeathTest, DuplicateKeyStops)
{
    // "ALPHA" matches "Alpha" when case is ignored, so the second put aborts. The log file is set
    // inside the fixture's folder.
    EXPECT_DEATH(
        {
            ScopedChdir inside(m_dir.Path());
            SetLogFile(m_dir.File("debug.txt").c_str());
            OrderedHashTable<int> table;
            table.PutData("Alpha", 1);
            table.PutData("ALPHA", 2);
        },
        "^Abort : 'Error with HashTable'");
}

}  // namespace
