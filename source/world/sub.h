#ifndef _included_sub_h
#define _included_sub_h

// The submarine: a fleet ship that hides from radar while it listens with
// passive sonar, gives itself away when it pings with active sonar, fires
// shells at ships while submerged, and surfaces (its third state) to launch
// its five nukes, standing still with its fleet stopped.

#include "world/moving_object.h"

class Fleet;

class Sub : public MovingObject
{
public:
    Sub();
    ~Sub() override;

    // Entering the launch state surfaces the submarine and stops its fleet.
    void SetState(int state) override;
    void Action(int targetObjectId, Fixed longitude, Fixed latitude) override;
    void FleetAction(int targetObjectId) override;
    // The same answer for every team; it changes only in Update and
    // SetState, never by asking.
    bool IsHiddenFrom() const override;
    bool Update() override;
    void Render() override;
    void RunAI() override;
    // In the launch state an order beyond the nukes' reach is refused.
    void RequestAction(ActionOrder *order) override;
    bool IsActionQueueable() override;
    bool UsingNukes() override;
    bool UsingGuns() override;
    bool IsPinging() override;
    int GetAttackOdds(int defenderType) override;
    int IsValidCombatTarget(int objectId) override;
    int IsValidMovementTarget(Fixed longitude, Fixed latitude) override;
    int GetAttackState() override;

    // The first enemy fleet ship in reach that it may attack; null for none.
    WorldObject *FindTarget();
    // No carrier of that fleet is in the team's sight.
    bool IsSafeToAttack(Fleet *fleet);
    // Sends the submarine to a random sailable point in another team's
    // waters, drawn from the shared stream. A tool for scripted games: no
    // rule calls it. Gives up, logged, when no such water turns up.
    void SetRandomSeaWaypoint();

    bool m_isHidden;

private:
    Fleet *OwnFleet();
    int NukesLeft();
    bool SeenByOwnTeam(const WorldObject *object) const;
    // Surfaced: seen; a sonar state once prepared: hidden; while a sonar
    // state prepares, as before.
    void UpdateHiddenFlag();
};

#endif
