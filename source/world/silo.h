#ifndef _included_silo_h
#define _included_silo_h

// The main weapon structure. In nuke mode it launches nukes at map points,
// one every two minutes, ten in all; in air defence it shoots down nukes and
// aircraft. Switching takes the new mode's preparation time, and a silo that
// has launched is revealed to every team.

#include "world/world_object.h"

// The silo's states; the game's weapon count reads the launch state's stock.
enum SiloState
{
    SiloStateNuke = 0,
    SiloStateAirDefence = 1
};

class Silo : public WorldObject
{
public:
    Silo();

    void SetState(int state) override;
    void Action(int targetObjectId, Fixed longitude, Fixed latitude) override;
    bool Update() override;
    void Render() override;
    void RunAI() override;
    bool IsActionQueueable() override;
    bool UsingNukes() override;
    bool UsingGuns() override;
    // A blast halves the nukes left.
    void NukeStrike() override;
    int GetAttackOdds(int defenderType) override;
    int IsValidCombatTarget(int objectId) override;
    // Also drops the launches aimed at that team's land.
    void Ceasefire(int teamId) override;
    const char *GetBitmap(int state) override;

    // Picks the nearest visible enemy nuke, else bomber, else fighter within
    // range and orders the silo to fire at it.
    void AirDefense();

private:
    // The target of air defence still qualifies: it exists, the silo's team
    // sees it, the silo's guns can hit it and it is within range.
    bool CanShootAt(WorldObject *target);
    int LaunchesLeft() const;
};

#endif
