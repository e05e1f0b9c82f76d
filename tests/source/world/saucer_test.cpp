/*
 * Tests the saucer's raids on cities, its choice of targets from the sync random stream, its
 * departure, and an invasion driven by world ticks. SaucerWorld builds on StrikeWorld with the
 * alien phrases. Attacking() places a saucer already in its attack state over city 0.
 * ForceSyncDraws fixes the random draws, so each city pick is known in advance. Update returning
 * true marks a saucer that is leaving.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "world/city.h"
#include "world/saucer.h"
#include "world/team.h"
#include "world/world_message.h"
#include "strike_world.h"
#include "world_units.h"

namespace {

const char *const SAUCER_PHRASES =
    "alien_attack ALIEN ATTACK ON *C\n"
    "alien_invasion Aliens are here\n"
    "state_flight Flight\n";

struct SaucerWorld : StrikeWorld
{
    SaucerWorld() : StrikeWorld(SAUCER_PHRASES)
    {
        // Clearing the world's city list gives each test's first AddCity index 0, and the target
        // indices in these tests depend on that.
        h.m_world->m_cities.Empty();
    }

    // A saucer hovering over city 0, due to strike in this tick with the
    // beam at beamSize once the tick's growth is added.
    Saucer *Attacking(double beamSize)
    {
        Saucer *saucer = Add(new Saucer(), WORLD_EVENT_TEAM_ID, 0.0, 0.0);
        saucer->SetState(1);
        saucer->m_targetCityIndex = 0;
        // A zero attack timer means the strike lands in this tick's Update rather than after a
        // wait.
        saucer->m_attackTimer = Fixed(0);
        // Subtracting 0.05 offsets the growth that one Update adds. For example, Attacking(1.0)
        // stores 0.95.
        saucer->m_beamSize = Fixed(beamSize) - Fixed::Hundredths(5);
        return saucer;
    }
};

TEST(Saucer, StrikesKillTheBeamsShareNeverMoreThanThereAre)
{
    struct Case
    {
        const char *what;
        int population;
        double beam;
        int owner;              // 1 exists; 5 is a team that has left
        int populationAfter;
        long long ownerDeaths;  // of team 1
        double timerAfter;
    };
    // The share killed is beam/10 of the population, truncated. Beam 1 on 2000005 kills 200000 and
    // leaves 1800005. Beam 9.99 on 10005 kills 9994, leaving 11; that is below 1000, so they are
    // wiped out too, but only the 9994 count as deaths. Beam 20 kills only the 5000 there are.
    // Beam 0.1 on 5 kills nobody, and the timer is not reset to 20.
    const Case cases[] = {
        { "a tenth at beam 1", 2000005, 1.0, 1, 1800005, 200000, 20 },
        { "fewer than 1000 left are wiped out", 10005, 9.99, 1, 0, 9994, 20 },
        { "a beam above 10 kills only those there are", 5000, 20.0, 1, 0, 5000, 20 },
        { "an owner that left is credited with nothing", 2000005, 1.0, 5, 1800005, 0, 20 },
        { "a strike that kills nobody keeps the timer at 0", 5, 0.1, 1, 5, 0, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SaucerWorld w;
        City *city = w.AddCity("OSLO", c.population, c.owner, 10, 60);
        Saucer *saucer = w.Attacking(c.beam);

        // The saucer is not leaving while it raids, so Update returns false.
        EXPECT_FALSE(saucer->Update());

        EXPECT_EQ(city->m_population, c.populationAfter);
        EXPECT_EQ(w.team(1)->m_friendlyDeaths, c.ownerDeaths);
        // No team gets enemy kills or collateral damage for an alien strike; only the owner's
        // friendly deaths change.
        for (int t = 0; t < 3; ++t) {
            EXPECT_EQ(w.team(t)->m_enemyKills, 0);
            EXPECT_EQ(w.team(t)->m_collateralDamage, 0);
        }
        EXPECT_EQ(saucer->m_attackTimer, Fixed(c.timerAfter));
        EXPECT_EQ(saucer->m_currentState, 1);
    }
}

TEST(Saucer, AnEmptiedCityIsAnnouncedAndTheSaucerMovesOn)
{
    SaucerWorld w;
    w.AddCity("OSLO", 0, 1, 10, 60);
    City *next = w.AddCity("LIMA", 3000000, 1, -77, -12);
    Saucer *saucer = w.Attacking(2.0);
    // The single draw 1 picks LIMA, at index 1, as the next target once OSLO is found empty.
    ForceSyncDraws({ 1 });

    saucer->Update();

    ASSERT_EQ(w.world().m_messages.Size(), 1);
    WorldMessage *message = w.world().m_messages.GetData(0);
    EXPECT_STREQ(message->m_message, "ALIEN ATTACK ON OSLO");
    EXPECT_EQ(message->m_teamId, WORLD_EVENT_TEAM_ID);
    EXPECT_EQ(message->m_messageType, MessageTypeCityHit);
    // State 0 is flight: the saucer turns back toward its new target.
    EXPECT_EQ(saucer->m_currentState, 0);
    EXPECT_EQ(saucer->m_targetCityIndex, 1);
    EXPECT_EQ(saucer->m_targetLatitude, next->m_latitude);
    // Re-targeting does not strike in the same Update, so LIMA is untouched.
    EXPECT_EQ(next->m_population, 3000000);
}

TEST(Saucer, LeavesAfterTwentyOneDrawsOfEmptyCitiesOrWithNoCities)
{
    struct Case
    {
        const char *what;
        int emptyDraws;
        bool leaves;
    };
    const Case cases[] = {
        { "twenty empty draws, then a city with people", 20, false },
        { "twenty-one empty draws", 21, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SaucerWorld w;
        // Three empty cities take indexes 0 to 2, and FULL takes index 3.
        for (int i = 0; i < 3; ++i) w.AddCity("EMPTY", 0, 1, i, i);
        w.AddCity("FULL", 1000000, 1, 40, 40);
        std::vector<uint32_t> draws;
        // The draws cycle over the empty cities 0, 1, 2, and a final draw of 3 picks FULL.
        for (int i = 0; i < c.emptyDraws; ++i) draws.push_back(static_cast<uint32_t>(i % 3));
        draws.push_back(3);
        Saucer *saucer = w.Add(new Saucer(), WORLD_EVENT_TEAM_ID, 0.0, 0.0);
        ForceSyncDraws(draws);

        saucer->PickRandomTarget();

        // Both cases stop after 21 reads. With 20 empty draws, the 21st read picks FULL. With 21
        // empty draws, the saucer gives up after the last of them and never reads the trailing 3.
        EXPECT_EQ(SyncStreamPosition(), static_cast<uint64_t>(21));
        EXPECT_EQ(saucer->m_leaving, c.leaves);
        EXPECT_EQ(saucer->m_targetCityIndex, c.leaves ? -1 : 3);
        EXPECT_EQ(saucer->Update(), c.leaves);
        EXPECT_EQ(w.world().m_messages.Size(), 0);
    }

    SaucerWorld w;
    Saucer *saucer = w.Add(new Saucer(), WORLD_EVENT_TEAM_ID, 0.0, 0.0);
    // With no cities, the saucer leaves without taking any draw, so the stream stays at 0.
    ForceSyncDraws({});
    saucer->PickRandomTarget();
    EXPECT_TRUE(saucer->m_leaving);
    EXPECT_EQ(SyncStreamPosition(), 0u);
    EXPECT_TRUE(saucer->Update());
}

TEST(Saucer, AttackingWithoutAValidCityPicksANewOne)
{
    SaucerWorld w;
    w.AddCity("LIMA", 3000000, 1, -77, -12);
    Saucer *saucer = w.Attacking(1.0);
    // Index 7 is past the only city, so the attack cannot land.
    saucer->m_targetCityIndex = 7;
    // Draw 0 re-picks LIMA, and the saucer goes back to flight with the city unharmed.
    ForceSyncDraws({ 0 });

    EXPECT_FALSE(saucer->Update());

    EXPECT_EQ(saucer->m_currentState, 0);
    EXPECT_EQ(saucer->m_targetCityIndex, 0);
    EXPECT_EQ(w.cities[0]->m_population, 3000000);
}

TEST(Saucer, ArrivalOverTheCityStartsTheAttackOnIt)
{
    SaucerWorld w;
    City *city = w.AddCity("LIMA", 3000000, 1, 1, 0);
    Saucer *saucer = w.Add(new Saucer(), WORLD_EVENT_TEAM_ID, 0.0, 0.0);
    ForceSyncDraws({ 0 });
    saucer->PickRandomTarget();

    // At most 600 updates are allowed for the one-degree flight, and none of them may report
    // leaving.
    for (int i = 0; i < 600 && saucer->m_currentState == 0; ++i) ASSERT_FALSE(saucer->Update());

    EXPECT_EQ(saucer->m_currentState, 1);
    EXPECT_EQ(saucer->m_targetCityIndex, 0);
    // Another 400 updates give the attack time to strike at least once.
    for (int i = 0; i < 400; ++i) saucer->Update();
    EXPECT_LT(city->m_population, 3000000);
}

TEST(Saucer, AnInvasionSendsOneSaucerOfTheEventTeam)
{
    SaucerWorld w;
    w.AddCity("LIMA", 3000000, 1, -77, -12);
    int before = w.world().m_objects.NumUsed();

    w.world().AlienInvasion();

    ASSERT_EQ(w.world().m_objects.NumUsed(), before + 1);
    WorldObject *saucer = nullptr;
    // The loop keeps the last object in slot order, which the test takes to be the new saucer.
    for (WorldObject *object : w.world().ObjectsInSlotOrder()) saucer = object;
    ASSERT_NE(saucer, nullptr);
    EXPECT_EQ(saucer->m_type, TypeSaucer);
    EXPECT_EQ(saucer->m_teamId, WORLD_EVENT_TEAM_ID);
    EXPECT_EQ(static_cast<Saucer *>(saucer)->m_targetCityIndex, 0);
    ASSERT_EQ(w.h.m_interface.m_messages.size(), 1u);
    // The invasion's popup is expected for all teams (-1) and in large type.
    EXPECT_EQ(w.h.m_interface.m_messages[0].teamId, -1);
    EXPECT_TRUE(w.h.m_interface.m_messages[0].large);
}

TEST(Saucer, ATickDrivenInvasionEmptiesTheOnlyCityAndLeaves)
{
    SaucerWorld w;
    City *city = w.AddCity("OSLO", 50000, 1, 10, 5);
    w.ReachKorvexOne();
    w.h.m_game->SetOptionValue("EnableWorldEvents", 1);
    // Only the invasion draws here: the computer team sits this one out.
    w.team(2)->m_type = TypeRemotePlayer;
    // The invasion's chance, the saucer's longitude and latitude (about 0,
    // 0), and its pick of the city.
    ForceSyncDraws({ 0, DrawForRoll(50), DrawForRoll(50), 0 });
    w.Tick();
    // No second saucer while this one raids.
    w.h.m_game->SetOptionValue("EnableWorldEvents", 0);

    // Because the computer team is remote, the saucer is the only object after the tick.
    ASSERT_EQ(w.world().m_objects.NumUsed(), 1);
    Saucer *saucer = nullptr;
    for (WorldObject *object : w.world().ObjectsInSlotOrder()) saucer = static_cast<Saucer *>(object);
    ASSERT_EQ(saucer->m_type, TypeSaucer);
    EXPECT_LT(std::abs(saucer->m_longitude.DoubleValue()), 2.0);
    EXPECT_LT(std::abs(saucer->m_latitude.DoubleValue()), 2.0);
    EXPECT_EQ(saucer->m_targetCityIndex, 0);

    int ticks = 0;
    // The 5000-tick cap makes a saucer that never leaves fail the test instead of hanging it.
    while (w.world().m_objects.NumUsed() > 0 && ticks < 5000) {
        w.Tick();
        ++ticks;
    }

    EXPECT_EQ(w.world().m_objects.NumUsed(), 0) << "after " << ticks << " ticks";
    EXPECT_EQ(city->m_population, 0);
    // The last few hundred, wiped out below 1000, are nobody's deaths.
    EXPECT_GT(w.team(1)->m_friendlyDeaths, 49000);
    EXPECT_LT(w.team(1)->m_friendlyDeaths, 50000);
    bool announced = false;
    for (int i = 0; i < w.world().m_messages.Size(); ++i) {
        if (std::string(w.world().m_messages.GetData(i)->m_message) == "ALIEN ATTACK ON OSLO") announced = true;
    }
    EXPECT_TRUE(announced);
}

}  // namespace
