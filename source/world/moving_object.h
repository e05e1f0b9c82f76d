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
    // Gives the new position and its squared distance to the waypoint.
    void CalculateNewPosition(World *world, Fixed tick, Fixed &newLongitude, Fixed &newLatitude,
                              Fixed &newDistanceSqd);
    // Blends a heading with a unit direction, share of the direction to
    // 1 - share of the heading, and divides it by its length; a heading too
    // short to have a direction becomes the unit z vector.
    static void TurnHeading(Vector3<Fixed> &heading, const Vector3<Fixed> &direction, const Fixed &share);
    // The same with all three components, for headings off the map's plane.
    static void TurnHeadingInSpace(Vector3<Fixed> &heading, const Vector3<Fixed> &direction, const Fixed &share);
    // Whether Fixed::Sqrt(squared) surely comes out above bound by more
    // than the comparisons' tolerance. False decides nothing.
    static bool IsRootSurelyAbove(const Fixed &squared, double bound);
    // Whether taking Fixed::Sqrt(stepSqd) off range surely leaves its bits
    // as they are. False decides nothing.
    static bool IsStepLostInRange(const Fixed &range, const Fixed &stepSqd);
    // Wraps the position across the date line and re-aims the waypoint.
    void CrossSeam();
    // The unit's own nearest air base or carrier with room for it; -1 for
    // anything but fighters and bombers.
    int GetClosestLandingBase();
    // An aircraft not yet landing turns to its closest base once that base
    // lies within 15 degrees of the limit of its fuel. A tool for scripted
    // flights: no rule calls it.
    void AutoLand();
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

// Every moving unit's step runs these.
inline void MovingObject::TurnHeading(Vector3<Fixed> &heading, const Vector3<Fixed> &direction,
                                      const Fixed &share)
{
    const Fixed keep = Fixed(1) - share;
    // A heading flat on the map (height exactly +0) turning towards a
    // direction as flat by a finite share stays flat: both height products
    // are zeros, at most one of them -0 (keep and share are never both
    // negative), so their sum is +0; its square adds +0 to the length and
    // +0 over the length is +0. So the flat terms alone give the same bits.
    if (heading.z.Bits() == 0 && direction.z.Bits() == 0 && share.IsFinite()) {
        heading.x = keep * heading.x + share * direction.x;
        heading.y = keep * heading.y + share * direction.y;
        const Fixed squared = heading.x * heading.x + heading.y * heading.y;
        if (squared > Fixed(0)) {
            const Fixed length = Fixed::Sqrt(squared);
            heading.x = heading.x / length;
            heading.y = heading.y / length;
        } else {
            heading = Vector3<Fixed>(Fixed(0), Fixed(0), Fixed(1));
        }
        return;
    }
    TurnHeadingInSpace(heading, direction, share);
}

// That root falls short of the true one by far less than a part in a
// thousand, so a bound grown by a hundredth and a thousandth of a degree
// covers it. NaN answers false.
inline bool MovingObject::IsRootSurelyAbove(const Fixed &squared, double bound)
{
    const double clear = bound * 1.01 + 1e-3;
    return bound >= 0.0 && squared.DoubleValue() > clear * clear;
}

// Only a range far beyond any map distance (the unlimited one) with a step
// so short that it lies below half the range's last place. NaN answers
// false.
inline bool MovingObject::IsStepLostInRange(const Fixed &range, const Fixed &stepSqd)
{
    return range.DoubleValue() >= 0x1p1000 && stepSqd.DoubleValue() < 1e12;
}

#endif
