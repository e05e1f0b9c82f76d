#ifndef _included_lobby_window_h
#define _included_lobby_window_h

// The lobby: where the players of one server take team slots, pick
// territories, agree on the game options and declare themselves ready. It
// draws the world and the rules and sends requests; apart from cleaning up
// the server name on the hosting machine it changes neither.

#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"
#include "interface/game_option_control.h"

#define LOBBY_WINDOW_NAME "LOBBY"
#define LOBBY_WINDOW_WIDTH 530
#define LOBBY_WINDOW_HEIGHT 470
#define LOBBY_NUM_SLOTS 6
#define LOBBY_TEAM_ORDER_SIZE 7

class ClientToServer;
class Team;
class World;

// The pieces of the running program the lobby's windows read; each may be
// missing in a program that is starting or ending.
World *LobbyWorld();
ClientToServer *LobbyClient();
bool LobbyClientConnected();
// This instance runs the server.
bool LobbyHosting();
int LobbyOptionValue(const char *name, int fallback);

// Starts the local server, joins it from this machine's address, asks for a
// human team and creates the world. False when the server did not start
// (the server start reports why).
bool StartLocalServerAndJoin();

// Opens the chat window and the lobby above it at the bottom centre of the
// screen; the lobby is given, constructed and not yet registered.
class LobbyWindow;
void OpenLobbyAndChat(LobbyWindow *lobby);
// Makes the chat window that opens with the lobby when none is open; null
// restores the real one.
void SetChatWindowFactory(InterfaceWindow *(*factory)());

// Team ids in display order: each alliance's teams together, alliances in
// the order of their first team; unused entries -1.
void ComputeTeamOrder(World *world, int order[LOBBY_TEAM_ORDER_SIZE]);

class LobbyWindow : public InterfaceWindow
{
public:
    LobbyWindow();

    void Create() override;
    void Update() override;
    void Render(bool hasFocus) override;

    // The team shown in a slot, null for an open slot.
    Team *GetSlotTeam(int slot);

    GameOptionCopies m_optionCopies;
    float m_nextSendTime;
    int m_teamOrder[LOBBY_TEAM_ORDER_SIZE];
    int m_selectedTeamId;
    int m_gameMode;

private:
    void RenderSpectators();
    void RenderIdentity();
    void RenderModeHelp();
    void RenderStartLine();
};

class RequestAIButton : public InterfaceButton
{
public:
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
    bool IsActive() const;
};

class RequestJoinGameButton : public InterfaceButton
{
public:
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
    bool IsActive() const;
};

class AdvancedOptionsButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

class LobbyExitButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

class TeamReadyButton : public InterfaceButton
{
public:
    TeamReadyButton();
    ~TeamReadyButton() override;

    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
    // Follows the host's server name: a blank name keeps the host from
    // declaring ready.
    void CheckEnabled();

    char *m_serverNameSeen;   // owned
    bool m_enabled;
};

#endif
