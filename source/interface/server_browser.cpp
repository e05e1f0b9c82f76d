/*
 * Shows the game servers known to the metaserver client as a sortable, filterable list of rows and
 * lets the player join one. The browser polls the metaserver on each update and rebuilds only when
 * the server count changes. A rebuild copies the records, filters them, sorts them and then hands
 * the result to SetServerList, which owns it from then on. Sort buttons, the list menu and the
 * filter check boxes force a rebuild by setting m_numServers to -1, so that the next poll sees a
 * different count. The filters window binds its check boxes to the browser's own flags and closes
 * itself once the browser is gone.
 */
#include "interface/server_browser.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "app/app.h"
#include "misc/language_table.h"
#include "app/game_history.h"
#include "interface/components/interface_clock.h"
#include "interface/components/inverted_box.h"
#include "interface/join_server.h"
#include "math/random_number.h"
#include "metaserver/metaserver.h"
#include "network/client_to_server.h"
#include "render/renderer.h"
#include "wyvarn/wyvarn.h"
#include "zorbin/directory.h"

namespace {

ServerBrowserWindow *FindBrowser()
{
    // Returns null when no window has the browser's name, or when the window with that name is not
    // a ServerBrowserWindow.
    return dynamic_cast<ServerBrowserWindow *>(WyvGetWindow(SERVER_BROWSER_NAME));
}

void DeleteList(LList<Directory *> *list)
{
    // Deletes every record before the list itself, because the list holds owning pointers. A null
    // list is accepted, so the browser's empty state can be passed straight in.
    if (!list) return;
    for (int i = 0; i < list->Size(); ++i) delete list->GetData(i);
    delete list;
}

bool RecordIsServer(const Directory *record, const char *ip, int port)
{
    char address[SERVER_TEXT_LENGTH + 1];
    // A record that lacks an address string never matches. The port must also match, so two
    // servers at one address stay apart.
    return RecordString(record, "da", address, sizeof(address)) && strcmp(address, ip) == 0 &&
           RecordInt(record, "db", -1) == port;
}

bool IsDefaultName(const Directory *record)
{
    char name[SERVER_NAME_LENGTH + 1];
    RecordString(record, "dg", name, sizeof(name));
    // Treats a server as default-named when its name matches, ignoring case, either the built-in
    // default or the translated new-server caption.
    return strcasecmp(name, SERVER_DEFAULT_NAME) == 0 ||
           strcasecmp(name, BrowserPhrase("gameoption_New_Game_Server")) == 0;
}

// A row standing for a recent server the metaserver no longer lists.
Directory *MakePlaceholder(const GameHistoryEntry *entry)
{
    char address[sizeof(entry->m_address)];
    snprintf(address, sizeof(address), "%s", entry->m_address);
    char *colon = strrchr(address, ':');
    if (!colon) return nullptr;
    *colon = '\0';
    const int port = (int)strtol(colon + 1, nullptr, 10);

    char name[SERVER_NAME_LENGTH + 1];
    // The shown name is the history name wrapped in the not-responding phrase and cut to the
    // buffer's size.
    PhraseWithFlag("dialog_server_name_not_responding", 'S', entry->m_name, name, sizeof(name));
    Directory *record = new Directory();
    record->CreateData("dg", name);
    // The name as the history holds it, for a join to store back: the shown
    // name would come back wrapped once more at every join.
    record->CreateData(PLACEHOLDER_NAME_KEY, entry->m_name);
    record->CreateData("da", address);
    record->CreateData("db", port);
    record->CreateData("dh", "Korvex");
    record->CreateData("di", "unknown");
    for (const char *key : { "dj", "dk", "dl", "dm", "dn", "dw", "dx", "dv" }) record->CreateData(key, (unsigned char)0);
    return record;
}

}  // namespace

// --- the window ---------------------------------------------------------------------

