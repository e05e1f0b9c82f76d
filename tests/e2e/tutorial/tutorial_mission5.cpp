#include "tutorial_play.h"

TutorialMissionScript TutorialMission5()
{
    return TutorialMissionScript();
}
