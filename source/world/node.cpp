/*
 * Keeps a node's route table as an owned list plus two vectors indexed by target node id, one
 * giving each route's list position and one the route itself. AddRoute keeps both vectors in step
 * with the list, and GetRouteIndex reads the position vector.
 */
#include "world/node.h"

Node::Node()
{
}

Node::~Node()
{
    m_routes.EmptyAndDelete();
}

void Node::AddRoute(int targetNodeId, int nextNodeId, const Fixed &totalDistance)
{
    // A route leads to a node; there is no node below 0.
    if (targetNodeId < 0) return;
    // Both vectors grow together, so any target id below their size indexes both; new slots mean
    // no route.
    if (targetNodeId >= static_cast<int>(m_routePositions.size())) {
        m_routePositions.resize(static_cast<size_t>(targetNodeId) + 1, -1);
        m_routesByTarget.resize(static_cast<size_t>(targetNodeId) + 1, nullptr);
    }

    const int position = m_routePositions[targetNodeId];
    if (position != -1) {
        Route *existing = m_routes.GetData(position);
        // An equal or longer offer keeps the held route.
        if (totalDistance >= existing->totalDistance) return;
        m_routes.RemoveData(position);
        delete existing;
        // Every route behind the removed one moved up a place.
        for (int i = position; i < m_routes.Size(); ++i) {
            m_routePositions[m_routes.GetData(i)->targetNodeId] = i;
        }
    }
    Route *route = new Route(targetNodeId, nextNodeId, totalDistance);
    m_routes.PutDataAtEnd(route);
    m_routePositions[targetNodeId] = m_routes.Size() - 1;
    m_routesByTarget[targetNodeId] = route;
}

int Node::GetRouteIndex(int targetNodeId) const
{
    // An id beyond the vectors was never offered a route.
    if (targetNodeId < 0 || targetNodeId >= static_cast<int>(m_routePositions.size())) return -1;
    return m_routePositions[targetNodeId];
}

