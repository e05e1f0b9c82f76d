#ifndef _included_lobby_fixture_h
#define _included_lobby_fixture_h

// The headless interface with a lobby: either the host's, made through the
// main menu's New Game with a real local server, or a joiner's, with the
// client's connection and the world's teams set as the server's answers
// would set them. The client's datagrams are collected, not sent.

#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/game_option.h"
#include "interface/lobby_window.h"
#include "interface/main_menu.h"
#include "network/client_to_server.h"
#include "network/server.h"
#include "source/interface/interface_harness.h"
#include "world/team.h"
#include "world/world.h"

struct SentLetter
{
    std::string m_command;
    std::string m_bytes;
    std::shared_ptr<Directory> m_letter;
};

class LobbyFixture : public InterfaceHarness
{
protected:
    static const int MY_CLIENT_ID = 0;

    // New Game from the main menu; the client then counts as admitted with
    // the human team the server would give it.
    LobbyWindow *HostLobby()
    {
        m_app->m_clientToServer->OpenConnections();
        WyvWindow *menu = m_interface->OpenMainMenuWindow();
        EXPECT_NE(menu, nullptr);
        if (!menu) return nullptr;
        menu->GetButton("New Game")->MouseUp();
        EXPECT_NE(m_app->GetServer(), nullptr);
        Admit();
        return Lobby();
    }

    // A joiner's lobby, as the connection window opens it.
    LobbyWindow *JoinerLobby()
    {
        m_app->InitWorld();
        m_app->m_clientToServer->ClientJoin("10.0.0.1", 5010);
        Admit();
        OpenLobbyAndChat(new LobbyWindow());
        return Lobby();
    }

    void Admit()
    {
        ClientToServer *client = m_app->m_clientToServer;
        client->m_connectionState = 3;
        client->m_clientId = MY_CLIENT_ID;
        World *world = m_app->m_world;
        world->AddTeam(world->m_teams.Size(), TypeLocalPlayer, MY_CLIENT_ID);
    }

    Team *AddTeam(int type, int clientId)
    {
        World *world = m_app->m_world;
        const int id = world->m_teams.Size();
        world->AddTeam(id, type, clientId);
        return world->GetTeam(id);
    }

    LobbyWindow *Lobby() { return dynamic_cast<LobbyWindow *>(WyvGetWindow(LOBBY_WINDOW_NAME)); }

    // Everything the client has sent since the last call.
    std::vector<SentLetter> Sent()
    {
        m_app->m_clientToServer->AdvanceSender();
        std::vector<SentLetter> letters;
        for (const std::string &bytes : m_clientSent) {
            std::unique_ptr<Directory> letter = Parse(bytes);
            SentLetter sent;
            sent.m_command = letter ? Command(letter.get()) : "?";
            sent.m_bytes = bytes;
            sent.m_letter.reset(letter.release());
            letters.push_back(sent);
        }
        m_clientSent.clear();
        return letters;
    }

    std::vector<SentLetter> SentOf(const char *command)
    {
        std::vector<SentLetter> found;
        for (const SentLetter &letter : Sent()) {
            if (letter.m_command == command) found.push_back(letter);
        }
        return found;
    }

    static int CharOf(const SentLetter &letter, const char *key)
    {
        if (!letter.m_letter || !letter.m_letter->HasData(key, DIRECTORY_TYPE_CHAR)) return -12345;
        return (unsigned char)letter.m_letter->GetDataChar(key);
    }

    int OptionIndex(const char *name) { return m_app->m_game->GetOptionIndex(name); }

    // A press and release at a point of the screen, as the input manager
    // passes them on.
    void ClickAt(int x, int y)
    {
        for (bool lmb : { false, true, false }) {
            m_input->m_mouseX = x;
            m_input->m_mouseY = y;
            m_input->m_lmb = lmb;
            WyvUpdateMouse(x, y, lmb, false);
        }
    }

    // One update of every window, then the clock moves on.
    void WindowFrame(double dt = 0.1)
    {
        WyvUpdate();
        FakeNow() += dt;
    }
};

#endif
