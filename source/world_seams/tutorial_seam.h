#ifndef _included_tutorial_seam_h
#define _included_tutorial_seam_h

// The running tutorial, as the rules ask about it. The default: none runs.

class TutorialSeam
{
public:
    virtual ~TutorialSeam() {}

    virtual bool IsRunning() { return false; }

    // 1 to 7 while a tutorial runs.
    virtual int GetCurrentMission() { return -1; }

    // Makes and keeps the tutorial of that chapter (1 to 7) for the game the
    // menus have just set up; the application's tutorial does this. The
    // default starts none.
    virtual void StartTutorial(int chapter) { (void)chapter; }
};

TutorialSeam &GetTutorialSeam();
void SetTutorialSeam(TutorialSeam *seam);

#endif
