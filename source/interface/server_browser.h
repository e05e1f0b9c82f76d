#ifndef _included_server_browser_h
#define _included_server_browser_h

// The server browser: the game servers the metaserver client knows, on the
// internet or the local network, one row per server, filtered, sorted and
// joined from here. The browser reads the metaserver client only through
// its locked operations and works on copies of its records.

#include "interface/components/check_box.h"
#include "interface/components/drop_down_menu.h"
#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"
#include "interface/components/scroll_bar.h"
#include "interface/server_records.h"
#include "zorbin/llist.h"

class Directory;

#define SERVER_BROWSER_NAME "Server Browser"
#define SERVER_BROWSER_WIDTH 750
#define SERVER_BROWSER_HEIGHT 550
#define SERVER_BROWSER_DOUBLE_CLICK 0.4
// A placeholder row's item holding the server's name as the recent-servers
// history has it; the row shows that name wrapped.
#define PLACEHOLDER_NAME_KEY "HistoryName"

enum ServerBrowserList
{
    SERVER_LIST_ALL = 0,
    SERVER_LIST_LOBBY = 1,
    SERVER_LIST_IN_PROGRESS = 2,
    SERVER_LIST_RECENT = 3,
    SERVER_LIST_LAN = 4,
    SERVER_LIST_ENTER_IP = 5
};

class ServerBrowserWindow : public InterfaceWindow
{
public:
    ServerBrowserWindow();
    ~ServerBrowserWindow() override;

    ServerBrowserWindow(const ServerBrowserWindow &) = delete;
    ServerBrowserWindow &operator=(const ServerBrowserWindow &) = delete;

    void Create() override;
    void Update() override;
    void Render(bool hasFocus) override;

    // Filters and sorts a fresh snapshot in place (records removed from it
    // are deleted); the recent list gains placeholders for missing servers.
    void FilterList(LList<Directory *> *list);
    void SortList(LList<Directory *> *list);
    // Replaces the shown list by this one (owned from now on; null for
    // none), keeping the selected server selected when it is still shown.
    void SetServerList(LList<Directory *> *list);
    void DeleteServerList();

    // The list the browser opens on (and falls back to after the address
    // window): all games, or the LAN games when no metaserver host is set.
    static int DefaultServerList();
    // A metaserver host is set, so the internet lists can fill.
    static bool InternetListConfigured();
    // What the first row says while no list exists: a request under way, or,
    // for an internet list without a metaserver, that there is none. Null
    // while a list exists.
    const char *EmptyListPhrase() const;

    // The selected record, or null.
    Directory *GetSelectedServer();
    // Selects row index of the shown list and remembers which server it is.
    void SetSelection(int index);

    LList<Directory *> *m_serverList;   // owned with its records; null until a list exists
    double m_nextRequestTime;
    double m_nextPollTime;
    int m_selection;
    int m_numServers;
    double m_lastClickTime;
    bool m_showSinglePlayerGames;
    bool m_showDefaultNamedServers;
    int m_filter;
    int m_sortColumn;
    bool m_sortReversed;
    ScrollBar m_scrollBar;

    // The server behind m_selection, so that a rebuild that moves it finds
    // it again rather than leaving another server under the highlight.
    char m_selectedIp[256];
    int m_selectedPort;
};

class SortButton : public InterfaceButton
{
public:
    SortButton() : m_column(0) {}
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;

    int m_column;
};

class UpdateServerListDropDownMenu : public DropDownMenu
{
public:
    void SelectOption(int value) override;
};

class UpdateServerListCheckBox : public CheckBox
{
public:
    void MouseUp() override;
};

class FiltersButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

class RequestServerListButton : public InterfaceButton
{
public:
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
    // "Requesting..." while an answer is awaited and no list exists, else
    // the number of rows shown.
    void UpdateCaption();
};

class JoinGameButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

class FiltersWindow : public InterfaceWindow
{
public:
    FiltersWindow();
    void Create() override;
    void Render(bool hasFocus) override;
};

// One visible line of the browser; shows the record at its row number plus
// the scroll position.
class GameServerButton : public WyvButton
{
public:
    GameServerButton() : m_row(0) {}
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;

    int m_row;
};

// What a row shows for one record, worked out before anything is drawn.
struct ServerRowTexts
{
    char m_name[SERVER_NAME_LENGTH + 1];
    char m_gameMode[256];
    char m_mods[8192];
    char m_time[256];
    char m_teams[256];
    char m_spectators[256];
    char m_location[256];
    char m_tooltip[2048];
    int m_colour[4];
    bool m_password;
    bool m_recent;
    bool m_lan;
    int m_teamsCount;
    int m_humans;
    int m_slots;
    bool m_started;
};

// filter is the browser's list (the recent-server mark is left off in the
// recent list itself).
void BuildServerRow(const Directory *record, int filter, ServerRowTexts *out);

// The slot bar's cell k: 2 bright (a human), 1 dim (a computer team),
// 3 faint (a free lobby slot), 0 empty.
int SlotBarCell(int k, int teams, int humans, int slots, bool started);

#endif
