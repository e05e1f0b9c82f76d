/*
 * Drives City::NukeStrike and City::GetEstimatedPopulation on cities that a CityWorld fixture adds
 * to a harness of two teams, team 0 attacking and team 1 owning. Each case builds a fresh
 * CityWorld and strikes with intensity 100 at a chosen distance. It then reads the city's
 * population, dead and strike count, the teams' tallies, the world's map messages and the
 * harness's interface messages. The phrase table is the test English set plus two strike phrases,
 * so message text can be compared word for word.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "world/city.h"
#include "world/world_message.h"
#include "world_harness.h"

namespace {

// The expected messages show *C filled with the city name and *D with the deaths in millions,
// 3,000,000 giving 3.0; the map message stands in upper case.
const char *const STRIKE_PHRASES =
    "message_directhit *C hit *D million dead\n"
    "message_fallout *C fallout *D million dead\n";

// A world with two teams (0 attacks, 1 owns cities) and cities of the
// test's own; the world does not own its cities.
struct CityWorld
{
    CityWorld() : h(ShippedGameOptions(), std::string(TEST_ENGLISH_PHRASES) + STRIKE_PHRASES)
    {
        h.AddTeam(0, 0, TypeLocalPlayer);
        h.AddTeam(1, 1, TypeRemotePlayer);
    }
    // The destructor body runs before any member is destroyed, and cities, declared after h, is
    // destroyed before h, so emptying the list here leaves the world no pointers to deleted cities
    // during its own teardown.
    ~CityWorld() { h.m_world->m_cities.Empty(); }

    // The city is owned by cities; team 1, longitude 10 and latitude 20 are the defaults.
    City *AddCity(const char *name, int population, int teamId = 1, double longitude = 10,
                  double latitude = 20)
    {
        cities.emplace_back(new City(name));
        City *city = cities.back().get();
        city->m_population = population;
        city->SetTeamId(teamId);
        city->SetPosition(Fixed(longitude), Fixed(latitude));
        h.m_world->m_cities.PutDataAtEnd(city);
        // Derived from Size() after the append, so the first city gets WORLD_CITY_ID_BASE + 0;
        // GetEstimatedPopulation takes the same index.
        city->m_objectId = WORLD_CITY_ID_BASE + h.m_world->m_cities.Size() - 1;
        return city;
    }

    Team *team(int id) { return h.m_world->GetTeam(id); }

    WorldHarness h;
    std::vector<std::unique_ptr<City>> cities;
};

TEST(City, DirectHitsOnOneCityAddUpInOneMessage)
{
    CityWorld w;
    City *paris = w.AddCity("PARIS", 6000000);

    // A direct hit at distance 0 kills half: of 6,000,000, 3,000,000 die and 3,000,000 are left.
    EXPECT_TRUE(paris->NukeStrike(0, Fixed(100), Fixed(0), true));
    EXPECT_EQ(paris->m_population, 3000000);
    EXPECT_EQ(paris->m_dead, 3000000);
    ASSERT_EQ(w.h.m_world->m_messages.Size(), 1);
    WorldMessage *message = w.h.m_world->m_messages.GetData(0);
    EXPECT_EQ(message->m_messageType, MessageTypeCityHit);
    EXPECT_EQ(message->m_teamId, 1);
    EXPECT_STREQ(message->m_message, "PARIS HIT 3.0 MILLION DEAD");
    EXPECT_EQ(message->m_deaths, 3000000);
    EXPECT_FALSE(message->m_renderFull);
    ASSERT_EQ(w.h.m_interface.m_messages.size(), 1u);

    // The second hit kills half of the 3,000,000 left; the same message adds those 1,500,000 to
    // reach 4,500,000 and turns to full rendering.
    EXPECT_TRUE(paris->NukeStrike(0, Fixed(100), Fixed(0), true));
    EXPECT_EQ(paris->m_population, 1500000);
    EXPECT_EQ(paris->m_numStrikes, 2);
    ASSERT_EQ(w.h.m_world->m_messages.Size(), 1);
    EXPECT_STREQ(message->m_message, "PARIS HIT 4.5 MILLION DEAD");
    EXPECT_EQ(message->m_deaths, 4500000);
    EXPECT_TRUE(message->m_renderFull);
    EXPECT_EQ(message->m_timer, Fixed(8));
    // The renewal is no new announcement.
    EXPECT_EQ(w.h.m_interface.m_messages.size(), 1u);
}

TEST(City, ARenewedDirectHitStaysAtMostFifteenSeconds)
{
    struct Case { double timerBefore; double timerAfter; };
    // Each renewal adds five seconds, capped at 15: 3 gives 8, 9.5 gives 14.5, 12 would give 17
    // and is held at 15, and 15 stays.
    const Case cases[] = { { 3, 8 }, { 9.5, 14.5 }, { 12, 15 }, { 15, 15 } };
    for (const Case &c : cases) {
        CityWorld w;
        City *paris = w.AddCity("PARIS", 6000000);
        paris->NukeStrike(0, Fixed(100), Fixed(0), true);
        WorldMessage *message = w.h.m_world->m_messages.GetData(0);
        message->m_timer = Fixed(c.timerBefore);
        paris->NukeStrike(0, Fixed(100), Fixed(0), true);
        EXPECT_EQ(message->m_timer, Fixed(c.timerAfter)) << c.timerBefore;
    }
}

TEST(City, DeathsFallWithDistanceAndOnlyTheInnerQuarterIsADirectHit)
{
    struct Case
    {
        int population;
        double distance;
        bool directHitAllowed;
        int deaths;
        int strikes;
        bool directHit;
        const char *fallout;       // the interface message, null for none
    };
    // The deaths are half the population times a closeness of 1 - distance/2: 6,000,000 at
    // distance 1 gives 0.5 x 0.5 x 6,000,000 = 1,500,000, and at 0.5 the closeness is 0.75, the
    // edge of the inner quarter, still a direct hit when allowed.
    const Case cases[] = {
        { 6000000, 1, true, 1500000, 1, false, "PARIS fallout 1.5 million dead" },
        { 6000000, 0.5, true, 2250000, 1, true, nullptr },     // closeness exactly 0.75
        { 6000000, 0.5, false, 2250000, 1, false, "PARIS fallout 2.2 million dead" },
        { 2000000, 1, true, 500000, 1, false, nullptr },       // a million or fewer: silent
        { 6000000, 2, true, 0, 1, false, nullptr },            // on the radius: a strike, nobody dead
        { 6000000, 2.1, true, 0, 0, false, nullptr },          // beyond it: nothing at all
        { 0, 0, true, 0, 1, true, nullptr },                   // an empty city
    };
    for (const Case &c : cases) {
        CityWorld w;
        City *paris = w.AddCity("PARIS", c.population);
        std::string what = std::to_string(c.population) + " at " + std::to_string(c.distance);

        EXPECT_EQ(paris->NukeStrike(0, Fixed(100), Fixed(c.distance), c.directHitAllowed), c.directHit) << what;
        EXPECT_EQ(paris->m_dead, c.deaths) << what;
        EXPECT_EQ(paris->m_population, c.population - c.deaths) << what;
        EXPECT_EQ(paris->m_numStrikes, c.strikes) << what;
        EXPECT_EQ(w.team(0)->m_enemyKills, c.deaths) << what;
        EXPECT_EQ(w.team(1)->m_friendlyDeaths, c.deaths) << what;
        // Fall-out is told on the interface only, never on the map.
        bool mapMessage = c.directHit && c.deaths > 1000000;
        EXPECT_EQ(w.h.m_world->m_messages.Size(), mapMessage ? 1 : 0) << what;
        if (c.fallout) {
            ASSERT_EQ(w.h.m_interface.m_messages.size(), 1u) << what;
            EXPECT_EQ(w.h.m_interface.m_messages[0].text, c.fallout) << what;
            EXPECT_EQ(w.h.m_interface.m_messages[0].teamId, 1) << what;
            EXPECT_FALSE(w.h.m_interface.m_messages[0].large) << what;
        } else if (!mapMessage) {
            EXPECT_TRUE(w.h.m_interface.m_messages.empty()) << what;
        }
    }
}

TEST(City, EachDeathIsCountedOnceForTheOwnerAndOnceForTheAttacker)
{
    // Team 2 is team 1's ally; team 0 stands alone.
    struct Case
    {
        const char *what;
        int cityTeam;
        int attacker;
        long long friendlyDeaths[3];
        long long enemyKills[3];
        long long collateral[3];
    };
    // The owner books friendly deaths whenever the city has a team; the attacker books enemy kills
    // on another alliance's city and collateral damage on its own or an ally's; team 5 exists in
    // no row's world, so it books nothing.
    const long long D = 3000000;
    const Case cases[] = {
        { "enemy city", 1, 0, { 0, D, 0 }, { D, 0, 0 }, { 0, 0, 0 } },
        { "allied city", 1, 2, { 0, D, 0 }, { 0, 0, 0 }, { 0, 0, D } },
        { "own city", 1, 1, { 0, D, 0 }, { 0, 0, 0 }, { 0, D, 0 } },
        { "city without a team", -1, 0, { 0, 0, 0 }, { D, 0, 0 }, { 0, 0, 0 } },
        { "attacker gone", 1, 5, { 0, D, 0 }, { 0, 0, 0 }, { 0, 0, 0 } },
    };
    for (const Case &c : cases) {
        CityWorld w;
        w.h.AddTeam(2, 2, TypeRemotePlayer);
        // Sharing team 1's alliance id makes team 2 the ally for the allied-city row.
        w.team(2)->m_allianceId = w.team(1)->m_allianceId;
        City *city = w.AddCity("LYON", 6000000, c.cityTeam);
        city->NukeStrike(c.attacker, Fixed(100), Fixed(0), true);
        for (int t = 0; t < 3; ++t) {
            EXPECT_EQ(w.team(t)->m_friendlyDeaths, c.friendlyDeaths[t]) << c.what << " team " << t;
            EXPECT_EQ(w.team(t)->m_enemyKills, c.enemyKills[t]) << c.what << " team " << t;
            EXPECT_EQ(w.team(t)->m_collateralDamage, c.collateral[t]) << c.what << " team " << t;
        }
    }
}

TEST(City, EstimatedPopulationHalvesOncePerNukeAimed)
{
    struct Case { int population; int index; int nukes; int estimate; };
    // Each aimed nuke halves the estimate with integer truncation, so 2,000,000 goes to 1,000,000
    // and then 500,000, 3 goes to 1, and forty halvings take 6,000,000 to 0; an index outside the
    // world's one city gives -1.
    const Case cases[] = {
        { 2000000, 0, 2, 500000 },
        { 3, 0, 1, 1 },                 // the half is truncated
        { 6000000, 0, 0, 6000000 },
        { 6000000, 0, 40, 0 },
        { 6000000, 1, 0, -1 },          // no such city
        { 6000000, -1, 0, -1 },
    };
    for (const Case &c : cases) {
        CityWorld w;
        w.AddCity("OSLO", c.population);
        EXPECT_EQ(City::GetEstimatedPopulation(c.index, c.nukes), c.estimate)
            << c.population << " city " << c.index << " with " << c.nukes;
    }
}

}  // namespace
