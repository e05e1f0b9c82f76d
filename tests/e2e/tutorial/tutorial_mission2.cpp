#include "tutorial_play.h"

TutorialMissionScript TutorialMission2()
{
    return TutorialMissionScript();
}
