#ifndef _included_team_slot_h
#define _included_team_slot_h

// What happens on and behind the lobby's team slots and world map: the
// slots themselves, the per-team options window, the rename window and the
// territory picker.

#include <cstddef>

#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"
#include "interface/components/text_button.h"
#include "world/team.h"

class Image;
class LobbyWindow;
class Team;
class World;

#define TEAM_OPTIONS_WINDOW_NAME "TeamOptions"
#define RENAME_TEAM_WINDOW_NAME "RenameTeamWindow"
// The rename field's limit, far below what a team name holds.
#define RENAME_TEAM_MAX_LENGTH PLAYER_NAME_MAX_LENGTH

// The territory whose mask is bright (red above 128) at a point of the map
// given as fractions of its width (u, from the left) and height (v, from
// the bottom edge, as the masks' rows run); the last match wins, -1 none.
int TerritoryAtPoint(Image *const masks[], int count, float u, float v);

// The text a lobby slot shows for a team: a computer team's name in its
// phrase, the phrase "dialog_joining" for another player's team whose name
// has not come, else the team's name. world is the lobby's world (its local
// team shows its name at once); the label is cut to size.
void TeamSlotLabel(const Team *team, const World *world, char *label, size_t size);

class TeamButton : public WyvButton
{
public:
    explicit TeamButton(int slot);

    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;

    // The arrow that opens the team's options, around the slot's right end.
    bool IsOnArrow(int mouseX, int mouseY, int realX, int realY) const;

    int m_slot;

private:
    LobbyWindow *Lobby() const;
};

class MiniWorldMapButton : public WyvButton
{
public:
    MiniWorldMapButton();
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    // The left press that this frame's release ends went down on this map.
    bool WasPressedHere() const;

    int m_hoverTerritory;
};

class TeamOptionsWindow : public InterfaceWindow
{
public:
    explicit TeamOptionsWindow(int teamId);
    void Create() override;
    void Update() override;

    int m_teamId;
};

class LobbyOptionsButton : public TextButton
{
public:
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    int TeamId() const;
};

class RenameButton : public LobbyOptionsButton { public: void MouseUp() override; };
class KickTeamButton : public LobbyOptionsButton { public: void MouseUp() override; };
class CancelLobbyOptionsButton : public LobbyOptionsButton { public: void MouseUp() override; };

class RequestJoinSpectatorsButton : public LobbyOptionsButton
{
public:
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
    bool IsActive() const;
};

class TeamAllianceButton : public LobbyOptionsButton
{
public:
    explicit TeamAllianceButton(int allianceId);
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;

    int m_allianceId;
};

class RenameTeamWindow : public InterfaceWindow
{
public:
    explicit RenameTeamWindow(int teamId);
    void Create() override;
    void Render(bool hasFocus) override;

    char m_name[128];     // the edited text; hides the window's name, reached as WyvWindow::m_name
    int m_targetTeamId;   // a team id; -1 the player's own name; -2 nothing to rename
};

class ApplyTeamNameButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

#endif
