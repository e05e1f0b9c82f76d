#include <gtest/gtest.h>

#include "renderer/map_renderer.h"
#include "source/world/world_harness.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"

// What the unit layers decide before they draw: how much of a map message
// has typed itself out, which units still carry nukes to fire, and who
// sees an enemy as it is rather than its ghost.

namespace {

TEST(MapMessageTyping, ShowsItsTextGrowingOverTheFirstHalfSecond)
{
    struct Case
    {
        float t;
        int length;
        bool renderFull;
        int shown;
    };
    const Case cases[] = {
        { 0.5f, 20, false, 9 },     // cut at int(0.5 x 20 - 1)
        { 0.0f, 20, false, 0 },
        { 0.02f, 20, false, 0 },    // a negative cut shows nothing, never reads before the text
        { 0.99f, 10, false, 8 },
        { 1.0f, 20, false, 20 },    // whole from t = 1 on
        { 3.5f, 20, false, 20 },
        { 0.1f, 20, true, 20 },     // merged launch notices appear whole
        { 0.5f, 0, false, 0 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MapRenderer::WorldMessageShownLength(c.t, c.length, c.renderFull), c.shown)
            << "t " << c.t << " length " << c.length;
    }
}

class UnitLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_harness.AddTeam(0, 0, TypeLocalPlayer);
        m_harness.AddTeam(1, 1, TypeAI);
        m_harness.m_world->m_myTeamId = 0;
    }

    WorldObject *Add(int type, int teamId)
    {
        WorldObject *object = WorldObject::CreateObject(type);
        object->SetTeamId(teamId);
        object->SetPosition(Fixed(-100), Fixed(40));
        m_harness.m_world->AddWorldObject(object);
        return object;
    }

    static void Queue(WorldObject *object, int launches)
    {
        for (int i = 0; i < launches; ++i) object->m_actionQueue.PutData(new ActionOrder());
    }

    WorldHarness m_harness;
};

TEST_F(UnitLayerTest, NukesLeftToFireCountsTheLaunchStateLessQueuedLaunches)
{
    struct Case
    {
        const char *name;
        int type;
        int state;          // the current state
        int stockState;     // the state whose stock is set
        int stock;
        int nukeSupply;
        int queued;
        int expected;
    };
    const Case cases[] = {
        // A silo launching with two queued of two left has nothing more to fire.
        { "silo, stock 2, 2 queued", TypeSilo, 0, 0, 2, 0, 2, 0 },
        { "silo, stock 3, 2 queued", TypeSilo, 0, 0, 3, 0, 2, 1 },
        // Queued orders of another state are no launches.
        { "silo in air defence", TypeSilo, 1, 0, 2, 0, 2, 2 },
        { "sub", TypeSub, 2, 2, 5, 0, 0, 5 },
        { "bomber", TypeBomber, 0, 1, 1, 0, 0, 1 },
        // Bases and carriers count their bombers' nukes only while they have some.
        { "air base with nukes", TypeAirBase, 0, 1, 5, 4, 0, 5 },
        { "air base without nukes", TypeAirBase, 0, 1, 5, 0, 0, 0 },
        { "carrier without nukes", TypeCarrier, 0, 1, 2, 0, 0, 0 },
        { "radar station", TypeRadarStation, 0, 0, 3, 0, 0, 0 },
    };
    for (const Case &c : cases) {
        WorldObject *object = Add(c.type, 0);
        object->m_currentState = c.state;
        object->m_states.GetData(c.stockState)->m_numTimesPermitted = c.stock;
        object->m_nukeSupply = c.nukeSupply;
        Queue(object, c.queued);
        EXPECT_EQ(MapRenderer::NukesLeftToFire(object), c.expected) << c.name;
    }
}

TEST_F(UnitLayerTest, EnemiesShowAsTheyAreOnlyWhenSeenRevealedOrToSpectators)
{
    MapRenderer map;
    WorldObject *enemy = Add(TypeSilo, 1);
    enemy->m_visible[0] = false;
    EXPECT_FALSE(map.IsSeenByLocalPlayer(enemy, 0));
    EXPECT_TRUE(map.IsSeenByLocalPlayer(enemy, -1));   // a spectator sees everything

    map.m_revealAll = true;
    EXPECT_TRUE(map.IsSeenByLocalPlayer(enemy, 0));
    map.m_revealAll = false;

    enemy->m_visible[0] = true;
    EXPECT_TRUE(map.IsSeenByLocalPlayer(enemy, 0));
    // Only the local team's own flag counts.
    enemy->m_visible[0] = false;
    enemy->m_visible[1] = true;
    EXPECT_FALSE(map.IsSeenByLocalPlayer(enemy, 0));
}

} // namespace
