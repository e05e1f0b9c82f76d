/*
 * Tests the world's command handlers as they are called with received values: placement, unit
 * orders, special actions, cease fire, radar sharing, territories, alliances, removal of computer
 * teams, object ownership, waypoints and white board actions. CommandWorld builds a fixed
 * three-team world in which a territory callback decides where a team may place, so placement
 * results depend only on that rule and the values sent. Most tests run a table of cases, each in a
 * fresh CommandWorld, call a single command and check counts, queues, targets and flags. The later
 * tests push non-finite and off-map coordinates through every command that carries a point and
 * expect the world to be left unchanged.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "world/city.h"
#include "world/fleet.h"
#include "world/team.h"
#include "world/world_object.h"
#include "world_harness.h"
#include "world_units.h"

namespace {

const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
const double INFINITE = std::numeric_limits<double>::infinity();

// Team 0 (the local player, client 0) and its ally team 1 (client 1) own the
// land west of the meridian and the sea east of it, up to 60 degrees; the
// computer team 2 (client 0) is in an alliance of its own and owns nothing.
struct CommandWorld
{
    CommandWorld()
    {
        // For example, team 0 may place a silo at longitude -20 (land) and a ship at 20 (sea), but
        // nothing at 70 or in a computer team's name.
        h.m_map.m_territory = [](int teamId, double longitude, double, bool sea) {
            if (teamId != 0 && teamId != 1) return false;
            if (longitude < -60 || longitude > 60) return false;
            return sea ? longitude >= 0 : longitude < 0;
        };
        h.AddTeam(0, 0, TypeLocalPlayer);
        // Team 1 takes whatever alliance id team 0 was given, which makes the two teams allies.
        h.AddTeam(1, 1, TypeRemotePlayer)->m_allianceId = team(0)->m_allianceId;
        // Team 2 shares client 0 with the local player, which the ownership test relies on.
        h.AddTeam(2, 0, TypeAI);
        h.m_game->SetOptionValue("VariableUnitCounts", 1);
    }

    World &world() { return *h.m_world; }
    Team *team(int id) { return h.m_world->GetTeam(id); }

    template <class T>
    T *Add(T *object, int teamId, double longitude, double latitude)
    {
        object->SetTeamId(teamId);
        h.m_world->AddWorldObject(object);
        object->SetPosition(Fixed(longitude), Fixed(latitude));
        return object;
    }

    WorldObject *AddUnit(int type, int teamId, double longitude, double latitude)
    {
        return Add(WorldObject::CreateObject(type), teamId, longitude, latitude);
    }

    // The objects of that type and team, in slot order.
    std::vector<WorldObject *> UnitsOf(int teamId, int type)
    {
        std::vector<WorldObject *> found;
        // Slot order keeps the returned list the same from run to run.
        for (WorldObject *object : world().ObjectsInSlotOrder()) {
            if (object->m_teamId == teamId && object->m_type == type) found.push_back(object);
        }
        return found;
    }

    WorldHarness h;
    // Object ids used by the off-map command table; -1 until a test sets them.
    int m_silo = -1;
    int m_ship = -1;
};

}  // namespace

// --- placement -----------------------------------------------------------------

TEST(WorldCommands, PlacementKeepsItsSpacingDividedByTheUnitScale)
{
    struct Case
    {
        const char *what;
        int neighbourType;
        int placedType;
        double longitude;
        double latitude;     // of the placement; the neighbour stands at latitude 0
        int worldScale;
        bool placed;
    };
    const Case cases[] = {
        { "silo 4.9 from its radar", TypeRadarStation, TypeSilo, -30, 4.9, 100, false },
        { "silo 4.9 from its radar, doubled scale", TypeRadarStation, TypeSilo, -30, 4.9, 200, true },
        { "silo 5.1 from its radar", TypeRadarStation, TypeSilo, -30, 5.1, 100, true },
        { "sub 1.2 from its carrier", TypeCarrier, TypeSub, 30, 1.2, 100, true },
        { "sub 0.9 from its carrier", TypeCarrier, TypeSub, 30, 0.9, 100, false },
    };
    for (const Case &c : cases) {
        CommandWorld w;
        // The cases show the minimum spacing shrinking as WorldScale grows: 4.9 from a radar is
        // refused at 100 but allowed at 200.
        w.h.m_game->SetOptionValue("WorldScale", c.worldScale);
        if (c.neighbourType == TypeCarrier) {
            // The carrier is added as a TestShip mover at longitude 30, which is sea for team 0.
            w.Add(new TestShip(0, TypeCarrier), 0, c.longitude, 0);
        } else {
            w.AddUnit(c.neighbourType, 0, c.longitude, 0);
        }
        Team *team = w.team(0);
        // With 2 units and 10 credits, success shows as 1 unit left and 10 minus the unit value.
        team->m_unitsAvailable[c.placedType] = 2;
        team->m_unitCredits = 10;
        // A placed unit is expected to take the id right after the world's current m_nextObjectId.
        int nextId = w.world().m_nextObjectId + 1;

        w.world().ObjectPlacement(0, c.placedType, Fixed(c.longitude), Fixed(c.latitude), 255);

        std::vector<WorldObject *> units = w.UnitsOf(0, c.placedType);
        if (!c.placed) {
            EXPECT_TRUE(units.empty()) << c.what;
            EXPECT_EQ(team->m_unitsAvailable[c.placedType], 2) << c.what;
            EXPECT_EQ(team->m_unitCredits, 10) << c.what;
            continue;
        }
        ASSERT_EQ(units.size(), 1u) << c.what;
        EXPECT_EQ(units[0]->m_objectId, nextId) << c.what;
        EXPECT_EQ(units[0]->m_longitude, Fixed(c.longitude)) << c.what;
        EXPECT_EQ(units[0]->m_latitude, Fixed(c.latitude)) << c.what;
        EXPECT_EQ(team->m_unitsAvailable[c.placedType], 1) << c.what;
        EXPECT_EQ(team->m_unitCredits, 10 - World::GetUnitValue(c.placedType)) << c.what;
    }
}

TEST(WorldCommands, PlacementNeedsAUnitLeftButNotTheBudget)
{
    struct Case
    {
        const char *what;
        int teamId;
        int type;
        int count;
        int credits;
        bool placed;
        int creditsAfter;
    };
    const Case cases[] = {
        { "count 0, budget 0", 0, TypeSilo, 0, 0, false, 0 },
        { "count 0, budget left", 0, TypeSilo, 0, 20, false, 20 },
        { "a count left, budget 0", 0, TypeSilo, 1, 0, true, -3 },
        { "a team that does not exist", 5, TypeSilo, 1, 0, false, 0 },
        { "a type that is never placed", 0, TypeNuke, 1, 5, false, 5 },
        { "past the last unit type", 0, TypeTornado, 1, 5, false, 5 },
    };
    for (const Case &c : cases) {
        CommandWorld w;
        Team *team = w.team(0);
        // Counts and credits are set on team 0 whatever team the case names, so a refusal for team
        // 5 shows as team 0 being unchanged.
        team->m_unitsAvailable[c.type] = c.count;
        team->m_unitCredits = c.credits;

        w.world().ObjectPlacement(c.teamId, c.type, Fixed(-20), Fixed(10), 255);

        EXPECT_EQ(w.UnitsOf(0, c.type).size(), c.placed ? 1u : 0u) << c.what;
        EXPECT_EQ(team->m_unitsAvailable[c.type], c.placed ? c.count - 1 : c.count) << c.what;
        EXPECT_EQ(team->m_unitCredits, c.creditsAfter) << c.what;
    }

    // Types far outside the counts are refused before anything is indexed.
    CommandWorld w;
    for (int type : { -1, 14, 99, 255 }) {
        w.world().ObjectPlacement(0, type, Fixed(-20), Fixed(10), 255);
    }
    // No object was created, so the id counter stays at 0.
    EXPECT_EQ(w.world().m_nextObjectId, 0);
}

TEST(WorldCommands, PlacementJoinsOnlyAFleetTheTeamHas)
{
    const struct { int fleetId; int joins; } cases[] = {
        { 0, 0 }, { 1, 1 }, { 255, -1 }, { 2, -1 }, { 3, -1 }, { -1, -1 },
    };
    for (const auto &c : cases) {
        CommandWorld w;
        Team *team = w.team(0);
        team->CreateFleet();
        team->CreateFleet();
        team->m_unitsAvailable[TypeBattleShip] = 1;

        w.world().ObjectPlacement(0, TypeBattleShip, Fixed(20), Fixed(10), c.fleetId);

        std::vector<WorldObject *> ships = w.UnitsOf(0, TypeBattleShip);
        ASSERT_EQ(ships.size(), 1u) << c.fleetId;
        EXPECT_EQ(ships[0]->m_fleetId, c.joins) << c.fleetId;
        for (int f = 0; f < 2; ++f) {
            Fleet *fleet = team->GetFleet(f);
            if (f == c.joins) {
                ASSERT_EQ(fleet->m_fleetMembers.Size(), 1) << c.fleetId;
                EXPECT_EQ(fleet->m_fleetMembers.GetData(0), ships[0]->m_objectId) << c.fleetId;
            } else {
                EXPECT_EQ(fleet->m_fleetMembers.Size(), 0) << c.fleetId << " fleet " << f;
            }
        }
    }
}

// --- orders ----------------------------------------------------------------------

TEST(WorldCommands, OrdersInsideTheMapAreQueuedWithPursuitOnlyOfNonFriends)
{
    struct Case
    {
        const char *what;
        double latitude;
        int targetTeam;      // -1: the target id names nothing
        bool queued;
        int expectedTarget;  // -2: the target's own id
        bool pursue;
    };
    // Latitudes beyond ±100 are refused, but 100 plus 1e-9 passes within the tolerance. Units of
    // team 2, the computer team in its own alliance, are pursued; an ally's or the team's own unit
    // is kept as the target without pursuit. The unknown id 4242 is expected to give target -1
    // while pursuit stays on.
    const Case cases[] = {
        { "latitude 100.5", 100.5, 2, false, 0, false },
        { "latitude -100.5", -100.5, 2, false, 0, false },
        { "latitude 99", 99, 2, true, -2, true },
        { "latitude 100 by less than the tolerance", 100.000000001, 2, true, -2, true },
        { "an ally's unit", 10, 1, true, -2, false },
        { "one of its own", 10, 0, true, -2, false },
        { "no such target", 10, -1, true, -1, true },
    };
    for (const Case &c : cases) {
        CommandWorld w;
        WorldObject *silo = w.AddUnit(TypeSilo, 0, -20, 0);
        int targetId = 4242;
        if (c.targetTeam != -1) targetId = w.AddUnit(TypeRadarStation, c.targetTeam, 40, 10)->m_objectId;

        w.world().ObjectAction(silo->m_objectId, targetId, Fixed(40), Fixed(c.latitude), true);

        if (!c.queued) {
            EXPECT_EQ(silo->m_actionQueue.Size(), 0) << c.what;
            continue;
        }
        ASSERT_EQ(silo->m_actionQueue.Size(), 1) << c.what;
        const ActionOrder *order = silo->m_actionQueue.GetData(0);
        EXPECT_EQ(order->m_targetObjectId, c.expectedTarget == -2 ? targetId : c.expectedTarget) << c.what;
        EXPECT_EQ(order->m_latitude, Fixed(c.latitude)) << c.what;
        EXPECT_EQ(order->m_pursueTarget, c.pursue) << c.what;
    }
}

TEST(WorldCommands, TheLocalMapLetsGoOfAUnitThatCanTakeNoMoreOrders)
{
    CommandWorld w;
    WorldObject *silo = w.AddUnit(TypeSilo, 0, -20, 0);
    WorldObjectState *state = silo->m_states.GetData(silo->m_currentState);
    // Two uses are allowed, so the map keeps the silo selected after the first order and drops it
    // after the second.
    state->m_numTimesPermitted = 2;
    w.h.m_map.m_selectedId = silo->m_objectId;

    w.world().ObjectAction(silo->m_objectId, -1, Fixed(10), Fixed(10), true);
    EXPECT_EQ(w.h.m_map.m_selectedId, silo->m_objectId) << "one use left";
    w.world().ObjectAction(silo->m_objectId, -1, Fixed(10), Fixed(10), true);
    EXPECT_EQ(w.h.m_map.m_selectedId, -1) << "every use is taken";

    // -1 stands for unlimited uses; the map still lets go after each order.
    state->m_numTimesPermitted = -1;
    w.h.m_map.m_selectedId = silo->m_objectId;
    w.world().ObjectAction(silo->m_objectId, -1, Fixed(10), Fixed(10), true);
    EXPECT_EQ(w.h.m_map.m_selectedId, -1) << "unlimited uses: one order at a time";
}

TEST(WorldCommands, SpecialActionLandsOnlyMovers)
{
    CommandWorld w;
    TestPlane *plane = w.Add(new TestPlane(0), 0, 0, 0);
    // A carrier that is no mover: the command must not treat it as one.
    TestBase *base = w.Add(new TestBase(0, TypeCarrier, 1, 1, 1, 1), 0, 10, 0);

    // Action 1 does not land, and a TestBase is not a mover, so neither call may reach Land.
    w.world().ObjectSpecialAction(plane->m_objectId, base->m_objectId, 1);
    w.world().ObjectSpecialAction(base->m_objectId, plane->m_objectId, 0);
    EXPECT_TRUE(plane->m_landCalls.empty());
    w.world().ObjectSpecialAction(plane->m_objectId, base->m_objectId, 0);
    EXPECT_EQ(plane->m_landCalls, std::vector<int>{ base->m_objectId });
}

// --- teams -------------------------------------------------------------------------

TEST(WorldCommands, CeaseFireToggledTwiceDropsOrdersOnlyOnTheFirst)
{
    CommandWorld w;
    // Team 5, on client 3, is in an alliance of its own and is the team the cease fire is toggled
    // with.
    w.h.AddTeam(5, 3, TypeRemotePlayer);
    WorldObject *silo = w.AddUnit(TypeSilo, 0, -20, 0);
    WorldObject *enemy = w.AddUnit(TypeRadarStation, 5, 40, 10);
    auto orderAgainstEnemy = [&]() {
        ActionOrder *order = new ActionOrder();
        order->m_targetObjectId = enemy->m_objectId;
        silo->m_actionQueue.PutDataAtEnd(order);
        silo->m_targetObjectId = enemy->m_objectId;
    };
    Team *team = w.team(0);

    orderAgainstEnemy();
    // Switching the cease fire on drops the silo's queued order and current target against team
    // 5's radar.
    w.world().ToggleCeaseFire(0, 5);
    EXPECT_TRUE(team->m_ceaseFire[5]);
    EXPECT_EQ(silo->m_actionQueue.Size(), 0);
    EXPECT_EQ(silo->m_targetObjectId, -1);

    orderAgainstEnemy();
    w.world().ToggleCeaseFire(0, 5);
    EXPECT_FALSE(team->m_ceaseFire[5]);
    EXPECT_EQ(silo->m_actionQueue.Size(), 1) << "lifting a cease fire touches no unit";
    EXPECT_EQ(silo->m_targetObjectId, enemy->m_objectId);

    // Ids that index no flag, and teams that do not exist, change nothing.
    w.world().ToggleCeaseFire(0, 7);
    w.world().ToggleCeaseFire(0, -1);
    w.world().ToggleCeaseFire(6, 0);
    // Ids 7 and -1 index no flag and team 6 does not exist, so every flag of team 0 stays false.
    for (int i = 0; i < WORLD_MAX_TEAMS; ++i) EXPECT_FALSE(team->m_ceaseFire[i]) << i;
    // The other team need not exist.
    w.world().ToggleCeaseFire(0, 6);
    EXPECT_TRUE(team->m_ceaseFire[6]);
}

TEST(WorldCommands, RadarSharingNeedsBothTeams)
{
    CommandWorld w;
    Team *team = w.team(0);
    // Unlike a cease fire, sharing radar needs the other team to exist, so 6, 200 and -1 change
    // nothing.
    w.world().ToggleShareRadar(0, 6);
    w.world().ToggleShareRadar(0, 200);
    w.world().ToggleShareRadar(0, -1);
    for (int i = 0; i < WORLD_MAX_TEAMS; ++i) EXPECT_FALSE(team->m_sharingRadar[i]) << i;
    w.world().ToggleShareRadar(0, 2);
    EXPECT_TRUE(team->m_sharingRadar[2]);
    w.world().ToggleShareRadar(0, 2);
    EXPECT_FALSE(team->m_sharingRadar[2]);
}

TEST(WorldCommands, TerritoriesChangeHandsOnlyByTheModeAndNeverFromAnotherTeam)
{
    // Mode 0 toggles, 1 adds and -1 only removes, going by the expected owners; a territory held
    // by another team never changes hands.
    struct Case
    {
        const char *what;
        int territoryId;
        int teamId;
        int mode;
        int owner;           // of the territory afterwards
        // For example, "toggle a free one" gives team 0 territory 0 and raises the count from 2 to
        // 3.
        int held;            // territories held by all teams afterwards
    };
    // Team 0 holds 2, team 1 holds 3, nobody holds 0.
    const Case cases[] = {
        { "toggle a free one", 0, 0, 0, 0, 3 },
        { "add a free one", 0, 0, 1, 0, 3 },
        { "remove-only on a free one", 0, 0, -1, -1, 2 },
        { "toggle its own", 2, 0, 0, -1, 1 },
        { "remove its own", 2, 0, -1, -1, 1 },
        { "add its own", 2, 0, 1, 0, 2 },
        { "toggle another team's", 3, 0, 0, 1, 2 },
        { "remove another team's", 3, 0, -1, 1, 2 },
        { "add another team's", 3, 0, 1, 1, 2 },
        { "an unknown mode", 0, 0, 2, -1, 2 },
        { "a team that does not exist", 0, 4, 0, -1, 2 },
        { "territory -1", -1, 0, 0, -1, 2 },
        { "territory 6", 6, 0, 0, -1, 2 },
        { "territory 99", 99, 0, 0, -1, 2 },
    };
    for (const Case &c : cases) {
        CommandWorld w;
        w.h.m_game->SetOptionValue("TerritoriesPerTeam", 3);
        w.team(0)->AddTerritory(2);
        w.team(1)->AddTerritory(3);

        w.world().AssignTerritory(c.territoryId, c.teamId, c.mode);

        EXPECT_EQ(w.world().GetTerritoryOwner(c.territoryId), c.owner) << c.what;
        int held = 0;
        // Every territory other than the one named must keep its starting owner.
        for (int t = 0; t < WORLD_NUM_TERRITORIES; ++t) {
            if (t != c.territoryId) {
                EXPECT_EQ(w.world().GetTerritoryOwner(t), t == 2 ? 0 : t == 3 ? 1 : -1) << c.what;
            }
        }
        for (int id = 0; id < 3; ++id) {
            held += w.team(id)->m_numTerritories;
            // Each team's territory count must match the size of its list.
            EXPECT_EQ(w.team(id)->m_numTerritories, w.team(id)->m_territories.Size()) << c.what;
        }
        EXPECT_EQ(held, c.held) << c.what;
    }

    // The team's own operation refuses such ids too: they index the
    // territory pictures.
    CommandWorld w;
    w.h.m_game->SetOptionValue("TerritoriesPerTeam", 6);
    // Room for six does not matter here; out-of-range ids are refused by the team itself.
    for (int id : { -1, 6, 99 }) w.team(0)->AddTerritory(id);
    EXPECT_EQ(w.team(0)->m_numTerritories, 0);
    EXPECT_EQ(w.team(0)->m_territories.Size(), 0);
}

TEST(WorldCommands, AllianceIdsOutsideTheAlliancesAreIgnored)
{
    // -1 and alliances 0 to 5 are applied, and any other value leaves alliance 3 in place.
    const struct { int allianceId; int after; } cases[] = {
        { -1, -1 }, { 0, 0 }, { 5, 5 }, { 6, 3 }, { -2, 3 }, { 255, 3 },
    };
    for (const auto &c : cases) {
        CommandWorld w;
        w.team(2)->m_allianceId = 3;
        w.world().SetAlliance(2, c.allianceId);
        EXPECT_EQ(w.team(2)->m_allianceId, c.after) << c.allianceId;
    }
}

TEST(WorldCommands, RemoveAITeamRemovesOnlyComputerTeams)
{
    const struct { const char *what; int teamId; bool removed; } cases[] = {
        { "the local player's team", 0, false },
        { "a remote player's team", 1, false },
        { "a computer team", 2, true },
        { "no such team", 4, false },
        { "an id past the teams", 255, false },
    };
    for (const auto &c : cases) {
        CommandWorld w;
        // Only TypeAI teams are removed; the team list shrinks from three to two.
        EXPECT_EQ(w.world().RemoveAITeam(c.teamId), c.removed) << c.what;
        EXPECT_EQ(w.world().m_teams.Size(), c.removed ? 2 : 3) << c.what;
        // GetTeam returns null for the removed team and for ids above 2, which never existed.
        EXPECT_EQ(w.world().GetTeam(c.teamId) == nullptr, c.removed || c.teamId > 2) << c.what;
    }
}

TEST(WorldCommands, OwnershipFollowsTheUnitsTeam)
{
    CommandWorld w;
    WorldObject *own = w.AddUnit(TypeSilo, 0, -20, 0);
    WorldObject *ally = w.AddUnit(TypeSilo, 1, -40, 0);
    WorldObject *computer = w.AddUnit(TypeSilo, 2, -40, 20);
    // The city lives on the stack; the world's list is emptied at the end of the test while the
    // city still exists.
    City city("Testville");
    city.SetTeamId(0);
    w.world().m_cities.PutDataAtEnd(&city);
    // The city's id is set to WORLD_CITY_ID_BASE so the cases can name it.
    city.m_objectId = WORLD_CITY_ID_BASE;

    const struct { const char *what; int clientId; int objectId; bool owns; } cases[] = {
        { "its own unit", 0, own->m_objectId, true },
        { "its computer team's unit", 0, computer->m_objectId, true },
        { "an ally's unit", 0, ally->m_objectId, false },
        { "the ally's own", 1, ally->m_objectId, true },
        { "a city of its team", 0, WORLD_CITY_ID_BASE, false },
        { "an object that does not exist", 0, 9999, false },
        { "no sender", -1, own->m_objectId, false },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(w.world().ClientOwnsObject(c.clientId, c.objectId), c.owns) << c.what;
    }
    w.world().m_cities.Empty();
}

// --- received coordinates --------------------------------------------------------

TEST(WorldCommands, NonFiniteCoordinatesAreIgnored)
{
    const double bad[] = { NOT_A_NUMBER, INFINITE, -INFINITE };
    for (double value : bad) {
        CommandWorld w;
        // Every point is the team's territory, so only the value itself can
        // refuse the placement.
        w.h.m_map.m_territory = [](int, double, double, bool) { return true; };
        Team *team = w.team(0);
        team->m_unitsAvailable[TypeSilo] = 5;
        team->CreateFleet();
        TestShip *ship = w.Add(new TestShip(0), 0, 20, 0);
        ship->m_fleetId = 0;
        team->GetFleet(0)->m_fleetMembers.PutDataAtEnd(ship->m_objectId);
        // Taken before the commands, so a created object would show as a change of m_nextObjectId.
        int lastId = w.world().m_nextObjectId;

        w.world().ObjectPlacement(0, TypeSilo, Fixed(value), Fixed(10), 255);
        w.world().ObjectPlacement(0, TypeSilo, Fixed(-20), Fixed(value), 255);
        w.world().ObjectAction(ship->m_objectId, -1, Fixed(value), Fixed(10), true);
        w.world().ObjectAction(ship->m_objectId, -1, Fixed(30), Fixed(value), true);
        w.world().ObjectSetWaypoint(ship->m_objectId, Fixed(value), Fixed(10));
        w.world().ObjectSetWaypoint(ship->m_objectId, Fixed(30), Fixed(value));
        w.world().FleetSetWaypoint(0, 0, Fixed(value), Fixed(10));
        w.world().FleetSetWaypoint(0, 0, Fixed(30), Fixed(value));
        // A finite start line is accepted first, so the later bad start line and the bad clear can
        // be seen to change nothing.
        w.world().WhiteBoardAction(0, WhiteBoardStartLine, 1, Fixed(5), Fixed(5), Fixed(0), Fixed(0));
        ASSERT_EQ(w.world().m_whiteBoards[0].GetLines().size(), 1u);
        w.world().WhiteBoardAction(0, WhiteBoardStartLine, 2, Fixed(value), Fixed(0), Fixed(0), Fixed(0));
        w.world().WhiteBoardAction(0, WhiteBoardClear, -1, Fixed(0), Fixed(0), Fixed(0), Fixed(value));

        // The ship's and the fleet's targets must stay at their starting 0, and the board must
        // keep its one line.
        EXPECT_EQ(w.world().m_nextObjectId, lastId) << value;
        EXPECT_EQ(team->m_unitsAvailable[TypeSilo], 5) << value;
        EXPECT_EQ(ship->m_actionQueue.Size(), 0) << value;
        EXPECT_EQ(ship->m_targetLongitude, Fixed(0)) << value;
        EXPECT_EQ(ship->m_targetLatitude, Fixed(0)) << value;
        Fleet *fleet = team->GetFleet(0);
        EXPECT_EQ(fleet->m_targetLongitude, Fixed(0)) << value;
        EXPECT_EQ(fleet->m_targetLatitude, Fixed(0)) << value;
        EXPECT_EQ(w.world().m_whiteBoards[0].GetLines().size(), 1u) << value;
    }
}

// Every command that carries a point refuses one off the map: beyond half a
// turn past the date line, or beyond latitude 100 (by more than the
// tolerance). A nuke sent to longitude 1e6 would fly on for ever.
TEST(WorldCommands, PointsOffTheMapAreIgnoredByEveryCommand)
{
    struct Command
    {
        const char *name;
        std::function<void(CommandWorld &, Fixed, Fixed)> apply;
        std::function<bool(CommandWorld &)> applied;
    };
    const std::vector<Command> commands = {
        { "placement",
          [](CommandWorld &w, Fixed lon, Fixed lat) { w.world().ObjectPlacement(0, TypeFighter, lon, lat, 255); },
          [](CommandWorld &w) { return !w.UnitsOf(0, TypeFighter).empty(); } },
        { "action",
          [](CommandWorld &w, Fixed lon, Fixed lat) { w.world().ObjectAction(w.m_silo, -1, lon, lat, true); },
          [](CommandWorld &w) { return w.world().GetWorldObject(w.m_silo)->m_actionQueue.Size() > 0; } },
        { "waypoint",
          [](CommandWorld &w, Fixed lon, Fixed lat) { w.world().ObjectSetWaypoint(w.m_ship, lon, lat); },
          [](CommandWorld &w) {
              // Every test point has a non-zero latitude, so a target latitude other than 0 shows
              // that the waypoint was taken.
              return static_cast<MovingObject *>(w.world().GetWorldObject(w.m_ship))->m_targetLatitude != Fixed(0);
          } },
        { "fleet move",
          [](CommandWorld &w, Fixed lon, Fixed lat) { w.world().FleetSetWaypoint(0, 0, lon, lat); },
          [](CommandWorld &w) { return w.team(0)->GetFleet(0)->m_targetLatitude != Fixed(0); } },
        { "white board, first point",
          [](CommandWorld &w, Fixed lon, Fixed lat) {
              w.world().WhiteBoardAction(0, WhiteBoardStartLine, 1, lon, lat, Fixed(0), Fixed(0));
          },
          [](CommandWorld &w) { return !w.world().m_whiteBoards[0].GetLines().empty(); } },
        { "white board, second point",
          [](CommandWorld &w, Fixed lon, Fixed lat) {
              // This command carries the off-map point in its second pair of coordinates.
              w.world().WhiteBoardAction(0, WhiteBoardStartLine, 1, Fixed(5), Fixed(5), lon, lat);
          },
          [](CommandWorld &w) { return !w.world().m_whiteBoards[0].GetLines().empty(); } },
    };
    struct Point
    {
        double longitude;
        double latitude;
        bool onTheMap;
    };
    // Longitudes 360 + 1e-9 and -360 are accepted but 360.5 and -361 are refused, and latitudes
    // 100 and -100 are accepted but 100.5 and -101 are refused.
    const Point points[] = {
        { 360.5, 10, false },         { -361, 10, false },  { 1e6, 10, false }, { -1e300, 10, false },
        { 30, 100.5, false },         { 30, -101, false },  { 30, 1e300, false },
        { 360.000000001, 10, true },  { -360, 10, true },   { 359, -100, true },  { 30, 100, true },
        { -179.5, 45, true },
    };
    for (const Command &command : commands) {
        for (const Point &p : points) {
            SCOPED_TRACE(std::string(command.name) + " at " + std::to_string(p.longitude) + ", " +
                         std::to_string(p.latitude));
            CommandWorld w;
            // Every point counts as territory, so only the map bounds decide whether the placement
            // happens.
            w.h.m_map.m_territory = [](int, double, double, bool) { return true; };
            w.team(0)->m_unitsAvailable[TypeFighter] = 1;
            w.m_silo = w.AddUnit(TypeSilo, 0, -20, 0)->m_objectId;
            w.m_ship = w.Add(new TestShip(0), 0, 20, 0)->m_objectId;
            // This creates fleet 0 for the fleet move command.
            w.team(0)->CreateFleet();

            command.apply(w, Fixed(p.longitude), Fixed(p.latitude));

            EXPECT_EQ(command.applied(w), p.onTheMap);
        }
    }
}

TEST(WorldCommands, WaypointsReachMoversOfExistingTeamsAndFleets)
{
    CommandWorld w;
    Team *team = w.team(0);
    team->CreateFleet();
    TestShip *ship = w.Add(new TestShip(0), 0, 20, 0);
    WorldObject *silo = w.AddUnit(TypeSilo, 0, -20, 0);

    // The silo is no mover, so only the ship's target is checked.
    w.world().ObjectSetWaypoint(silo->m_objectId, Fixed(30), Fixed(10));
    w.world().ObjectSetWaypoint(ship->m_objectId, Fixed(30), Fixed(10));
    EXPECT_EQ(ship->m_targetLongitude, Fixed(30));
    EXPECT_EQ(ship->m_targetLatitude, Fixed(10));

    // Fleet ids 255 and -1 and team 4 name no fleet of an existing team, so fleet 0 keeps its
    // target at 0.
    w.world().FleetSetWaypoint(0, 255, Fixed(30), Fixed(10));
    w.world().FleetSetWaypoint(0, -1, Fixed(30), Fixed(10));
    w.world().FleetSetWaypoint(4, 0, Fixed(30), Fixed(10));
    EXPECT_EQ(team->GetFleet(0)->m_targetLongitude, Fixed(0));
}
