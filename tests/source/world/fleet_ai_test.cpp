#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "app/game.h"
#include "math/random_number.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/team.h"
#include "world_harness.h"
#include "world_units.h"

namespace {

// Open sea, teams 0 to 2 in their own alliances, team 0's fleets made of
// test ships, and territory centres set by hand.
class FleetAIWorld
{
public:
    explicit FleetAIWorld(const std::vector<SeaMap::Land> &land = {}) : sea(h, land)
    {
        for (int t = 0; t < 3; ++t) {
            h.AddTeam(t, 10 + t, TypeAI);
            h.m_world->GetTeam(t)->m_allianceId = t;
        }
    }
    ~FleetAIWorld() { h.m_world->m_cities.Empty(); }

    Fleet *AddFleet(int teamId, double longitude, double latitude, const std::vector<int> &types)
    {
        Team *team = h.m_world->GetTeam(teamId);
        team->CreateFleet();
        Fleet *fleet = team->m_fleets.GetData(team->m_fleets.Size() - 1);
        int count = static_cast<int>(types.size());
        for (int i = 0; i < count; ++i) {
            TestShip *ship = new TestShip(teamId, types[static_cast<size_t>(i)]);
            Fixed x(longitude), y(latitude);
            Fleet::GetFormationPosition(count, i, x, y);
            ship->SetPosition(x, y);
            ship->m_fleetId = fleet->m_fleetId;
            fleet->m_fleetMembers.PutDataAtEnd(h.m_world->AddWorldObject(ship));
        }
        fleet->m_longitude = Fixed(longitude);
        fleet->m_latitude = Fixed(latitude);
        return fleet;
    }

    void Territory(int territory, int owner, double longitude, double latitude)
    {
        h.m_world->GetTeam(owner)->AddTerritory(territory);
        h.m_world->m_territoryCentres[territory] = Vector3<Fixed>(Fixed(longitude), Fixed(latitude), Fixed(0));
    }

    void TargetPoint(double longitude, double latitude)
    {
        h.m_world->m_aiTargetPoints.PutDataAtEnd(new Vector3<Fixed>(Fixed(longitude), Fixed(latitude), Fixed(0)));
    }

    City *AddCity(int population, int teamId, double longitude, double latitude)
    {
        cities.emplace_back(new City("city"));
        City *city = cities.back().get();
        city->m_population = population;
        city->SetTeamId(teamId);
        city->SetPosition(Fixed(longitude), Fixed(latitude));
        h.m_world->m_cities.PutDataAtEnd(city);
        city->m_objectId = WORLD_CITY_ID_BASE + h.m_world->m_cities.Size() - 1;
        return city;
    }

    // Destroys the object with that id.
    void Remove(int id)
    {
        WorldObject *object = h.m_world->GetWorldObject(id);
        for (int i = 0; i < h.m_world->m_objects.Size(); ++i) {
            if (h.m_world->m_objects.ValidIndex(i) && h.m_world->m_objects.GetData(i) == object) {
                h.m_world->RemoveWorldObject(i);
                return;
            }
        }
    }

    WorldHarness h;
    SeaMap sea;
    std::vector<std::unique_ptr<City>> cities;
};

}  // namespace

TEST(FleetAI, NukeRangeBeforeTheVictoryTimerIsFortyDegreesOfAnEnemyCentre)
{
    struct Case {
        double centreLongitude;
        int owner;
        bool inRange;
    };
    // The fleet sits at (0, 0); squared distance 1600 is not within range.
    const Case cases[] = {
        { 39.9, 1, true },
        { 40.0, 1, false },
        { 20.0, 0, false },   // its own territory
        { -39.0, 2, true },
    };
    for (const Case &c : cases) {
        FleetAIWorld w;
        Fleet *fleet = w.AddFleet(0, 0, 0, { TypeBattleShip });
        w.Territory(3, c.owner, c.centreLongitude, 0);
        SyncRandomSeed(3);
        EXPECT_EQ(fleet->IsInNukeRange(), c.inRange) << c.centreLongitude;
        uint32_t next = SyncRandom();
        SyncRandomSeed(3);
        EXPECT_EQ(SyncRandom(), next);   // no draw
    }
    {
        // An ally's territory is no target.
        FleetAIWorld w;
        Fleet *fleet = w.AddFleet(0, 0, 0, { TypeBattleShip });
        w.h.m_world->GetTeam(1)->m_allianceId = 0;
        w.Territory(3, 1, 10, 0);
        EXPECT_FALSE(fleet->IsInNukeRange());
    }
}

