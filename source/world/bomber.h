#ifndef _included_bomber_h
#define _included_bomber_h

// The long-range aircraft of air bases and carriers. In its first state it
// fires missiles at ships; in its second it carries one nuke to a point and
// launches it there. Sent at a city or a structure it goes on a nuke run:
// it flies to the point, arms once Korvex 1 allows it, launches when in
// range and ready, and turns home. Landing returns it, and a nuke it still
// carries, to its base.

#include "world/moving_object.h"

enum BomberState
{
    BomberStateMissile = 0,
    BomberStateNuke = 1
};

class Bomber : public MovingObject
{
public:
    Bomber();
    ~Bomber() override;

    // Leaving the nuke state ends a nuke run.
    void SetState(int state) override;
    Fixed GetActionRange() override;
    void Action(int targetObjectId, Fixed longitude, Fixed latitude) override;
    bool Update() override;
    void Render() override;
    void RunAI() override;
    bool UsingNukes() override;
    // A computer bomber answers a silo that fires on it with its nuke.
    void Retaliate(int attackerObjectId) override;
    int GetAttackOdds(int defenderType) override;
    int IsValidCombatTarget(int objectId) override;
    bool IsAircraft() override;
    // Abandons a nuke run into that team's land.
    void Ceasefire(int teamId) override;
    void Land(int baseObjectId) override;

    void SetNukeTarget(Fixed longitude, Fixed latitude);
    // The nuke is still on board.
    bool CarriesNuke();

    Fixed m_nukeTargetLongitude;   // 0 with the latitude: no strike pending
    Fixed m_nukeTargetLatitude;
    bool m_bombingRun;

private:
    bool InRange(const Fixed &longitude, const Fixed &latitude);
};

#endif
