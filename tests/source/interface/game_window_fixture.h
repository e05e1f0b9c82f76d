#ifndef _included_game_window_fixture_h
#define _included_game_window_fixture_h

// The game's windows over a headless App: the App fixture's game rules,
// phrases, earth and client (its datagrams collected), plus a window library
// at 1024 by 768 on a window manager that only reports its screen, an input
// manager whose pointer the test moves, and one fake clock for the client
// and the windows.

#include <arpa/inet.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "interface/components/interface_clock.h"
#include "interface/components/interface_window.h"
#include "source/app/app_fixture.h"
#include "source/interface/headless_devices.h"
#include "source/interface/pointer_clicks.h"
#include "wyvarn/wyvarn.h"

using ScreenOnlyWindowManager = NullWindowManager;
using PointerOnlyInputManager = NullInputManager;

class GameWindowTest : public AppFixture
{
protected:
    static const int SCREEN_W = 1024;
    static const int SCREEN_H = 768;
    static const int SERVER_PORT = 5010;

    void SetUp() override
    {
        AppFixture::SetUp();
        FakeNow() = 100.0;
        m_windowManager = new ScreenOnlyWindowManager(SCREEN_W, SCREEN_H);
        g_windowManager = m_windowManager;
        m_input = new PointerOnlyInputManager();
        g_inputManager = m_input;
        WyvInitialise(SCREEN_W, SCREEN_H);
        SetInterfaceClock(&FakeClock);
    }

    void TearDown() override
    {
        WyvShutdown();
        SetInterfaceClock(nullptr);
        g_inputManager = nullptr;
        delete m_input;
        g_windowManager = nullptr;
        delete m_windowManager;
        AppFixture::TearDown();
    }

    // A game of a local team 0 and a computer team 1 on the shipped earth,
    // the client joined to the server and connected as client 0.
    void StartGame()
    {
        LoadEarth();
        m_app->InitWorld();
        m_app->m_world->AddTeam(0, TypeLocalPlayer, 0);
        m_app->m_world->AddTeam(1, TypeAI, -1);
        m_app->m_world->m_myTeamId = 0;
        m_app->m_gameRunning = true;
        ClientToServer *client = m_app->m_clientToServer;
        ASSERT_TRUE(client->ClientJoin("10.0.0.1", SERVER_PORT));
        client->m_connectionState = 3;
        client->m_clientId = 0;
    }

    // A letter from the joined server.
    void Deliver(Directory *letter)
    {
        m_app->m_clientToServer->ReceiveLetter(letter, Address("10.0.0.1"), htons(SERVER_PORT));
    }

    // The command codes the client has sent since the last call.
    std::vector<std::string> SentSinceLastCall()
    {
        m_app->m_clientToServer->AdvanceSender();
        std::vector<std::string> codes = ClientCommands();
        m_clientSent.clear();
        return codes;
    }

    // The letters the client has sent since the last call, those that parse.
    std::vector<std::unique_ptr<Directory>> SentLetters()
    {
        m_app->m_clientToServer->AdvanceSender();
        std::vector<std::unique_ptr<Directory>> letters;
        for (const std::string &bytes : m_clientSent) {
            std::unique_ptr<Directory> letter = Parse(bytes);
            if (letter) letters.push_back(std::move(letter));
        }
        m_clientSent.clear();
        return letters;
    }

    void Mouse(int x, int y, bool lmb) { MovePointer(m_input, x, y, lmb); }
    void ClickButton(WyvWindow *window, const char *name) { ClickWindowButton(m_input, window, name); }

    // The registered windows whose names begin with prefix.
    static int CountWindows(const char *prefix)
    {
        int count = 0;
        LList<WyvWindow *> *windows = WyvGetWindows();
        for (int i = 0; i < windows->Size(); ++i) {
            if (std::string(windows->GetData(i)->m_name).rfind(prefix, 0) == 0) ++count;
        }
        return count;
    }

    ScreenOnlyWindowManager *m_windowManager = nullptr;
    PointerOnlyInputManager *m_input = nullptr;
};

#endif
