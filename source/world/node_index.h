#ifndef _included_node_index_h
#define _included_node_index_h

// The travel nodes' places and the lengths of their routes, copied into flat
// arrays for route choice. A choice reads every node's place and its route
// to one target node; through the nodes that is a list entry, a node, a
// table and a route per node, each in a cache line of its own, where here a
// line holds four places or eight lengths.

#include <cstddef>
#include <vector>

#include "math/fixed.h"
#include "zorbin/llist.h"

class Node;

class NodeIndex
{
public:
    struct Place
    {
        Fixed longitude;
        Fixed latitude;
    };

    // Copies the nodes in list order. The index stays empty unless every
    // node holds a route to every node (as World::LoadNodes makes sure).
    void Build(const LList<Node *> &nodes);
    void Clear();

    // The index holds count nodes. Loaded nodes and their routes are only
    // ever read, so an index of the world's node count holds the world's
    // nodes; nodes put in by other means find the index empty.
    bool Covers(int count) const { return count > 0 && count == m_count; }

    // By node id.
    const Place *Places() const { return m_places.data(); }
    // The total length of each node's route to target, by node id; target
    // must be below the count.
    const Fixed *WaysTo(int target) const
    {
        return m_ways.data() + static_cast<size_t>(target) * static_cast<size_t>(m_count);
    }

private:
    int m_count = 0;
    std::vector<Place> m_places;
    std::vector<Fixed> m_ways;    // target-major
};

#endif
