#ifndef _included_server_details_h
#define _included_server_details_h

// Everything the metaserver knows of one server, with the players' scores
// once its details have arrived, kept fresh by asking again at intervals.
// The window closes itself when the server is no longer listed.

#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"
#include "interface/server_records.h"

class Directory;

class ServerDetailsWindow : public InterfaceWindow
{
public:
    ServerDetailsWindow(const char *ip, int port);
    ~ServerDetailsWindow() override;

    ServerDetailsWindow(const ServerDetailsWindow &) = delete;
    ServerDetailsWindow &operator=(const ServerDetailsWindow &) = delete;

    void Create() override;
    void Update() override;
    void Render(bool hasFocus) override;

    char m_ip[SERVER_TEXT_LENGTH + 1];
    int m_port;
    double m_nextUpdateTime;
    int m_numUpdates;
    Directory *m_details;   // owned; null until the first refresh
};

class ConnectToDetailsButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

#endif
