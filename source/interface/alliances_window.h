#ifndef _included_alliances_window_h
#define _included_alliances_window_h

// The alliances window: every team grouped by alliance, the ticks for
// radar sharing and cease fire between the local team and each other team,
// the two diplomacy options, one button that starts the vote fitting the
// selected team, and the open votes in which the local team may vote.
// Alliances change only by vote: the window only sends requests.

#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"

class Team;
class Vote;
class World;

#define ALLIANCES_WINDOW_NAME "Alliances"
#define ALLIANCES_MAX_ROWS 7
#define ALLIANCES_MAX_VOTE_ROWS 7

class AlliancesWindow : public InterfaceWindow
{
public:
    AlliancesWindow();

    void Create() override;
    void Update() override;
    void Render(bool hasFocus) override;

    // Rows and vote rows from the world as it is now; Update does this
    // every frame.
    void BuildRows();
    void BuildVoteRows();
    // The height for the current teams and filled vote rows.
    int WantedHeight() const;

    // The team a row shows, -1 for none.
    int RowTeamId(int row) const;

    int m_rowTeamId[ALLIANCES_MAX_ROWS];
    int m_rowVoteId[ALLIANCES_MAX_VOTE_ROWS];
    int m_selectionId;
    int m_numTeams;          // teams in the world at the last update
    int m_permitDefection;   // the options as they were when the buttons were built
    int m_radarSharing;
};

// One team row; the team it shows changes with the alliances.
class AllianceTeamButton : public WyvButton
{
public:
    explicit AllianceTeamButton(int row) : m_row(row) {}
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;

    int m_row;
};

// Starts the vote that fits the selected team: join its alliance, kick it
// from the local team's alliance, or leave that alliance.
class JoinLeaveButton : public InterfaceButton
{
public:
    // What a click would ask for; Decide fills it.
    struct Choice
    {
        const char *caption;   // phrase id; null when the button is hidden
        const char *tooltip;
        int voteType;          // 0 when a click sends nothing
        int voteData;
    };
    Choice Decide() const;

    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
};

// One open vote in which the local team may vote; a click opens its
// voting window.
class AllianceVoteButton : public WyvButton
{
public:
    explicit AllianceVoteButton(int row) : m_row(row) {}
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;

    int m_row;
};

// --- shared by the diplomacy windows ------------------------------------------------------
World *DiplomacyWorld();
// The local team, null for a spectator or outside a game.
Team *DiplomacyLocalTeam();
// The window's option values are those of a game: -1 without one.
int DiplomacyOption(const char *name);
// The translated value name of an option, "" for a value outside its list.
const char *DiplomacyOptionValueName(const char *name);

// What the world asks for when a vote concerning the local team is
// registered: the alliances window unless it is open, and a voting window
// for the vote unless one already shows it.
void OpenVoteWindows(int voteId);

#endif
