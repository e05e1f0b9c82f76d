#ifndef _included_tutorial_menu_h
#define _included_tutorial_menu_h

// The tutorial's chapters as the menus start them: the main menu's Tutorial
// button plays the first chapter at once for a new player and otherwise
// opens the chapter list, in which the chapters up to the one after the last
// completed are open. A chapter is a hosted game like any other: a local
// server, joined from this machine.

#include "interface/components/interface_window.h"
#include "wyvarn/wyv_button.h"

#define TUTORIAL_MENU_NAME "TutorialMenu"
#define TUTORIAL_MENU_WIDTH 250
#define TUTORIAL_MENU_HEIGHT 360
#define TUTORIAL_CHAPTERS 7
// The dialog that stays until the game's windows replace it.
#define PREPARING_GAME_NAME "Preparing Game..."

class TutorialMenu : public InterfaceWindow
{
public:
    TutorialMenu();
    void Create() override;
};

// One chapter of the list, drawn by itself: its number and its name, dim
// while locked, the next chapter to play blinking.
class TutorialModeButton : public WyvButton
{
public:
    TutorialModeButton();

    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;

    // 255 for an open chapter, 50 for a locked one, 55 during the dark half
    // of each second of the next chapter's blink (now in seconds).
    static int ChapterAlpha(int chapter, int completed, double now);

    int m_chapter;   // 1 to 7
};

// The last chapter the player has completed, from the preferences.
int CompletedTutorialChapter();

// Ends whatever runs, hosts a game for the chapter and joins it; the
// tutorial itself is made by the application's tutorial. False when the
// server could not start (which has said so).
bool StartTutorialChapter(int chapter);

// The client's listener is open: joining and hosting need it.
bool IsClientListening();
// The message for a client without its listener.
void OpenNetworkErrorMessage();
// The "Preparing Game..." dialog with that text phrase and no way to close
// it: the game's start removes it with every other window.
void OpenPreparingGameDialog(const char *textPhrase);

#endif
