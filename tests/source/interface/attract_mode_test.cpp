#include <gtest/gtest.h>

#include "app/game.h"
#include "interface/tutorial_menu.h"
#include "source/interface/attract_game.h"
#include "world/spectator.h"
#include "world/team.h"

namespace {

class AttractModeTest : public AttractGame<RecordedGame>, public ::testing::WithParamInterface<bool>
{
};

// Three computer teams of this client and the local player as the only
// spectator, in a game that has no room for other spectators; the same
// when the menu is closed while the set-up is pending.
TEST_P(AttractModeTest, ThreeComputerTeamsPlayWhileTheLocalPlayerWatches)
{
    const bool closeMenu = GetParam();
    ClickRollingDemo(closeMenu);
    Server *server = m_app->m_server;
    ASSERT_NE(server, nullptr);
    server->m_fastReplay = true;
    EXPECT_NE(WyvGetWindow(PREPARING_GAME_NAME), nullptr);
    EXPECT_EQ(WyvGetWindow(MAIN_MENU_NAME) != nullptr, !closeMenu);

    // A second click before the teams exist changes nothing.
    GetAttractMode().Start();
    EXPECT_EQ(m_app->m_server, server);

    ASSERT_TRUE(RunUntil([this]() { return m_app->m_gameRunning; }, 60.0)) << "the game never started";

    World *world = m_app->m_world;
    ClientToServer *client = m_app->m_clientToServer;
    ASSERT_EQ(world->m_teams.Size(), 3);
    for (int i = 0; i < world->m_teams.Size(); ++i) {
        const Team *team = world->m_teams.GetData(i);
        EXPECT_EQ(team->m_type, (int)TypeAI) << i;
        EXPECT_EQ(team->m_clientId, client->m_clientId) << i;
    }
    ASSERT_EQ(world->m_spectators.Size(), 1);
    EXPECT_EQ(world->m_spectators.GetData(0)->m_clientId, client->m_clientId);
    EXPECT_TRUE(world->AmISpectating());
    EXPECT_EQ(world->m_myTeamId, -1);
    EXPECT_EQ(m_app->m_game->GetOptionValue("MaxSpectators"), 0);
    EXPECT_EQ(m_app->m_game->GetOptionValue("MaxTeams"), 3);
    EXPECT_EQ(m_app->m_game->GetOptionValue("TeamSwitching"), 1);
    EXPECT_FALSE(GetAttractMode().m_startPending);
    EXPECT_EQ(WyvGetWindow(PREPARING_GAME_NAME), nullptr) << "the game's start removes it";
}

INSTANTIATE_TEST_SUITE_P(MenuOpenOrClosed, AttractModeTest, ::testing::Values(false, true));

}  // namespace
