/*
 * Tests BTree, a binary search tree ordered by strcasecmp. It checks where PutData places ids, the
 * pre-order produced by ConvertIndexToDArray and ConvertToDArray, how RemoveData reshapes the
 * links, and that Size and Empty cope with a 200000-node chain. Ids that compare equal become
 * separate nodes, and lookups and removals act on the one stored first. A seeded random run checks
 * GetData and LookupTree against a std::multimap over lowercased keys and against a plain walk of
 * m_left and m_right. Death tests pin the assertion text for null arguments.
 */
#include "zorbin/btree.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// Collects ids in the order ConvertIndexToDArray stores them, skipping free slots of the DArray.
std::vector<std::string> PreOrderIds(const BTree<int> &tree)
{
    DArray<char *> ids;
    tree.ConvertIndexToDArray(&ids);
    std::vector<std::string> out;
    for (int i = 0; i < ids.Size(); ++i) {
        if (ids.ValidIndex(i)) out.push_back(ids[i]);
    }
    return out;
}

std::vector<int> PreOrderValues(const BTree<int> &tree)
{
    DArray<int> values;
    tree.ConvertToDArray(&values);
    std::vector<int> out;
    for (int i = 0; i < values.Size(); ++i) {
        if (values.ValidIndex(i)) out.push_back(values[i]);
    }
    return out;
}

// Values start at 1, so a GetData result of 0, which is what a missing id gives, never stands for
// a stored value.
void Put(BTree<int> &tree, const std::vector<std::string> &ids)
{
    int value = 1;
    for (const std::string &id : ids) tree.PutData(id.c_str(), value++);
}

// The search the tree's own links give, independent of any index.
BTree<int> *WalkTo(BTree<int> *node, const char *id)
{
    // Compares as the tree does, folding case, and returns the first node on the path with an
    // equal id; a node with a null m_id, such as an emptied root, ends the search.
    while (node && node->m_id) {
        const int order = strcasecmp(id, node->m_id);
        if (order == 0) return node;
        node = order < 0 ? node->m_left : node->m_right;
    }
    return nullptr;
}

TEST(BTreeTest, LowerOrEqualIdsGoLeftHigherRight)
{
    BTree<int> tree;
    Put(tree, {"beta", "Alpha", "gamma"});

    EXPECT_STREQ(tree.m_id, "beta");
    ASSERT_NE(tree.m_left, nullptr);
    ASSERT_NE(tree.m_right, nullptr);
    EXPECT_STREQ(tree.m_left->m_id, "Alpha");
    EXPECT_STREQ(tree.m_right->m_id, "gamma");
    EXPECT_EQ(tree.Size(), 3);
    EXPECT_EQ(PreOrderIds(tree), (std::vector<std::string>{"beta", "Alpha", "gamma"}));
    EXPECT_EQ(PreOrderValues(tree), (std::vector<int>{1, 2, 3}));

    // '_' sorts before every letter once letters are folded to lower case.
    tree.PutData("B_", 4);
    // Folded, "b_" is below "beta" so it goes left, then above "alpha" so it becomes Alpha's right
    // child.
    ASSERT_NE(tree.m_left->m_right, nullptr);
    EXPECT_STREQ(tree.m_left->m_right->m_id, "B_");
}

TEST(BTreeTest, ConversionsAreInPreOrder)
{
    BTree<int> tree;
    Put(tree, {"m", "f", "t", "c", "h", "p", "w", "a"});
    // Values follow insertion order: m=1, f=2, t=3, c=4, h=5, p=6, w=7, a=8, so the pre-order m f
    // c a h t p w gives 1 2 4 8 5 3 6 7.
    EXPECT_EQ(PreOrderIds(tree), (std::vector<std::string>{"m", "f", "c", "a", "h", "t", "p", "w"}));
    EXPECT_EQ(PreOrderValues(tree), (std::vector<int>{1, 2, 4, 8, 5, 3, 6, 7}));
}

