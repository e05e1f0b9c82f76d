#ifndef _included_advanced_options_h
#define _included_advanced_options_h

// Every game option the lobby window itself does not show, with help for
// the option under the pointer; on the hosting machine also the join
// password, which is the server's own and no option.

#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"
#include "interface/game_option_control.h"

#define LOBBY_OPTIONS_WINDOW_NAME "Advanced Options"
#define LOBBY_OPTIONS_PASSWORD_FIELD "ServerPassword"
// The password field holds what the join request carries, within the
// fields' own limit.
#define LOBBY_OPTIONS_PASSWORD_SIZE 33

class LobbyOptionsWindow : public InterfaceWindow
{
public:
    LobbyOptionsWindow();
    ~LobbyOptionsWindow() override;

    void Create() override;
    void Update() override;
    void Render(bool hasFocus) override;

    GameOptionCopies m_optionCopies;
    float m_nextSendTime;
    int m_gameMode;
    // The password as typed; written to the hosting server's rules at every
    // keystroke and wiped when the window goes.
    char m_password[LOBBY_OPTIONS_PASSWORD_SIZE];

    // What was typed since the last send goes before the window does: a
    // number typed without ENTER reaches its copy only as the press on Close
    // ends its edit.
    void SendTypedOptions();

private:
    void LimitTerritories();
};

// Either of the window's close buttons: the typed options are sent first.
class LobbyOptionsCloseButton : public CloseButton
{
public:
    void MouseUp() override;
};

// Writes the typed password to the hosting server; the field's callback.
class ServerPasswordSetter : public WyvButton
{
public:
    void MouseUp() override;
};

#endif
