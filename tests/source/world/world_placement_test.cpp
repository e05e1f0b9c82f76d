/*
 * Tests where a team may place units and fleets, using WorldHarness with a territory callback in
 * place of a real map. The tests cover unit costs under the VariableUnitCounts option and the
 * territory, class and spacing rules of IsValidPlacement. They also cover whole-fleet validity,
 * fleet placement with its credit cost, and formation slots that wrap past the date line.
 */
#include <gtest/gtest.h>

#include "world/fleet.h"
#include "world/world_object.h"
#include "world_harness.h"

namespace {

// Team 0 (and team 1, its ally) own land west of the meridian and sea east
// of it, up to 60 degrees; team 2 owns nothing.
void OwnHalves(WorldHarness &h)
{
    // Latitude is ignored, so ownership depends only on team, longitude and sea or land. For
    // example, team 0 owns land at (-10, 0) and sea at (10, 0), and nothing at 70 degrees east or
    // west.
    h.m_map.m_territory = [](int teamId, double longitude, double, bool sea) {
        if (teamId != 0 && teamId != 1) return false;
        if (longitude < -60 || longitude > 60) return false;
        return sea ? longitude >= 0 : longitude < 0;
    };
}

WorldObject *Place(World &world, int type, int teamId, double longitude, double latitude)
{
    WorldObject *object = WorldObject::CreateObject(type);
    object->SetTeamId(teamId);
    world.AddWorldObject(object);
    object->SetPosition(Fixed(longitude), Fixed(latitude));
    return object;
}

}  // namespace

TEST(WorldPlacement, UnitValuesFollowTheVariableCountsOption)
{
    WorldHarness h;
    const struct { int type; int cost; } cases[] = {
        { TypeSilo, 3 }, { TypeRadarStation, 1 }, { TypeNuke, 2 }, { TypeSub, 3 },
        { TypeBattleShip, 2 }, { TypeAirBase, 2 }, { TypeCarrier, 2 }, { TypeCity, 2 }, { 99, 2 },
    };
    // With the option on, each type has its own cost and an unknown type such as 99 falls back to
    // 2. With it off, every type costs 1.
    h.m_game->SetOptionValue("VariableUnitCounts", 1);
    for (const auto &c : cases) EXPECT_EQ(World::GetUnitValue(c.type), c.cost) << c.type;
    h.m_game->SetOptionValue("VariableUnitCounts", 0);
    for (const auto &c : cases) EXPECT_EQ(World::GetUnitValue(c.type), 1) << c.type;
}

TEST(WorldPlacement, TerritoryClassAndSpacingDecide)
{
    WorldHarness h;
    OwnHalves(h);
    World &world = *h.m_world;
    h.AddTeam(0, 1);
    h.AddTeam(1, 2)->m_allianceId = world.GetTeam(0)->m_allianceId;
    h.AddTeam(2, 3);
    // These units give the spacing cases a friendly neighbour and an enemy one. A radar station
    // 4.9 degrees from the ally's silo is refused and an air base at 5.1 is allowed, so land
    // spacing from a friend lies between the two.
    Place(world, TypeSilo, 1, -30, 0);          // the ally's silo
    Place(world, TypeBattleShip, 2, 30, 0);     // an enemy ship

    struct Case { const char *what; int teamId; int type; double longitude; double latitude; bool valid; };
    const Case cases[] = {
        { "silo on own land", 0, TypeSilo, -10, 0, true },
        { "silo at sea", 0, TypeSilo, 10, 0, false },
        { "ship at sea", 0, TypeBattleShip, 10, 0, true },
        { "ship on land", 0, TypeCarrier, -10, 0, false },
        { "land too near a friend", 0, TypeRadarStation, -30, 4.9, false },
        { "land at a friend's spacing", 0, TypeAirBase, -30, 5.1, true },
        { "an enemy does not count", 0, TypeSub, 30, 0.5, true },
        { "aircraft anywhere", 2, TypeFighter, 150, 80, true },
        { "nobody's territory", 2, TypeSilo, -10, 0, false },
        { "no team", -1, TypeBomber, 0, 0, false },
        { "nukes are never placed", 0, TypeNuke, -10, 0, false },
        { "past the last unit type", 0, 12, -10, 0, false },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(world.IsValidPlacement(c.teamId, Fixed(c.longitude), Fixed(c.latitude), c.type), c.valid)
            << c.what;
    }

    // Ships keep one degree from each other; the spacing shrinks as the
    // world grows.
    Place(world, TypeSub, 0, 20, 0);
    // A sub 0.9 degrees from the one at (20, 0) is too close at the default scale. Raising
    // WorldScale to 200 brings the spacing below 0.9.
    EXPECT_FALSE(world.IsValidPlacement(0, Fixed(20), Fixed(0.9), TypeSub));
    h.m_game->SetOptionValue("WorldScale", 200);
    EXPECT_TRUE(world.IsValidPlacement(0, Fixed(20), Fixed(0.9), TypeSub));
}

