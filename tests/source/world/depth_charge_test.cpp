/*
 * Tests DepthCharge by itself: the sinking chance of each submarine around the blast and which
 * subs take a random draw. It also checks the explosion and sound the charge leaves, how many
 * world updates it waits, and how it is drawn as it sinks. The Hunt fixture builds three teams,
 * the third allied to the carrier's, and drops charges at (10, 10) with odds of the test's
 * choosing. ForceSyncDraws fixes the values the synced random stream returns, and
 * SyncStreamPosition counts how many were taken.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "world/depth_charge.h"
#include "world/explosion.h"
#include "world/team.h"
#include "world_harness.h"
#include "world_units.h"

namespace {

const int CARRIER_TEAM = 0;
const int ENEMY_TEAM = 1;
const int ALLY_TEAM = 2;
const int SUB_SURFACED = 2;

class Hunt
{
public:
    Hunt() : world(*h.m_world)
    {
        h.AddTeam(CARRIER_TEAM, 10);
        h.AddTeam(ENEMY_TEAM, 11);
        h.AddTeam(ALLY_TEAM, 12);
        // Although team 2 is allied, the slot-order test sinks its sub; only the charge's own team
        // takes no draw.
        world.GetTeam(ALLY_TEAM)->m_allianceId = world.GetTeam(CARRIER_TEAM)->m_allianceId;
        world.m_timeScaleFactor = 1;
    }

    TestShip *AddSub(int teamId, double longitude, double latitude, int state = 0)
    {
        TestShip *sub = new TestShip(teamId, TypeSub);
        sub->SetPosition(Fixed(longitude), Fixed(latitude));
        // Life 1, so one hit brings it to 0.
        sub->m_life = 1;
        sub->m_currentState = state;
        world.AddWorldObject(sub);
        return sub;
    }

    // A charge dropped at (10, 10) with the carrier's odds against subs
    // given by the test.
    DepthCharge *Drop(int odds)
    {
        // The caller owns the returned charge, through a unique_ptr or by handing it to the
        // world's gunfire list.
        DepthCharge *charge = new DepthCharge(UnlimitedRange());
        charge->SetTeamId(CARRIER_TEAM);
        charge->SetPosition(Fixed(10), Fixed(10));
        charge->m_attackOdds = Fixed(odds);
        return charge;
    }

    WorldHarness h;
    World &world;
};

}  // namespace

TEST(DepthCharge, TheChanceFallsFromTwiceTheOddsAtTheChargeToTheOddsAtFiveDegrees)
{
    struct Case
    {
        const char *what;
        double distance;
        int odds;
        int chance;
    };
    // The chance is (2 - d²/25) x odds, truncated: at the charge 2 x 20 = 40, on the five-degree
    // edge exactly 20, and zero odds give zero.
    const Case cases[] = {
        { "at the charge", 0, 20, 40 },
        { "3 degrees away", 3, 20, 32 },     // (2 - 9/25) x 20 = 32.8
        { "on the edge", 5, 20, 20 },
        { "no odds", 1, 0, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The last draw that sinks and the first that does not.
        for (int draw : { c.chance - 1, c.chance }) {
            if (draw < 0) continue;
            Hunt hunt;
            TestShip *sub = hunt.AddSub(ENEMY_TEAM, 10 + c.distance, 10);
            std::unique_ptr<DepthCharge> charge(hunt.Drop(c.odds));
            // The draw is offset by a multiple of 100, so the expected outcome holds only if the
            // charge reduces the raw value modulo 100.
            ForceSyncDraws({ static_cast<uint32_t>(draw) + 100u * 7u });
            charge->Impact();
            // One sub in reach, one draw taken.
            EXPECT_EQ(SyncStreamPosition(), 1u);
            EXPECT_EQ(sub->m_life, draw < c.chance ? 0 : 1) << "draw " << draw;
        }
    }
}

TEST(DepthCharge, EverySubInReachOfAnotherTeamTakesOneDrawInSlotOrder)
{
    Hunt hunt;
    TestShip *enemy = hunt.AddSub(ENEMY_TEAM, 11, 10);
    TestShip *surfaced = hunt.AddSub(ENEMY_TEAM, 10, 11, SUB_SURFACED);
    TestShip *ally = hunt.AddSub(ALLY_TEAM, 9, 10);
    TestShip *own = hunt.AddSub(CARRIER_TEAM, 10, 9);
    TestShip *far = hunt.AddSub(ENEMY_TEAM, 16, 10);
    TestShip *battleship = new TestShip(ENEMY_TEAM);
    battleship->SetPosition(Fixed(10), Fixed(10));
    hunt.world.AddWorldObject(battleship);

    // Odds 30 at 1 degree: chance 58. The surfaced sub takes the second
    // draw without sinking, so the ally after it sinks on the third.
    std::unique_ptr<DepthCharge> charge(hunt.Drop(30));
    // Chance (2 - 1/25) x 30 = 58.8, truncated to 58: enemy 57 sinks, surfaced 99 does not, ally 0
    // sinks, and the fourth value is never taken.
    ForceSyncDraws({ 57, 99, 0, 99 });
    charge->Impact();

    EXPECT_EQ(SyncStreamPosition(), 3u);
    EXPECT_EQ(enemy->m_life, 0);
    EXPECT_EQ(surfaced->m_life, 1);
    EXPECT_EQ(ally->m_life, 0);
    EXPECT_EQ(own->m_life, 1);
    EXPECT_EQ(far->m_life, 1);
    // The battleship stands on the blast point but is no sub, so it keeps its life of 3.
    EXPECT_EQ(battleship->m_life, 3);
    EXPECT_EQ(enemy->GetTargetObjectId(), -1) << "no retaliation";
}

TEST(DepthCharge, TheBlastIsAnUnderwaterMarkSeenByEveryTeamAndHeardWhereItIs)
{
    Hunt hunt;
    std::unique_ptr<DepthCharge> charge(hunt.Drop(30));
    charge->Impact();

    ASSERT_EQ(hunt.world.m_explosions.NumUsed(), 1);
    const Explosion *blast = static_cast<const Explosion *>(hunt.world.m_explosions.GetData(0));
    EXPECT_EQ(blast->m_objectId, 0);
    EXPECT_EQ(blast->m_teamId, CARRIER_TEAM);
    EXPECT_EQ(blast->m_intensity, Fixed(100));
    EXPECT_TRUE(blast->m_underWater);
    EXPECT_EQ(blast->m_longitude, Fixed(10));
    for (int t : { CARRIER_TEAM, ENEMY_TEAM, ALLY_TEAM }) EXPECT_TRUE(blast->m_visible[t]) << t;

    ASSERT_EQ(hunt.h.m_sound.m_placedEvents.size(), 1u);
    EXPECT_EQ(hunt.h.m_sound.m_placedEvents[0].name, "Object_carrier DepthCharge");
    EXPECT_FLOAT_EQ(hunt.h.m_sound.m_placedEvents[0].longitude, 10.0f);
}

TEST(DepthCharge, TheTickSetsItOffAfterFortySecondsOfGameTime)
{
    struct Case { int gameSpeedOption; int speed; };
    // Forty seconds of game time is 400 updates at speed 1 and 40 at speed 10.
    for (Case c : { Case{ 1, 1 }, Case{ 3, 10 } }) {
        SCOPED_TRACE(c.speed);
        Hunt hunt;
        hunt.h.m_game->SetOptionValue("GameSpeed", c.gameSpeedOption);
        TestShip *sub = hunt.AddSub(ENEMY_TEAM, 10, 10);
        hunt.world.m_gunfire.PutData(hunt.Drop(100));

        int ticks = 0;
        // Capped at 1000 updates, so a charge that never goes off fails on the count instead of
        // looping forever.
        while (hunt.world.m_gunfire.NumUsed() > 0 && ticks < 1000) {
            hunt.world.Update();
            ++ticks;
        }
        EXPECT_EQ(ticks, 400 / c.speed);
        // Odds 100 at the charge: chance 200, a sure kill.
        EXPECT_EQ(sub->m_life, 0);
    }
}

TEST(DepthCharge, TheChargeShrinksAndFadesAsItSinks)
{
    Hunt hunt;
    std::unique_ptr<DepthCharge> charge(hunt.Drop(30));
    charge->Render();
    // A zero sink timer shows the charge at the end of its sink: its width falls from 70/60 to 0.5
    // and its alpha from 200 to 50.
    charge->m_sinkTimer = Fixed(0);
    charge->Render();

    std::vector<DrawCall> calls = hunt.h.m_draw.Of("rotated");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].image, "graphics/depthcharge.bmp");
    EXPECT_NEAR(calls[0].w, 70.0f / 60.0f, 1e-5);
    EXPECT_EQ(calls[0].colour.m_a, 200);
    EXPECT_NEAR(calls[1].w, 0.5f, 1e-5);
    EXPECT_EQ(calls[1].colour.m_a, 50);
}
