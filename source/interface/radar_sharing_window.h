#ifndef _included_radar_sharing_window_h
#define _included_radar_sharing_window_h

// The radar-sharing box of a team row in the alliances window and the
// window that confirms the change: only its "yes" sends the toggle, which
// the world applies on every peer; the tick follows the world's flag.

#include "interface/diplomacy_confirm.h"

#define SHARE_RADAR_WINDOW_NAME "Share Radar"

extern const DiplomacyConfirmKind g_shareRadarKind;

class ShareRadarWindow : public DiplomacyConfirmWindow
{
public:
    explicit ShareRadarWindow(int teamId) : DiplomacyConfirmWindow(g_shareRadarKind, teamId) {}
};

class RequestShareRadarButton : public DiplomacyRowButton
{
public:
    explicit RequestShareRadarButton(int row) : DiplomacyRowButton(g_shareRadarKind, row) {}

protected:
    DiplomacyConfirmWindow *NewConfirmWindow(int teamId) override { return new ShareRadarWindow(teamId); }
};

using ConfirmShareRadarButton = ConfirmDiplomacyButton;

#endif