ServerBrowserWindow::ServerBrowserWindow()
    : InterfaceWindow(SERVER_BROWSER_NAME, "dialog_server_browser", true),
      m_serverList(nullptr),
      m_nextRequestTime(0.0),
      m_nextPollTime(0.0),
      m_selection(-1),
      m_numServers(0),
      m_lastClickTime(0.0),
      m_showSinglePlayerGames(true),
      m_showDefaultNamedServers(true),
      m_filter(DefaultServerList()),
      m_sortColumn(0),
      m_sortReversed(false),
      m_scrollBar(this),
      m_selectedPort(-1)
{
    // The empty address with port -1 means no server is remembered, so SetServerList restores no
    // highlight.
    m_selectedIp[0] = '\0';
    SetSize(SERVER_BROWSER_WIDTH, SERVER_BROWSER_HEIGHT);
    // Asks for the list at once rather than waiting for the first update, and starts
    // identification when a client-to-server link exists.
    MetaServer_RequestServerList();
    if (g_app && g_app->m_clientToServer) g_app->m_clientToServer->StartIdentifying();
}

ServerBrowserWindow::~ServerBrowserWindow()
{
    DeleteServerList();
}

void ServerBrowserWindow::DeleteServerList()
{
    DeleteList(m_serverList);
    m_serverList = nullptr;
}

void ServerBrowserWindow::Create()
{
    InterfaceWindow::Create();

    const int boxX = 10;
    const int boxY = 40;
    const int boxW = m_w - 20;
    const int boxH = m_h - 80;
    InvertedBox *box = new InvertedBox();
    box->SetProperties("Invert", boxX, boxY, boxW, boxH, " ", " ", false, false);
    RegisterButton(box);

    struct Head { const char *name; const char *caption; int x; int w; int column; };
    const int teamsX = m_w - 110;
    const int timeX = teamsX - 115;
    const int modsX = timeX - 115;
    const int modeX = modsX - 110;
    // For a 750-wide window the columns start at 300, 410, 525 and 640, which leaves the name
    // column 285 wide. The last field is the sort column each header passes to ServerSortKey.
    const Head heads[] = {
        { "Server Name", "dialog_server_browser_server_name", 10, modeX - 5 - 10, 1 },
        { "Game Mode", "dialog_server_browser_game_mode", modeX, 105, 2 },
        { "MODs", "dialog_server_browser_mods", modsX, 110, 3 },
        { "Time", "dialog_server_browser_time", timeX, 110, 4 },
        { "Teams", "dialog_server_browser_teams", teamsX, 100, 6 },
    };
    for (const Head &head : heads) {
        SortButton *button = new SortButton();
        button->SetProperties(head.name, head.x, 22, head.w, 18, head.caption, " ", true, false);
        button->m_column = head.column;
        RegisterButton(button);
    }

    // One row for every 16 pixels of the box. At the default height of 550 the box is 470 tall,
    // which gives 29 rows, spaced 16 apart from y 45.
    const int rows = (int)(boxH * 0.0625);
    for (int row = 0; row < rows; ++row) {
        char name[32];
        snprintf(name, sizeof(name), "Server%d", row);
        GameServerButton *button = new GameServerButton();
        button->SetProperties(name, boxX + 5, 45 + 16 * row, boxW - 30, 14, " ", " ", false, false);
        button->m_row = row;
        RegisterButton(button);
    }

    // The scroll bar counts the list's size plus two rows, or zero with no list, the same as
    // SetServerList does.
    const int listRows = m_serverList && m_serverList->Size() > 0 ? m_serverList->Size() + 2 : 0;
    m_scrollBar.Create("scrollbar", boxX + boxW - 20, boxY, 20, boxH, listRows, rows, 1);

    UpdateServerListDropDownMenu *menu = new UpdateServerListDropDownMenu();
    menu->SetProperties("List", 10, m_h - 30, 170, 20, "dialog_server_browser_list", " ", true, false);
    menu->AddOption("dialog_filter_all_games", SERVER_LIST_ALL, true);
    menu->AddOption("dialog_filter_games_in_lobby", SERVER_LIST_LOBBY, true);
    menu->AddOption("dialog_filter_games_in_progress", SERVER_LIST_IN_PROGRESS, true);
    menu->AddOption("dialog_filter_recent_servers", SERVER_LIST_RECENT, true);
    menu->AddOption("dialog_filter_lan_games", SERVER_LIST_LAN, true);
    menu->AddOption("dialog_filter_enter_ip_manually", SERVER_LIST_ENTER_IP, true);
    RegisterButton(menu);
    menu->RegisterInt(&m_filter);

    FiltersButton *filters = new FiltersButton();
    filters->SetProperties("Filters", 190, m_h - 30, 110, 20, "dialog_filters", " ", true, false);
    RegisterButton(filters);
    RequestServerListButton *refresh = new RequestServerListButton();
    refresh->SetProperties("Refresh", m_w - 360, m_h - 30, 110, 20, "dialog_requesting", " ", true, false);
    RegisterButton(refresh);
    JoinGameButton *join = new JoinGameButton();
    join->SetProperties("Join", m_w - 240, m_h - 30, 110, 20, "dialog_join", " ", true, false);
    RegisterButton(join);
    CloseButton *close = new CloseButton();
    close->SetProperties("Close", m_w - 120, m_h - 30, 110, 20, "dialog_close", " ", true, false);
    RegisterButton(close);
}