TEST(FleetAI, NukeRangeWhileTheVictoryTimerRunsNeedsATargetNearTheFirstExistingMember)
{
    FleetAIWorld w;
    Fleet *fleet = w.AddFleet(0, 0, 0, { TypeBattleShip, TypeBattleShip });
    w.Territory(3, 1, 10, 0);
    w.h.m_game->m_victoryTimer = Fixed(60);
    // Enemy land near by, but nothing to aim at.
    EXPECT_FALSE(fleet->IsInNukeRange());

    // A big city 45 degrees east of the fleet's centre: beyond 40 of it.
    w.AddCity(2000000, 1, 45, 1);
    EXPECT_FALSE(fleet->IsInNukeRange());

    // (A target on latitude 0 would read as none.)
    w.cities.back()->SetPosition(Fixed(30), Fixed(1));
    EXPECT_TRUE(fleet->IsInNukeRange());

    // 41 degrees east: beyond the first member (1.5 west of the centre),
    // within reach of the second (1.5 east) once the first is gone.
    w.cities.back()->SetPosition(Fixed(41), Fixed(1));
    EXPECT_FALSE(fleet->IsInNukeRange());
    w.Remove(fleet->m_fleetMembers.GetData(0));
    EXPECT_TRUE(fleet->IsInNukeRange());

    // Once the timer stops, the territory alone decides again.
    w.h.m_game->m_victoryTimer = Fixed(0);
    w.cities.back()->SetPosition(Fixed(100), Fixed(1));
    EXPECT_TRUE(fleet->IsInNukeRange());
}

TEST(FleetAI, AttackSpotChoosesAmongTheNearestFifthWithThreeDrawsPerTry)
{
    // Candidates 10 + i degrees east of the fleet, all near team 1's centre.
    // The choice is SyncRandom() mod m, m = IntValue(n * 0.2 rounded down):
    // ten candidates give only the nearest, eleven the two nearest.
    struct Case {
        int candidates;
        int choices;
    };
    const Case cases[] = { { 1, 1 }, { 9, 1 }, { 10, 1 }, { 11, 2 }, { 15, 2 }, { 16, 3 } };
    for (const Case &c : cases) {
        std::vector<int> seen(static_cast<size_t>(c.candidates), 0);
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            FleetAIWorld w;
            Fleet *fleet = w.AddFleet(0, 0, 0, { TypeBattleShip });
            w.Territory(2, 1, 30, 0);
            for (int i = 0; i < c.candidates; ++i) w.TargetPoint(10 + i, 0);
            SyncRandomSeed(seed);
            Fixed longitude, latitude;
            ASSERT_TRUE(fleet->FindAttackSpot(longitude, latitude));
            uint32_t next = SyncRandom();
            // The scatter (up to 5 degrees) hides which point was taken, so
            // the result is rebuilt from the same stream.
            SyncRandomSeed(seed);
            int expected = static_cast<int>(SyncRandom() % static_cast<uint32_t>(c.choices));
            Fixed dx = SyncRandomSignedFloat(Fixed(10));
            Fixed dy = SyncRandomSignedFloat(Fixed(10));
            EXPECT_EQ(longitude, Fixed(10 + expected) + dx);
            EXPECT_EQ(latitude, Fixed(0) + dy);
            EXPECT_EQ(SyncRandom(), next);   // three draws, no more
            seen[static_cast<size_t>(expected)]++;
        }
        for (int i = 0; i < c.choices; ++i) EXPECT_GT(seen[static_cast<size_t>(i)], 0) << c.candidates;
    }
}

