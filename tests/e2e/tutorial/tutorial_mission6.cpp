#include <iterator>

#include <SDL2/SDL_keycode.h>

#include "tutorial_play.h"
#include "world/world_object.h"

namespace {

// The carriers' depth-charge row and the submarines' launch row of their
// state menus.
const int kCarrierAntiSub = 2;
const int kSubNuke = 2;

#define CARRIERS_TO_DEPTH_CHARGES(chapter)                                                            \
    TutorialUnitClick(chapter, 1, TypeCarrier, 0, true), TutorialUnitStateRow(chapter, 1, TypeCarrier, 0, kCarrierAntiSub), \
    TutorialUnitClick(chapter, 1, TypeCarrier, 1, true), TutorialUnitStateRow(chapter, 1, TypeCarrier, 1, kCarrierAntiSub), \
    TutorialUnitClick(chapter, 1, TypeCarrier, 2, true), TutorialUnitStateRow(chapter, 1, TypeCarrier, 2, kCarrierAntiSub), \
    TutorialUnitClick(chapter, 1, TypeCarrier, 3, true), TutorialUnitStateRow(chapter, 1, TypeCarrier, 3, kCarrierAntiSub), \
    TutorialUnitClick(chapter, 1, TypeCarrier, 4, true), TutorialUnitStateRow(chapter, 1, TypeCarrier, 4, kCarrierAntiSub), \
    TutorialUnitClick(chapter, 1, TypeCarrier, 5, true), TutorialUnitStateRow(chapter, 1, TypeCarrier, 5, kCarrierAntiSub)

// Mission 6 as a new player is taught it: the territory layer on, the
// game at its fastest, six carriers and six submarines deployed from the
// side panel where the popups point, the submarines sent west towards
// China, the carriers switched to depth charges and sent over the enemy
// submarines, and, once the enemy silos launch, the submarines surfaced
// and fired at both silos, three nukes at each.
const TutorialInput kMission6[] = {
    TutorialButton("Mission6Start", "WorldStatus", "Fast"),
    TutorialButton("Mission6Start", "Toolbar", "Territory"),

    TutorialButton("Mission6SubIntro", "Toolbar", "Placement"),
    TutorialButton("Mission6SubIntro", "Side Panel", "FleetMode"),
    TutorialWait("Mission6SubIntro", 1.0f),
    TutorialButton("Mission6SubIntro", "Side Panel", "Carrier"),
    TutorialButton("Mission6SubIntro", "Side Panel", "Carrier"),
    TutorialButton("Mission6SubIntro", "Side Panel", "Carrier"),
    TutorialButton("Mission6SubIntro", "Side Panel", "Carrier"),
    TutorialButton("Mission6SubIntro", "Side Panel", "Carrier"),
    TutorialButton("Mission6SubIntro", "Side Panel", "Carrier"),
    TutorialMapClick("Mission6SubIntro", -150.0f, 50.0f),

    TutorialButton("Mission6PlaceSubs", "Side Panel", "FleetMode"),
    TutorialWait("Mission6PlaceSubs", 1.0f),
    TutorialButton("Mission6PlaceSubs", "Side Panel", "Sub"),
    TutorialButton("Mission6PlaceSubs", "Side Panel", "Sub"),
    TutorialButton("Mission6PlaceSubs", "Side Panel", "Sub"),
    TutorialButton("Mission6PlaceSubs", "Side Panel", "Sub"),
    TutorialButton("Mission6PlaceSubs", "Side Panel", "Sub"),
    TutorialButton("Mission6PlaceSubs", "Side Panel", "Sub"),
    TutorialMapClick("Mission6PlaceSubs", -160.0f, 50.0f),

    // Zoomed out until China is on the screen, then the submarines there.
    TutorialKey("M6SubInfo", SDLK_e),
    TutorialKey("M6SubInfo", SDLK_e),
    TutorialKey("M6SubInfo", SDLK_e),
    TutorialKey("M6SubInfo", SDLK_e),
    TutorialKey("M6SubInfo", SDLK_e),
    TutorialKey("M6SubInfo", SDLK_e),
    TutorialKey("M6SubInfo", SDLK_e),
    TutorialKey("M6SubInfo", SDLK_e),
    TutorialKey("M6SubInfo", SDLK_e),
    TutorialKey("M6SubInfo", SDLK_e),
    TutorialKey("M6SubInfo", SDLK_e),
    TutorialKey("M6SubInfo", SDLK_e),
    TutorialKey("M6SubInfo", SDLK_e),
    TutorialKey("M6SubInfo", SDLK_e),
    TutorialKey("M6SubInfo", SDLK_e),
    TutorialWait("M6SubInfo", 1.0f),
    TutorialUnitClick("M6SubInfo", 1, TypeSub, 0),
    TutorialMapClick("M6SubInfo", 140.0f, 30.0f, true),

    // Depth charges come with Korvex 3, a minute of game time away.
    TutorialWait("M6DestroySubs", 5.0f),
    CARRIERS_TO_DEPTH_CHARGES("M6DestroySubs"),
    TutorialUnitClick("M6DestroySubs", 1, TypeCarrier, 0),
    TutorialMapClick("M6DestroySubs", -150.0f, 43.0f, true),
    TutorialWait("M6DestroySubs", 10.0f),
    TutorialUnitClick("M6DestroySubs", 1, TypeCarrier, 0),
    TutorialMapClick("M6DestroySubs", -130.0f, 16.0f, true),

    TutorialButton("M6EnemyLaunch", "WorldStatus", "Fast"),
    TutorialUnitClick("M6EnemyLaunch", 1, TypeSub, 0, true),
    TutorialUnitStateRow("M6EnemyLaunch", 1, TypeSub, 0, kSubNuke),
    TutorialRememberedClick("M6EnemyLaunch", 1),
    TutorialRememberedClick("M6EnemyLaunch", 1),
    TutorialRememberedClick("M6EnemyLaunch", 1),
    TutorialUnitClick("M6EnemyLaunch", 1, TypeSub, 1, true),
    TutorialUnitStateRow("M6EnemyLaunch", 1, TypeSub, 1, kSubNuke),
    TutorialRememberedClick("M6EnemyLaunch", 2),
    TutorialRememberedClick("M6EnemyLaunch", 2),
    TutorialRememberedClick("M6EnemyLaunch", 2),
};

} // namespace

TutorialMissionScript TutorialMission6()
{
    return { kMission6, (int)std::size(kMission6) };
}
