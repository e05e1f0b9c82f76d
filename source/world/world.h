#ifndef _included_world_h
#define _included_world_h

// The root of the simulation: teams, spectators, objects, cities, the game
// clock and everything else that every peer changes in the same way, once
// per lock-step update. The only member that differs between peers is
// m_myTeamId.

#include <cmath>
#include <vector>

#include "math/fixed.h"
#include "render/colour.h"
#include "math/vector3.h"
#include "zorbin/bounded_array.h"
#include "zorbin/fast_darray.h"
#include "zorbin/llist.h"
#include "world/date.h"
#include "world/node_index.h"
#include "world/radar_grid.h"
#include "world/voting_system.h"
#include "world/whiteboard.h"

class Bitmap;
class ChatMessage;
class City;
class GunFire;
class Node;
class Spectator;
class Team;
class WorldMessage;
class World;
class WorldObject;

#define WORLD_MAX_TEAMS 7
#define WORLD_NUM_ALLIANCES 6
#define WORLD_NUM_TERRITORIES 6
#define WORLD_NUM_FAMOUS_CITIES 16

// Ids 100000 to 199999 name cities: 100000 + the index in m_cities. Object
// ids run up to 99999 and then go on from 200000, so they never meet a city.
#define WORLD_CITY_ID_BASE 100000
#define WORLD_CITY_ID_END 200000

// The owner of world events (saucers); no Team carries it.
#define WORLD_EVENT_TEAM_ID 255

// How far from the map an order may point. Latitudes end at the map's edges
// plus a margin; longitudes may lie up to half a turn past the date line,
// because the map view reaches that far when it is centred on the line at
// the widest zoom, and the units bring such a point back onto the map.
#define WORLD_MAX_ORDER_LONGITUDE 360
#define WORLD_MAX_ORDER_LATITUDE 100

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

// The walk that every rule means by "in id order": the target searches,
// sonar, depth charges, air bases, carriers, bombers, tornadoes, the tick
// and GetNearestObject all visit the used slots of m_objects from the first
// slot to the last. Ids come from a running counter while freed slots are
// reused, so this is not the order of the ids; slots are handed out the same
// way on every peer, so every peer walks the same order. Rules use this
// walk, never a loop of their own, so that they cannot drift apart.
//
// The array is read afresh at every step: the body may remove the object
// it was given (by its slot), and an object added during the walk is
// visited when it lands in a slot after the current one, not when it
// reuses an earlier one.
class WorldObjectSlotWalk
{
public:
    class Iterator
    {
    public:
        Iterator(FastDArray<WorldObject *> *objects, int slot) : m_objects(objects), m_slot(slot) { SkipFree(); }

        WorldObject *operator*() const { return m_objects->GetData(m_slot); }
        Iterator &operator++() { ++m_slot; SkipFree(); return *this; }
        // Only the end of the walk is ever compared with: it moves with the
        // array when the walk makes it grow.
        bool operator!=(const Iterator &) const { return m_slot < m_objects->Size(); }

        // The slot of the current object, for removing it.
        int Slot() const { return m_slot; }

    private:
        void SkipFree()
        {
            while (m_slot < m_objects->Size() &&
                   (!m_objects->ValidIndex(m_slot) || !m_objects->GetData(m_slot))) {
                ++m_slot;
            }
        }

        FastDArray<WorldObject *> *m_objects;
        int m_slot;
    };

    explicit WorldObjectSlotWalk(FastDArray<WorldObject *> *objects) : m_objects(objects) {}
    Iterator begin() const { return Iterator(m_objects, 0); }
    Iterator end() const { return Iterator(m_objects, m_objects->Size()); }

private:
    FastDArray<WorldObject *> *m_objects;
};

// The straight legs from one start point to every travel node, each worked
// out when first asked for: how far (World::GetDistance) and whether it can
// be sailed (World::IsSailable). Only valid while the world stands still,
// such as during one search of the computer player.
class RouteLegs
{
public:
    RouteLegs(const World *world, const Fixed &fromLong, const Fixed &fromLat);