TEST(FleetAI, AttackSpotDrawsFromTheWholeListSortedByRoute)
{
    // The search measures only the routes that can reach the front of the
    // list; the spot and the draws must be those of the whole list, made by
    // measuring every route and inserting each spot after those not longer.
    // Spots on both sides of the date line, mirrored pairs of equal length,
    // and land that blocks some routes and refuses some tries.
    struct Case {
        double fleetLongitude;
        double fleetLatitude;
        double centreLongitude;
        std::vector<SeaMap::Land> land;
    };
    const Case cases[] = {
        { 170, 0, -170, {} },
        { 170, 10, -175, { { -179, -160, -30, 30 } } },
        { -20, -5, 0, { { -12, -4, -40, 40 }, { 5, 25, -10, 10 } } },
        { 0, 0, 10, { { -60, 60, 2, 60 } } },
        // A narrow channel: most tries land ashore, and the draws go on
        // well past the first fifth.
        { 0, 0, 10, { { -60, 60, 2, 60 }, { -60, 60, -60, -1 } } },
    };
    std::mt19937 layout(11);
    for (const Case &c : cases) {
        for (int round = 0; round < 12; ++round) {
            FleetAIWorld w(c.land);
            Fleet *fleet = w.AddFleet(0, c.fleetLongitude, c.fleetLatitude, { TypeBattleShip });
            w.Territory(1, 1, c.centreLongitude, 0);
            std::vector<Vector3<Fixed>> points;
            std::uniform_int_distribution<int> offset(-45, 45);
            int count = 5 + round * 4;
            for (int i = 0; i < count; ++i) {
                double longitude = c.centreLongitude + offset(layout) * 0.9;
                if (longitude > 180) longitude -= 360;
                if (longitude < -180) longitude += 360;
                double latitude = offset(layout) * 0.5;
                points.push_back(Vector3<Fixed>(Fixed(longitude), Fixed(latitude), Fixed(0)));
                if (i % 4 == 0) points.push_back(Vector3<Fixed>(Fixed(longitude), Fixed(-latitude), Fixed(0)));
            }
            for (const Vector3<Fixed> &p : points) w.TargetPoint(p.x.DoubleValue(), p.y.DoubleValue());

            // The whole list, as the search would make it measuring every
            // route.
            World *world = w.h.m_world.get();
            const Vector3<Fixed> &centre = world->m_territoryCentres[1];
            std::vector<std::pair<Vector3<Fixed>, Fixed>> list;
            for (const Vector3<Fixed> &p : points) {
                if (!(world->GetDistanceSqd(p.x, p.y, centre.x, centre.y) < Fixed(3600))) continue;
                Fixed d = world->GetRouteDistance(fleet->m_longitude, fleet->m_latitude, p.x, p.y, nullptr);
                if (d < Fixed(5)) continue;
                size_t at = 0;
                while (at < list.size() && !(list[at].second > d)) ++at;
                list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), { p, d });
            }
            const uint32_t seed = 100 + static_cast<uint32_t>(round);
            SyncRandomSeed(seed);
            bool expectFound = false;
            Fixed expectLongitude, expectLatitude;
            while (!list.empty() && !expectFound) {
                int m = (Fixed(static_cast<int>(list.size())) * Fixed::Hundredths(20)).IntValue();
                if (m < 1) m = 1;
                size_t i = SyncRandom() % static_cast<uint32_t>(m);
                Vector3<Fixed> p = list[i].first;
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                Fixed x = p.x + SyncRandomSignedFloat(Fixed(10));
                Fixed y = p.y + SyncRandomSignedFloat(Fixed(10));
                if (x < Fixed(-180) || x > Fixed(180) || fleet->IsValidFleetPosition(x, y)) {
                    expectFound = true;
                    expectLongitude = x;
                    expectLatitude = y;
                }
            }
            uint32_t expectNext = SyncRandom();

            SyncRandomSeed(seed);
            Fixed longitude, latitude;
            ASSERT_EQ(fleet->FindAttackSpot(longitude, latitude), expectFound) << count;
            if (expectFound) {
                EXPECT_EQ(longitude.Bits(), expectLongitude.Bits()) << count;
                EXPECT_EQ(latitude.Bits(), expectLatitude.Bits()) << count;
            }
            EXPECT_EQ(SyncRandom(), expectNext) << count;
        }
    }
}

TEST(FleetAI, AttackSpotRangeAndVisitedPoints)
{
    // Points 50 degrees from the enemy centre count for a battleship fleet
    // (60) but not for a fleet with a sub that still has nukes (45); a point
    // within 5 degrees of the fleet is marked visited and not offered.
    struct Case {
        std::vector<int> types;
        bool found;
    };
    const Case cases[] = {
        { { TypeBattleShip }, true },
        { { TypeSub, TypeBattleShip }, true },   // the test sub carries no nukes
        { { TypeCarrier, TypeSub }, false },     // carrier bombers count as nukes
    };
    for (const Case &c : cases) {
        FleetAIWorld w;
        Fleet *fleet = w.AddFleet(0, 0, 0, c.types);
        w.Territory(1, 1, 70, 0);
        w.TargetPoint(20, 0);
        Fixed longitude, latitude;
        EXPECT_EQ(fleet->FindAttackSpot(longitude, latitude), c.found);
    }
    FleetAIWorld w;
    Fleet *fleet = w.AddFleet(0, 0, 0, { TypeBattleShip });
    w.Territory(1, 1, 30, 0);
    w.TargetPoint(3, 0);
    w.TargetPoint(-20, 0);    // 50 degrees from the centre: within 60
    w.TargetPoint(-40, 0);    // 70: beyond
    SyncRandomSeed(7);
    Fixed longitude, latitude;
    ASSERT_TRUE(fleet->FindAttackSpot(longitude, latitude));
    uint32_t next = SyncRandom();
    SyncRandomSeed(7);
    for (int i = 0; i < 3; ++i) SyncRandom();
    EXPECT_EQ(SyncRandom(), next);
    EXPECT_NEAR(longitude.DoubleValue(), -20, 5.0001);
    ASSERT_EQ(fleet->m_visitedMarkers.Size(), 1);
    EXPECT_EQ(fleet->m_visitedMarkers.GetData(0), 0);
    EXPECT_TRUE(fleet->HasVisitedMarker(0));
    EXPECT_FALSE(fleet->HasVisitedMarker(1));
}

