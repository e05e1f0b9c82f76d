#ifndef _included_diplomacy_confirm_h
#define _included_diplomacy_confirm_h

// What the diplomacy boxes of the alliances window share: a row's tick box
// that opens a confirmation window, and that window, whose "yes" alone sends
// the toggle. Each kind (cease-fire, radar sharing) is a table of its flag,
// phrases, size and request.

#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"
#include "zorbin/bounded_array.h"

class ClientToServer;
class Team;

struct DiplomacyConfirmKind
{
    const char *windowName;
    const char *title;
    int height;
    const char *yesName;
    const char *noName;
    BoundedArray<bool> Team::*flags;       // the local team's flag towards each team
    const char *headingSet, *headingClear;  // chosen from the flag as it is now
    const char *explanationSet, *explanationClear;
    float headingSize;
    void (ClientToServer::*request)(int teamId, int otherTeamId);
};

class DiplomacyConfirmWindow : public InterfaceWindow
{
public:
    DiplomacyConfirmWindow(const DiplomacyConfirmKind &kind, int teamId);
    void Create() override;
    void Render(bool hasFocus) override;

    const DiplomacyConfirmKind &m_kind;
    int m_teamId;
};

class DiplomacyRowButton : public WyvButton
{
public:
    DiplomacyRowButton(const DiplomacyConfirmKind &kind, int row) : m_kind(kind), m_row(row) {}
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;

    const DiplomacyConfirmKind &m_kind;
    int m_row;

protected:
    virtual DiplomacyConfirmWindow *NewConfirmWindow(int teamId) = 0;
};

class ConfirmDiplomacyButton : public InterfaceButton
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
