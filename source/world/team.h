#ifndef _included_team_h
#define _included_team_h

// One of the seven player slots: a human player's side or a computer
// player. Every peer holds identical teams; only the world's m_myTeamId says
// which one is local.

#include "math/fixed.h"
#include "render/colour.h"
#include "zorbin/bounded_array.h"
#include "zorbin/llist.h"

class Fleet;

enum TeamType
{
    TypeUnassigned = 0,
    TypeLocalPlayer = 1,
    TypeRemotePlayer = 2,
    TypeAI = 3
};

#define TEAM_NAME_SIZE 48
// The longest name a player picks for itself: what the rename field takes
// and the lobby's slot shows. A name read from the preferences is cut to it.
#define PLAYER_NAME_MAX_LENGTH 16
#define TEAM_NAME_NOT_SET "[name-not-set]"

// The most fleets a team holds. A placement names its fleet in one byte, in
// which 255 means no fleet, so no unit could ever join a fleet past 254; a
// team that asked for more would only keep empty fleets that every tick
// walks on every peer.
#define TEAM_MAX_FLEETS 255

// A sighting the computer player reacts to.
class AIEvent
{
public:
    AIEvent();

    int m_type;            // 0 ship, 1 sub, 2 aircraft over own land, 3 launch seen
    int m_objectId;
    int m_dispatchCount;
    int m_teamId;
    int m_fleetId;
    Fixed m_longitude;
    Fixed m_latitude;
};

class Team
{
public:
    Team();
    ~Team();

    Team(const Team &) = delete;
    Team &operator=(const Team &) = delete;

    void SetTeamType(int type);
    void SetTeamId(int id);
    void SetTeamName(const char *name);
    static bool IsValidName(const char *name);
    // 0 (pause), 1, 5, 10 or 20; anything else is refused and changes nothing.
    static bool IsPermittedGameSpeed(int speed);
    bool SetDesiredGameSpeed(int speed);
    const char *GetTeamName() const;
    const char *GetTeamTypeName() const;
    Colour GetTeamColour() const;

    int GetRemainingPopulation() const;
    int CountUnitsTargeting(int objectId) const;

    bool HasTerritory(int territoryId) const;
    void AddTerritory(int territoryId);
    void RemoveTerritory(int territoryId);
    void AssignRandomTerritory();

    void AddEvent(int type, int objectId, int teamId, int fleetId, Fixed longitude, Fixed latitude);
    void DeleteEvent(int index);
    // The computer player's answer to sightings: fleets sent at ships and
    // subs (at most two per ship sighting), launch sightings dropped.
    void RunFleetAI();
    AIEvent *GetEvent(int index);

    // False, with nothing made, once the team holds TEAM_MAX_FLEETS. The
    // server refuses a request for a fleet by the same test (CanCreateFleet).
    bool CreateFleet();
    bool CanCreateFleet() const;
    Fleet *GetFleet(int fleetId);

    void SetAIState(int state);
    // Keeps the computer player's aggression within 1 to 10 (0: not set),
    // so that the placement arithmetic never divides by zero.
    void SetAggression(int aggression);

    // --- computer player (team_ai.cpp) ------------------------------------
    void RunAI();
    int CountEnemyStructuresSeen();
    void CheckAIState();
    int GetNextUnitTypeToPlace();
    void PlaceUnits();
    bool CanAffordFleet(int fleetType);
    bool CanAffordAnyFleet();
    bool ComposeFleet(int fleetType);
    bool FindCityForPlacement(int type, Fixed &longitude, Fixed &latitude);
    Fixed GetDistanceToNearestOwnUnit(int cityIndex, int type);
    bool FindRemoteSpot(bool radar, Fixed &longitude, Fixed &latitude);
    bool IsClearOfOwnCities(Fixed &longitude, Fixed &latitude);
    void RunStrikeAI();
    void UpdateAIState1();
    void UpdateAIState2();

    int m_type;
    int m_clientId;
    int m_teamId;
    int m_allianceId;
    int m_randSeed;
    char m_name[TEAM_NAME_SIZE];
    bool m_nameSet;
    bool m_readyToStart;
    // Changes only through SetDesiredGameSpeed: the speed arrives from peers.
    int m_desiredGameSpeed;
    // People killed. 64-bit: every team holding a city is scaled to its
    // full start population, so the teams together hold more people than a
    // 32-bit counter can count.
    long long m_enemyKills;
    long long m_friendlyDeaths;
    long long m_collateralDamage;
    Fixed m_aiActionTimer;
    Fixed m_aiActionSpeed;
    int m_aggression;
    Fixed m_aiAssaultTimer;
    int m_enemyStructuresSeen;
    int m_maxEnemyStructuresSeen;
    BoundedArray<int> m_unitsAvailable;
    BoundedArray<int> m_unitsInPlay;
    int m_unitCredits;
    int m_numTerritories;
    LList<int> m_territories;
    int m_aiState;
    int m_aiStrikePhase;
    int m_previousAiState;
    Fixed m_aiStrikeTimer;
    Fixed m_siloLaunchTimer;
    int m_targetTeam;
    LList<Fleet *> m_fleets;
    float m_colourFade;
    LList<AIEvent *> m_aiEvents;
    BoundedArray<bool> m_ceaseFire;
    BoundedArray<bool> m_sharingRadar;

    // Set when the computer took the team over because its player left a
    // running game: only such a team goes back to the player on reconnect,
    // never a computer team the client added itself.
    bool m_awaitingRejoin;
};

#endif