TEST(FleetAI, RunAIStateFollowsTheNukesOnBoard)
{
    struct Case {
        std::vector<int> types;
        int startState;
        int teamState;
        int endState;
    };
    const Case cases[] = {
        { { TypeBattleShip }, 3, 0, 0 },
        { { TypeCarrier }, 0, 0, 3 },
        { { TypeCarrier }, -1, 4, 3 },
        // All-out: a hunter without nukes keeps hunting; its quarry gone, it patrols.
        { { TypeBattleShip }, 6, 4, 0 },
        // All-out with nukes: the hunt is dropped for the strike.
        { { TypeCarrier }, 6, 4, 3 },
    };
    for (const Case &c : cases) {
        FleetAIWorld w;
        Fleet *fleet = w.AddFleet(0, 0, 0, c.types);
        w.h.m_world->GetTeam(0)->m_aiState = c.teamState;
        fleet->m_aiState = c.startState;
        fleet->m_targetObjectId = -1;
        fleet->RunAI();
        EXPECT_EQ(fleet->m_aiState, c.endState);
    }
    // Members that are gone are dropped after the step.
    FleetAIWorld w;
    Fleet *fleet = w.AddFleet(0, 0, 0, { TypeBattleShip, TypeBattleShip });
    int first = fleet->m_fleetMembers.GetData(0);
    w.Remove(first);
    fleet->RunAI();
    ASSERT_EQ(fleet->m_fleetMembers.Size(), 1);
    EXPECT_NE(fleet->m_fleetMembers.GetData(0), first);
}

TEST(FleetAI, ShipSightingSendsTheNearestFreeFleetAtMostTwice)
{
    FleetAIWorld w;
    Team *team = w.h.m_world->GetTeam(0);
    Fleet *far = w.AddFleet(0, -60, 0, { TypeBattleShip });
    Fleet *near = w.AddFleet(0, 20, 0, { TypeBattleShip });
    TestShip *enemy = new TestShip(1);
    enemy->SetPosition(Fixed(30), Fixed(1));
    int enemyId = w.h.m_world->AddWorldObject(enemy);
    enemy->m_lastKnownPosition[0] = Vector3<Fixed>(Fixed(30), Fixed(0), Fixed(0));
    team->AddEvent(3, enemyId, 1, -1, Fixed(30), Fixed(0));
    team->AddEvent(0, enemyId, 1, -1, Fixed(30), Fixed(0));

    team->RunFleetAI();
    EXPECT_EQ(near->m_targetLongitude, Fixed(30));
    EXPECT_EQ(far->m_targetLongitude, Fixed(0));
    ASSERT_EQ(team->m_aiEvents.Size(), 1);
    EXPECT_EQ(team->GetEvent(0)->m_type, 0);
    EXPECT_EQ(team->GetEvent(0)->m_dispatchCount, 1);

    // The near fleet is busy now (state stays 0 but it is engaged).
    w.h.m_world->GetWorldObject(near->m_fleetMembers.GetData(0))->m_targetObjectId = enemyId;
    team->RunFleetAI();
    EXPECT_EQ(far->m_targetLongitude, Fixed(30));
    EXPECT_EQ(team->m_aiEvents.Size(), 0);
}

TEST(FleetAI, SubSightingWaitsForAFreeCarrierFleet)
{
    FleetAIWorld w;
    Team *team = w.h.m_world->GetTeam(0);
    Fleet *ships = w.AddFleet(0, 10, 0, { TypeBattleShip });
    ships->m_aiState = 0;
    TestShip *sub = new TestShip(1, TypeSub);
    sub->SetPosition(Fixed(20), Fixed(0));
    int subId = w.h.m_world->AddWorldObject(sub);
    sub->m_seen[0] = true;
    sub->m_lastKnownPosition[0] = Vector3<Fixed>(Fixed(20), Fixed(0), Fixed(0));
    team->AddEvent(1, subId, 1, -1, Fixed(20), Fixed(0));

    team->RunFleetAI();
    EXPECT_EQ(team->m_aiEvents.Size(), 1);
    EXPECT_EQ(ships->m_targetLongitude, Fixed(0));

    Fleet *carriers = w.AddFleet(0, -10, 0, { TypeCarrier });
    carriers->m_aiState = 3;   // not patrolling: still no answer
    team->RunFleetAI();
    EXPECT_EQ(team->m_aiEvents.Size(), 1);

    carriers->m_aiState = 0;
    team->RunFleetAI();
    EXPECT_EQ(team->m_aiEvents.Size(), 0);
    EXPECT_EQ(carriers->m_aiState, 6);
    EXPECT_EQ(carriers->m_targetObjectId, subId);
    EXPECT_EQ(carriers->m_targetLongitude, Fixed(20));
}
