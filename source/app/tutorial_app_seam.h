#ifndef _included_tutorial_app_seam_h
#define _included_tutorial_app_seam_h

// The rules and the menus ask about the tutorial through the tutorial seam;
// the application answers from its own tutorial.

#include "world_seams/tutorial_seam.h"

class App;

class AppTutorialSeam : public TutorialSeam
{
public:
    explicit AppTutorialSeam(App *app) : m_app(app) {}

    bool IsRunning() override;
    int GetCurrentMission() override;
    // The menus have set the game up (server, join, world): the tutorial of
    // that mission is made and kept by the application.
    void StartTutorial(int mission) override;

private:
    App *m_app;
};

#endif