void ServerBrowserWindow::Update()
{
    // Choosing the enter-IP option opens the address window and moves the menu back to the default
    // list. Going through the menu's SelectOption also forces a rebuild.
    if (m_filter == SERVER_LIST_ENTER_IP) {
        m_filter = DefaultServerList();
        if (DropDownMenu *menu = dynamic_cast<DropDownMenu *>(GetButton("List"))) menu->SelectOption(m_filter);
        WyvRegisterWindow(new EnterIPManuallyWindow(), this);
    }

    const double now = InterfaceTime();
    MetaServer_PurgeServerList();

    if (now > m_nextPollTime) {
        const bool lan = m_filter == SERVER_LIST_LAN;
        const int count = MetaServer_GetNumServers(!lan, lan);
        // When the count is unchanged the poll time is not advanced, so the count is checked again
        // on the very next update.
        if (count != m_numServers) {
            // The two flags are always opposite, chosen by whether the LAN list is shown.
            LList<Directory *> *list = MetaServer_GetServerList(!lan, lan, -1);
            if (list) {
                m_numServers = list->Size();
                FilterList(list);
                SortList(list);
            } else {
                m_numServers = 0;
            }
            // A null snapshot is passed on too, so the shown list is cleared and the count becomes
            // 0.
            SetServerList(list);
            m_nextPollTime = now + 1.0;
        }
    }

    if (now > m_nextRequestTime) {
        int ttl = MetaServer_GetServerTTL();
        // The TTL is kept at 10 or more. The next request comes about a third of it later, so a
        // TTL of 30 gives about 10 seconds before the random offset is added.
        if (ttl < 10) ttl = 10;
        MetaServer_SetServerTTL(ttl);
        MetaServer_RequestServerList();
        // Jittered, so that many browsers opened together do not ask in step.
        m_nextRequestTime = now + ttl / 3.0 + FreeRandomSignedFloat(3.0f);
    }
}

void ServerBrowserWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);
}

int ServerBrowserWindow::DefaultServerList()
{
    // Without a metaserver host only the LAN can list games: opening on the
    // internet list would show a request that is never answered.
    return MetaServer_HasHost() ? SERVER_LIST_ALL : SERVER_LIST_LAN;
}

bool ServerBrowserWindow::InternetListConfigured()
{
    return MetaServer_HasHost();
}

const char *ServerBrowserWindow::EmptyListPhrase() const
{
    if (m_serverList) return nullptr;
    // The two phrases differ only for internet lists without a host. A LAN list, or a configured
    // host, shows that retrieval is under way.
    if (m_filter != SERVER_LIST_LAN && !InternetListConfigured()) return "dialog_no_internet_server_list";
    return "dialog_retrieving_server_list";
}

void ServerBrowserWindow::SetServerList(LList<Directory *> *list)
{
    // An empty list is stored as null, so EmptyListPhrase and the refresh caption treat it as no
    // list.
    if (list && list->Size() == 0) {
        delete list;
        list = nullptr;
    }
    DeleteServerList();
    m_serverList = list;
    m_scrollBar.SetNumRows(m_serverList ? m_serverList->Size() + 2 : 0);

    // The highlight follows its server, wherever the rebuild put it.
    m_selection = -1;
    if (m_serverList && m_selectedPort != -1) {
        for (int i = 0; i < m_serverList->Size(); ++i) {
            if (RecordIsServer(m_serverList->GetData(i), m_selectedIp, m_selectedPort)) {
                m_selection = i;
                break;
            }
        }
    }
}

