#ifndef _included_fleet_h
#define _included_fleet_h

// A group of up to six ships of one team, ordered and steered as one: the
// fleet hands each member a waypoint (its slot of a fixed formation around
// the goal) and a common speed, and keeps its target, the sea route it
// follows, its pursuit of an enemy fleet and the map's route previews.
// Members are known only by id and looked up on every use; one that is gone
// is dropped where the fleet next orders its members (speed updates and
// moves) and skipped elsewhere.
//
// All but the route previews is simulation: the same steps, walks and
// SyncRandom draws on every peer, in an order that must not change. The
// previews (m_movementBlips, m_blipTimer) are the local map's only.

#include <cstdint>
#include <vector>

#include "math/fixed.h"
#include "zorbin/llist.h"

class Blip;
class MovingObject;
class World;
class WorldObject;

// The fleet types of GetFleetComposition; the last has no fixed ships.
#define FLEET_NUM_TYPES 9

class Fleet
{
public:
    Fleet();
    ~Fleet();

    Fleet(const Fleet &) = delete;
    Fleet &operator=(const Fleet &) = delete;

    // --- composition and formation ------------------------------------------
    static void GetFleetComposition(int fleetType, int &battleships, int &subs, int &carriers);

    // Adds the slot's offset (in a formation of numShips) to the two
    // coordinates. Slots of formations of one ship or more than six add
    // nothing: that ship stands on the goal itself.
    static void GetFormationPosition(int numShips, int slot, Fixed &longitude, Fixed &latitude);

    // True beyond the map's longitudes (the far side of the date line) and
    // for a fleet without members; otherwise every formation slot around
    // the point must be sea.
    bool IsValidFleetPosition(Fixed longitude, Fixed latitude);

    // --- placement ------------------------------------------------------------
    // Every planned ship's formation slot around the point is a valid
    // placement for its type.
    bool IsValidFleetPlacement(Fixed &longitude, Fixed &latitude);
    // Makes the whole planned fleet at once (the computer player's way; no
    // command travels), charging the team's budget.
    void PlaceFleet(Fixed &longitude, Fixed &latitude);

    // --- members --------------------------------------------------------------
    bool HasMemberOfType(int type);
    bool IsAllSubs();
    bool IsIdle();
    bool IsInMotion();
    // Every member that still exists joins in, in member order.
    void FleetAction(int targetObjectId);
    // False while two consecutive members lie on opposite sides of the date
    // line.
    bool IsClearOfSeam();
    // Against a submarine: unless a carrier already hunts submarines, the
    // last carrier of the fleet starts to.
    void SwitchCarrierToAntiSub();

    // --- movement ---------------------------------------------------------------
    // Orders the fleet to a point. A point where the formation does not fit
    // in the sea is refused (with a map message for the local team only).
    // The longitude may be moved across the date line (written back).
    void MoveFleet(Fixed &longitude, Fixed &latitude, bool cancelPursuit);
    // Gives every member its formation slot around the point; with check,
    // only when the formation fits in the sea and the way there is sailable.
    void SetFormationWaypoints(Fixed longitude, Fixed latitude, bool check);
    void StopFleet();
    // An enemy territory lies within nuclear reach of the fleet (40 degrees
    // of its centre; while the victory timer runs, a target must be found).
    bool IsInNukeRange();

    // --- computer player -----------------------------------------------------------
    // One step of the computer player for this fleet.
    void RunAI();
    void RunAttackAI();
    void RunNukeAI();
    void RunSubHuntAI();
    // Nukes left on board: carriers' bomber launches and subs' launches.
    int CountNukes();
    // Some member has a target or is retaliating.
    bool IsEngaged();
    // A random spot near one of the nearest unvisited target points close
    // to an enemy territory; one SyncRandom draw and two scatter draws per try.
    bool FindAttackSpot(Fixed &longitude, Fixed &latitude);
    bool HasVisitedMarker(int index);
    // One tick: position, regrouping, speed and pursuit, route checks.
    void Update();
    bool IsAtTarget();

    // --- route previews (the local map's, never the simulation's) ------------
    // A preview towards the fleet's target unless one is under way.
    void CreateBlips();
    // A preview towards the point when it lies more than 6 degrees off,
    // paced by m_blipTimer; none while one of that kind is listed.
    void CreateBlip(Fixed longitude, Fixed latitude, int kind);
    bool HasBlipOfKind(int kind);

    // The fleet's sync-log line, in one buffer valid until the next call.
    const char *LogState();

    int m_fleetId;                 // its index in the team's fleet list
    int m_teamId;
    LList<int> m_fleetMembers;     // object ids of its ships, in placement order
    LList<int> m_memberType;       // the ship types it is to have, in placement order
    bool m_active;                 // placed on the map
    Fixed m_longitude;             // the mean of its members' positions
    Fixed m_latitude;
    Fixed m_targetLongitude;       // a coordinate of 0: no target
    Fixed m_targetLatitude;
    int m_targetNodeId;            // the node nearest the target while routing by nodes
    Fixed m_pathCheckTimer;
    bool m_crossSeamPending;       // a route check waits until the fleet is across the date line
    Fixed m_speedUpdater;
    int m_state;
    int m_aiState;                 // the computer player's; -1 untouched
    int m_targetObjectId;          // the submarine a hunting fleet chases
    bool m_pursueTarget;           // follows the enemy fleet m_targetFleet of m_targetTeam
    int m_targetTeam;
    int m_targetFleet;
    LList<int> m_visitedMarkers;
    // Presentation only, kept apart from the rest: nothing of the
    // simulation reads them, and the sync log leaves them out.
    Fixed m_blipTimer;             // paces new previews
    LList<Blip *> m_movementBlips; // owned

private:
    // Member i as a moving object; null when it is gone or does not move.
    MovingObject *GetMover(int index);
    bool FormationFitsAt(const Fixed &longitude, const Fixed &latitude);
    // Both take IsClearOfSeam's answer, which nothing between them changes.
    void UpdatePosition(bool clearOfSeam);
    void CheckRegroup(bool clearOfSeam);
    Fixed GetSpeedFactor();
    // True when it ordered a move.
    bool PursueFleet(Fleet *quarry);
    void CheckRoute();
    // The node CheckRoute heads for from the fleet's position towards
    // m_targetNodeId: the index in the world's node list, -1 for none.
    int FindRouteNode(World *world);

    // FindRouteNode's last question and answer. Nodes are only ever added
    // to a world without any, their routes and the sea never change, so the
    // same position, target node, node count and time scale (-1 once the
    // game is won) give the same answer; a fleet held up at one spot asks
    // again and again. Target node -1: none kept. For the same target node
    // from elsewhere, the answer kept is named to the search as likely.
    uint64_t m_routeMemoLongitude = 0;
    uint64_t m_routeMemoLatitude = 0;
    int m_routeMemoTargetNode = -1;
    int m_routeMemoNodeCount = 0;
    int m_routeMemoTimeScale = 0;
    int m_routeMemoNode = -1;
    // Where FindRouteNode last found each node's leg to meet land
    // (World::ChooseRouteStart's landGuesses). A fleet asks from one spot
    // after another along its way, and a leg it could not sail mostly still
    // meets land about where it did; a wrong guess costs a little time and
    // nothing else.
    std::vector<int> m_routeLandGuesses;
};

#endif
