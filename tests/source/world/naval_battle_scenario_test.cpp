#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "math/random_number.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/world_object.h"
#include "strike_world.h"
#include "world_units.h"

namespace {

// A continent over [0, 20) x [0, 20) holding two cities of team 1; a fleet
// of team 0 (two battleships, two submarines) lies east of it and a fleet of
// team 1 (two battleships) between them. At Korvex 1 the submarines are set
// to launch at the cities; the battleships fight on their own.
struct BattleResult
{
    std::vector<std::string> lines;   // every object's and fleet's line, tick by tick
    bool finite = true;
    int nukesSeen = 0;
    int shotsSeen = 0;
    long long populationLeft = 0;
    int shipsLeft = 0;
};

Fleet *AddFleet(StrikeWorld &w, int teamId, const std::vector<int> &types, double longitude, double latitude)
{
    Team *team = w.team(teamId);
    team->CreateFleet();
    Fleet *fleet = team->GetFleet(team->m_fleets.Size() - 1);
    for (size_t i = 0; i < types.size(); ++i) {
        Fixed x(longitude), y(latitude);
        Fleet::GetFormationPosition(static_cast<int>(types.size()), static_cast<int>(i), x, y);
        WorldObject *ship = w.Add(WorldObject::CreateObject(types[i]), teamId, 0, 0);
        ship->SetPosition(x, y);
        ship->m_fleetId = fleet->m_fleetId;
        fleet->m_fleetMembers.PutDataAtEnd(ship->m_objectId);
    }
    fleet->m_longitude = Fixed(longitude);
    fleet->m_latitude = Fixed(latitude);
    return fleet;
}

BattleResult RunBattle(uint64_t seed, int ticks)
{
    BattleResult result;
    StrikeWorld w;
    w.h.m_game->m_victoryTimerLocked = true;
    SeaMap sea(w.h, { { 0, 20, 0, 20 } });
    City *first = w.AddCity("HARBOUR", 4000000, 1, 18.5, 10.5);
    City *second = w.AddCity("INLAND", 2000000, 1, 10.5, 15.5);
    w.ReachKorvexOne();

    SyncRandomSeed(seed);
    Fleet *attackers = AddFleet(w, 0, { TypeBattleShip, TypeSub, TypeSub, TypeBattleShip }, 27.5, 10.5);
    // The defenders sail up from the south and arrive after the launches.
    Fleet *defenders = AddFleet(w, 1, { TypeBattleShip, TypeBattleShip }, 27.5, -25.5);
    Fixed meetLongitude(27.5), meetLatitude(5.5);
    defenders->MoveFleet(meetLongitude, meetLatitude, true);

    // Both submarines surface to launch, one at each city.
    const City *targets[] = { first, second };
    int sub = 0;
    for (int i = 0; i < attackers->m_fleetMembers.Size(); ++i) {
        WorldObject *ship = w.world().GetWorldObject(attackers->m_fleetMembers.GetData(i));
        if (ship->m_type != TypeSub) continue;
        ship->SetState(2);
        const City *target = targets[sub++];
        ActionOrder *order = new ActionOrder();
        order->m_targetObjectId = target->m_objectId;
        order->m_longitude = target->m_longitude;
        order->m_latitude = target->m_latitude;
        ship->RequestAction(order);
    }

    for (int tick = 0; tick < ticks; ++tick) {
        w.Tick();
        for (WorldObject *object : w.world().ObjectsInSlotOrder()) {
            result.lines.push_back(object->LogState());
            result.finite = result.finite && IsFinite(object->m_longitude) && IsFinite(object->m_latitude);
            if (object->m_type == TypeNuke) ++result.nukesSeen;
        }
        result.shotsSeen += w.world().m_gunfire.NumUsed();
        for (int t = 0; t < 2; ++t) {
            Team *team = w.team(t);
            for (int f = 0; f < team->m_fleets.Size(); ++f) result.lines.push_back(team->m_fleets.GetData(f)->LogState());
        }
    }
    for (int i = 0; i < w.world().m_cities.Size(); ++i) {
        result.populationLeft += w.world().m_cities.GetData(i)->m_population;
    }
    for (WorldObject *object : w.world().ObjectsInSlotOrder()) {
        if (object->m_type == TypeBattleShip || object->m_type == TypeSub) ++result.shipsLeft;
    }
    return result;
}

}  // namespace

TEST(NavalBattleScenario, SubmarinesLaunchingAtCitiesRunAlikeFromOneSeed)
{
    const int ticks = 3000;
    BattleResult first = RunBattle(4242, ticks);
    BattleResult second = RunBattle(4242, ticks);

    ASSERT_EQ(first.lines.size(), second.lines.size());
    for (size_t i = 0; i < first.lines.size(); ++i) {
        ASSERT_EQ(first.lines[i], second.lines[i]) << "line " << i;
    }
    EXPECT_TRUE(first.finite);

    // Something happened: nukes flew, the cities lost people, ships sank.
    EXPECT_GT(first.nukesSeen, 0);
    EXPECT_LT(first.populationLeft, 6000000);
    EXPECT_GT(first.shotsSeen, 0);
    EXPECT_LT(first.shipsLeft, 6) << first.shotsSeen;
}
