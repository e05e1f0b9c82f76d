/*
 * Extends the lobby fixture so that each server-browser test gets its own environment, a fresh mod
 * system and a public-identity source it controls, and puts all of it back afterwards. SetUp saves
 * HOME and the two XDG variables before pointing HOME at the test's folder, and TearDown restores
 * them by index in the same order. MakeServer and Lobby build server records by hand. Show pushes
 * them through the browser's filter, sort and set steps. NameAt, JoinedServer and MessageOf read
 * back what the browser, the client and the dialogs ended up with.
 */
#ifndef _included_server_browser_fixture_h
#define _included_server_browser_fixture_h

// The headless interface with the browser open on records made by the test,
// a home folder of its own (the recent-servers file lands there), a mod
// system with the test's mods and fixed public addresses for the client and
// the hosted server.

#include <cstdlib>
#include <string>

#include "app/game_history.h"
#include "app/mod_system.h"
#include "interface/components/message_dialog.h"
#include "interface/connecting_window.h"
#include "interface/join_server.h"
#include "interface/server_browser.h"
#include "interface/server_records.h"
#include "source/interface/lobby_fixture.h"
#include "zorbin/directory.h"

// One server as a test writes it. MakeServer copies each field into its own key of a record.
struct ServerFields
{
    const char *m_ip;
    int m_port;
    const char *m_name;
    int m_teams;
    int m_slots;
    int m_spectators;
    int m_maxSpectators;
    int m_state;
};

class BrowserFixture : public LobbyFixture
{
protected:
    void SetUp() override
    {
        LobbyFixture::SetUp();
        for (const char *name : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME" }) {
            const char *old = getenv(name);
            // A variable that was not set is saved as the marker "\x01", so that TearDown can tell
            // "unset" apart from "set to an empty string".
            m_oldEnv.push_back(old ? std::string(old) : std::string("\x01"));
        }
        const std::string home = m_dir.File("home");
        CreateDirectoryPath(home + "/.local/share/korvex");
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
        // The history is loaded only after HOME points at the test's folder, so the user's own
        // recent servers never enter a test.
        GameHistory::Load();
        g_modSystem = new ModSystem();
        // Both identities start empty, which makes FixedIdentity report none until a test copies
        // an address in.
        s_clientIdentity[0] = '\0';
        s_serverIdentity[0] = '\0';
        s_serverIdentityPort = -1;
        SetPublicIdentitySource(&FixedIdentity);
        ResetOwnServerCache();
    }

