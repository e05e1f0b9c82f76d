/*
 * Tests how the App starts, refuses and ends games, using the fixture's window-less App with
 * recorded sound, map and client datagrams. Start tests load the earth, build a world with teams
 * and call StartGame, then check the log, the teams and what the seams recorded. Server tests
 * install a Server whose sends go to a hook, and read the letters back by their command.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "app/game_option.h"
#include "misc/app_version.h"
#include "network/letters.h"
#include "network/server.h"
#include "source/app/app_fixture.h"
#include "world/team.h"
#include "world_seams/interface_seam.h"

namespace {

using AppGames = AppFixture;

// The seeds sum to 10 + 200 + 255 = 465, the value the log must show. The music event confirms
// that the start went all the way through.
TEST_F(AppGames, EveryPeerSeedsTheGameWithTheSumOfTheTeamsSeedBytes)
{
    LoadEarth();
    m_app->InitWorld();
    const int seeds[] = { 10, 200, 255 };
    for (int t = 0; t < 3; ++t) {
        m_app->m_world->AddTeam(t, TypeAI, -1);
        m_app->m_world->GetTeam(t)->m_randSeed = seeds[t];
    }

    ScopedLogFile log;
    m_app->StartGame();

    EXPECT_NE(log.Text().find("App RandSeed = 465\n"), std::string::npos) << log.Text();
    EXPECT_TRUE(m_app->m_gameRunning);
    EXPECT_NE(std::find(m_sound.m_events.begin(), m_sound.m_events.end(), "Music StartMusic"),
              m_sound.m_events.end());
}

// What the App asks of the interface when it refuses a game.
class RefusalInterface : public InterfaceSeam
{
public:
    void OpenMainMenu() override { ++m_mainMenus; }
    // Each dialog becomes one string, name|title|text, with |phrase added when the text is a
    // phrase key, so a single comparison checks all of it.
    void ShowMessageDialog(const char *name, const char *titlePhrase, const char *text, bool textIsPhrase) override
    {
        m_dialogs.push_back(std::string(name) + "|" + titlePhrase + "|" + text + (textIsPhrase ? "|phrase" : ""));
    }

    int m_mainMenus = 0;
    std::vector<std::string> m_dialogs;
};

// Without its travel nodes no fleet could move: the game does not start,
// the client leaves it and the player is told so over the main menu.
TEST_F(AppGames, AGameWhoseTravelNodesCannotBeLoadedDoesNotStart)
{
    // The earth without its travel node picture.
    ASSERT_EQ(unlink(m_dir.File("data/earth").c_str()), 0);
    // The link to the whole earth folder is replaced by a folder of links to every earth file
    // except the travel node picture, so only that one load fails.
    CreateDirectoryPath(m_dir.File("data/earth"));
    const std::string earth = std::string(KORVEX_SOURCE_DIR) + "/data/earth/";
    for (const char *name : { "africa.bmp", "ai_markers.bmp", "cities.dat", "coastlines.bmp", "europe.bmp",
                              "northamerica.bmp", "russia.bmp", "sailable.bmp", "southamerica.bmp",
                              "southasia.bmp" }) {
        ASSERT_EQ(symlink((earth + name).c_str(), m_dir.File(std::string("data/earth/") + name).c_str()), 0);
    }
    LoadEarth();
    RefusalInterface ui;
    SetInterfaceSeam(&ui);
    m_app->InitWorld();
    m_app->m_world->AddTeam(0, TypeLocalPlayer, 0);
    m_app->m_world->AddTeam(1, TypeAI, -1);
    ASSERT_TRUE(m_app->m_clientToServer->ClientJoin("127.0.0.1", 5010));
    // The client's state is forced to 3 so the test can see the refusal reset it to 0.
    m_app->m_clientToServer->m_connectionState = 3;

    ScopedLogFile log;
    m_app->StartGame();
    // Removed while ui, a local, still exists, so the seam never points at it after the test.
    SetInterfaceSeam(nullptr);

    EXPECT_FALSE(m_app->m_gameRunning);
    EXPECT_EQ(m_app->m_world, nullptr);
    EXPECT_EQ(m_app->m_clientToServer->m_connectionState, 0);
    EXPECT_EQ(ui.m_mainMenus, 1);
    ASSERT_EQ(ui.m_dialogs.size(), 1u);
    EXPECT_EQ(ui.m_dialogs[0], std::string(GAME_START_FAILED_NAME) +
                                   "|dialog_game_start_failedtitle|dialog_game_start_failed|phrase");
    EXPECT_NE(log.Text().find("the game does not start"), std::string::npos) << log.Text();
}

TEST_F(AppGames, HumanTeamsStartAtLeastAtTheSlowestSpeedTheOptionAllows)
{
    struct Case { int slowestSpeed; int before; int after; };
    // Each case gives SlowestSpeed, the human team's speed before the start and the speed expected
    // after. For example, SlowestSpeed 3 with 5 asked gives 10, while 10 under SlowestSpeed 2
    // stays 10. The computer team's speed of 1 must stay 1 every time.
    const Case cases[] = {
        { 0, 1, 1 },     // 0: any speed, paused included
        { 1, 0, 1 },
        { 2, 1, 5 },
        { 2, 10, 10 },   // faster than the minimum stays
        { 3, 5, 10 },
        { 4, 5, 20 },
    };
    LoadEarth();
    for (const Case &c : cases) {
        // Cleared so that each pass starts a new game on a fresh world from InitWorld.
        m_app->m_gameRunning = false;
        m_app->InitWorld();
        m_app->m_game->SetOptionValue("SlowestSpeed", c.slowestSpeed);
        m_app->m_world->AddTeam(0, TypeLocalPlayer, 0);
        m_app->m_world->AddTeam(1, TypeAI, -1);
        m_app->m_world->GetTeam(0)->m_desiredGameSpeed = c.before;
        m_app->m_world->GetTeam(1)->m_desiredGameSpeed = 1;

        m_app->StartGame();

        EXPECT_EQ(m_app->m_world->GetTeam(0)->m_desiredGameSpeed, c.after) << "SlowestSpeed " << c.slowestSpeed;
        EXPECT_EQ(m_app->m_world->GetTeam(1)->m_desiredGameSpeed, 1) << "computer team, SlowestSpeed "
                                                                     << c.slowestSpeed;
    }
}

TEST_F(AppGames, HostedServerNameComesFromTheRecentNamesWithoutPercentOrNonAscii)
{
    // The hosted name comes from ServerName1. Each '%' and each byte of the two-byte é must come
    // out as a space, and an empty stored name gives the English phrase.
    struct Case { const char *stored; const char *name; };
    const Case cases[] = {
        { "Friday 100% war", "Friday 100  war" },
        { "Caf\xc3\xa9", "Caf  " },
        { "", "New Game" },          // the phrase in the current language
    };
    for (const Case &c : cases) {
        g_preferences->SetString("ServerName1", c.stored);
        ASSERT_TRUE(m_app->StartServer());
        EXPECT_STREQ(m_app->m_game->GetOption("ServerName")->m_currentString, c.name) << c.stored;
        // Freed by hand so the next pass starts with no server.
        delete m_app->m_server;
        m_app->m_server = nullptr;
    }
}

TEST_F(AppGames, StoringTheServerNameShiftsTheRecentNamesOnce)
{
    m_app->m_server = new Server();
    g_preferences->SetString("ServerName1", "Old one");
    g_preferences->SetString("ServerName2", "Old two");
    snprintf(m_app->m_game->GetOption("ServerName")->m_currentString, GAME_OPTION_TEXT_SIZE, "%s", "Tonight");

    // The new name must take the first slot and the old names move down one each. The repeated
    // call must not shift them again, so the fourth slot stays empty.
    m_app->StoreServerName();
    m_app->StoreServerName();   // the same name again changes nothing

    EXPECT_STREQ(g_preferences->GetString("ServerName1", ""), "Tonight");
    EXPECT_STREQ(g_preferences->GetString("ServerName2", ""), "Old one");
    EXPECT_STREQ(g_preferences->GetString("ServerName3", ""), "Old two");
    EXPECT_STREQ(g_preferences->GetString("ServerName4", ""), "");
}

TEST_F(AppGames, LeavingWhileHostingSendsTheLeaveLetterAndThreeRoundsOfDisconnects)
{
    struct Sent { int clientId; std::string bytes; };
    // Every datagram the server sends is kept with its client id, so the test can count what
    // reached the joiner.
    std::vector<Sent> serverSent;
    Server *server = new Server();
    server->SetClock(&FakeClock);
    server->SetSendHook([&serverSent](int clientId, const char *data, int length) {
        serverSent.push_back({ clientId, std::string(data, (size_t)length) });
    });
    m_app->m_server = server;
    m_app->InitWorld();

    // Another player joins the hosted server.
    Directory *join = Letter(NET_KORVEX_CLIENT_JOIN);
    join->CreateData("di", APP_VERSION);
    join->CreateData("sp", APP_PLATFORM);
    server->ReceiveLetter(join, "10.0.0.5", 4000);
    // After Advance has handled the join letter, the server must know the joiner by address and
    // port.
    server->Advance();
    const int joiner = server->GetClientId("10.0.0.5", 4000);
    ASSERT_NE(joiner, -1);
    // Cleared so that only the sends caused by leaving are counted.
    serverSent.clear();

    // The host's own client is in the game.
    ClientToServer *client = m_app->m_clientToServer;
    ASSERT_TRUE(client->ClientJoin("127.0.0.1", 5010));
    // The host's client is put in a game by hand, with the map revealed and the game marked
    // running, so every reset done by the shutdown can be seen.
    client->m_connectionState = 3;
    m_map.m_revealAll = true;
    m_app->m_gameRunning = true;
    m_clientSent.clear();

    m_app->ShutdownCurrentGame();

    EXPECT_EQ(ClientCommands(), std::vector<std::string>{ NET_KORVEX_CLIENT_LEAVE });
    int disconnects = 0;
    for (const Sent &sent : serverSent) {
        std::unique_ptr<Directory> letter = Parse(sent.bytes);
        if (sent.clientId == joiner && letter && Command(letter.get()) == NET_KORVEX_DISCONNECT) ++disconnects;
    }
    // Exactly three disconnect letters must reach the joiner, while the host's client sends only
    // the leave letter.
    EXPECT_EQ(disconnects, 3);

    EXPECT_EQ(m_app->m_server, nullptr);
    EXPECT_EQ(m_app->m_world, nullptr);
    EXPECT_FALSE(m_app->m_gameRunning);
    ASSERT_NE(m_app->m_game, nullptr);
    EXPECT_FALSE(client->IsConnected());
    // These are the values of a client that was never in a game: last sequence -2, start time
    // FLT_MAX and no countdown.
    EXPECT_EQ(client->GetLastProcessedSeqId(), -2);
    EXPECT_EQ(client->GetGameStartTime(), (double)FLT_MAX);
    EXPECT_EQ(m_app->m_gameStartCountdown, -1.0f);
    EXPECT_FALSE(m_map.m_revealAll);
    EXPECT_NE(std::find(m_sound.m_stopped.begin(), m_sound.m_stopped.end(), "Music StartMusic"),
              m_sound.m_stopped.end());
}

TEST_F(AppGames, TheHostKeyEndsWithTheServerThatIssuedIt)
{
    ClientToServer *client = m_app->m_clientToServer;
    // The key the client's next join request shows, "" for none.
    auto keyShown = [&]() -> std::string {
        // Each call joins again and clears the record first, so only the join request sent by this
        // Advance is searched for a host key.
        EXPECT_TRUE(client->ClientJoin("127.0.0.1", 5010));
        m_clientSent.clear();
        client->Advance();
        for (const std::string &bytes : m_clientSent) {
            std::unique_ptr<Directory> letter = Parse(bytes);
            const char *key = nullptr;
            if (letter && Command(letter.get()) == NET_KORVEX_CLIENT_JOIN &&
                LetterString(letter.get(), NET_KORVEX_HOSTKEY, &key)) {
                return key;
            }
        }
        return "";
    };
    ASSERT_TRUE(m_app->StartServer());
    const std::string key = m_app->m_server->GetHostKey();
    ASSERT_FALSE(key.empty());
    EXPECT_EQ(keyShown(), key);

    m_app->ShutdownCurrentGame();
    EXPECT_EQ(keyShown(), "") << "another server learns nothing of the old one's key";
}

TEST_F(AppGames, LeavingBeforeJoiningSendsNothingAndKeepsAFreshGame)
{
    Game *before = m_app->m_game;
    // MaxTeams is set to 3 on the old game so that a new Game reading the options again can be
    // told apart from it.
    before->SetOptionValue("MaxTeams", 3);

    m_app->ShutdownCurrentGame();

    EXPECT_TRUE(m_clientSent.empty());
    ASSERT_NE(m_app->m_game, nullptr);
    EXPECT_NE(m_app->m_game->GetOptionValue("MaxTeams"), 3) << "the options are read again";
}

} // namespace
