#ifndef _included_join_server_h
#define _included_join_server_h

// Every way of joining a game from the menus: the browser's Join button and
// rows, the server details window, the password window and the window for a
// typed address. Servers that cannot be joined are refused with a message
// that says why.

#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"
#include "interface/server_records.h"

class Directory;

#define SERVER_PASSWORD_WINDOW_NAME "ServerPass"
#define ENTER_IP_WINDOW_NAME "Enter IP Manually"
#define CANNOT_JOIN_WINDOW_NAME "Cannot Join Server"
#define JOIN_CLIENT_VERSION "1.63 LINUX"
#define SERVER_PASSWORD_LENGTH 32
#define MANUAL_IP_LENGTH 32
#define MANUAL_DEFAULT_PORT 5010

// True when a connection was started or the password window opened; false
// when the join was refused (a message window is open then). A given
// password, even an empty one, is sent as it is and never asked for.
bool JoinServer(const Directory *record, const char *password);

// This instance hosts the server at ip:port, by its public address learnt
// from the matchmaker or by its local address and listening port.
bool IsOwnServer(const char *ip, int port);

// Makes the own-server test forget the local address it asked for last.
void ResetOwnServerCache();

class ServerPasswordWindow : public InterfaceWindow
{
public:
    ServerPasswordWindow();
    // The typed secret is wiped with the window.
    ~ServerPasswordWindow() override;

    void Create() override;
    void Render(bool hasFocus) override;

    char m_password[SERVER_PASSWORD_LENGTH + 1];
    char m_ip[SERVER_TEXT_LENGTH + 1];
    int m_port;
    char m_serverName[SERVER_TEXT_LENGTH + 1];
};

class ApplyServerPasswordButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

class EnterIPManuallyWindow : public InterfaceWindow
{
public:
    EnterIPManuallyWindow();

    void Create() override;
    void Render(bool hasFocus) override;

    char m_ip[MANUAL_IP_LENGTH + 1];
    int m_port;
};

class ConnectToManualIPButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

#endif