    void TearDown() override
    {
        // Teardown runs roughly in the reverse order of SetUp: windows and the identity source go
        // before the mod system and the history, and the environment is restored last.
        WyvShutdown();
        SetPublicIdentitySource(nullptr);
        delete g_modSystem;
        g_modSystem = nullptr;
        GameHistory::Empty();
        const char *names[] = { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME" };
        for (size_t i = 0; i < m_oldEnv.size(); ++i) {
            // The marker written in SetUp means the variable was absent, so it is removed again
            // rather than set.
            if (m_oldEnv[i] == "\x01") unsetenv(names[i]);
            else                       setenv(names[i], m_oldEnv[i].c_str(), 1);
        }
        LobbyFixture::TearDown();
    }

    // Reports no identity when the chosen address is empty. Otherwise the client always gets port
    // 5010 and the hosted server gets s_serverIdentityPort, which SetUp resets to -1.
    static bool FixedIdentity(bool hostedServer, char *out, size_t size, int *port)
    {
        const char *ip = hostedServer ? s_serverIdentity : s_clientIdentity;
        if (!ip[0]) return false;
        snprintf(out, size, "%s", ip);
        *port = hostedServer ? s_serverIdentityPort : 5010;
        return true;
    }

    // The caller owns the new record. The counts and state are narrowed to unsigned char, so a
    // value above 255 would wrap.
    static Directory *MakeServer(const ServerFields &fields)
    {
        Directory *record = new Directory();
        record->CreateData("da", fields.m_ip);
        record->CreateData("db", fields.m_port);
        record->CreateData("dg", fields.m_name);
        record->CreateData("dh", "Korvex");
        record->CreateData("di", "1.63 LINUX");
        record->CreateData("dj", (unsigned char)fields.m_teams);
        record->CreateData("dl", (unsigned char)fields.m_slots);
        record->CreateData("dm", (unsigned char)fields.m_spectators);
        record->CreateData("dn", (unsigned char)fields.m_maxSpectators);
        record->CreateData("dv", (unsigned char)fields.m_state);
        record->CreateData("dw", (unsigned char)0);
        return record;
    }

    static Directory *Lobby(const char *ip, const char *name, int teams = 1, int slots = 6)
    {
        // A record on port 5010 with no spectators, room for two and state 0. With the defaults of
        // 1 team in 6 slots it has five free slots.
        return MakeServer({ ip, 5010, name, teams, slots, 0, 2, 0 });
    }

    ServerBrowserWindow *OpenBrowser()
    {
        // Connections are opened first; the browser is then reached the way a player reaches it,
        // through the main menu's Join Game button.
        m_app->m_clientToServer->OpenConnections();
        WyvWindow *menu = m_interface->OpenMainMenuWindow();
        EXPECT_NE(menu, nullptr);
        if (!menu) return nullptr;
        menu->GetButton("Join Game")->MouseUp();
        return Browser();
    }

    static ServerBrowserWindow *Browser()
    {
        // Yields null once the window is closed, which is how the tests check that joining removed
        // the browser.
        return dynamic_cast<ServerBrowserWindow *>(WyvGetWindow(SERVER_BROWSER_NAME));
    }

    // Hands the browser a list as a rebuild would: filtered, sorted, shown.
    static void Show(ServerBrowserWindow *browser, std::initializer_list<Directory *> records)
    {
        // The list is not freed here: it is handed to SetServerList along with its records.
        LList<Directory *> *list = new LList<Directory *>;
        for (Directory *record : records) list->PutDataAtEnd(record);
        browser->FilterList(list);
        browser->SortList(list);
        browser->SetServerList(list);
    }

    static std::string NameAt(ServerBrowserWindow *browser, int index)
    {
        // An empty string stands for "no such row", both when there is no list and when the index
        // is past its end.
        if (!browser->m_serverList || index >= browser->m_serverList->Size()) return "";
        return browser->m_serverList->GetData(index)->GetDataString("dg");
    }

    std::string JoinedServer()
    {
        char ip[256] = "";
        int port = 0;
        // "ip:port" of the server the client was sent to, or empty when the client has none.
        if (!m_app->m_clientToServer->GetServerDetails(ip, sizeof(ip), &port)) return "";
        return std::string(ip) + ":" + std::to_string(port);
    }

    void InstallMod(const char *name, const char *version)
    {
        InstalledMod *mod = new InstalledMod();
        snprintf(mod->m_name, sizeof(mod->m_name), "%s", name);
        snprintf(mod->m_version, sizeof(mod->m_version), "%s", version);
        g_modSystem->m_mods.PutDataAtEnd(mod);
    }

    static std::string MessageOf(const char *window)
    {
        MessageDialog *dialog = dynamic_cast<MessageDialog *>(WyvGetWindow(window));
        // Empty when the window is missing, is not a MessageDialog, or has no message.
        return dialog && dialog->m_message ? dialog->m_message : "";
    }

    // Shared by every test and by the static FixedIdentity. SetUp clears them, so a value set in
    // one test never carries into the next.
    static inline char s_clientIdentity[64];
    static inline char s_serverIdentity[64];
    static inline int s_serverIdentityPort;
    // One entry per variable, in the order in which SetUp and TearDown both list the names.
    std::vector<std::string> m_oldEnv;
};

#endif
