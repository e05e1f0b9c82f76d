#include <iterator>

#include "tutorial_play.h"

namespace {

// Mission 2 as a new player is taught it. The game opens with the unit
// panel already on the screen (the game's windows open with it), so the
// first chapter passes on its own and the Units button, which would close
// the panel again, stays untouched. The panel's silo picks up the
// placement icon; four clicks on the land around London and Berlin build
// the silos, each far enough from the radar station and the others for
// placement to take it (the icon stays while silos are left); Next after
// the air defence lesson; then the silos shoot the submarine's two nukes
// down on their own while the player watches.
const TutorialInput kMission2[] = {
    TutorialButton("M2SelectSilo", "Side Panel", "Silo"),
    TutorialMapClick("M2PlaceSilos", -1.5f, 52.5f),
    TutorialMapClick("M2PlaceSilos", 2.0f, 47.0f),
    TutorialMapClick("M2PlaceSilos", 17.0f, 52.0f),
    TutorialMapClick("M2PlaceSilos", 12.0f, 44.0f),
    TutorialNext("M2AirDefence"),
};

} // namespace

TutorialMissionScript TutorialMission2()
{
    return { kMission2, (int)std::size(kMission2) };
}