Directory *ServerBrowserWindow::GetSelectedServer()
{
    if (!m_serverList || m_selection < 0 || m_selection >= m_serverList->Size()) return nullptr;
    return m_serverList->GetData(m_selection);
}

void ServerBrowserWindow::SetSelection(int index)
{
    // An out-of-range index still clears the remembered server, so a later rebuild selects
    // nothing.
    m_selection = index;
    m_selectedIp[0] = '\0';
    m_selectedPort = -1;
    if (Directory *record = GetSelectedServer()) {
        RecordString(record, "da", m_selectedIp, sizeof(m_selectedIp));
        m_selectedPort = RecordInt(record, "db", -1);
    }
}

void ServerBrowserWindow::FilterList(LList<Directory *> *list)
{
    if (!list) return;
    // Walks backwards so that removing entry i does not shift the entries still to be visited.
    for (int i = list->Size() - 1; i >= 0; --i) {
        Directory *record = list->GetData(i);
        const int state = RecordChar(record, "dv", '?');
        bool remove = false;
        if (m_filter == SERVER_LIST_RECENT) {
            char address[SERVER_TEXT_LENGTH + 1];
            RecordString(record, "da", address, sizeof(address));
            // In the recent list, a record is removed when GameHistory::FindServer returns 0 for
            // its address and port.
            remove = GameHistory::FindServer(address, RecordInt(record, "db", -1)) == 0;
        } else if (m_filter == SERVER_LIST_IN_PROGRESS) {
            // A state of 0 in "dv" counts as a lobby game. A missing state reads as '?', so such
            // records go to the in-progress list and are kept out of the lobby list.
            remove = state == 0;
        } else if (m_filter == SERVER_LIST_LOBBY) {
            remove = state != 0;
        }
        if (!remove && !m_showDefaultNamedServers) remove = IsDefaultName(record);
        if (!remove && !m_showSinglePlayerGames) {
            // Only started games with an "ea" value below 2 are hidden as single-player games. A
            // record without "ea" is kept.
            remove = state != 0 && RecordHasChar(record, "ea") && RecordChar(record, "ea", 0) < 2;
        }
        if (remove) {
            list->RemoveData(i);
            delete record;
        }
    }

    // Placeholders are added after filtering, so the filters above never remove them. Each history
    // entry still missing from the list gets one row at the end, and the rest are deleted.
    if (m_filter != SERVER_LIST_RECENT) return;
    for (int h = 0; h < GameHistory::NumServers(); ++h) {
        const GameHistoryEntry *entry = GameHistory::GetServer(h);
        if (!entry) continue;
        Directory *placeholder = MakePlaceholder(entry);
        if (!placeholder) continue;
        char ip[SERVER_TEXT_LENGTH + 1];
        RecordString(placeholder, "da", ip, sizeof(ip));
        const int port = RecordInt(placeholder, "db", -1);
        bool listed = false;
        for (int i = 0; i < list->Size() && !listed; ++i) listed = RecordIsServer(list->GetData(i), ip, port);
        if (listed) delete placeholder;
        else        list->PutDataAtEnd(placeholder);
    }
}

