#include "tutorial_play.h"

TutorialMissionScript TutorialMission3()
{
    return TutorialMissionScript();
}