    const Fixed &FromLongitude() const { return m_fromLong; }
    const Fixed &FromLatitude() const { return m_fromLat; }
    // To node nodeIndex, which lies at (longitude, latitude).
    Fixed Distance(int nodeIndex, const Fixed &longitude, const Fixed &latitude);
    bool Sailable(int nodeIndex, const Fixed &longitude, const Fixed &latitude);

private:
    const World *m_world;
    Fixed m_fromLong;
    Fixed m_fromLat;
    std::vector<Fixed> m_distances;
    std::vector<signed char> m_sailable;   // -1 not yet known
    std::vector<bool> m_haveDistance;
};

// World::IsFriend of one team with each other team, from one walk over the
// teams: for a search that changes no team or alliance while it looks.
class FriendMemo
{
public:
    FriendMemo(World *world, int teamId);
    // Inline: the searches ask it for every city and object they look at.
    bool IsFriend(int otherTeamId);

private:
    World *m_world;
    int m_teamId;
    // The alliance of the first team of each id (as IsFriend finds it), by
    // team id + 1.
    bool m_found[WORLD_MAX_TEAMS + 1];
    int m_alliance[WORLD_MAX_TEAMS + 1];
    bool m_haveOwn;
    int m_ownAlliance;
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
    // The same look-up inlined, for the files that look fleet members up on
    // every tick; defined in world_object_lookup.h.
    inline WorldObject *FindWorldObject(int id);
    // The one test of whether an id names a city rather than an object.
    static bool IsCityId(int id) { return id >= WORLD_CITY_ID_BASE && id < WORLD_CITY_ID_END; }
    // Frees the object's slot (for reuse) and deletes the object.
    void RemoveWorldObject(int slot);
    // Every object in "id order" (see WorldObjectSlotWalk):
    //   for (WorldObject *object : world->ObjectsInSlotOrder()) ...
    WorldObjectSlotWalk ObjectsInSlotOrder() { return WorldObjectSlotWalk(&m_objects); }
    // Object types by bit, for searches that want only a few of them: one
    // bit per type, every value outside the type table shares the last.
    static const int OBJECT_TYPE_BITS = 15;
    static int ObjectTypeBitIndex(int type)
    {
        return type >= 0 && type < OBJECT_TYPE_BITS - 1 ? type : OBJECT_TYPE_BITS - 1;
    }
    static unsigned ObjectTypeBit(int type) { return 1u << ObjectTypeBitIndex(type); }
    // The slots listed under a type bit, in slot order (see
    // ForEachObjectOfTypeBit in world_object_index.h).
    const std::vector<int> &SlotsOfTypeBit(int bit) const { return m_slotsOfType[bit]; }

    Team *GetTeam(int teamId);
    Team *GetMyTeam();
    bool IsFriend(int teamA, int teamB);
    int GetTerritoryOwner(int territoryId);
    // GetTerritoryOwner of every territory, from one walk over the teams.
    void GetTerritoryOwners(int owners[WORLD_NUM_TERRITORIES]);

    int GetAlertLevel() const;
    // The level the clock shows at that date (5 at the start, 1 from the
    // thirtieth minute on); GetAlertLevel keeps its last answer.
    static int AlertLevelAt(const Date &date);
    Fixed GetTimeScaleFactor() const
    {
        // Every moving object asks on every step: inside the tick the held
        // winner answers without the game's lookup.
        if (m_tickHeld) return m_tickWinner != -1 ? Fixed(0) : Fixed(m_timeScaleFactor);
        return TimeScaleFactorOutsideTick();
    }
    // The whole part of the value; the tick sets the member itself.
    void SetTimeScaleFactor(Fixed value);
    Fixed GetUnitScaleFactor() const;

