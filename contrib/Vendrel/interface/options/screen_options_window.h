#ifndef _included_screen_options_window_h
#define _included_screen_options_window_h

// The window in which the player chooses the display mode. It reads and
// writes the screen preferences; on "Apply" it keeps the other windows
// sensibly placed on the new screen size and asks for the display to be
// re-created, which is left to a subclass (RestartWindowManager).

#include "interface/components/drop_down_menu.h"
#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"

class ScreenOptionsWindow : public InterfaceWindow
{
public:
    ScreenOptionsWindow();

    // Re-creates the display from the saved preferences; nothing here.
    virtual void RestartWindowManager();

    void Create() override;
    void Render(bool hasFocus) override;

    // The six fields from the preferences.
    void ReadPreferences();

    int m_resolutionIndex;   // in the window manager's list; -1 when absent
    int m_windowed;
    int m_colourDepth;
    int m_refreshRate;
    int m_zDepth;
    int m_antiAlias;
};

// Choosing a resolution refills the window's "Refresh Rate" menu with that
// mode's rates.
class ScreenResDropDownMenu : public DropDownMenu
{
public:
    void SelectOption(int value) override;
};

// A menu that only opens in full-screen mode; while "Windowed" is set it
// shows the windowed-mode text instead.
class FullscreenRequiredMenu : public DropDownMenu
{
public:
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;

    bool IsFullscreenChosen();
};

class SetScreenButton : public InterfaceButton
{
public:
    // Writes the preferences, re-anchors every window to the new screen
    // size, restarts the display, saves and rebuilds the window.
    void MouseUp() override;
};

// Where a window at (*x, *y) of size w x h on an oldW x oldH screen goes on
// a newW x newH screen: a centred window stays centred, any other keeps its
// distances to its two nearest screen edges.
void ReanchorWindow(int *x, int *y, int w, int h, int oldW, int oldH, int newW, int newH);

// Sets ScreenWindowed. *switchedToWindowed becomes true when windowed is
// asked for while the display is full screen. Without save the preference
// is put back to what it was (as 1 or 0).
void SetWindowedPreference(bool windowed, bool save, bool *switchedToWindowed);

#endif
