#ifndef _included_world_h
#define _included_world_h

// The root of the simulation: teams, spectators, objects, cities, the game
// clock and everything else that every peer changes in the same way, once
// per lock-step update. The only member that differs between peers is
// m_myTeamId.

#include <vector>

#include "math/fixed.h"
#include "render/colour.h"
#include "math/vector3.h"
#include "zorbin/bounded_array.h"
#include "zorbin/fast_darray.h"
#include "zorbin/llist.h"
#include "world/date.h"
#include "world/voting_system.h"
#include "world/whiteboard.h"

class Bitmap;
class ChatMessage;
class City;
class Node;
class Spectator;
class Team;
class WorldMessage;
class WorldObject;

#define WORLD_MAX_TEAMS 7
#define WORLD_NUM_ALLIANCES 6
#define WORLD_NUM_TERRITORIES 6
#define WORLD_NUM_FAMOUS_CITIES 16

// Object ids from here on name cities: 100000 + the index in m_cities.
#define WORLD_CITY_ID_BASE 100000

// The owner of world events (saucers); no Team carries it.
#define WORLD_EVENT_TEAM_ID 255

// Draws one point of a simulated voyage (World::SimulateSailing).
typedef void (*SailingVertexCallback)(float longitude, float latitude, void *context);

// Why a client's teams are taken away (the server's reasons).
enum ClientLeaveReason
{
    LeaveReasonLeft = 0,
    LeaveReasonDropped = 1,
    LeaveReasonWrongPassword = 6,
    LeaveReasonKicked = 8
};

class World
{
public:
    World();
    ~World();

    World(const World &) = delete;
    World &operator=(const World &) = delete;

    void Init();

    // --- identities -----------------------------------------------------------
    int AddWorldObject(WorldObject *object);
    int GenerateUniqueId();
    WorldObject *GetWorldObject(int id);
    // Frees the object's slot (for reuse) and deletes the object.
    void RemoveWorldObject(int slot);

    Team *GetTeam(int teamId);
    Team *GetMyTeam();
    bool IsFriend(int teamA, int teamB);
    int GetTerritoryOwner(int territoryId);

    int GetAlertLevel() const;
    Fixed GetTimeScaleFactor() const;
    Fixed GetUnitScaleFactor() const;

    // --- distances, sailability and sea routes (world_geometry.cpp) --------------
    // Squared distance in degrees: the shorter of the straight way and the
    // way across the date line, unless ignoreSeam.
    Fixed GetDistanceSqd(const Fixed &long1, const Fixed &lat1, const Fixed &long2,
                         const Fixed &lat2, bool ignoreSeam = false) const;
    Fixed GetDistance(const Fixed &long1, const Fixed &lat1, const Fixed &long2,
                      const Fixed &lat2, bool ignoreSeam = false) const;
    // The way across the date line alone: the sum of the squares of its two
    // legs (not the square of their sum).
    Fixed GetSeamDistanceSqd(const Fixed &long1, const Fixed &lat1, const Fixed &long2,
                             const Fixed &lat2) const;
    Fixed GetSeamDistance(const Fixed &long1, const Fixed &lat1, const Fixed &long2,
                          const Fixed &lat2) const;
    // Points are (longitude, latitude, -). Moves pointA's longitude 360
    // degrees to the other side and gives where the line from pointB to it
    // meets the date line.
    void GetSeamCrossing(Vector3<Fixed> &pointA, const Vector3<Fixed> &pointB,
                         Fixed &crossLongitude, Fixed &crossLatitude) const;

    // A ship can sail the straight segment; nothing sails while the clock
    // stands still (paused or the game over).
    bool IsSailable(const Fixed &fromLong, const Fixed &fromLat, const Fixed &toLong,
                    const Fixed &toLat) const;

    // The travel nodes with their route tables and the computer player's
    // markers, from "data/earth/travel_nodes.bmp" and
    // "data/earth/ai_markers.bmp". False, logged, when a picture or the
    // territory map is missing or the nodes are already loaded; a sea graph
    // that is not connected ends the program.
    bool LoadNodes();
    bool LoadNodes(const Bitmap &travelNodes, const Bitmap &aiMarkers);

