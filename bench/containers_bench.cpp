// Lookups of 2,000 case-insensitive keys inserted in sorted order: the
// shape of phrase tables and archive indexes, and the worst case of the
// unbalanced tree.

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "zorbin/btree.h"
#include "zorbin/hash_table.h"

namespace {

// Number of keys, used for building both the sorted key set and every container measured below.
const int KEY_COUNT = 2000;

// Sorted ids as stored, and the same ids in upper case as looked up.
struct Keys
{
    std::vector<std::string> stored;
    std::vector<std::string> lookedUp;

    // Ids are zero-padded to four digits so string order equals insertion order, e.g.
    // "dialog_phrase_0009" sorts before "dialog_phrase_0010"; the upper-case copies differ only by
    // case, so a lookup finds its key only through case-insensitive comparison.
    Keys()
    {
        for (int i = 0; i < KEY_COUNT; ++i) {
            char id[32];
            std::snprintf(id, sizeof(id), "dialog_phrase_%04d", i);
            stored.push_back(id);
            std::string upper = id;
            for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            lookedUp.push_back(upper);
        }
    }
};

const Keys &SortedKeys()
{
    // Built once on first use and shared by all three benchmarks, so building the strings is never
    // timed.
    static const Keys keys;
    return keys;
}

void BM_BTreeLookupSortedKeys(benchmark::State &state)
{
    const Keys &keys = SortedKeys();
    BTree<int> tree;
    for (int i = 0; i < KEY_COUNT; ++i) tree.PutData(keys.stored[i].c_str(), i + 1);

    int next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree.GetData(keys.lookedUp[next].c_str()));
        // Cycles through all 2000 keys in order, so shallow and deep entries of the sorted tree
        // are looked up equally often.
        next = (next + 1) % KEY_COUNT;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BTreeLookupSortedKeys);

void BM_HashTableLookupSortedKeys(benchmark::State &state)
{
    const Keys &keys = SortedKeys();
    HashTable<int> table;
    for (int i = 0; i < KEY_COUNT; ++i) table.PutData(keys.stored[i].c_str(), i + 1);

    int next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.GetData(keys.lookedUp[next].c_str()));
        next = (next + 1) % KEY_COUNT;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HashTableLookupSortedKeys);

void BM_BTreeInsertSortedKeys(benchmark::State &state)
{
    const Keys &keys = SortedKeys();
    for (auto _ : state) {
        BTree<int> tree;
        for (int i = 0; i < KEY_COUNT; ++i) tree.PutData(keys.stored[i].c_str(), i + 1);
        // Keeps the freshly built tree observable so the inserts are not optimised away.
        benchmark::DoNotOptimize(tree.m_right);
    }
    // Each iteration builds a whole tree, so items are iterations times 2000 inserts.
    state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}
BENCHMARK(BM_BTreeInsertSortedKeys);

}  // namespace
