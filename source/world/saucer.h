#ifndef _included_saucer_h
#define _included_saucer_h

// The alien world event: a saucer of no team that flies to a populated city
// chosen at random, burns its people down in strikes every 20 seconds of
// game time, announces the city's end and moves on, until it finds no
// populated city and leaves. Everything it decides is simulation: Fixed
// numbers and SyncRandom draws in an order every peer shares.

#include "world/moving_object.h"

class City;

class Saucer : public MovingObject
{
public:
    Saucer();
    ~Saucer() override;

    Fixed GetActionRange() override;
    // In flight only: a new waypoint, nothing else.
    void Action(int targetObjectId, Fixed longitude, Fixed latitude) override;
    bool Update() override;
    void Render() override;

    // Flight towards a populated city, drawn at random (one draw and at most
    // twenty more while the draws find empty cities); none found: it leaves.
    void PickRandomTarget();

    Fixed m_beamSize;          // grows every attacking tick; each strike kills a tenth of it
    Fixed m_attackTimer;       // seconds of game time to the next strike
    float m_spin;              // drawing only
    bool m_leaving;            // removed at its next update
    // Index into the world's city list, -1 none. Kept apart from the
    // combat target, which every state change clears.
    int m_targetCityIndex;

private:
    City *TargetCity();
    void Strike(City *city);
};

#endif
