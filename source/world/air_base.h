#ifndef _included_air_base_h
#define _included_air_base_h

// A structure on its team's land holding fighters and bombers, launched one
// per action at targets or map points; a bomber takes one of the base's
// nukes when there is one. Landing aircraft return to its stocks; it slowly
// rebuilds a depleted fighter stock and loses half of everything to a nuke.

#include "world/world_object.h"

enum AirBaseState
{
    AirBaseStateFighterLaunch = 0,
    AirBaseStateBomberLaunch = 1
};

class AirBase : public WorldObject
{
public:
    AirBase();
    ~AirBase() override;

    void Action(int targetObjectId, Fixed longitude, Fixed latitude) override;
    bool Update() override;
    void Render() override;
    void RunAI() override;
    // Orders beyond the current state's reach are dropped.
    void RequestAction(ActionOrder *order) override;
    bool IsActionQueueable() override;
    bool UsingNukes() override;
    void NukeStrike() override;
    int GetAttackOdds(int defenderType) override;
    int IsValidCombatTarget(int objectId) override;
    int IsValidMovementTarget(Fixed longitude, Fixed latitude) override;
    bool CanLaunchFighter() override;
    bool CanLaunchBomber() override;

    int Stock(int state) const;

    Fixed m_fighterRegenTimer;     // seconds until one more fighter

private:
    void Order(int targetObjectId, Fixed longitude, Fixed latitude);
};

// What air bases and carriers share: the launch by state, the order filter,
// the odds and target codes of what they can launch, and the row of stock
// icons. A launcher's first state launches fighters, its second bombers.
namespace AircraftLauncher {

// Launches one aircraft from the current launch state; false when nothing
// was launched (refused, reloading or not a launch state).
bool Launch(WorldObject *launcher, int targetObjectId, Fixed longitude, Fixed latitude);
bool PointInReach(WorldObject *launcher, const Fixed &longitude, const Fixed &latitude);
int GetAttackOdds(WorldObject *launcher, int defenderType);
int IsValidCombatTarget(WorldObject *launcher, int objectId);
// The queue already promises every aircraft of the current state.
bool QueueFull(WorldObject *launcher);
void RenderStock(WorldObject *launcher, float x, float y, float mirroredOffset);

}  // namespace AircraftLauncher

#endif
