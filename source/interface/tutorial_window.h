#ifndef _included_tutorial_window_h
#define _included_tutorial_window_h

// The player's view of the tutorial script: a fixed panel at the bottom
// left that names the mission and its level, types the current chapter's
// message out with a ticking sound, frames the window, button or world
// object the chapter points at, and offers "Restart" and "Next" when the
// chapter allows them. Creating it begins the tutorial.
//
// "Level Select" jumps to any mission; nothing in the game opens it.

#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"
#include "wyvarn/wyv_window.h"

#define TUTORIAL_WINDOW_NAME "Tutorial"
#define TUTORIAL_WINDOW_WIDTH 450
#define TUTORIAL_WINDOW_HEIGHT 200
#define LEVEL_SELECT_NAME "Level Select"

// Characters typed per second.
#define TUTORIAL_TYPING_RATE 50
// The revealed count of a complete message.
#define TUTORIAL_REVEAL_ALL 99999

// How much of a message of length characters shows seconds after its
// chapter began: a count, TUTORIAL_REVEAL_ALL once the whole shows (at
// once for an empty message). progress, when given, receives the fraction
// typed (1 or more once complete).
int TutorialRevealedCount(double seconds, int length, double *progress = nullptr);

class TutorialWindow : public WyvWindow
{
public:
    TutorialWindow();

    void Create() override;
    void Render(bool hasFocus) override;

    // The rectangle the highlight frame surrounds (screen pixels): the
    // highlighted world object's 50 by 50 square, else the named button of
    // the named window, else the named window; false when none of them
    // exists.
    bool GetHighlightRect(float &x, float &y, float &w, float &h) const;

    // Where the window sits on a screen of that size.
    static int TopFor(int screenW, int screenH);

    bool m_revealing;   // the current message is still being typed out

private:
    void RenderTitle(int mission, const char *levelName);
    void RenderMessage(const char *message, int revealed);
    void RenderHighlight();
};

// Shown only while the current chapter offers a restart.
class TutorialRestartButton : public InterfaceButton
{
public:
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
};

// Shown only while the current chapter is left by "Next".
class TutorialNextButton : public InterfaceButton
{
public:
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
};

class TutorialChapterWindow : public InterfaceWindow
{
public:
    TutorialChapterWindow();
    void Create() override;
};

// Makes its mission current and starts it again.
class LevelChangeButton : public InterfaceButton
{
public:
    explicit LevelChangeButton(int mission) : m_mission(mission) {}
    void MouseUp() override;

    int m_mission;
};

#endif
