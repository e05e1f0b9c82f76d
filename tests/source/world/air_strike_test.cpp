#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/air_base.h"
#include "world/bomber.h"
#include "world/team.h"
#include "strike_world.h"

namespace {

struct StrikeRun
{
    std::vector<std::string> log;   // every object's LogState, tick by tick
    int launchTick = -1;
    int nukeLandedTick = -1;
    int bomberLandedTick = -1;
    int startPopulation = 0;
    int population = 0;
    int dead = 0;
    long long enemyKills = 0;
    long long friendlyDeaths = 0;
    int bombersAtBase = 0;
    int nukesAtBase = 0;
};

int CountOfType(World &world, int type)
{
    int count = 0;
    for (WorldObject *object : world.ObjectsInSlotOrder()) count += object->m_type == type;
    return count;
}

// At Korvex 1 a base sends a bomber at an enemy city by order, and the
// world runs tick by tick until the bomber is back.
StrikeRun RunStrike()
{
    StrikeRun run;
    StrikeWorld w;
    w.ReachKorvexOne();
    City *city = w.AddCity("Target", 4000000, 1, 40, 10);
    AirBase *base = static_cast<AirBase *>(w.AddStructure(TypeAirBase, 0, 10, 10));
    base->SetState(AirBaseStateBomberLaunch);
    base->m_stateTimer = Fixed(0);
    run.startPopulation = city->m_population;

    ActionOrder *order = new ActionOrder();
    order->m_targetObjectId = city->m_objectId;
    order->m_longitude = city->m_longitude;
    order->m_latitude = city->m_latitude;
    base->RequestAction(order);

    bool bomberSeen = false;
    for (int t = 1; t <= 3000; ++t) {
        int nukesBefore = CountOfType(w.world(), TypeNuke);
        w.Tick();
        int nukes = CountOfType(w.world(), TypeNuke);
        int bombers = CountOfType(w.world(), TypeBomber);
        if (nukes > nukesBefore && run.launchTick == -1) run.launchTick = t;
        if (nukes < nukesBefore && run.nukeLandedTick == -1) run.nukeLandedTick = t;
        if (bombers > 0) bomberSeen = true;
        if (bomberSeen && bombers == 0) {
            run.bomberLandedTick = t;
            break;
        }
        for (WorldObject *object : w.world().ObjectsInSlotOrder()) run.log.push_back(object->LogState());
    }

    run.population = city->m_population;
    run.dead = city->m_dead;
    run.enemyKills = w.team(0)->m_enemyKills;
    run.friendlyDeaths = w.team(1)->m_friendlyDeaths;
    run.bombersAtBase = base->m_states.GetData(AirBaseStateBomberLaunch)->m_numTimesPermitted;
    run.nukesAtBase = base->m_nukeSupply;
    return run;
}

TEST(AirStrike, ABaseBombsAnEnemyCityAndItsBomberComesHome)
{
    StrikeRun run = RunStrike();
    SCOPED_TRACE(testing::Message() << "launch " << run.launchTick << " blast " << run.nukeLandedTick
                                    << " landing " << run.bomberLandedTick << " dead " << run.dead);

    // Launched from the base at once, armed on the way (240 s), the nuke
    // goes as soon as the bomber is ready and in reach.
    EXPECT_GE(run.launchTick, 240);
    ASSERT_NE(run.nukeLandedTick, -1);
    EXPECT_GT(run.nukeLandedTick, run.launchTick);
    ASSERT_NE(run.bomberLandedTick, -1);
    EXPECT_GT(run.bomberLandedTick, run.nukeLandedTick);

    // A direct hit kills about half of the city; every death is counted
    // once for the attacker and once for the owner.
    EXPECT_GT(run.dead, run.startPopulation / 3);
    EXPECT_LE(run.dead, run.startPopulation / 2);
    EXPECT_EQ(run.population, run.startPopulation - run.dead);
    EXPECT_EQ(run.enemyKills, run.dead);
    EXPECT_EQ(run.friendlyDeaths, run.dead);

    // One bomber and one nuke left; the bomber came back, its nuke did not.
    EXPECT_EQ(run.bombersAtBase, 5);
    EXPECT_EQ(run.nukesAtBase, 9);
}

TEST(AirStrike, TheSameSeedGivesTheSameWorldEveryTick)
{
    StrikeRun first = RunStrike();
    StrikeRun second = RunStrike();
    ASSERT_FALSE(first.log.empty());
    ASSERT_EQ(first.log.size(), second.log.size());
    for (size_t i = 0; i < first.log.size(); ++i) {
        ASSERT_EQ(first.log[i], second.log[i]) << "line " << i;
    }
}

}  // namespace