    // --- distances, sailability and sea routes (world_geometry.cpp) --------------
    // Squared distance in degrees: the shorter of the straight way and the
    // way across the date line, unless ignoreSeam. Defined here because the
    // tick asks millions of times. Most pairs lie far too close together for
    // the way across the date line to compete, and that way costs a
    // division. When its lower bound beats the straight way by far more than
    // rounding could ever make up, the straight way is the answer the full
    // comparison would give; the bound only decides whether to skip, never
    // what is returned.
    Fixed GetDistanceSqd(const Fixed &long1, const Fixed &lat1, const Fixed &long2,
                         const Fixed &lat2, bool ignoreSeam = false) const
    {
        const Fixed dx = long1 - long2;
        const Fixed dy = lat1 - lat2;
        const Fixed direct = dx * dx + dy * dy;
        if (ignoreSeam || IsSeamSurelyLongerSqd(dx, dy, direct)) return direct;
        return ShorterWithSeamSqd(long1, lat1, long2, lat2, direct);
    }
    Fixed GetDistance(const Fixed &long1, const Fixed &lat1, const Fixed &long2,
                      const Fixed &lat2, bool ignoreSeam = false) const
    {
        return Fixed::Sqrt(GetDistanceSqd(long1, lat1, long2, lat2, ignoreSeam));
    }
    // The shorter of direct and the way across the date line; a tie goes
    // across.
    Fixed ShorterWithSeamSqd(const Fixed &long1, const Fixed &lat1, const Fixed &long2,
                             const Fixed &lat2, const Fixed &direct) const;
    // True only when GetDistanceSqd (either way round) surely comes out
    // larger than distanceSqd by far more than the comparisons' tolerance:
    // a search may then pass over the pair without paying for the distance.
    // False decides nothing.
    static bool IsSurelyFartherSqd(const Fixed &long1, const Fixed &lat1, const Fixed &long2,
                                   const Fixed &lat2, const Fixed &distanceSqd)
    {
        const double dx = long1.DoubleValue() - long2.DoubleValue();
        const double dy = lat1.DoubleValue() - lat2.DoubleValue();
        // Either way round measures at least half the north-south gap
        // squared (the way across the date line has two legs), and most
        // pairs a search looks at lie far apart from north to south. A
        // longitude that is no number gives no distance at all.
        if (IsSurelyAboveSqd(dy * dy * 0.5, distanceSqd) && !std::isnan(dx)) return true;
        const double eastWest = 360.0 - (dx < 0.0 ? -dx : dx);
        double lowest = dx * dx + dy * dy;
        const double seam = SeamLowerBoundSqd(eastWest > 0.0 ? eastWest : 0.0, dy);
        if (seam < lowest) lowest = seam;
        return IsSurelyAboveSqd(lowest, distanceSqd);
    }
    // True only when the way across the date line between two points surely
    // comes out longer than directSqd, their straight way squared, by far
    // more than the comparisons' tolerance; dx and dy are the points'
    // differences. False decides nothing.
    static bool IsSeamSurelyLongerSqd(const Fixed &dx, const Fixed &dy, const Fixed &directSqd)
    {
        const double eastWest = 360.0 - std::fabs(dx.DoubleValue());
        if (!(eastWest > 0.0)) return false;
        return IsSurelyAboveSqd(SeamLowerBoundSqd(eastWest, dy.DoubleValue()), directSqd);
    }
    // The least the way across the date line can measure squared: whichever
    // side of the seam it takes, its two east-west legs add up to at least
    // eastWest (360 - |dx|) and its north-south legs to |northSouth|, and a
    // sum of two legs' squares is at least half its sum's square.
    static double SeamLowerBoundSqd(double eastWest, double northSouth)
    {
        return (eastWest * eastWest + northSouth * northSouth) * 0.5;
    }
    // Whether a lower bound of a squared way lies above distanceSqd by far
    // more than the comparisons' tolerance, allowing for its own rounding.
    static bool IsSurelyAboveSqd(double lowerBound, const Fixed &distanceSqd)
    {
        return lowerBound * (1.0 - 1e-9) - distanceSqd.DoubleValue() > 1e-6;
    }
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
    // Several calls from one start point may share its legs to the nodes
    // (the legs must have been made for the same start point).
    Fixed GetRouteDistance(const Fixed &fromLong, const Fixed &fromLat, const Fixed &toLong,
                           const Fixed &toLat, RouteLegs *legs = nullptr) const;
    // The node to sail to first on the way to node finalNode: the one a pass
    // over the nodes in id order keeps, each taken when its route plus the
    // leg to it is shorter (by the Fixed tolerance) than the best so far and
    // the leg is sailable. -1 when none; best gets the way's length
    // (MaxDistance() when none). legs as in GetRouteDistance, or null.
    // landGuesses, when given without legs, holds by node index where the
    // leg to that node last met land (TerritoryMap::IsSeaAlong's
    // landSample): read first, it makes a refused leg cheap to refuse
    // again. Only the cost depends on it, never the answer; it is kept up
    // to date here. likely, when not -1, is a node thought likely to be the
    // answer (the one of an earlier call from nearby); it too changes only
    // the cost.
    int ChooseRouteStart(const Fixed &fromLong, const Fixed &fromLat, int finalNode, RouteLegs *legs,
                         Fixed &best, std::vector<int> *landGuesses = nullptr, int likely = -1) const;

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

