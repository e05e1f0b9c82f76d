#ifndef _included_node_h
#define _included_node_h

// A sea travel node and its route table: for every node it can reach, the
// neighbouring node to sail to first and the length of the whole way. The
// tables are built once at game start (World::LoadNodes) and read by fleets
// and the computer player from then on.

#include <vector>

#include "math/fixed.h"
#include "world/world_object.h"
#include "zorbin/llist.h"

class Route
{
public:
    Route(int targetNodeId, int nextNodeId, const Fixed &totalDistance)
        : targetNodeId(targetNodeId), nextNodeId(nextNodeId), totalDistance(totalDistance) {}

    int targetNodeId;
    int nextNodeId;
    Fixed totalDistance;
};

// m_objectId is the node's index in the world's m_nodes, not a world object
// id: nodes never enter m_objects and are never looked up by id.
class Node : public WorldObject
{
public:
    Node();
    ~Node() override;

    // Offers a way to targetNodeId. Only a way shorter by the Fixed
    // tolerance replaces the one held, so ties keep the older route; the
    // replacement moves to the end of m_routes.
    void AddRoute(int targetNodeId, int nextNodeId, const Fixed &totalDistance);

    // The position in m_routes of the route to targetNodeId, -1 when none.
    int GetRouteIndex(int targetNodeId) const;
    // The route to targetNodeId, null when none: the one at GetRouteIndex,
    // without walking the list to it.
    // Inline: route choice asks it for every node on every call.
    const Route *GetRoute(int targetNodeId) const
    {
        if (targetNodeId < 0 || targetNodeId >= static_cast<int>(m_routesByTarget.size())) return nullptr;
        return m_routesByTarget[static_cast<size_t>(targetNodeId)];
    }

    // Owned; at most one per target, in the order they were last replaced.
    // Fleets read the route at the position GetRouteIndex gives.
    LList<Route *> m_routes;

private:
    // Target node id -> position in m_routes (-1 none), so that neither an
    // offer nor a lookup walks the table.
    std::vector<int> m_routePositions;
    // Target node id -> the route itself (null none), kept with the above.
    std::vector<Route *> m_routesByTarget;
};

#endif
