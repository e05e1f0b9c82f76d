#ifndef _included_gun_fire_h
#define _included_gun_fire_h

// A shell in flight. Ships and fighters never damage each other directly:
// they fire a shell that homes on its target and decides the hit when it
// arrives. Shells live in the world's own gunfire array, not among the
// objects, so no id lookup ever finds them, no team counts them and they
// keep no ghosts. The world calls Impact on arrival; a shell whose range
// runs out first vanishes without effect.

#include "world/moving_object.h"

class GunFire : public MovingObject
{
public:
    // range: how far the shell may fly, the firer's action range.
    explicit GunFire(Fixed range);
    ~GunFire() override;

    // Aim, trail and one homing step; true on arrival.
    bool Update() override;
    void Render() override;

    // The hit roll and its effects: one SyncRandom draw whenever the target
    // still exists.
    virtual void Impact();

    // One homing step; world and tick are Update's, for this tick.
    bool Advance(World *world, Fixed tick);
    // Gives the new position and its squared distance to the waypoint.
    void CalculateHomingPosition(World *world, Fixed tick, Fixed &newLongitude, Fixed &newLatitude,
                                 Fixed &newDistanceSqd);

    int m_originId;        // the unit that fired, -1 none
    Fixed m_attackOdds;    // percent chance to hit, fixed when fired
};

#endif