    // --- game start (world_start.cpp) --------------------------------------------
    // Completes the teams' territories, gives computer teams their
    // aggression, sets every team's placement budget and unit counts, and
    // picks the cities in play with their populations and radar cover. Runs
    // on every peer after the seed and the travel nodes, and in the tutorial
    // after ClearWorld; needs the app's earth data and territory map.
    void AssignCities();
    // The last step of a game start; nothing to do yet.
    void OnGameStart();
    // The whole game start in the order every peer runs it: the seed sum of
    // the teams, the travel nodes, the cities, the real-time limit, the
    // alliances' cease fire and radar sharing, the players' speeds, and
    // OnGameStart. False when the travel nodes could not be loaded.
    bool StartGame();

    // --- attack odds ------------------------------------------------------------
    static int GetAttackOdds(int attackerType, int defenderType);
    int GetAttackOdds(int attackerType, int defenderType, int attackerObjectId);

    // --- teams and spectators ---------------------------------------------------
    void AddTeam(int teamId, int teamType, int clientId);
    // The attract game's draw of a computer team's assault timer, 1350 to
    // 2250 seconds, in place of the one AddTeam made. Only in the lobby;
    // anything else is ignored.
    void DrawAttractAssaultTimer(int teamId);
    void RemoveTeam(int teamId);
    void RemoveClientTeams(int clientId, int reason);
    void ReassignTeams(int clientId);
    // Whether the client may speak for the team: the one test of every
    // command that names a team (the update dispatcher, votes, ...). A
    // command without a sender (negative client id) owns nothing.
    bool ClientOwnsTeam(int clientId, int teamId);
    // The same test for a command that names a unit: the unit's team must
    // be the client's. Cities take no orders, so no client owns one.
    bool ClientOwnsObject(int clientId, int objectId);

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

    // --- nukes, explosions and destruction (world_nukes.cpp) -----------------------
    // A nuke from the launcher's position to the point, with the launch
    // announced to the other teams (not for bombers); the nuke's id, -1 when
    // the launcher does not exist.
    int LaunchNuke(int teamId, int fromObjectId, Fixed targetLongitude, Fixed targetLatitude);
    // An explosion, and above intensity 10 the blast's damage to the units
    // and cities within intensity / 50 degrees; the explosion's id.
    int CreateExplosion(int teamId, Fixed longitude, Fixed latitude, Fixed intensity, int targetTeamId);
    // Announces a destroyed structure. attackerId names the explosion's slot
    // when fromExplosion is set, else an object.
    void ObjectDestroyed(int attackerId, int victimId, bool fromExplosion);
    // The nearest object of that type (-1 any) among the team's enemies that
    // it sees, or among itself and its friends; never one of a team it is at
    // cease fire with. -1 when none qualifies or the team does not exist.
    int GetNearestObject(int teamId, Fixed longitude, Fixed latitude, int objectType, bool enemies);
    // GetNearestObject for several types (none -1) in one walk: answers[i]
    // is what GetNearestObject gives for types[i]. At most 8 types.
    void GetNearestObjects(int teamId, Fixed longitude, Fixed latitude, const int *types, int numTypes,
                           bool enemies, int *answers);

