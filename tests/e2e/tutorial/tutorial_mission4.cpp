#include <iterator>

#include "tutorial_play.h"

#include "world/world_object.h"

namespace {

// Air bases in Europe, far enough apart to be placed, close enough to the
// enemy in Russia for a fighter's fuel.
const float kBases[3][2] = { { 26.5f, 48.0f }, { 21.0f, 53.0f }, { 15.0f, 50.0f } };

// Where the fighters scout: the place over Russia the tutorial's popup
// shows. On the way there they pass the enemy's radar station.
const float kScoutLongitude = 53.0f;
const float kScoutLatitude = 57.0f;

// Mission 4 as a new player is taught it: three air bases from the side
// panel, fighters over Russia until the enemy's three buildings are found,
// the bases switched to bombers, and bombers sent at each building until
// nothing of the enemy is left in sight. The game runs at its fastest, as a
// player speeds up through the Korvex levels.
const TutorialInput kMission4[] = {
    // The camera flies to the enemy first; the map holds still after.
    TutorialWait("Mission4Start", 3.0f),
    TutorialButton("Mission4Start", "Side Panel", "AirBase"),
    TutorialMapClick("Mission4Start", kBases[0][0], kBases[0][1]),
    TutorialMapClick("Mission4Start", kBases[1][0], kBases[1][1]),
    TutorialMapClick("Mission4Start", kBases[2][0], kBases[2][1]),

    // Fighters leave from Korvex 3 on.
    TutorialButton("M4LaunchFighters", "WorldStatus", "Fast"),
    TutorialWait("M4LaunchFighters", 6.0f),
    TutorialUnitClick("M4LaunchFighters", 1, TypeAirBase, 0),
    TutorialMapClick("M4LaunchFighters", kScoutLongitude, kScoutLatitude),
    TutorialMapClick("M4LaunchFighters", kScoutLongitude, kScoutLatitude),
    TutorialUnitClick("M4LaunchFighters", 1, TypeAirBase, 1),
    TutorialMapClick("M4LaunchFighters", kScoutLongitude, kScoutLatitude),
    TutorialMapClick("M4LaunchFighters", kScoutLongitude, kScoutLatitude),
    TutorialUnitClick("M4LaunchFighters", 1, TypeAirBase, 2),
    TutorialMapClick("M4LaunchFighters", kScoutLongitude, kScoutLatitude),

    TutorialButton("M4Radar", "Toolbar", "Radar"),

    // A selected unit takes a right-click as a move, not as the call for
    // its state menu: the base still selected, and each base the bomber
    // row selects, is let go of by a click on it first.
    TutorialUnitClick("M4LaunchBombers", 1, TypeAirBase, 2),
    TutorialUnitClick("M4LaunchBombers", 1, TypeAirBase, 0, true),
    TutorialUnitStateRow("M4LaunchBombers", 1, TypeAirBase, 0, 1),
    TutorialUnitClick("M4LaunchBombers", 1, TypeAirBase, 0),
    TutorialUnitClick("M4LaunchBombers", 1, TypeAirBase, 1, true),
    TutorialUnitStateRow("M4LaunchBombers", 1, TypeAirBase, 1, 1),
    TutorialUnitClick("M4LaunchBombers", 1, TypeAirBase, 1),
    TutorialUnitClick("M4LaunchBombers", 1, TypeAirBase, 2, true),
    TutorialUnitStateRow("M4LaunchBombers", 1, TypeAirBase, 2, 1),
    // The scouts roam near the enemy's buildings until their fuel runs out,
    // and a click there could pick a fighter instead of a building.
    TutorialWait("M4LaunchBombers", 10.0f),
    // Each base sends three bombers, one every reload: the radar station
    // falls to one nuke, an air base to two; the spares stand in for a
    // bomber that never gets there.
    TutorialUnitClick("M4LaunchBombers", 1, TypeAirBase, 0),
    TutorialRememberedClick("M4LaunchBombers", 1),
    TutorialRememberedClick("M4LaunchBombers", 2),
    TutorialRememberedClick("M4LaunchBombers", 2),
    TutorialUnitClick("M4LaunchBombers", 1, TypeAirBase, 1),
    TutorialRememberedClick("M4LaunchBombers", 2),
    TutorialRememberedClick("M4LaunchBombers", 3),
    TutorialRememberedClick("M4LaunchBombers", 2),
    TutorialUnitClick("M4LaunchBombers", 1, TypeAirBase, 2),
    TutorialRememberedClick("M4LaunchBombers", 3),
    TutorialRememberedClick("M4LaunchBombers", 3),
    TutorialRememberedClick("M4LaunchBombers", 3),
};

} // namespace

TutorialMissionScript TutorialMission4()
{
    return { kMission4, (int)std::size(kMission4) };
}
