// The hosted game's advertisement record, and when the server registers it.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "metaserver/metaserver.h"
#include "misc/preferences.h"
#include "network/server.h"
#include "source/world/world_harness.h"
#include "world/team.h"
#include "world/world.h"
#include "zorbin/directory.h"

namespace {

class ServerAdvertiseTest : public ::testing::Test
{
protected:
    // Server team slots and world teams, n of each; the first `computers`
    // are computer teams.
    void AddTeams(int count, int computers = 0)
    {
        for (int i = 0; i < count; ++i) {
            const int type = i < computers ? TypeAI : TypeRemotePlayer;
            m_server.m_teams.PutData(new ServerTeam(i, type == TypeAI ? 3 : 1));
            Team *team = m_harness.AddTeam(i, i, type);
            snprintf(team->m_name, sizeof(team->m_name), "Team %c", 'A' + i);
        }
    }

    std::unique_ptr<Directory> Record() { return std::unique_ptr<Directory>(m_server.BuildAdvertisement()); }

    WorldHarness m_harness;
    Server m_server;
};

TEST_F(ServerAdvertiseTest, RecordFollowsTheGameState)
{
    struct Case {
        const char *name;
        bool running;
        int winner;
        int expectedState;
    };
    const Case cases[] = {
        { "lobby", false, -1, 0 },
        { "running", true, -1, 1 },
        { "won", true, 2, 2 },
        { "stalemate", true, 999, 2 },
    };
    AddTeams(3, 1);
    m_harness.m_game->SetOptionValue("MaxTeams", 4);
    m_harness.m_world->m_theDate.m_seconds = Fixed(754);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_harness.m_app.m_gameRunning = c.running;
        m_harness.m_game->m_winner = c.winner;
        std::unique_ptr<Directory> record = Record();
        EXPECT_EQ(record->GetDataChar("dv"), c.expectedState);
        EXPECT_EQ(record->GetDataChar("dj"), 3);
        EXPECT_EQ(record->GetDataChar("dl"), 4);
        EXPECT_EQ(record->GetDataChar("ea"), 2);
        EXPECT_STREQ(record->GetDataString(NET_METASERVER_GAMENAME), "Korvex");
        EXPECT_EQ(record->HasData("dy", DIRECTORY_TYPE_INT), c.running);
        if (c.running) {
            EXPECT_EQ(record->GetDataInt("dy"), 754);
        }
    }
}

TEST_F(ServerAdvertiseTest, ScoreboardRanksFromLowestWithTiesInListOrder)
{
    AddTeams(3, 1);
    m_harness.m_game->m_score[0] = 5;
    m_harness.m_game->m_score[1] = 12;
    m_harness.m_game->m_score[2] = 5;
    std::unique_ptr<Directory> record = Record();
    const Directory *board = record->GetDirectory("pn");
    ASSERT_NE(board, nullptr);

    std::vector<std::string> order;
    for (int i = 0; i < board->m_subDirectories.Size(); ++i) {
        if (board->m_subDirectories.ValidIndex(i)) order.push_back(board->m_subDirectories.GetData(i)->m_name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{ "2", "1", "0" }));
    EXPECT_STREQ(board->GetDirectory("2")->GetDataString("pn"), "Team B");
    EXPECT_EQ(board->GetDirectory("2")->GetDataInt("ps"), 12);
    EXPECT_STREQ(board->GetDirectory("1")->GetDataString("pn"), "Team C");
    // Team A is the computer's: its name goes through the phrase.
    const std::string lowest = board->GetDirectory("0")->GetDataString("pn");
    EXPECT_NE(lowest.find("Team A"), std::string::npos);
    EXPECT_EQ(board->GetDirectory("0")->GetDataInt("ps"), 5);
}

TEST_F(ServerAdvertiseTest, OnlyThePasswordFlagLeavesTheServer)
{
    AddTeams(1);
    struct Case {
        const char *password;
        bool flagged;
    };
    for (const Case &c : { Case{ "", false }, Case{ "swordfish", true } }) {
        SCOPED_TRACE(c.password);
        m_harness.m_game->SetServerPassword(c.password);
        std::unique_ptr<Directory> record = Record();
        ASSERT_EQ(record->HasData("dt", DIRECTORY_TYPE_STRING), c.flagged);
        if (c.flagged) {
            EXPECT_STREQ(record->GetDataString("dt"), "");
        }
        int length = 0;
        char *bytes = record->WriteToBuffer(&length);
        EXPECT_EQ(std::string(bytes, (size_t)length).find("swordfish"), std::string::npos);
        delete[] bytes;
    }
}

TEST_F(ServerAdvertiseTest, ClientsAreToldTheServersOwnPortUntilThePublicOneIsKnown)
{
    AddTeams(1);
    PreferenceStore preferences;
    g_preferences = &preferences;
    for (int forwarding : { -1, 0, 1 }) {
        SCOPED_TRACE(forwarding);
        preferences.SetInt("NetworkUsePortForwarding", forwarding);
        std::unique_ptr<Directory> record = Record();
        EXPECT_EQ(record->GetDataInt(NET_METASERVER_PORT), record->GetDataInt(NET_METASERVER_LOCALPORT));
    }
    g_preferences = nullptr;
}

TEST_F(ServerAdvertiseTest, SolitaryGameStopsItsRegistrations)
{
    MetaServer_Initialise();
    MetaServer_Connect("", 0, 0);
    // The announcements go to a port of this machine nobody reads.
    MetaServer_SetBroadcastAddress("127.0.0.1", 9);
    AddTeams(1);
    m_harness.m_game->SetOptionValue("AdvertiseOnLAN", 1);
    m_harness.m_game->SetOptionValue("MaxSpectators", 0);

    struct Step {
        const char *name;
        bool running;
        int maxSpectators;
        int lan;
        bool registering;
    };
    const Step steps[] = {
        { "lobby of one", false, 0, 1, true },
        { "running alone", true, 0, 1, false },
        { "running, spectators welcome", true, 4, 1, true },
        { "LAN switched off", true, 4, 0, false },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        m_harness.m_app.m_gameRunning = step.running;
        m_harness.m_game->SetOptionValue("MaxSpectators", step.maxSpectators);
        m_harness.m_game->SetOptionValue("AdvertiseOnLAN", step.lan);
        m_server.Advertise();
        EXPECT_EQ(MetaServer_IsRegisteringOverLAN(), step.registering);
        // Without a metaserver host there is no internet registration.
        EXPECT_FALSE(MetaServer_IsRegisteringOverWAN());
    }
    MetaServer_Disconnect();
    MetaServer_SetBroadcastAddress(nullptr, 0);
}

} // namespace
