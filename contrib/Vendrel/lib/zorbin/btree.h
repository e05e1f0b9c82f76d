#ifndef _included_btree_h
#define _included_btree_h

#include <strings.h>

#include <map>
#include <vector>

#include "misc/debug_utils.h"
#include "misc/string_utils.h"
#include "zorbin/darray.h"

// A sorted map from text ids to values: an unbalanced search tree ordered
// by case-insensitive comparison of the ids. The tree object is its own
// root node.
//
// It never replaces: a second value under an equal id becomes a second
// node (equal ids go left), and lookups and removals take the equal node
// nearest the root, which is the one stored first. Callers that want
// replacement remove the old entry first. Values are not owned; ids are
// private copies.
//
// The conversions list the tree in pre-order (node, left, right), not in
// sorted order.
//
// Ids often arrive sorted (phrase files, archive listings), which turns the
// tree into a chain thousands of nodes deep. The root therefore keeps a
// side index from each id to the node a search of the tree would find, so
// lookups do not walk the chain; the shape of the tree and every answer
// stay those of the plain tree. Change the tree only through the root
// object: a node returned by LookupTree may have its value changed, not its
// structure.

template <class T>
class BTree
{
public:
    BTree *m_left;     // ids lower than or equal to m_id
    BTree *m_right;    // ids higher than m_id
    char *m_id;        // null only in an empty tree's root
    T m_value;

    BTree() : m_left(nullptr), m_right(nullptr), m_id(nullptr), m_value(), m_index(new Index) {}
    ~BTree()
    {
        Empty();
        delete m_index;
    }

    BTree(const BTree &) = delete;
    BTree &operator=(const BTree &) = delete;

    void PutData(const char *id, const T &value)
    {
        BTree *node = this;
        while (node->m_id) {
            BTree **link = strcasecmp(id, node->m_id) > 0 ? &node->m_right : &node->m_left;
            if (!*link) {
                *link = new BTree(id, value);
                node = *link;
                break;
            }
            node = *link;
        }
        if (!node->m_id) {
            node->m_id = CopyString(id);
            node->m_value = value;
        }
        // An equal id already indexed stays the answer: the new node went
        // left below it.
        if (m_index) m_index->emplace(node->m_id, node);
    }

    // The first node on the search path whose id equals id, or null.
    BTree *LookupTree(const char *id)
    {
        if (m_index) {
            typename Index::const_iterator found = m_index->find(id);
            return found == m_index->end() ? nullptr : found->second;
        }
        return SearchTree(id);
    }

    // The value under id, or T() (null, 0) when there is none; a stored
    // null therefore reads like an absent id.
    T GetData(const char *id)
    {
        BTree *node = LookupTree(id);
        return node ? node->m_value : T();
    }

    // Removes the node LookupTree would find; an absent id is ignored.
    void RemoveData(const char *newid)
    {
        EngineAssert(newid);

        BTree *node = this;
        for (;;) {
            if (!node->m_id) return;
            const int order = strcasecmp(newid, node->m_id);
            if (order == 0) break;
            BTree **link = order < 0 ? &node->m_left : &node->m_right;
            BTree *child = *link;
            if (!child) return;
            if (!child->m_left && !child->m_right && strcasecmp(newid, child->m_id) == 0) {
                // A childless first match has no equal ids below it.
                if (m_index) m_index->erase(child->m_id);
                *link = nullptr;
                delete child;
                return;
            }
            node = child;
        }

        char *removedId = node->m_id;
        if (m_index) m_index->erase(removedId);

        // The found node stays in place and takes over a child's contents.
        // Every id of its right subtree is higher than every id of its left
        // subtree, so hanging the right subtree at the far right of the
        // left one keeps the order.
        if (node->m_left) {
            BTree *child = node->m_left;
            BTree *right = node->m_right;
            MoveUp(node, child);
            BTree *farRight = node;
            while (farRight->m_right) farRight = farRight->m_right;
            farRight->m_right = right;
        } else if (node->m_right) {
            MoveUp(node, node->m_right);
        } else {
            node->m_id = nullptr;
            node->m_value = T();
        }

        if (m_index) {
            // An equal id left behind, if any, is the new answer.
            BTree *next = SearchTree(removedId);
            if (next) m_index->emplace(next->m_id, next);
        }
        delete[] removedId;
    }

    // Removes every node below this one and this node's id; values are
    // not touched.
    void Empty()
    {
        std::vector<BTree *> pending;
        if (m_left) pending.push_back(m_left);
        if (m_right) pending.push_back(m_right);
        // Iterative: an id inserted many times, or ids inserted in sorted
        // order, build chains far deeper than the stack would like.
        while (!pending.empty()) {
            BTree *node = pending.back();
            pending.pop_back();
            if (node->m_left) pending.push_back(node->m_left);
            if (node->m_right) pending.push_back(node->m_right);
            node->m_left = node->m_right = nullptr;
            delete node;
        }
        delete[] m_id;
        m_id = nullptr;
        m_left = m_right = nullptr;
        if (m_index) m_index->clear();
    }

    // Nodes that hold an id, this one included.
    int Size() const
    {
        int count = 0;
        VisitPreOrder([&count](const BTree *) { ++count; });
        return count;
    }

    // Appends every value in pre-order with DArray::PutData.
    void ConvertToDArray(DArray<T> *darray) const
    {
        EngineAssert(darray);
        VisitPreOrder([darray](const BTree *node) { darray->PutData(node->m_value); });
    }

    // Appends every id in pre-order; they are the tree's own strings,
    // valid while the tree holds them.
    template <class S>
    void ConvertIndexToDArray(DArray<S> *darray) const
    {
        EngineAssert(darray);
        VisitPreOrder([darray](const BTree *node) { darray->PutData(node->m_id); });
    }

private:
    struct IdLess
    {
        bool operator()(const char *a, const char *b) const { return strcasecmp(a, b) < 0; }
    };
    // Keyed by the indexed node's own id string.
    typedef std::map<const char *, BTree *, IdLess> Index;

    Index *m_index;    // the root's side index; null in every other node

    BTree(const char *id, const T &value)
        : m_left(nullptr), m_right(nullptr), m_id(CopyString(id)), m_value(value), m_index(nullptr) {}

    // The plain search of the tree, which the side index mirrors.
    BTree *SearchTree(const char *id)
    {
        BTree *node = this;
        while (node && node->m_id) {
            const int order = strcasecmp(id, node->m_id);
            if (order == 0) return node;
            node = order < 0 ? node->m_left : node->m_right;
        }
        return nullptr;
    }

    // node takes child's id, value and links; child's emptied shell goes.
    void MoveUp(BTree *node, BTree *child)
    {
        if (m_index) {
            typename Index::iterator entry = m_index->find(child->m_id);
            if (entry != m_index->end() && entry->second == child) entry->second = node;
        }
        node->m_id = child->m_id;
        node->m_value = child->m_value;
        node->m_left = child->m_left;
        node->m_right = child->m_right;
        child->m_id = nullptr;
        child->m_left = child->m_right = nullptr;
        delete child;
    }

    // Visits the nodes that hold an id: a node, then its left subtree, then
    // its right subtree.
    template <class Visitor>
    void VisitPreOrder(Visitor visit) const
    {
        std::vector<const BTree *> pending;
        pending.push_back(this);
        while (!pending.empty()) {
            const BTree *node = pending.back();
            pending.pop_back();
            if (node->m_id) visit(node);
            if (node->m_right) pending.push_back(node->m_right);
            if (node->m_left) pending.push_back(node->m_left);
        }
    }
};

#endif