TEST(BTreeTest, EqualIdsMakeSeparateNodesAndFirstStoredWins)
{
    BTree<int> tree;
    tree.PutData("Sound", 1);
    tree.PutData("SOUND", 2);
    tree.PutData("sound", 3);

    EXPECT_EQ(tree.Size(), 3);
    // The root holds the first of the three equal ids, so lookup stops there and returns 1.
    EXPECT_EQ(tree.GetData("sound"), 1);
    EXPECT_EQ(tree.LookupTree("sound"), &tree);

    // Removal also takes the first equal id found, so each removal exposes the next one stored.
    tree.RemoveData("sOUND");
    EXPECT_EQ(tree.GetData("Sound"), 2);
    tree.RemoveData("sound");
    EXPECT_EQ(tree.GetData("Sound"), 3);
    EXPECT_EQ(tree.Size(), 1);
}

TEST(BTreeTest, RemovingTheOnlyIdEmptiesTheTree)
{
    BTree<int> tree;
    tree.PutData("only", 5);
    tree.RemoveData("only");
    EXPECT_EQ(tree.Size(), 0);
    // The root object outlives its contents: it is left with a null id, GetData gives 0, and a
    // later PutData fills it again.
    EXPECT_EQ(tree.m_id, nullptr);
    EXPECT_EQ(tree.GetData("only"), 0);
    EXPECT_EQ(tree.LookupTree("only"), nullptr);
    tree.PutData("again", 6);
    EXPECT_EQ(tree.GetData("AGAIN"), 6);
}

