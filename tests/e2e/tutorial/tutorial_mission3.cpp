#include <iterator>

#include <SDL2/SDL_keycode.h>

#include "tutorial_play.h"
#include "world/world_object.h"

namespace {

// Team 1 is the player; its silos are numbered in the order they were
// built.
const int kPlayer = 1;
const int kSilo = TypeSilo;

// Mission 3 as a new player is taught it.
const TutorialInput kMission3[] = {
    // The camera flies to the enemy's land and zooms in; the player
    // waits for it to settle before picking up a radar station from the
    // unit panel (open since the game began).
    TutorialWait("Mission3Start", 3.0f),
    TutorialButton("Mission3Start", "Side Panel", "Radar"),
    // Three radar stations at the eastern edge of the player's land (at
    // 55 north the border runs near 26 east); the first two already reach
    // the enemy's silo and both air bases.
    TutorialMapClick("M3RadarPlacement", 26.5f, 48.0f),
    TutorialMapClick("M3RadarPlacement", 23.5f, 55.0f),
    TutorialWait("M3RadarPlacement", 1.0f),
    TutorialMapClick("M3RadarPlacement", 26.0f, 62.0f),
    // Four silos in the west, apart as placement wants.
    TutorialButton("M3SiloPlacement", "Side Panel", "Silo"),
    TutorialMapClick("M3SiloPlacement", 12.0f, 50.0f),
    TutorialMapClick("M3SiloPlacement", 5.0f, 49.0f),
    TutorialMapClick("M3SiloPlacement", 19.0f, 50.0f),
    TutorialMapClick("M3SiloPlacement", 9.0f, 56.0f),
    // The fastest speed of the world status window.
    TutorialButton("M3GameSpeed", "WorldStatus", "Fast"),
    // Korvex 1: a silo's state menu, its launch row, and SPACE to let go
    // of the silo the launch row selected. One silo in launch mode is
    // enough for the chapter to move on; the other three follow in the
    // next one, before their targets.
    TutorialUnitClick("M3DestroyEnemy", kPlayer, kSilo, 0, true),
    TutorialUnitStateRow("M3DestroyEnemy", kPlayer, kSilo, 0, 0),
    TutorialKey("M3DestroyEnemy", SDLK_SPACE),
    TutorialUnitClick("M3SilosTakeTime", kPlayer, kSilo, 1, true),
    TutorialUnitStateRow("M3SilosTakeTime", kPlayer, kSilo, 1, 0),
    TutorialKey("M3SilosTakeTime", SDLK_SPACE),
    TutorialUnitClick("M3SilosTakeTime", kPlayer, kSilo, 2, true),
    TutorialUnitStateRow("M3SilosTakeTime", kPlayer, kSilo, 2, 0),
    TutorialKey("M3SilosTakeTime", SDLK_SPACE),
    TutorialUnitClick("M3SilosTakeTime", kPlayer, kSilo, 3, true),
    TutorialUnitStateRow("M3SilosTakeTime", kPlayer, kSilo, 3, 0),
    TutorialKey("M3SilosTakeTime", SDLK_SPACE),
    // The unit information window in the bottom right corner covers the
    // air base at 45 east: the player closes it with the toolbar's Info.
    TutorialButton("M3SilosTakeTime", "Toolbar", "Info"),
    // Each silo selected, then its targets clicked on the map, and SPACE
    // to let it go. The first salvo goes at the enemy silo (remembered
    // object 1), which shoots nukes down; the next two at the air bases
    // (2 and 3), three hits each; a second try at the silo and a spare
    // follow in case the silo shot some down.
    TutorialUnitClick("M3SilosTakeTime", kPlayer, kSilo, 0),
    TutorialRememberedClick("M3SilosTakeTime", 1),
    TutorialRememberedClick("M3SilosTakeTime", 2),
    TutorialRememberedClick("M3SilosTakeTime", 2),
    TutorialRememberedClick("M3SilosTakeTime", 1),
    TutorialRememberedClick("M3SilosTakeTime", 3),
    TutorialKey("M3SilosTakeTime", SDLK_SPACE),
    TutorialUnitClick("M3SilosTakeTime", kPlayer, kSilo, 1),
    TutorialRememberedClick("M3SilosTakeTime", 1),
    TutorialRememberedClick("M3SilosTakeTime", 2),
    TutorialRememberedClick("M3SilosTakeTime", 2),
    TutorialRememberedClick("M3SilosTakeTime", 1),
    TutorialRememberedClick("M3SilosTakeTime", 3),
    TutorialKey("M3SilosTakeTime", SDLK_SPACE),
    TutorialUnitClick("M3SilosTakeTime", kPlayer, kSilo, 2),
    TutorialRememberedClick("M3SilosTakeTime", 1),
    TutorialRememberedClick("M3SilosTakeTime", 3),
    TutorialRememberedClick("M3SilosTakeTime", 3),
    TutorialRememberedClick("M3SilosTakeTime", 1),
    TutorialRememberedClick("M3SilosTakeTime", 2),
    TutorialKey("M3SilosTakeTime", SDLK_SPACE),
    TutorialUnitClick("M3SilosTakeTime", kPlayer, kSilo, 3),
    TutorialRememberedClick("M3SilosTakeTime", 1),
    TutorialRememberedClick("M3SilosTakeTime", 3),
    TutorialRememberedClick("M3SilosTakeTime", 3),
    TutorialRememberedClick("M3SilosTakeTime", 1),
    TutorialRememberedClick("M3SilosTakeTime", 2),
    TutorialKey("M3SilosTakeTime", SDLK_SPACE),
};

} // namespace

TutorialMissionScript TutorialMission3()
{
    return { kMission3, (int)std::size(kMission3) };
}