void ServerBrowserWindow::SortList(LList<Directory *> *list)
{
    if (!list) return;
    LList<Directory *> sorted;
    for (int i = 0; i < list->Size(); ++i) {
        Directory *record = list->GetData(i);
        // Each record's rank is stored on it as "OrderRank", and every record is then inserted
        // before the first one whose rank is not lower. Records with equal ranks therefore come
        // out in the reverse of their snapshot order. A reversed key of 5 becomes 10000 - 5 =
        // 9995.
        const int key = ServerSortKey(record, m_sortColumn);
        // The game time "dy" is any int a server sends: the reversed rank is
        // worked out wide and held at the top of the int range, so only
        // times below -2147473648 (which no game reaches) tie there.
        const long long wide = m_sortReversed ? 10000LL - (long long)key : (long long)key;
        const int rank = wide > INT_MAX ? INT_MAX : (int)wide;
        record->CreateData("OrderRank", rank);
        int at = 0;
        while (at < sorted.Size() && sorted.GetData(at)->GetDataInt("OrderRank") < rank) ++at;
        sorted.PutDataAtIndex(record, at);
    }
    // The list's records are moved into the sorted order, not copied, and no record is deleted
    // here.
    list->Empty();
    for (int i = 0; i < sorted.Size(); ++i) list->PutDataAtEnd(sorted.GetData(i));
}

// --- the controls ---------------------------------------------------------------------

void SortButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    (void)clicked;
    ServerBrowserWindow *browser = dynamic_cast<ServerBrowserWindow *>(m_parent);
    if (!g_renderer) return;
    const Colour shade(200, 200, 255, 20);
    const float x = (float)realX, y = (float)realY, w = (float)m_w, h = (float)m_h;
    g_renderer->RectFill(x, y, w, h, shade);
    // The highlight and sorted shades are drawn on top of the base shade, so a hovered, sorted
    // header is the brightest.
    if (highlighted) g_renderer->RectFill(x, y, w, h, Colour(200, 200, 255, 50));
    const bool sorted = browser && browser->m_sortColumn == m_column;
    if (sorted) g_renderer->RectFill(x, y, w, h, Colour(200, 200, 255, 100));
    g_renderer->TextSimple(x + 10, y + 3, Colour(200, 200, 255, 255), 12.0f,
                           m_captionIsPhrase ? BrowserPhrase(m_caption) : m_caption);
    if (!sorted) return;
    // The triangle drawn as rows of lines, the renderer having no fill for it.
    const float mid = y + h / 2;
    const bool down = !browser->m_sortReversed;
    g_renderer->BeginLines(Colour(200, 200, 255, 200), 1.0f);
    for (int row = 0; row <= 10; ++row) {
        const float half = 6.0f * (down ? (10 - row) : row) / 10.0f;
        const float ly = mid - 5 + row;
        g_renderer->LineVertex(x + w - 10 - half, ly);
        g_renderer->LineVertex(x + w - 10 + half, ly);
    }
    g_renderer->EndLines();
}

void SortButton::MouseUp()
{
    ServerBrowserWindow *browser = dynamic_cast<ServerBrowserWindow *>(m_parent);
    if (!browser) return;
    // Clicking cycles through three states: a new column sorts ascending, the same column then
    // sorts reversed, and a third click returns to column 0 ascending.
    if (browser->m_sortColumn != m_column) {
        browser->m_sortColumn = m_column;
        browser->m_sortReversed = false;
    } else if (!browser->m_sortReversed) {
        browser->m_sortReversed = true;
    } else {
        browser->m_sortColumn = 0;
        browser->m_sortReversed = false;
    }
    // Forces the next update to rebuild and re-sort, because -1 differs from the count a poll
    // returns.
    browser->m_numServers = -1;
}

void UpdateServerListDropDownMenu::SelectOption(int value)
{
    // Marks the list for a rebuild before the base menu updates the bound filter value.
    if (ServerBrowserWindow *browser = dynamic_cast<ServerBrowserWindow *>(m_parent)) browser->m_numServers = -1;
    DropDownMenu::SelectOption(value);
}

void UpdateServerListCheckBox::MouseUp()
{
    // The flag lives in the browser.
    ServerBrowserWindow *browser = FindBrowser();
    if (!browser) return;
    // The flag is toggled only when the browser exists, because the box's bound bool is a member
    // of the browser.
    CheckBox::MouseUp();
    browser->m_numServers = -1;
}

void FiltersButton::MouseUp()
{
    WyvRegisterWindow(new FiltersWindow(), m_parent);
}

void RequestServerListButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    UpdateCaption();
    InterfaceButton::Render(realX, realY, highlighted, clicked);
}

