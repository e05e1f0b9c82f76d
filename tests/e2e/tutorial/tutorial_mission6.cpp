#include "tutorial_play.h"

TutorialMissionScript TutorialMission6()
{
    return TutorialMissionScript();
}