TEST(BTreeTest, RemovalReshapesAsDescribed)
{
    struct Case
    {
        const char *remove;
        std::vector<std::string> preOrder;
    };
    // m's right subtree hangs below the far right of its left subtree (j).
    const Case cases[] = {
        {"m", {"f", "c", "h", "g", "j", "t", "p", "w"}},
        {"f", {"m", "c", "h", "g", "j", "t", "p", "w"}},
        {"g", {"m", "f", "c", "h", "j", "t", "p", "w"}},   // a leaf is unlinked
        {"h", {"m", "f", "c", "g", "j", "t", "p", "w"}},   // its right child j hangs below g
        {"x", {"m", "f", "c", "h", "g", "j", "t", "p", "w"}},
        {"a", {"m", "f", "c", "h", "g", "j", "t", "p", "w"}},
    };
    // The built tree is m with children f and t; f has c and h, t has p and w, and h has g and j,
    // giving the pre-order m f c h g j t p w. Removing f lifts its left child c into place and
    // hangs h below it; x and a are absent and change nothing.
    for (const Case &c : cases) {
        BTree<int> tree;
        Put(tree, {"m", "f", "t", "c", "h", "p", "w", "g", "j"});
        tree.RemoveData(c.remove);
        SCOPED_TRACE(c.remove);
        EXPECT_EQ(PreOrderIds(tree), c.preOrder);
        for (const std::string &id : c.preOrder) EXPECT_NE(tree.GetData(id.c_str()), 0) << id;
        EXPECT_EQ(tree.Size(), static_cast<int>(c.preOrder.size()));
    }

    // Only a right child: the node takes it over.
    BTree<int> chain;
    Put(chain, {"a", "b", "c"});
    chain.RemoveData("a");
    EXPECT_EQ(PreOrderIds(chain), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(chain.GetData("c"), 3);
}

TEST(BTreeTest, GetDataOnEmptyTreeGivesDefault)
{
    BTree<const char *> tree;
    // The default for a pointer element is nullptr, and removing from an empty tree leaves Size at
    // 0.
    EXPECT_EQ(tree.GetData("anything"), nullptr);
    EXPECT_EQ(tree.Size(), 0);
    tree.RemoveData("anything");
    EXPECT_EQ(tree.Size(), 0);
}

TEST(BTreeTest, EmptyReleasesEverythingAndLeavesAUsableTree)
{
    BTree<int> tree;
    Put(tree, {"d", "b", "f", "a", "c"});
    tree.Empty();
    EXPECT_EQ(tree.Size(), 0);
    EXPECT_EQ(tree.m_left, nullptr);
    EXPECT_EQ(tree.GetData("d"), 0);
    tree.PutData("z", 9);
    EXPECT_EQ(tree.GetData("z"), 9);
}

// Ids added in sorted order build a chain as long as the tree; walking and
// releasing it must not recurse down it.
TEST(BTreeTest, LongChainsNeedNoDeepRecursion)
{
    BTree<int> tree;
    tree.PutData("0000000", 1);
    BTree<int> *tail = &tree;
    for (int i = 1; i < 200000; ++i) {
        // Linked by hand: PutData would walk the whole chain each time.
        char id[16];
        // Zero padding to seven digits makes string order match numeric order, so the hand-made
        // right chain is still a valid search tree. The nodes are not deleted here; Empty is left
        // to release them.
        std::snprintf(id, sizeof(id), "%07d", i);
        BTree<int> *node = new BTree<int>;
        node->PutData(id, i + 1);
        tail->m_right = node;
        tail = node;
    }
    EXPECT_EQ(tree.Size(), 200000);
    tree.Empty();
    EXPECT_EQ(tree.Size(), 0);
}

std::string Lower(std::string text)
{
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Random puts and removals over a small set of ids (so duplicates are
// common) against a multimap, which keeps equal keys in insertion order.
TEST(BTreeTest, RandomUseMatchesAMultimap)
{
    // A fixed seed makes each run draw the same ids and operations. The pool mixes prefixes and an
    // underscore ("a", "ab", "a_b", "b") to exercise folded ordering and near-equal ids.
    std::mt19937 random(20240611);
    const char *pool[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta",
                          "iota", "kappa", "lambda", "mu", "nu", "xi", "omicron", "pi",
                          "a_b", "ab", "a", "b"};
    const int poolSize = sizeof(pool) / sizeof(pool[0]);
    BTree<int> tree;
    std::multimap<std::string, int> model;

    for (int step = 1; step <= 5000; ++step) {
        std::string id = pool[random() % poolSize];
        // Each letter is upper-cased with chance one in three, so the tree sees many spellings of
        // one id.
        for (char &c : id) {
            if (random() % 3 == 0) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        // Three steps in five put, the rest remove; removing an id the model lacks leaves both
        // unchanged.
        if (random() % 5 < 3) {
            tree.PutData(id.c_str(), step);
            model.emplace(Lower(id), step);
        } else {
            tree.RemoveData(id.c_str());
            // multimap::find returns the earliest inserted of equal keys, which matches the tree's
            // rule that the first stored id is the one found and removed.
            std::multimap<std::string, int>::iterator first = model.find(Lower(id));
            if (first != model.end()) model.erase(first);
        }

        ASSERT_EQ(tree.Size(), static_cast<int>(model.size())) << "step " << step;
        for (const char *probe : pool) {
            std::multimap<std::string, int>::iterator first = model.find(probe);
            const int expected = first == model.end() ? 0 : first->second;
            ASSERT_EQ(tree.GetData(probe), expected) << probe << " at step " << step;
            ASSERT_EQ(tree.LookupTree(probe), WalkTo(&tree, probe)) << probe << " at step " << step;
        }
    }

    // The links still form a search tree: in order, ids never decrease.
    std::vector<std::string> inOrder;
    // An explicit stack walks the tree in order without recursion; a root with no id is skipped.
    std::vector<BTree<int> *> pending;
    BTree<int> *node = &tree;
    while (node || !pending.empty()) {
        while (node) {
            pending.push_back(node);
            node = node->m_left;
        }
        node = pending.back();
        pending.pop_back();
        if (node->m_id) inOrder.push_back(Lower(node->m_id));
        node = node->m_right;
    }
    EXPECT_TRUE(std::is_sorted(inOrder.begin(), inOrder.end()));
    EXPECT_EQ(inOrder.size(), model.size());
}

class BTreeDeathTest : public FastDeathTest {};

TEST_F(BTreeDeathTest, NullArgumentsStopWithTheirChecks)
{
    // Each statement changes into the fixture's directory first. The expected message gives the
    // failed expression, a blank line, the header path and its line number.
    EXPECT_DEATH(
        {
            ScopedChdir inside(m_dir.Path());
            BTree<int> tree;
            tree.RemoveData(nullptr);
        },
        "^Assertion failed : 'newid'\n\n.*btree\\.h\nline number [0-9]+$");
    EXPECT_DEATH(
        {
            ScopedChdir inside(m_dir.Path());
            BTree<int> tree;
            tree.ConvertToDArray(nullptr);
        },
        "^Assertion failed : 'darray'\n\n.*btree\\.h\nline number [0-9]+$");
}

}  // namespace