    // The nearest node from which the point is sailable, -1 when none.
    int GetClosestNode(const Fixed &longitude, const Fixed &latitude) const;
    // The length of the way by sea, MaxDistance() when there is none.
    Fixed GetRouteDistance(const Fixed &fromLong, const Fixed &fromLat, const Fixed &toLong,
                           const Fixed &toLat) const;

    // Tools that no rule calls: a steered voyage (each point handed to
    // emitVertex when given), GetClosestNode by one linear pass, a greedy
    // route length, and "nodecoverage.bmp" of where a node can be found.
    bool SimulateSailing(const Fixed &fromLong, const Fixed &fromLat, const Fixed &toLong,
                         const Fixed &toLat, SailingVertexCallback emitVertex = nullptr,
                         void *context = nullptr) const;
    int GetClosestNodeLinear(const Fixed &longitude, const Fixed &latitude) const;
    Fixed GetRouteWalkDistance(const Fixed &fromLong, const Fixed &fromLat, const Fixed &toLong,
                               const Fixed &toLat) const;
    bool WriteNodeCoverage() const;

    // No way at all: the largest double with the Fixed rounding applied.
    static Fixed MaxDistance();

    // --- attack odds ------------------------------------------------------------
    static int GetAttackOdds(int attackerType, int defenderType);
    int GetAttackOdds(int attackerType, int defenderType, int attackerObjectId);

    // --- teams and spectators ---------------------------------------------------
    void AddTeam(int teamId, int teamType, int clientId);
    void RemoveTeam(int teamId);
    void RemoveClientTeams(int clientId, int reason);
    void ReassignTeams(int clientId);

    void AddSpectator(int clientId);
    void RemoveSpectator(int clientId);
    int IsSpectating(int clientId);
    bool AmISpectating();
    Spectator *GetSpectator(int clientId);

    // --- alliances ----------------------------------------------------------------
    static Colour GetAllianceColour(int allianceId);
    static const char *GetAllianceName(int allianceId);
    int CountAllianceMembers(int allianceId);
    int FindFreeAllianceId();

    // --- chat and map messages --------------------------------------------------
    void AddChatMessage(int fromTeamId, int channel, const char *text, int messageId, bool spectator);
    bool IsChatMessageVisible(int fromTeamId, int channel, bool viewerIsSpectator);
    void AddWorldMessage(Fixed longitude, Fixed latitude, int teamId, const char *text,
                         int messageType, bool showOnInterface);
    void AddObjectMessage(int objectId, int teamId, const char *text, int messageType,
                          bool showOnInterface);

    int m_timeScaleFactor;
    int m_nextObjectId;
    LList<City *> m_cities;                    // not owned: the earth data owns them
    FastDArray<WorldObject *> m_objects;
    LList<Node *> m_nodes;                     // index = node id
    FastDArray<WorldObject *> m_gunfire;
    FastDArray<WorldObject *> m_explosions;
    LList<WorldMessage *> m_messages;          // oldest first
    LList<ChatMessage *> m_chat;               // newest first
    LList<Team *> m_teams;                     // in the order added
    LList<Spectator *> m_spectators;
    BoundedArray<Vector3<Fixed>> m_territoryCentres;
    LList<Vector3<Fixed> *> m_aiPlacementPoints;
    LList<Vector3<Fixed> *> m_aiTargetPoints;
    LList<Vector3<Fixed> *> m_strikePositions;
    LList<int> m_cityStartPopulations;
    int m_myTeamId;
    Date m_theDate;
    VotingSystem m_votingSystem;
    BoundedArray<int> m_alertLevelStartMinute;
    BoundedArray<bool> m_firstLaunchDone;
    WhiteBoard m_whiteBoards[WORLD_MAX_TEAMS];
    bool m_famousCityNuked[WORLD_NUM_FAMOUS_CITIES];
    int m_numNukesGiven;

private:
    // Object id -> slot in m_objects (-1 once gone), so that a lookup costs
    // one read instead of a walk over every slot. Ids only grow and are never
    // reused; the slot is checked against the object's own id on every read.
    std::vector<int> m_objectSlots;
};

#endif
