/*
 * Answers the tutorial seam from the application: the tutorial runs while the application holds
 * one, and the mission reads -1 otherwise.
 */
#include "app/tutorial_app_seam.h"

#include "app/app.h"
#include "app/tutorial.h"

bool AppTutorialSeam::IsRunning()
{
    return m_app->GetTutorial() != nullptr;
}

int AppTutorialSeam::GetCurrentMission()
{
    Tutorial *tutorial = m_app->GetTutorial();
    return tutorial ? tutorial->GetCurrentMission() : -1;
}

void AppTutorialSeam::StartTutorial(int mission)
{
    m_app->StartTutorial(mission);
}
