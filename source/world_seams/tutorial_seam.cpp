/*
 * Holds the tutorial seam in use; setting null brings back the default, under which no tutorial
 * runs.
 */
#include "world_seams/tutorial_seam.h"

static TutorialSeam s_defaultTutorialSeam;
static TutorialSeam *s_tutorialSeam = &s_defaultTutorialSeam;

TutorialSeam &GetTutorialSeam()
{
    return *s_tutorialSeam;
}

void SetTutorialSeam(TutorialSeam *seam)
{
    s_tutorialSeam = seam ? seam : &s_defaultTutorialSeam;
}
