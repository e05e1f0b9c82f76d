#ifndef _included_fighter_h
#define _included_fighter_h

// The short-range aircraft of air bases and carriers. It chases a target to
// where its team last saw it, circles there while it fires, flies straight
// on without a target, finds the next target within reach by itself and
// otherwise turns for the nearest own base with room. 45 degrees of fuel;
// a fighter that runs dry is lost.

#include "world/moving_object.h"

class Fighter : public MovingObject
{
public:
    Fighter();
    ~Fighter() override;

    void Action(int targetObjectId, Fixed longitude, Fixed latitude) override;
    bool Update() override;
    void Render() override;
    void RunAI() override;
    bool UsingGuns() override;
    // An own air base or carrier is a place to land.
    int IsValidCombatTarget(int objectId) override;
    bool IsAircraft() override;
    int GetAttackState() override;
    void Land(int baseObjectId) override;

private:
    // Straight on at the current heading; lost when the fuel is gone.
    void FlyOn();
};

#endif
