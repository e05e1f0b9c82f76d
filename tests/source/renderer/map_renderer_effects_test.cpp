#include <gtest/gtest.h>

#include "renderer/map_renderer.h"
#include "source/world/world_harness.h"
#include "world/team.h"
#include "world/territory_map.h"
#include "world/world.h"

// The effect layers' own decisions: which computer-player target points the
// node view fills, and the colours of the glow over past strikes.

namespace {

TEST(RadiationGlow, ShimmersWithinItsBandsAndStartsFromItsMidColour)
{
    const Colour start = MapRenderer::RadiationColour(0, 0.0);
    EXPECT_EQ(start.m_r, 40);
    EXPECT_EQ(start.m_g, 100);
    EXPECT_EQ(start.m_b, 70);
    EXPECT_EQ(start.m_a, 20);

    // Late in a long run the clock is large: the phase must still be formed
    // in double precision, or the colour would jump instead of drifting.
    for (int index = 0; index < 40; ++index) {
        for (double time : { 0.0, 0.37, 1.9, 86400.25, 1.0e6 + 0.5 }) {
            const Colour c = MapRenderer::RadiationColour(index, time);
            EXPECT_GE(c.m_r, 10);
            EXPECT_LE(c.m_r, 70);
            EXPECT_GE(c.m_g, 70);
            EXPECT_LE(c.m_g, 130);
            EXPECT_GE(c.m_b, 10);
            EXPECT_LE(c.m_b, 70);
            EXPECT_GE(c.m_a, 15);
            EXPECT_LE(c.m_a, 25);
        }
    }
    // Strikes shimmer out of step with each other.
    const Colour next = MapRenderer::RadiationColour(5, 0.0);
    EXPECT_NE(start.m_g, next.m_g);
}

TEST(NodeView, TargetPointsNearAnEnemyTerritoryCentreAreFilled)
{
    WorldHarness harness;
    World *world = harness.m_world.get();
    harness.AddTeam(0, 0, TypeLocalPlayer);
    harness.AddTeam(1, 1, TypeAI);
    harness.AddTeam(2, 2, TypeAI);
    world->GetTeam(0)->AddTerritory(TerritoryNorthAmerica);
    world->GetTeam(1)->AddTerritory(TerritoryEurope);
    world->GetTeam(2)->AddTerritory(TerritoryAfrica);
    world->m_territoryCentres[TerritoryEurope] = Vector3<Fixed>(Fixed(10), Fixed(50), Fixed(0));
    world->m_territoryCentres[TerritoryAfrica] = Vector3<Fixed>(Fixed(20), Fixed(-60), Fixed(0));
    world->m_territoryCentres[TerritoryNorthAmerica] = Vector3<Fixed>(Fixed(-170), Fixed(40), Fixed(0));
    // Team 2 is the local team's ally.
    world->GetTeam(2)->m_allianceId = world->GetTeam(0)->m_allianceId;

    struct Case
    {
        const char *name;
        int myTeamId;
        double longitude, latitude;
        bool filled;
    };
    const Case cases[] = {
        { "59 degrees east of an enemy centre", 0, 69, 50, true },
        { "61 degrees east of an enemy centre", 0, 71, 50, false },
        { "exactly 60 degrees", 0, 70, 50, true },
        // Across the date line the short way counts: 15 degrees, not 345.
        { "near an enemy centre across the date line", 1, 175, 40, true },
        { "near the ally's centre", 0, 20, -50, false },
        { "near its own centre", 0, -170, 41, false },
        { "spectator", -1, 10, 50, false },
    };
    for (const Case &c : cases) {
        world->m_myTeamId = c.myTeamId;
        EXPECT_EQ(MapRenderer::IsEnemyTargetPoint(world, Fixed(c.longitude), Fixed(c.latitude)), c.filled)
            << c.name;
    }
}

} // namespace
