#ifndef _included_cease_fire_window_h
#define _included_cease_fire_window_h

// The cease-fire box of a team row in the alliances window and the window
// that confirms the change: only its "yes" sends the toggle.

#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"

#define CEASE_FIRE_WINDOW_NAME "Cease Fire"

class RequestCeasefireButton : public WyvButton
{
public:
    explicit RequestCeasefireButton(int row) : m_row(row) {}
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;

    int m_row;
};

class CeaseFireWindow : public InterfaceWindow
{
public:
    explicit CeaseFireWindow(int teamId);
    void Create() override;
    void Render(bool hasFocus) override;

    int m_teamId;
};

class ConfirmCeaseFireButton : public InterfaceButton
{
public:
    // Sends the toggle and closes the window; nothing may follow.
    void MouseUp() override;
};

#endif
