#include <iterator>

#include "tutorial_play.h"

namespace {

// Mission 1 as a new player is taught it: Next through the introduction,
// a right-click on the silo and its launch row (the first), then a click
// on each enemy radar station with the silo still selected.
const TutorialInput kMission1[] = {
    TutorialNext("Start"),
    TutorialNext("Mission1Map"),
    TutorialNext("Mission1Radar"),
    TutorialNext("Mission1Silo"),
    TutorialRememberedClick("SiloFocus", 1, true),
    TutorialRememberedStateRow("SiloFocus", 1, 0),
    TutorialRememberedClick("Mission1DestroyRadar", 2),
    TutorialRememberedClick("Mission1DestroyRadar", 3),
};

// Played badly: the silo readied the same way, then every nuke into the
// North Sea, and Restart once the mission has failed.
const TutorialInput kMission1Badly[] = {
    TutorialNext("Start"),
    TutorialNext("Mission1Map"),
    TutorialNext("Mission1Radar"),
    TutorialNext("Mission1Silo"),
    TutorialRememberedClick("SiloFocus", 1, true),
    TutorialRememberedStateRow("SiloFocus", 1, 0),
    TutorialMapClick("Mission1DestroyRadar", 5.0f, 57.0f),
    TutorialMapClick("Mission1DestroyRadar", 5.0f, 57.0f),
    TutorialMapClick("Mission1DestroyRadar", 5.0f, 57.0f),
    TutorialMapClick("Mission1DestroyRadar", 5.0f, 57.0f),
    TutorialMapClick("Mission1DestroyRadar", 5.0f, 57.0f),
    TutorialMapClick("Mission1DestroyRadar", 5.0f, 57.0f),
    TutorialMapClick("Mission1DestroyRadar", 5.0f, 57.0f),
    TutorialMapClick("Mission1DestroyRadar", 5.0f, 57.0f),
    TutorialMapClick("Mission1DestroyRadar", 5.0f, 57.0f),
    TutorialMapClick("Mission1DestroyRadar", 5.0f, 57.0f),
    TutorialRestart("Mission1Failed"),
};

} // namespace

TutorialMissionScript TutorialMission1()
{
    return { kMission1, (int)std::size(kMission1) };
}

TutorialMissionScript TutorialMission1Badly()
{
    return { kMission1Badly, (int)std::size(kMission1Badly) };
}
