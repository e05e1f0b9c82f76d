// The whole game start on the shipped earth: the seed is the sum of every
// team's seed byte, allies start in cease fire sharing radar, and players
// are raised to the slowest permitted speed while computer teams are not.

#include <gtest/gtest.h>

#include "app/game.h"
#include "app/game_option.h"
#include "math/random_number.h"
#include "shipped_earth.h"
#include "world_harness.h"

namespace {

// Starts a game of three teams with the given seed bytes and returns the
// next synchronised draw after the start.
uint32_t DrawAfterStart(int seed0, int seed1, int seed2)
{
    WorldHarness harness;
    ShippedEarth earth(harness);
    const int seeds[] = { seed0, seed1, seed2 };
    for (int t = 0; t < 3; ++t) {
        harness.AddTeam(t, -1, TypeAI)->m_randSeed = seeds[t];
        harness.m_world->AssignTerritory(t, t, 1);
    }
    EXPECT_TRUE(harness.m_world->StartGame());
    return SyncRandom();
}

TEST(WorldStartGame, SeedsFromTheSumOfEveryTeamsSeedByte)
{
    const uint32_t split = DrawAfterStart(3, 4, 0);
    EXPECT_EQ(split, DrawAfterStart(0, 0, 7));
    EXPECT_NE(split, DrawAfterStart(3, 5, 0));
}

TEST(WorldStartGame, SetsAlliesAndSpeedsAndLoadsTheNodes)
{
    WorldHarness harness;
    ShippedEarth earth(harness);
    harness.m_game->GetOption("SlowestSpeed")->m_currentValue = 3;   // players at least 10
    Team *player = harness.AddTeam(0, 1, TypeRemotePlayer);
    Team *ally = harness.AddTeam(1, -1, TypeAI);
    Team *loner = harness.AddTeam(2, -1, TypeAI);
    harness.m_world->SetAlliance(0, 4);
    harness.m_world->SetAlliance(1, 4);
    harness.m_world->SetAlliance(2, 5);
    loner->m_desiredGameSpeed = 1;

    ASSERT_TRUE(harness.m_world->StartGame());

    EXPECT_GT(harness.m_world->m_nodes.Size(), 0);
    EXPECT_TRUE(player->m_ceaseFire[1]);
    EXPECT_TRUE(player->m_sharingRadar[1]);
    EXPECT_TRUE(ally->m_ceaseFire[0]);
    EXPECT_TRUE(ally->m_sharingRadar[0]);
    EXPECT_FALSE(player->m_ceaseFire[0]);
    for (Team *team : { player, ally }) {
        EXPECT_FALSE(team->m_ceaseFire[2]);
        EXPECT_FALSE(loner->m_ceaseFire[team->m_teamId]);
    }
    EXPECT_EQ(player->m_desiredGameSpeed, 10);
    EXPECT_EQ(loner->m_desiredGameSpeed, 1);   // computer teams keep theirs
}

} // namespace
