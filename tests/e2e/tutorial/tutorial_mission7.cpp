#include "tutorial_play.h"

TutorialMissionScript TutorialMission7()
{
    return TutorialMissionScript();
}
