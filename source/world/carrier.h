#ifndef _included_carrier_h
#define _included_carrier_h

// A fleet ship carrying a small air base: fighters in its first state,
// bombers (each taking one of its nukes) in its second, launched as an air
// base launches them. Its third state hunts submarines: a sonar ping every
// minute and depth charges on a target within 5 degrees. With both aircraft
// stocks empty it falls back to the hunt.

#include "world/moving_object.h"

enum CarrierState
{
    CarrierStateFighterLaunch = 0,
    CarrierStateBomberLaunch = 1,
    CarrierStateAntiSub = 2
};

class Carrier : public MovingObject
{
public:
    Carrier();
    ~Carrier() override;

    void Action(int targetObjectId, Fixed longitude, Fixed latitude) override;
    void FleetAction(int targetObjectId) override;
    bool Update() override;
    void Render() override;
    void RunAI() override;
    // In the launch states orders beyond the state's reach are dropped.
    void RequestAction(ActionOrder *order) override;
    bool IsActionQueueable() override;
    // A depth charge on the current target; nothing without one.
    void FireGun(Fixed range) override;
    bool UsingNukes() override;
    void Retaliate(int attackerObjectId) override;
    int GetAttackOdds(int defenderType) override;
    int IsValidCombatTarget(int objectId) override;
    int IsValidMovementTarget(Fixed longitude, Fixed latitude) override;
    bool CanLaunchFighter() override;
    bool CanLaunchBomber() override;
    int CountIncomingFighters() override;
    int GetAttackState() override;

    int Stock(int state) const;

    // One scouting fighter towards an enemy territory within reach.
    void LaunchFightersAtEnemyTerritory();

private:
    void Order(int targetObjectId, Fixed longitude, Fixed latitude);
};

#endif
