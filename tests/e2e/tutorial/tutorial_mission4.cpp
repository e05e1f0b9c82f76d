#include "tutorial_play.h"

TutorialMissionScript TutorialMission4()
{
    return TutorialMissionScript();
}
