/*
 * Exercises the World's reset and bookkeeping around cities: counting the local team's nukes aimed
 * at a city, a city's refresh of those counts, ClearWorld, landmark recording on a strike, and
 * copying city populations. Helpers put silos into nuke state, append action orders to an object's
 * queue, and place nukes away from the city with their targets set to it. Each table case builds a
 * fresh StrikeWorld with one city at the fixed point, runs its set-up, then calls the code under
 * test, so no case sees another case's objects.
 */
#include "world/bomber.h"
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "world/city.h"
#include "world/fleet.h"
#include "world/moving_object.h"
#include "world/silo.h"
#include "world/team.h"
#include "world/world_object.h"
#include "strike_world.h"
#include "world_units.h"

namespace {

// The one city of each case stands here; the cases expect orders and nukes aimed elsewhere, such
// as one degree east, not to count.
const double CITY_LONGITUDE = 10;
const double CITY_LATITUDE = 20;

// Appends an order at the given point to the end of the object's action queue; counting reads
// these queues, so the calls made in a case set its expected queued total.
void QueueOrder(WorldObject *object, double longitude, double latitude)
{
    ActionOrder *order = new ActionOrder();
    order->m_longitude = Fixed(longitude);
    order->m_latitude = Fixed(latitude);
    object->m_actionQueue.PutDataAtEnd(order);
}

// Places the team's silo on the equator and puts it in nuke state; the air-defence case shows that
// a silo in another state adds nothing from its queue.
WorldObject *NukeSilo(StrikeWorld &w, int teamId, double longitude)
{
    WorldObject *silo = w.AddStructure(TypeSilo, teamId, longitude, 0);
    silo->m_currentState = SiloStateNuke;
    return silo;
}

// An air base that launches its bombers' nukes.
class NukingBase : public TestBase
{
public:
    // The last constructor argument is its nuke supply; the base case gives it 2 and queues 4
    // orders.
    NukingBase(int teamId, int nukes) : TestBase(teamId, TypeAirBase, 0, 0, 5, 5, nukes) {}
    bool UsingNukes() override { return true; }
};

void Nuke(StrikeWorld &w, int teamId, double targetLongitude)
{
    // The nuke starts at (0, -40), away from the city, so only its target fields tie it to the
    // city.
    MovingObject *nuke = static_cast<MovingObject *>(w.AddStructure(TypeNuke, teamId, 0, -40));
    nuke->m_targetLongitude = Fixed(targetLongitude);
    nuke->m_targetLatitude = Fixed(CITY_LATITUDE);
}

TEST(WorldReset, CountNukesAimedAtCountsOnlyTheLocalTeamsWeapons)
{
    struct Case
    {
        const char *what;
        std::function<void(StrikeWorld &)> setUp;
        int inFlight;
        int queued;
    };
    // Worked first case: silo a has two orders at the city and one a degree east, and the second
    // silo has one at the city, so queued is 2 + 1 = 3; the single team-0 nuke gives inFlight 1.
    const Case cases[] = {
        { "two silos with three orders and one nuke flying",
          [](StrikeWorld &w) {
              WorldObject *a = NukeSilo(w, 0, -5);
              QueueOrder(a, CITY_LONGITUDE, CITY_LATITUDE);
              QueueOrder(a, CITY_LONGITUDE, CITY_LATITUDE);
              QueueOrder(a, CITY_LONGITUDE + 1, CITY_LATITUDE);
              QueueOrder(NukeSilo(w, 0, -6), CITY_LONGITUDE, CITY_LATITUDE);
              Nuke(w, 0, CITY_LONGITUDE);
          },
          1, 3 },
        { "enemy silos and nukes are not counted",
          [](StrikeWorld &w) {
              QueueOrder(NukeSilo(w, 1, -5), CITY_LONGITUDE, CITY_LATITUDE);
              Nuke(w, 1, CITY_LONGITUDE);
              Nuke(w, 2, CITY_LONGITUDE);
          },
          0, 0 },
        { "a silo on air defence queues no nukes",
          [](StrikeWorld &w) {
              WorldObject *silo = NukeSilo(w, 0, -5);
              silo->m_currentState = SiloStateAirDefence;
              QueueOrder(silo, CITY_LONGITUDE, CITY_LATITUDE);
          },
          0, 0 },
        { "a full turn of longitude is the same point",
          [](StrikeWorld &w) {
              // A queued longitude of 370 and an in-flight target of -350 both fall on the city's
              // 10, so each counts once.
              QueueOrder(NukeSilo(w, 0, -5), CITY_LONGITUDE + 360, CITY_LATITUDE);
              Nuke(w, 0, CITY_LONGITUDE - 360);
          },
          1, 1 },
        { "a base queues no more than its nuke supply",
          [](StrikeWorld &w) {
              WorldObject *base = w.Add(new NukingBase(0, 2), 0, -5.0, 0.0);
              // Four orders against a supply of two give queued 2.
              for (int i = 0; i < 4; ++i) QueueOrder(base, CITY_LONGITUDE, CITY_LATITUDE);
          },
          0, 2 },
        { "each bomber holding its strike point counts once",
          [](StrikeWorld &w) {
              // Both bombers are team 0; each holds the city as its strike point with an empty
              // queue, so each adds one to queued.
              for (int team : { 0, 0 }) {
                  Bomber *bomber = static_cast<Bomber *>(w.Add(WorldObject::CreateObject(TypeBomber), team, -5.0, 0.0));
                  bomber->m_currentState = 1;
                  bomber->m_nukeTargetLongitude = Fixed(CITY_LONGITUDE);
                  bomber->m_nukeTargetLatitude = Fixed(CITY_LATITUDE);
              }
              // One with an order queued counts by its queue instead.
              Bomber *busy = static_cast<Bomber *>(w.Add(WorldObject::CreateObject(TypeBomber), 0, -6.0, 0.0));
              busy->m_currentState = 1;
              busy->m_nukeTargetLongitude = Fixed(CITY_LONGITUDE);
              busy->m_nukeTargetLatitude = Fixed(CITY_LATITUDE);
              // The busy bomber's only order points two degrees east of the city; because its
              // queue is counted instead of its strike point, it adds nothing, and queued stays at
              // 2.
              QueueOrder(busy, CITY_LONGITUDE + 2, CITY_LATITUDE);
          },
          0, 2 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StrikeWorld w;
        City *city = w.AddCity("PARIS", 1000000, 1, CITY_LONGITUDE, CITY_LATITUDE);
        c.setUp(w);
        // Seeded with -7 so that a count which leaves an output unwritten fails instead of passing
        // on a zero.
        int inFlight = -7, queued = -7;

        w.world().CountNukesAimedAt(city->m_objectId, inFlight, queued);

        EXPECT_EQ(inFlight, c.inFlight);
        EXPECT_EQ(queued, c.queued);
    }

    StrikeWorld w;
    int inFlight = -7, queued = -7;
    // An object id with no city behind it must still write zeros to both outputs.
    w.world().CountNukesAimedAt(54321, inFlight, queued);
    EXPECT_EQ(inFlight, 0);
    EXPECT_EQ(queued, 0);
}

TEST(WorldReset, ACitysUpdateRefreshesItsIncomingCounts)
{
    StrikeWorld w;
    City *city = w.AddCity("PARIS", 1000000, 1, CITY_LONGITUDE, CITY_LATITUDE);
    Nuke(w, 0, CITY_LONGITUDE);
    QueueOrder(NukeSilo(w, 0, -5), CITY_LONGITUDE, CITY_LATITUDE);
    // With the timer at zero, this one Update is expected to recount; the expected 1 and 1 come
    // from the one nuke and the one queued order above.
    city->m_nukeCountTimer = 0;

    city->Update();

    EXPECT_EQ(city->m_numNukesInFlight, 1);
    EXPECT_EQ(city->m_numNukesInQueue, 1);
}

TEST(WorldReset, ClearWorldLeavesTeamsAndStartPopulationsOnly)
{
    StrikeWorld w;
    City *paris = w.AddCity("PARIS", 1000, 1, CITY_LONGITUDE, CITY_LATITUDE);
    City *rome = w.AddCity("ROME", 50, 0, 12, 42);
    // The single entry lines up with Paris, the first city, so ClearWorld is expected to restore
    // Paris to 2000000 and Rome to 0.
    w.world().m_cityStartPopulations.PutDataAtEnd(2000000);   // Rome has no entry
    paris->m_dead = 1999000;
    rome->m_dead = 7;
    w.ReachKorvexOne();
    Team *team = w.team(0);
    team->m_enemyKills = 5;
    team->m_friendlyDeaths = 6;
    team->m_collateralDamage = 8;
    team->m_territories.PutDataAtEnd(3);
    team->m_unitsAvailable[TypeSilo] = 4;
    team->CreateFleet();
    w.h.m_game->m_score[0] = 99;
    NukeSilo(w, 0, -5);
    Nuke(w, 1, CITY_LONGITUDE);
    w.world().CreateExplosion(0, Fixed(1), Fixed(1), Fixed(50), -1);
    // Without objects present, the empty-list check after ClearWorld would prove nothing.
    ASSERT_GT(w.world().m_objects.NumUsed(), 0);

    w.world().ClearWorld();

    EXPECT_EQ(w.world().m_objects.NumUsed(), 0);
    EXPECT_EQ(w.world().m_gunfire.NumUsed(), 0);
    EXPECT_EQ(w.world().m_explosions.NumUsed(), 0);
    EXPECT_EQ(w.world().m_strikePositions.Size(), 0);
    EXPECT_STREQ(w.world().m_theDate.GetTheDate(), "00:00.00");
    EXPECT_EQ(paris->m_population, 2000000);
    EXPECT_EQ(paris->m_dead, 0);
    EXPECT_EQ(rome->m_population, 0);
    EXPECT_EQ(rome->m_dead, 0);
    // Teams 0 to 2 are all checked, not only the team altered above; collateral damage is checked
    // on its own because ClearWorld keeps it.
    for (int t = 0; t < 3; ++t) {
        Team *cleared = w.team(t);
        EXPECT_EQ(cleared->m_fleets.Size(), 0);
        EXPECT_EQ(cleared->m_territories.Size(), 0);
        EXPECT_EQ(cleared->m_enemyKills, 0);
        EXPECT_EQ(cleared->m_friendlyDeaths, 0);
        for (unsigned type = 0; type < cleared->m_unitsAvailable.Size(); ++type) {
            EXPECT_EQ(cleared->m_unitsAvailable[type], 0);
            EXPECT_EQ(cleared->m_unitsInPlay[type], 0);
        }
        EXPECT_EQ(w.h.m_game->m_score[t], 0);
    }
    EXPECT_EQ(team->m_collateralDamage, 8);
}

TEST(WorldReset, ALandmarkIsRecordedOnlyForTheLocalTeamsStrikeOnANonFriend)
{
    struct Case
    {
        const char *what;
        const char *name;
        int owner;
        int attacker;
        int landmark;          // -1 none
    };
    // The local team is 0; a landmark flag is set only when team 0 strikes a city it does not own
    // and the name matches exactly, as the mixed-case New York case shows.
    const Case cases[] = {
        { "the local team on an enemy", "NEW YORK", 1, 0, 1 },
        { "the last landmark", "SHANGHAI", 2, 0, 15 },
        { "an enemy's strike", "NEW YORK", 0, 1, -1 },
        { "the local team on its own city", "LONDON", 0, 0, -1 },
        { "names are compared exactly", "New York", 1, 0, -1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StrikeWorld w;
        ASSERT_EQ(w.world().m_myTeamId, 0);
        City *city = w.AddCity(c.name, 1000000, c.owner, 0, 0);

        // Every landmark flag other than the expected one must stay false, so a case expecting -1
        // requires all of them to be unset.
        city->NukeStrike(c.attacker, Fixed(100), Fixed(0), true);

        for (int i = 0; i < WORLD_NUM_FAMOUS_CITIES; ++i) {
            EXPECT_EQ(w.world().m_famousCityNuked[i], i == c.landmark) << "landmark " << i;
        }
    }
}

}  // namespace

// Each city's people go onto the end of the list, in the cities' order;
// what the list held stays in front.
TEST(WorldReset, CopyCityPopulationsAppendsEachCitysPeopleInOrder)
{
    WorldHarness h;
    City paris("PARIS");
    City rome("ROME");
    City oslo("OSLO");
    paris.m_population = 1000;
    rome.m_population = 50;
    oslo.m_population = 0;
    LList<City *> cities;
    cities.PutDataAtEnd(&paris);
    cities.PutDataAtEnd(&rome);
    cities.PutDataAtEnd(&oslo);
    LList<int> populations;
    populations.PutDataAtEnd(7);

    // Called as a static member on lists built here, so the result depends only on its two
    // arguments.
    World::CopyCityPopulations(cities, populations);

    ASSERT_EQ(populations.Size(), 4);
    const int expected[] = { 7, 1000, 50, 0 };
    for (int i = 0; i < 4; ++i) EXPECT_EQ(populations.GetData(i), expected[i]) << i;
}