void RequestServerListButton::UpdateCaption()
{
    ServerBrowserWindow *browser = dynamic_cast<ServerBrowserWindow *>(m_parent);
    const bool hasList = browser && browser->m_serverList;
    // Without a metaserver no answer ever comes: the count is what there is.
    const bool awaiting = ServerBrowserWindow::InternetListConfigured() && !MetaServer_HasReceivedServerList();
    if (awaiting && !hasList) {
        SetCaption("dialog_requesting", true);
    } else {
        char count[16];
        // "Requesting" is shown only while a host is set, no list has arrived and none is shown.
        // Otherwise the caption gives the shown row count, with 0 when there is no list.
        snprintf(count, sizeof(count), "%d", hasList ? browser->m_serverList->Size() : 0);
        char caption[256];
        PhraseWithFlag("dialog_refresh_number_server", 'S', count, caption, sizeof(caption));
        SetCaption(caption, false);
    }
}

void RequestServerListButton::MouseUp()
{
    ServerBrowserWindow *browser = dynamic_cast<ServerBrowserWindow *>(m_parent);
    if (!browser) return;
    // Empties the metaserver's list and the shown one. Setting the request time to 0 makes the
    // next update request at once, and -1 forces the rebuild.
    MetaServer_ClearServerList();
    browser->m_nextRequestTime = 0.0;
    browser->DeleteServerList();
    browser->m_scrollBar.SetNumRows(0);
    browser->m_numServers = -1;
}

void JoinGameButton::MouseUp()
{
    ServerBrowserWindow *browser = dynamic_cast<ServerBrowserWindow *>(m_parent);
    if (!browser) return;
    const Directory *selected = browser->GetSelectedServer();
    if (!selected) return;
    // The join removes the browser and its list with it.
    Directory record(*selected);
    char historyName[SERVER_NAME_LENGTH + 1];
    if (RecordString(&record, PLACEHOLDER_NAME_KEY, historyName, sizeof(historyName))) {
        // For a placeholder row, the join gets the history's own name in place of the wrapped
        // display name.
        record.CreateData("dg", historyName);
    }
    JoinServer(&record, nullptr);
}

// --- the filter window --------------------------------------------------------------

FiltersWindow::FiltersWindow()
    : InterfaceWindow("Filters", "dialog_filters", true)
{
    SetSize(270, 300);
}

void FiltersWindow::Create()
{
    InterfaceWindow::Create();
    ServerBrowserWindow *browser = FindBrowser();
    // Without a browser the window gets only its frame. Render then removes it.
    if (!browser) return;
    InvertedBox *box = new InvertedBox();
    box->SetProperties("invert", 10, 30, m_w - 20, m_h - 70, " ", " ", false, false);
    RegisterButton(box);
    UpdateServerListCheckBox *single = new UpdateServerListCheckBox();
    single->SetProperties("Single Player Games", m_w - 50, 40, 15, 15, "dialog_single_player_games", " ", true, false);
    single->RegisterBool(&browser->m_showSinglePlayerGames);
    RegisterButton(single);
    UpdateServerListCheckBox *named = new UpdateServerListCheckBox();
    named->SetProperties("Default Named Servers", m_w - 50, 80, 15, 15, "dialog_default_named_servers", " ", true,
                         false);
    named->RegisterBool(&browser->m_showDefaultNamedServers);
    RegisterButton(named);
    CloseButton *close = new CloseButton();
    close->SetProperties("Close", 40, m_h - 30, m_w - 80, 20, "dialog_close", " ", true, false);
    RegisterButton(close);
}

void FiltersWindow::Render(bool hasFocus)
{
    // The boxes point into the browser: without it they must not be drawn
    // nor clicked.
    if (!FindBrowser()) {
        WyvRemoveWindow(m_name);
        return;
    }
    InterfaceWindow::Render(hasFocus);
    if (!g_renderer) return;
    const Colour white(255, 255, 255, 255);
    g_renderer->TextSimple((float)(m_x + 20), (float)(m_y + 43), white, 12.0f,
                           BrowserPhrase("dialog_show_single_player_games"));
    g_renderer->TextSimple((float)(m_x + 20), (float)(m_y + 83), white, 12.0f,
                           BrowserPhrase("dialog_show_default_named_games"));
}
