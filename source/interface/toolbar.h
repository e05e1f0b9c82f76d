#ifndef _included_toolbar_h
#define _included_toolbar_h

// The row of picture buttons at the bottom-right corner during a game: it
// opens and closes the game's windows, switches the map's layers and the
// white-board planning mode. A layer shows while the pointer rests on its
// button, and a click keeps it.

#include "interface/components/interface_button.h"
#include "interface/fading_window.h"

#define TOOLBAR_NAME "Toolbar"

class Toolbar : public FadingWindow
{
public:
    Toolbar();
    ~Toolbar() override;
    void Create() override;

    int m_numButtons;
};

class ToolbarButton : public InterfaceButton
{
public:
    ToolbarButton();
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void SetBitmap(const char *bitmap);

    char m_bitmap[256];
    bool m_disabled;
    bool m_active;
};

// A window of that name made for a toolbar button; the windows of other
// subsystems register theirs. Null when none is known.
typedef WyvWindow *(*ToolbarWindowFactory)();
void SetToolbarWindowFactory(const char *windowName, ToolbarWindowFactory factory);

// Opens the named window, or removes it when open.
class WindowToggleButton : public ToolbarButton
{
public:
    explicit WindowToggleButton(const char *windowName);
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;

    char m_windowName[64];
};

class PlacementWindowButton : public WindowToggleButton
{
public:
    PlacementWindowButton();
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
    void Refresh();
};

class ShowAlliancesButton : public WindowToggleButton
{
public:
    ShowAlliancesButton();
};

class ChatWindowButton : public WindowToggleButton
{
public:
    ChatWindowButton();
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    int m_seenMessages;     // the world's line count when the window was last open
    float m_blinkTimer;
};

class ScoresWindowButton : public WindowToggleButton
{
public:
    ScoresWindowButton();
};

class InfoWindowButton : public WindowToggleButton
{
public:
    InfoWindowButton();
};

class ToggleBoolButton : public ToolbarButton
{
public:
    ToggleBoolButton() : m_value(nullptr), m_previewing(false), m_suppressPreview(false) {}
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
    // The preview for a pointer inside the button or not.
    void Preview(bool pointerInside);
    bool PointerInside() const;

    bool *m_value;
    bool m_previewing;
    bool m_suppressPreview;
};

class WhiteBoardButton : public ToggleBoolButton
{
public:
    WhiteBoardButton();
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;

    bool m_showWhiteBoard;
};

// The chat lines the world has taken so far, those its history has let go
// of included (0 without a world).
int CountChatLinesAdded();
// The lines the local player may see among those taken after the first
// seenLines: the history keeps a fixed number of lines, so its own count
// stops growing once it is full.
int CountUnseenChatMessages(int seenLines);

#endif