    // --- placement (world_placement.cpp) ------------------------------------------
    // What a unit costs against the placement budget.
    static int GetUnitValue(int type);
    // Land units on the team's land, ships in its waters, each at its
    // spacing from the team's and its friends' units; aircraft anywhere.
    bool IsValidPlacement(int teamId, Fixed longitude, Fixed latitude, int type);
    // A computer team gets ten of each structure and ship at random valid
    // places drawn from the shared stream, free of its counts and budget.
    // A tool for scripted games: no rule or command calls it.
    void PlaceRandomUnits(int teamId);

    // --- commands (world_commands.cpp) --------------------------------------------
    // What the lock-step updates ask of the world; the computer player and
    // the tutorial call some of them directly. Every peer applies the same
    // checks to the received values, so a command that fails one changes
    // nothing anywhere and nobody is told. Coordinates that are not finite
    // or lie off the map (IsOrderPosition) always fail.
    static bool IsOrderPosition(const Fixed &longitude, const Fixed &latitude);
    void ObjectPlacement(int teamId, int type, Fixed longitude, Fixed latitude, int fleetId);
    void ObjectStateChange(int objectId, int state);
    void ObjectAction(int objectId, int targetObjectId, Fixed longitude, Fixed latitude, bool pursue);
    void ObjectSetWaypoint(int objectId, Fixed longitude, Fixed latitude);
    void ObjectClearActionQueue(int objectId);
    void ObjectClearLastAction(int objectId);
    void ObjectSpecialAction(int objectId, int targetObjectId, int specialAction);
    void FleetSetWaypoint(int teamId, int fleetId, Fixed longitude, Fixed latitude);
    void ToggleCeaseFire(int teamId, int otherTeamId);
    void ToggleShareRadar(int teamId, int otherTeamId);
    // mode 0 toggles, 1 only gives, -1 only takes back; a team never takes
    // a territory another team holds.
    void AssignTerritory(int territoryId, int teamId, int mode);
    void WhiteBoardAction(int teamId, int action, int pointId, Fixed longitude1, Fixed latitude1,
                          Fixed longitude2, Fixed latitude2);
    void SetAlliance(int teamId, int allianceId);
    // True only when a computer team was removed: the server frees the
    // team's slot only then, never a player's.
    bool RemoveAITeam(int teamId);

    // --- radar ----------------------------------------------------------------------
    bool IsRadarVisible(Fixed longitude, Fixed latitude, int teamId);
    // The per-tick visibility pass: who sees which object, projectile,
    // explosion and sonar ping.
    void UpdateRadar();

    // --- the tick -------------------------------------------------------------
    // One lock-step update: every peer calls it once per update it applies.
    void Update();
    // Whether the local player may ask for that speed.
    bool CanSetTimeScale(Fixed requested);
    void ObjectOutOfFuel(int objectId);
    void AlienInvasion();

    // Empties a running world in place (one last tick with every object
    // dead); teams, alliances and cities stay, cities at their start
    // populations.
    void ClearWorld();
    // The local team's nukes in flight at the object's position and its
    // launches queued there; 0 and 0 for an id that names nothing. Differs
    // between peers: presentation and tutorial only.
    void CountNukesAimedAt(int objectId, int &inFlight, int &queued);
    // The local team hit landmark cityIndex (0 to 15).
    void RecordCityNuked(int cityIndex, int teamId);
    // Appends each city's people, in list order, to populations (as the
    // game start keeps m_cityStartPopulations). No rule calls it.
    static void CopyCityPopulations(LList<City *> &cities, LList<int> &populations);

