#ifndef _included_cease_fire_window_h
#define _included_cease_fire_window_h

// The cease-fire box of a team row in the alliances window and the window
// that confirms the change: only its "yes" sends the toggle.

#include "interface/diplomacy_confirm.h"

#define CEASE_FIRE_WINDOW_NAME "Cease Fire"

extern const DiplomacyConfirmKind g_ceaseFireKind;

class CeaseFireWindow : public DiplomacyConfirmWindow
{
public:
    explicit CeaseFireWindow(int teamId) : DiplomacyConfirmWindow(g_ceaseFireKind, teamId) {}
};

class RequestCeasefireButton : public DiplomacyRowButton
{
public:
    explicit RequestCeasefireButton(int row) : DiplomacyRowButton(g_ceaseFireKind, row) {}

protected:
    DiplomacyConfirmWindow *NewConfirmWindow(int teamId) override { return new CeaseFireWindow(teamId); }
};

using ConfirmCeaseFireButton = ConfirmDiplomacyButton;

#endif
