#ifndef _included_battle_ship_h
#define _included_battle_ship_h

// The surface gun ship of the fleets. It sails with its fleet, picks its
// own targets by a fixed priority of types from Korvex 3 on, fires a shell
// every 20 seconds and calls its fleet into the attack. Outside a fleet it
// does not fight.

#include "world/moving_object.h"

class BattleShip : public MovingObject
{
public:
    BattleShip();
    ~BattleShip() override;

    // A player's order: attack that object when the team sees it.
    void Action(int targetObjectId, Fixed longitude, Fixed latitude) override;
    // The fleet's order: taken up only without a target of its own.
    void FleetAction(int targetObjectId) override;
    bool Update() override;
    void Render() override;
    // Nothing: the fleet's computer player steers battleships.
    void RunAI() override;
    bool UsingGuns() override;
    int GetAttackState() override;
    // The visible enemy within range of the best priority; among equals the
    // first in slot order. Draws no random number.
    int GetTarget(Fixed range) override;

    // Lower is preferred: submarines first, battleships last among ships.
    static int GetTargetPriority(int type);
};

#endif
