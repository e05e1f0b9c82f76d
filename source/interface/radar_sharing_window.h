#ifndef _included_radar_sharing_window_h
#define _included_radar_sharing_window_h

// The radar-sharing box of a team row in the alliances window and the
// window that confirms the change: only its "yes" sends the toggle, which
// the world applies on every peer; the tick follows the world's flag.

#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"

#define SHARE_RADAR_WINDOW_NAME "Share Radar"

class RequestShareRadarButton : public WyvButton
{
public:
    explicit RequestShareRadarButton(int row) : m_row(row) {}
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;

    int m_row;
};

class ShareRadarWindow : public InterfaceWindow
{
public:
    explicit ShareRadarWindow(int teamId);
    void Create() override;
    void Render(bool hasFocus) override;

    int m_teamId;
};

class ConfirmShareRadarButton : public InterfaceButton
{
public:
    // Sends the toggle and closes the window; nothing may follow.
    void MouseUp() override;
};

// The team of a row of the alliances window (the button's parent) when
// the local team may change something towards it: both exist and differ.
// -1 otherwise.
int DiplomacyRowPartner(WyvButton *button, int row);

// The small tick box both kinds of row boxes draw.
void RenderDiplomacyBox(int realX, int realY, int w, int h, bool highlighted, bool clicked, bool ticked);

// A confirmation window's heading (its flag "T" the team's name) and its
// explanation wrapped below it.
void RenderDiplomacyText(WyvWindow *window, int teamId, const char *heading, const char *explanation,
                         float headingSize);

#endif
