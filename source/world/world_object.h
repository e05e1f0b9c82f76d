#ifndef _included_world_object_h
#define _included_world_object_h

// The record every thing on the map shares: type, team, position, the list
// of states with their stocks and ranges, the per-team sighting arrays and
// the queue of orders. Objects refer to each other only by id and look each
// other up through the world on every use.

#include "math/fixed.h"
#include "math/vector3.h"
#include "world/radar_grid.h"
#include "zorbin/bounded_array.h"
#include "zorbin/llist.h"

enum WorldObjectType
{
    TypeInvalid = 0,
    TypeCity,
    TypeSilo,
    TypeRadarStation,
    TypeNuke,
    TypeExplosion,
    TypeSub,
    TypeBattleShip,
    TypeAirBase,
    TypeFighter,
    TypeBomber,
    TypeCarrier,
    TypeTornado,
    TypeSaucer,
    NumObjectTypes
};

// Per-team tables of an object are indexed by the world's team ids.
#define WORLD_OBJECT_TEAM_SLOTS 7

// Orders arrive from the network; an object keeps at most this many waiting
// and refuses the rest, so a flood of orders cannot grow without bound.
#define WORLD_OBJECT_MAX_QUEUED_ORDERS 256

// The text of one object's sync-log line, shared by every object.
#define WORLD_OBJECT_LOG_STATE_SIZE 10240

// Sixteen hexadecimal digits and the terminator.
#define FIXED_HEX_STRING_SIZE 17

// What IsValidCombatTarget and IsValidMovementTarget answer. The map and the
// computer players act on these numbers; they must not change.
enum CombatTargetCode
{
    TargetLevelNotReached = -3,    // the current state waits for a lower Korvex level
    TargetStockUsedUp = -2,        // queued orders already take every use left
    TargetOutOfRange = -1,
    TargetNone = 0,
    TargetAttack = 1,
    TargetLaunchNuke = 2,
    TargetLaunchFighter = 3,
    TargetLaunchBomber = 4,
    TargetLand = 5                 // an air base or carrier to land on
};

// The action range that stands for "unlimited": the largest Fixed value
// (1.7976931348623127e308). States keep it as it is at every unit scale.
inline Fixed UnlimitedActionRange()
{
    return Fixed::FromBits(0x7FEFFFFFFFFFFFF0ull);
}

class WorldObjectState
{
public:
    WorldObjectState();
    ~WorldObjectState();

    WorldObjectState(const WorldObjectState &) = delete;
    WorldObjectState &operator=(const WorldObjectState &) = delete;

    // Each is the name copied into one shared static buffer, valid until the
    // next call of any of the three.
    const char *GetReadyName() const;
    const char *GetStateName() const;
    const char *GetPreparingName() const;

    char *m_name;                  // owned
    Fixed m_timeToPrepare;
    Fixed m_timeToReload;
    Fixed m_radarRange;
    Fixed m_actionRange;
    bool m_isActionable;
    int m_numTimesPermitted;       // uses left, -1 unlimited
    int m_alertLevelPermitted;     // highest Korvex level at which it may be used
};

class ActionOrder
{
public:
    ActionOrder();

    int m_targetObjectId;          // -1 for a bare location
    Fixed m_longitude;
    Fixed m_latitude;
    bool m_pursueTarget;
};

class WorldObject
{
public:
    WorldObject();
    virtual ~WorldObject();

    WorldObject(const WorldObject &) = delete;
    WorldObject &operator=(const WorldObject &) = delete;

    void SetType(int type);
    void SetTeamId(int teamId);
    void SetPosition(Fixed longitude, Fixed latitude);
    int GetTargetObjectId() const;
    void SetTargetObjectId(int objectId);

    // Appends a state; the order of the calls fixes the state numbers that
    // orders, computer players and network commands use. Ranges are divided
    // by the unit scale, except the unlimited action range.
    void AddState(const char *name, Fixed timeToPrepare, Fixed timeToReload,
                  Fixed radarRange, Fixed actionRange, bool isActionable,
                  int numTimesPermitted, int alertLevelPermitted);

