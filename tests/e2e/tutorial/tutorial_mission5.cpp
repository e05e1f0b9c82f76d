#include "tutorial_play.h"

#include "world/world_object.h"

namespace {

// Mission 5 as a new player is taught it: the unit panel's fleet mode, two
// fleets of three battleships and three carriers deployed west of Europe
// (the sixth ship opens the placement by itself), one fleet sent south, and
// both fleets sent at the enemy's, with the game sped up while they sail.
const TutorialInput kMission5[] = {
    // The scene closed the unit panel: the toolbar opens it again.
    TutorialButton("Mission5Start", "Toolbar", "Placement"),
    TutorialButton("Mission5Start", "Side Panel", "FleetMode"),

    // The first fleet exists once fleet mode's request came back, which the
    // chapter's own delay covers.
    TutorialButton("M5CreateFleet", "Side Panel", "BattleShip"),
    TutorialButton("M5CreateFleet", "Side Panel", "BattleShip"),
    TutorialButton("M5CreateFleet", "Side Panel", "BattleShip"),
    TutorialButton("M5CreateFleet", "Side Panel", "Carrier"),
    TutorialButton("M5CreateFleet", "Side Panel", "Carrier"),
    TutorialButton("M5CreateFleet", "Side Panel", "Carrier"),
    TutorialMapClick("M5CreateFleet", -18.0f, 51.0f),
    // The second fleet: fleet mode again, and a moment for the new fleet.
    TutorialButton("M5CreateFleet", "Side Panel", "FleetMode"),
    TutorialWait("M5CreateFleet", 1.0f),
    TutorialButton("M5CreateFleet", "Side Panel", "BattleShip"),
    TutorialButton("M5CreateFleet", "Side Panel", "BattleShip"),
    TutorialButton("M5CreateFleet", "Side Panel", "BattleShip"),
    TutorialButton("M5CreateFleet", "Side Panel", "Carrier"),
    TutorialButton("M5CreateFleet", "Side Panel", "Carrier"),
    TutorialButton("M5CreateFleet", "Side Panel", "Carrier"),
    TutorialMapClick("M5CreateFleet", -20.0f, 56.0f),

    // The fastest speed shortens the voyages ahead. A ship of the first
    // fleet selects the fleet; a right click sends it south (the last input
    // of a chapter its check leaves).
    TutorialButton("M5BattleShipInfo", "WorldStatus", "Fast"),
    TutorialUnitClick("M5BattleShipInfo", 1, TypeBattleShip, 0),
    TutorialMapClick("M5BattleShipInfo", -29.5f, 17.0f, true),

    TutorialNext("M5FleetInfo"),

    // Each fleet at one of the enemy's.
    TutorialUnitClick("M5DestroyEnemy", 1, TypeBattleShip, 0),
    TutorialMapClick("M5DestroyEnemy", -28.0f, 8.0f, true),
    TutorialUnitClick("M5DestroyEnemy", 1, TypeBattleShip, 3),
    TutorialMapClick("M5DestroyEnemy", -60.0f, 34.0f, true),

    TutorialButton("M5DestroyEnemy2", "Toolbar", "Orders"),
};

} // namespace

TutorialMissionScript TutorialMission5()
{
    TutorialMissionScript script;
    script.m_inputs = kMission5;
    script.m_count = (int)(sizeof(kMission5) / sizeof(kMission5[0]));
    return script;
}