TEST(WorldPlacement, AFleetIsPlacedWholeOnlyWhereEverySlotIsValid)
{
    WorldHarness h;
    OwnHalves(h);
    World &world = *h.m_world;
    Team *team = h.AddTeam(0, 1);
    // The option makes battleships cost 2 and subs 3, which the credit check relies on: 20 - 2 - 3
    // - 2 leaves 13.
    h.m_game->SetOptionValue("VariableUnitCounts", 1);
    team->m_unitCredits = 20;
    team->CreateFleet();
    Fleet *fleet = team->GetFleet(0);
    fleet->m_memberType.PutDataAtEnd(TypeBattleShip);
    fleet->m_memberType.PutDataAtEnd(TypeSub);
    fleet->m_memberType.PutDataAtEnd(TypeBattleShip);

    // Near the coast some slot of the formation lies on land.
    Fixed coastLongitude(0.1), latitude(10);
    // At 0.1 degrees east the fleet's centre is at sea, but some formation slot falls west of the
    // meridian onto land, so the whole fleet is refused.
    EXPECT_FALSE(fleet->IsValidFleetPlacement(coastLongitude, latitude));

    Fixed longitude(30);
    ASSERT_TRUE(fleet->IsValidFleetPlacement(longitude, latitude));
    int nextId = world.m_nextObjectId + 1;
    fleet->PlaceFleet(longitude, latitude);

    ASSERT_EQ(fleet->m_fleetMembers.Size(), 3);
    const int types[] = { TypeBattleShip, TypeSub, TypeBattleShip };
    for (int i = 0; i < 3; ++i) {
        WorldObject *ship = world.GetWorldObject(fleet->m_fleetMembers.GetData(i));
        ASSERT_NE(ship, nullptr);
        EXPECT_EQ(ship->m_objectId, nextId + i);
        EXPECT_EQ(ship->m_type, types[i]);
        EXPECT_EQ(ship->m_teamId, 0);
        EXPECT_EQ(ship->m_fleetId, 0);
        Fixed slotLongitude = longitude, slotLatitude = latitude;
        // GetFormationPosition moves the passed centre, in place, to slot i of a three-ship
        // formation, which is where each ship must stand.
        Fleet::GetFormationPosition(3, i, slotLongitude, slotLatitude);
        EXPECT_EQ(ship->m_longitude, slotLongitude);
        EXPECT_EQ(ship->m_latitude, slotLatitude);
    }
    EXPECT_EQ(team->m_unitCredits, 20 - 2 - 3 - 2);
    EXPECT_TRUE(fleet->m_active);
    EXPECT_EQ(fleet->m_longitude, longitude);
}

TEST(WorldPlacement, FleetSlotsPastTheDateLineComeBackOntoTheMap)
{
    WorldHarness h;
    World &world = *h.m_world;
    Team *team = h.AddTeam(0, 1);
    team->CreateFleet();
    Fleet *fleet = team->GetFleet(0);
    for (int i = 0; i < 3; ++i) fleet->m_memberType.PutDataAtEnd(TypeBattleShip);

    Fixed longitude(179.9), latitude(0);
    fleet->PlaceFleet(longitude, latitude);
    bool crossed = false;
    for (int i = 0; i < 3; ++i) {
        Fixed slotLongitude = longitude, slotLatitude = latitude;
        Fleet::GetFormationPosition(3, i, slotLongitude, slotLatitude);
        crossed = crossed || slotLongitude.DoubleValue() > 180.0;
    }
    // This assertion makes sure the formation really reaches past 180 degrees, so the range checks
    // below test the wrapping.
    ASSERT_TRUE(crossed) << "some slot must lie past the date line";
    for (int i = 0; i < fleet->m_fleetMembers.Size(); ++i) {
        WorldObject *ship = world.GetWorldObject(fleet->m_fleetMembers.GetData(i));
        ASSERT_NE(ship, nullptr);
        EXPECT_LE(ship->m_longitude.DoubleValue(), 180.0) << i;
        EXPECT_GE(ship->m_longitude.DoubleValue(), -180.0) << i;
    }
}