    // --- virtual operations; unit classes override single ones --------------
    // The AI timer is a synchronised draw, so every peer must construct
    // objects in the same order.
    virtual void InitialiseTimers();
    virtual Fixed GetRadarRange();
    virtual bool CanSetState(int state);
    virtual void SetState(int state);
    virtual bool IsActionable();
    virtual Fixed GetActionRange();
    virtual Fixed GetActionRangeSqd();
    // One use of the current state: reload time, stock and nuke supply.
    // Unit classes check range and target first and call this last.
    virtual void Action(int targetObjectId, Fixed longitude, Fixed latitude);
    virtual void FleetAction(int targetObjectId);
    // Hidden from every other team's radar (a submerged submarine). A
    // query: the answer changes only in the object's own update.
    virtual bool IsHiddenFrom() const;
    // One tick; true asks the world to remove the object.
    virtual bool Update();
    virtual void Render();
    virtual void RunAI();
    virtual void RenderGhost(int teamId);
    virtual Fixed GetSize();
    // Takes ownership of the order.
    virtual void RequestAction(ActionOrder *order);
    virtual bool IsActionQueueable();
    virtual void FireGun(Fixed range);
    virtual bool UsingNukes();
    virtual bool UsingGuns();
    virtual void NukeStrike();
    virtual void Retaliate(int attackerObjectId);
    virtual bool IsPinging();
    // The chance in percent that this object's weapon destroys a defender
    // of that type.
    virtual int GetAttackOdds(int defenderType);
    virtual int IsValidCombatTarget(int objectId);
    virtual int IsValidMovementTarget(Fixed longitude, Fixed latitude);
    virtual bool CanLaunchFighter();
    virtual bool CanLaunchBomber();
    virtual bool IsAircraft();
    virtual void Ceasefire(int teamId);
    virtual int CountIncomingFighters();
    // The object's sync-log line, in one shared buffer valid until the next
    // call of any object's LogState.
    virtual const char *LogState();
    // The data name of the picture drawn for that state (pictures are named,
    // never held: the simulation library draws through the drawing seam).
    virtual const char *GetBitmap(int state);

    // The current state permits a use now (stock left, Korvex level
    // reached); tells the local player when the level is not reached yet.
    bool CanAction();

    bool LaunchFighter(int targetObjectId, Fixed longitude, Fixed latitude);
    bool LaunchBomber(int targetObjectId, Fixed longitude, Fixed latitude);

    void ClearActionQueue();
    void ClearLastAction();

    // m_bitmapName with "_blur.bmp" in place of its extension: the selection
    // glow. One shared buffer, valid until the next call.
    const char *GetBlurBitmapName() const;

    static WorldObject *CreateObject(int type);
    static const char *GetName(int type);        // translated
    static const char *GetTypeName(int type);    // fixed English, for logs and sound keys
    // Asked for every object on every tick: defined here to be inlined.
    static bool IsMovingObject(int type)
    {
        switch (type) {
        case TypeNuke:
        case TypeSub:
        case TypeBattleShip:
        case TypeFighter:
        case TypeBomber:
        case TypeCarrier:
            return true;
        default:
            return false;
        }
    }

    int m_type;
    int m_teamId;
    int m_objectId;
    Fixed m_longitude;
    Fixed m_latitude;
    int m_life;
    Vector3<Fixed> m_vel;
    LList<WorldObjectState *> m_states;
    int m_currentState;
    Fixed m_stateTimer;
    // Per team slot; every tick reads and writes them with the position.
    InlineBoundedArray<bool, WORLD_OBJECT_TEAM_SLOTS> m_visible;
    InlineBoundedArray<bool, WORLD_OBJECT_TEAM_SLOTS> m_seen;
    InlineBoundedArray<Vector3<Fixed>, WORLD_OBJECT_TEAM_SLOTS> m_lastKnownPosition;
    InlineBoundedArray<Vector3<Fixed>, WORLD_OBJECT_TEAM_SLOTS> m_lastKnownVelocity;
    InlineBoundedArray<Fixed, WORLD_OBJECT_TEAM_SLOTS> m_lastSeenTime;
    InlineBoundedArray<int, WORLD_OBJECT_TEAM_SLOTS> m_lastSeenState;
    LList<ActionOrder *> m_actionQueue;
    int m_fleetId;
    int m_nukeSupply;
    Fixed m_aiTimer;
    Fixed m_aiSleepTimer;
    Fixed m_ghostFadeTime;
    int m_targetObjectId;
    bool m_isRetaliating;
    int m_numNukesInFlight;
    int m_numNukesInQueue;
    double m_nukeCountTimer;       // real time: presentation only
    int m_maxFighters;
    int m_maxBombers;
    char m_bitmapName[256];
    Fixed m_retargetTimer;
    Fixed m_previousRadarRange;    // the radius last entered into the radar grid
    // CurrentState's last answer and the state number it was found for (-1
    // none): states are only ever appended, so a number names the same state
    // for the object's whole life, and every tick asks for the radar range.
    mutable WorldObjectState *m_foundState;
    mutable int m_foundStateNumber;
    RadarGrid::CellMemo m_radarCell;   // the radar grid cell it was last found in

    // The team whose live count World::AddWorldObject raised for this object,
    // -1 when nothing was counted (gunfire, route previews, cities, objects
    // never added); the destructor lowers only that count.
    int m_countedTeamId;

    int m_lastHitByTeamId;         // the team whose weapon hit it last; -1 none

protected:
    // The sync-log line: the fields every object shares, then extraFields
    // (moving objects add their movement there), then one line per team.
    const char *FormatLogState(const char *extraFields);
    // Every 2 s of real time: the local team's nukes aimed at this object,
    // for the map display only.
    void RecountIncomingNukes();

private:
    WorldObjectState *CurrentState() const;
};

// The 64-bit pattern of the value as 16 lower-case hexadecimal digits, least
// significant digit first: the number format of the sync log, identical on
// every peer.
void FixedToHexString(char (&buffer)[FIXED_HEX_STRING_SIZE], const Fixed &value);

#endif