    Fixed TimeScaleFactorOutsideTick() const;
    int m_timeScaleFactor;
    // Inside the tick, the winner and the world scale below are read once
    // as the tick found them, not for every object's step.
    bool m_tickHeld = false;
    // The game's winner: only the game's own update at the tick's end
    // decides the game (GetTimeScaleFactor).
    int m_tickWinner = -1;
    // The world scale option as the tick found it: no option changes inside
    // the tick, and shells and aircraft ask for it on every step.
    Fixed m_tickUnitScale;
    // One bit per team slot in m_teams while UpdateObjects runs: no object's
    // step adds, drops or renumbers a team. 0 outside it, or when a team id is
    // outside the slots or listed twice; the objects then walk m_teams.
    unsigned m_objectStepTeamSlots = 0;
    int m_nextObjectId;
    LList<City *> m_cities;                    // not owned: the earth data owns them
    FastDArray<WorldObject *> m_objects;
    LList<Node *> m_nodes;                     // index = node id; unchanged once LoadNodes filled it
    NodeIndex m_nodeIndex;                     // the nodes LoadNodes made; empty for nodes put in by hand
    FastDArray<GunFire *> m_gunfire;           // shells and depth charges in flight
    FastDArray<WorldObject *> m_explosions;
    LList<WorldMessage *> m_messages;          // oldest first
    LList<ChatMessage *> m_chat;               // newest first, the last CHAT_HISTORY_LINES
    // Every line AddChatMessage took, those the history let go of included:
    // the interface tells new lines by it once the history stays full.
    int m_chatLinesAdded;
    LList<Team *> m_teams;                     // in the order added
    LList<Spectator *> m_spectators;
    BoundedArray<Vector3<Fixed>> m_territoryCentres;
    LList<Vector3<Fixed> *> m_aiPlacementPoints;
    LList<Vector3<Fixed> *> m_aiTargetPoints;
    LList<Vector3<Fixed> *> m_strikePositions;
    LList<int> m_cityStartPopulations;
    int m_myTeamId;
    Date m_theDate;
    // GetAlertLevel for the date it last read: the objects ask on nearly
    // every step, and the answer depends on nothing but the date.
    mutable bool m_alertHeld = false;
    mutable int m_alertDays = 0;
    mutable uint64_t m_alertSecondsBits = 0;
    mutable int m_alertLevel = 0;
    // Each team's people (Team::GetRemainingPopulation, by team id) while
    // the computer players run at the tick's end: their orders change no
    // city's people or owner. Summed on the first request of that loop.
    bool m_aiPopulationsHeld = false;
    bool m_aiPopulationsSummed = false;
    int m_aiPopulations[WORLD_MAX_TEAMS];
    RadarGrid m_radarGrid;
    VotingSystem m_votingSystem;
    BoundedArray<int> m_alertLevelStartMinute;
    BoundedArray<bool> m_firstLaunchDone;
    WhiteBoard m_whiteBoards[WORLD_MAX_TEAMS];
    bool m_famousCityNuked[WORLD_NUM_FAMOUS_CITIES];
    int m_numNukesGiven;

private:
    int ComputeTimeScaleFactor();
    void ApplySharingOptions();
    void UpdateObjects(bool tracking);
    void UpdateFleets(bool tracking);
    void UpdateGunfire();
    void UpdateExplosions();
    void UpdateMessages();
    void FadeTeamColours();
    void ReadLocalKeys();
    // IsRadarVisible for a point already placed in its radar cell.
    bool IsRadarCellVisible(int column, int row, int teamId);

    int NextObjectId();
    // Object ids leave out the city range; the index leaves it out too, so it
    // stays as long as the number of ids handed out.
    static int SlotIndexOfId(int id)
    {
        return id < WORLD_CITY_ID_BASE ? id : id - (WORLD_CITY_ID_END - WORLD_CITY_ID_BASE);
    }

    // Object id -> slot in m_objects (-1 once gone), so that a lookup costs
    // one read instead of a walk over every slot. Ids only grow and are never
    // reused; the slot is checked against the object's own id on every read.
    std::vector<int> m_objectSlots;

    // The used slots of m_objects by type bit, each list in slot order,
    // kept by AddWorldObject and RemoveWorldObject. A slot freed behind
    // their back stays listed: the walk checks each slot's object.
    void ListObjectSlot(int slot, int type);
    void UnlistObjectSlot(int slot, int type);
    std::vector<int> m_slotsOfType[OBJECT_TYPE_BITS];
};

inline bool FriendMemo::IsFriend(int otherTeamId)
{
    if (otherTeamId < -1 || otherTeamId >= WORLD_MAX_TEAMS) return m_world->IsFriend(m_teamId, otherTeamId);
    return m_haveOwn && m_found[otherTeamId + 1] && m_alliance[otherTeamId + 1] == m_ownAlliance;
}

#endif
