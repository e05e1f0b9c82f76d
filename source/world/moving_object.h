#ifndef _included_moving_object_h
#define _included_moving_object_h

// Every unit that travels: ships, aircraft, nukes, the world events, shells
// and the fleets' route previews. A mover steers towards one waypoint with
// a speed and a turn rate, uses up its range as fuel, keeps a short trail,
// may be landing on an air base or carrier, and crosses the date line (the
// map's left and right edges are one meridian) by the short way.
//
// Everything that moves a unit is simulation: Fixed arithmetic in an order
// shared by every peer, which must not change. The drawing (Render,
// RenderGhost, RenderHistory) is presentation only.

#include "math/fixed.h"
#include "math/vector3.h"
#include "world/trail.h"
#include "world/world_object.h"
#include "zorbin/llist.h"

class World;

enum MovementType
{
    MovementTypeNone = 0,
    MovementTypeSea = 1,
    MovementTypeAir = 2
};

class MovingObject : public WorldObject
{
public:
    MovingObject();
    ~MovingObject() override;

    // Also divides the speed by the unit scale; unit constructors call it
    // last (nukes, shells and previews do not).
    void InitialiseTimers() override;
    // Trail, ghost timers and landing, then the base update; true asks the
    // world to remove the unit.
    bool Update() override;
    void Render() override;
    void RenderGhost(int teamId) override;
    void Retaliate(int attackerObjectId) override;
    int IsValidMovementTarget(Fixed longitude, Fixed latitude) override;
    const char *LogState() override;

    // --- operations movers add ---------------------------------------------
    // A latitude beyond +-100 is ignored. An air unit whose short way
    // crosses the date line gets the longitude moved by 360 (written back).
    virtual void SetWaypoint(Fixed &longitude, Fixed &latitude);
    // The state index the unit attacks in; -1 when it has none.
    virtual int GetAttackState();
    // No waypoint (both coordinates 0) and no target.
    virtual bool IsIdle();
    // Aircraft turn towards that base to land; nothing for other units.
    virtual void Land(int baseObjectId);
    // The common target choice within range; -1 when nothing qualifies.
    virtual int GetTarget(Fixed range);

    // Range use, one step of steering and the arrival test; true when the
    // unit has arrived or has no waypoint.
    bool MoveToWaypoint();
    // One step of steering; world and tick are the caller's, for this tick.
    void CalculateNewPosition(World *world, Fixed tick, Fixed &newLongitude, Fixed &newLatitude,
                              Fixed &newDistance);
    // Wraps the position across the date line and re-aims the waypoint.
    void CrossSeam();
    // The unit's own nearest air base or carrier with room for it; -1 for
    // anything but fighters and bombers.
    int GetClosestLandingBase();
    bool IsValidPosition(Fixed longitude, Fixed latitude);
    void ClearWaypoint();
    void SetSpeed(Fixed speed);
    // The active sonar: reveals enemy ships in range to the pinger's allies.
    void Ping();
    void RenderHistory();
    // Puts the position at the front of the trail. A trail already holding
    // m_maxHistorySize samples drops its oldest one for it; the caller's
    // trimming works as before.
    void AddTrailSample();

    Fixed m_speed;                 // degrees per second of game time
    Fixed m_turnRate;
    Trail m_positionHistory;       // newest first
    Fixed m_historyTimer;
    int m_maxHistorySize;          // -1: never trimmed
    int m_movementType;            // MovementType
    // The waypoint; a coordinate of 0 means none. The longitude may lie
    // beyond +-180 while the short way crosses the date line.
    Fixed m_targetLongitude;
    Fixed m_targetLatitude;
    Fixed m_range;                 // fuel, in degrees; the largest Fixed for no limit
    int m_targetNodeId;
    int m_landingBaseId;           // -1 none
    bool m_turning;                // a turn-about manoeuvre is under way
    Fixed m_turnProgress;          // radians turned in it so far
    // The first samples of m_positionHistory. Last, so that they do not
    // push apart the fields the tick reads.
    TrailRing m_positionRing;
};

// The range of units that need no fuel: the largest Fixed value.
Fixed UnlimitedRange();

#endif
