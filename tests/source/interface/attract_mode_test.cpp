#include <gtest/gtest.h>

#include <string>

#include "app/game.h"
#include "interface/tutorial_menu.h"
#include "network/client_to_server.h"
#include "source/interface/attract_game.h"
#include "world/spectator.h"
#include "world/team.h"

namespace {

class AttractModeTest : public AttractGame<RecordedGame>
{
protected:
    // The Rolling Demo played until its game runs, the server ticking on
    // every pass; whether it started.
    bool PlayUntilTheGameRuns(bool closeMenu)
    {
        ClickRollingDemo(closeMenu);
        if (!m_app->m_server) return false;
        m_app->m_server->m_fastReplay = true;
        return RunUntil([this] { return m_app->m_gameRunning; }, 30.0);
    }
};

// Three computer teams of this machine play; its player is the only
// spectator and nobody else may watch. The set-up goes on with the menu
// closed while it waits.
TEST_F(AttractModeTest, ThreeComputerTeamsPlayWithThePlayerAsTheOnlySpectator)
{
    for (bool closeMenu : { false, true }) {
        SCOPED_TRACE(closeMenu ? "menu closed while pending" : "menu open");
        ASSERT_TRUE(PlayUntilTheGameRuns(closeMenu)) << "the lobby countdown never started the game";

        World *world = m_app->m_world;
        ClientToServer *client = m_app->m_clientToServer;
        ASSERT_EQ(world->m_teams.Size(), ATTRACT_MODE_TEAMS);
        for (int i = 0; i < world->m_teams.Size(); ++i) {
            const Team *team = world->m_teams.GetData(i);
            EXPECT_EQ(team->m_type, TypeAI) << i;
            EXPECT_EQ(team->m_clientId, client->m_clientId) << i;
        }
        EXPECT_EQ(world->m_myTeamId, -1);
        ASSERT_EQ(world->m_spectators.Size(), 1);
        EXPECT_EQ(world->m_spectators.GetData(0)->m_clientId, client->m_clientId);

        Game *game = m_app->GetGame();
        EXPECT_EQ(game->GetOptionValue("MaxTeams"), ATTRACT_MODE_TEAMS);
        EXPECT_EQ(game->GetOptionValue("TeamSwitching"), 1);
        EXPECT_EQ(game->GetOptionValue("MaxSpectators"), 0);
        EXPECT_EQ(m_app->m_server->CountSpectators(), 1);
        EXPECT_EQ(m_app->m_server->m_teams.NumUsed(), ATTRACT_MODE_TEAMS);
        EXPECT_FALSE(GetAttractMode().m_startPending);

        m_app->ShutdownCurrentGame();
        WyvRemoveAllWindows();
        m_interface->Update();
    }
}

// Each computer team of the attract game comes to its attacks after half an
// hour of game time, give or take a quarter, drawn for it in the lobby.
TEST_F(AttractModeTest, EveryComputerTeamsAttackTimerIsDrawnAroundHalfAnHour)
{
    ClickRollingDemo(false);
    ASSERT_NE(m_app->m_server, nullptr);
    m_app->m_server->m_fastReplay = true;
    auto allReady = [this] {
        World *world = m_app->m_world;
        if (!world || world->m_teams.Size() < ATTRACT_MODE_TEAMS) return false;
        for (int i = 0; i < world->m_teams.Size(); ++i) {
            if (!world->m_teams.GetData(i)->m_readyToStart) return false;
        }
        return true;
    };
    ASSERT_TRUE(RunUntil(allReady, 30.0)) << "the computer teams never became ready";
    // Still in the lobby: no tick has counted a timer down.
    ASSERT_FALSE(m_app->m_gameRunning);

    World *world = m_app->m_world;
    for (int i = 0; i < world->m_teams.Size(); ++i) {
        const double timer = world->m_teams.GetData(i)->m_aiAssaultTimer.DoubleValue();
        EXPECT_GE(timer, 1350.0) << i;
        EXPECT_LE(timer, 2250.0) << i;
    }
}

// A second click before the computer teams exist starts nothing more.
TEST_F(AttractModeTest, ASecondClickWhilePendingDoesNothing)
{
    ClickRollingDemo(false);
    Server *server = m_app->m_server;
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(GetAttractMode().m_startPending);
    WyvRemoveWindow(PREPARING_GAME_NAME);
    ClickRollingDemo(false);
    EXPECT_EQ(m_app->m_server, server);
    EXPECT_EQ(WyvGetWindow(PREPARING_GAME_NAME), nullptr);
}

}  // namespace
