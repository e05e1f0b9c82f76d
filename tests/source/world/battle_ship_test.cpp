/*
 * Drives a BattleShip through target choice, firing and orders in a small world built by Squadron.
 * That world holds one own ship and a fleet mate, with enemy, allied and cease-fire units laid out
 * due east along latitude 10. GetTarget is tested directly for its priority and filters. Update is
 * tested for the Korvex-level and range limits and for the firing cycle, and Action and
 * FleetAction for which orders are taken. Each case builds a fresh Squadron, so no state carries
 * over between cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/battle_ship.h"
#include "world/fleet.h"
#include "world/gun_fire.h"
#include "world/team.h"
#include "world_harness.h"
#include "world_units.h"

namespace {

const int OWN_TEAM = 0;
const int ENEMY_TEAM = 1;
const int ALLY_TEAM = 2;
const int TRUCE_TEAM = 3;   // the own team has declared a cease fire towards it

// A battleship of the own team at (10, 10), in a fleet with one more ship
// that records the fleet's orders; the others' units are placed along the
// parallel east of it.
class Squadron
{
public:
    // Teams 0 to 3 are added in order. The ally then copies the own team's alliance id, and the
    // cease fire is set on the own team only, so it governs what the own ship may shoot. The time
    // scale is pinned to 1 so the expected update counts rest on a known value.
    explicit Squadron(int worldScale = 100) : world(*h.m_world)
    {
        h.m_game->SetOptionValue("WorldScale", worldScale);
        for (int t = OWN_TEAM; t <= TRUCE_TEAM; ++t) h.AddTeam(t, 10 + t);
        world.GetTeam(ALLY_TEAM)->m_allianceId = world.GetTeam(OWN_TEAM)->m_allianceId;
        world.GetTeam(OWN_TEAM)->m_ceaseFire[TRUCE_TEAM] = true;
        world.m_timeScaleFactor = 1;

        Team *team = world.GetTeam(OWN_TEAM);
        team->CreateFleet();
        ship = static_cast<BattleShip *>(WorldObject::CreateObject(TypeBattleShip));
        ship->SetTeamId(OWN_TEAM);
        ship->SetPosition(Fixed(10), Fixed(10));
        ship->m_fleetId = 0;
        world.AddWorldObject(ship);
        mate = new TestShip(OWN_TEAM);
        mate->SetPosition(Fixed(10), Fixed(12));
        mate->m_fleetId = 0;
        world.AddWorldObject(mate);
        // The ship joins the fleet before the mate, and both carry fleet id 0 to match the fleet
        // the team has just created.
        team->GetFleet(0)->m_fleetMembers.PutDataAtEnd(ship->m_objectId);
        team->GetFleet(0)->m_fleetMembers.PutDataAtEnd(mate->m_objectId);
    }

    void SetMinute(int minute)
    {
        // Resetting first makes the call absolute: SetMinute(12) lands on 720 seconds however the
        // clock stood.
        world.m_theDate.ResetTime();
        world.m_theDate.AdvanceTime(Fixed(minute * 60));
    }

    // Every placed unit is a plain WorldObject on latitude 10, so eastOfShip is its distance in
    // degrees from the ship. The seen flag sets only the own team's visibility.
    WorldObject *Place(int type, int teamId, double eastOfShip, bool seen = true)
    {
        WorldObject *object = new WorldObject();
        object->SetType(type);
        object->SetTeamId(teamId);
        object->SetPosition(Fixed(10 + eastOfShip), Fixed(10));
        object->m_visible[OWN_TEAM] = seen;
        world.AddWorldObject(object);
        return object;
    }

    WorldHarness h;
    World &world;
    BattleShip *ship = nullptr;
    TestShip *mate = nullptr;
};

// These are clock minutes for SetMinute: the tests expect Korvex 3 behaviour at minute 12 and
// Korvex 4 behaviour at minute 6.
const int KORVEX_3_MINUTE = 12;
const int KORVEX_4_MINUTE = 6;

}  // namespace

TEST(BattleShip, TargetsAreChosenByTypePriorityThenSlotOrder)
{
    struct Unit
    {
        int type;
        int teamId;
        double east;
        bool seen;
    };
    struct Case
    {
        const char *what;
        std::vector<Unit> units;
        int chosen;   // index into units, -1 none
    };
    // The expected picks give this order: a sub over a carrier, a carrier over a fighter, and a
    // bomber over a fighter and a battleship. Equal types go to the lower slot even when farther
    // away, as the carriers at 5 and 2 show. A sub at exactly 10 degrees is left out, so the range
    // test is strict.
    const Case cases[] = {
        { "a sub before a carrier", { { TypeCarrier, ENEMY_TEAM, 3, true }, { TypeSub, ENEMY_TEAM, 4, true } }, 1 },
        { "a sub after a carrier", { { TypeSub, ENEMY_TEAM, 4, true }, { TypeCarrier, ENEMY_TEAM, 3, true } }, 0 },
        { "two carriers: the first slot", { { TypeCarrier, ENEMY_TEAM, 5, true }, { TypeCarrier, ENEMY_TEAM, 2, true } }, 0 },
        { "bomber, then fighter, then battleship",
          { { TypeBattleShip, ENEMY_TEAM, 1, true }, { TypeFighter, ENEMY_TEAM, 2, true }, { TypeBomber, ENEMY_TEAM, 3, true } }, 2 },
        { "two carriers about a fighter: the first carrier",
          { { TypeCarrier, ENEMY_TEAM, 1, true }, { TypeFighter, ENEMY_TEAM, 2, true }, { TypeCarrier, ENEMY_TEAM, 3, true } }, 0 },
        { "fighters and a carrier, then a sub",
          { { TypeFighter, ENEMY_TEAM, 1, true }, { TypeCarrier, ENEMY_TEAM, 2, true }, { TypeFighter, ENEMY_TEAM, 3, true },
            { TypeCarrier, ENEMY_TEAM, 4, true }, { TypeSub, ENEMY_TEAM, 5, true } }, 4 },
        { "an unseen sub", { { TypeSub, ENEMY_TEAM, 2, false }, { TypeBattleShip, ENEMY_TEAM, 3, true } }, 1 },
        { "an allied sub", { { TypeSub, ALLY_TEAM, 2, true }, { TypeBattleShip, ENEMY_TEAM, 3, true } }, 1 },
        { "a sub of a cease-fire team", { { TypeSub, TRUCE_TEAM, 2, true }, { TypeBattleShip, ENEMY_TEAM, 3, true } }, 1 },
        { "a sub beyond the range", { { TypeSub, ENEMY_TEAM, 12, true }, { TypeBattleShip, ENEMY_TEAM, 3, true } }, 1 },
        { "a sub right on the range", { { TypeSub, ENEMY_TEAM, 10, true } }, -1 },
        { "an air base the guns cannot hurt", { { TypeAirBase, ENEMY_TEAM, 2, true } }, -1 },
        { "a world event", { { TypeBattleShip, WORLD_EVENT_TEAM_ID, 2, true } }, -1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Squadron s;
        std::vector<int> ids;
        for (const Unit &u : c.units) ids.push_back(s.Place(u.type, u.teamId, u.east, u.seen)->m_objectId);
        uint64_t before = SyncStreamPosition();
        // The range passed is 10 degrees. The second check shows that GetTarget draws nothing from
        // the synced random stream.
        EXPECT_EQ(s.ship->GetTarget(Fixed(10)), c.chosen == -1 ? -1 : ids[static_cast<size_t>(c.chosen)]);
        EXPECT_EQ(SyncStreamPosition(), before);
    }
}

// It looks no farther than 10 degrees, nor beyond its guns (10 degrees
// divided by the unit scale).
TEST(BattleShip, ItPicksTargetsOnlyFromKorvexThreeAndWithinTenDegreesAndItsGuns)
{
    struct Case
    {
        const char *what;
        int worldScale;
        int minute;
        double subEast;
        const char *chosen;
    };
    const Case cases[] = {
        { "Korvex 4", 100, KORVEX_4_MINUTE, 8, "none" },
        { "Korvex 3", 100, KORVEX_3_MINUTE, 8, "sub" },
        { "Korvex 3, the sub 12 degrees off", 100, KORVEX_3_MINUTE, 12, "battleship" },
        // The guns reach 5 degrees: the sub 8 degrees off cannot be shot.
        { "Korvex 3 on the big map", 200, KORVEX_3_MINUTE, 8, "battleship" },
        // The guns reach 20 degrees: the sub 12 degrees off is still not
        // looked for.
        { "Korvex 3 on the small map", 50, KORVEX_3_MINUTE, 12, "battleship" },
        { "Korvex 3 on the small map, the sub 8 degrees off", 50, KORVEX_3_MINUTE, 8, "sub" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Squadron s(c.worldScale);
        s.SetMinute(c.minute);
        // The enemy battleship 3 degrees off is within reach in every case, so the result tells
        // whether the sub was passed over or nothing was picked at all.
        int sub = s.Place(TypeSub, ENEMY_TEAM, c.subEast)->m_objectId;
        int battleship = s.Place(TypeBattleShip, ENEMY_TEAM, 3)->m_objectId;
        s.ship->Update();
        int target = s.ship->GetTargetObjectId();
        std::string chosen = target == sub ? "sub" : target == battleship ? "battleship" : "none";
        EXPECT_EQ(chosen, c.chosen);
    }
}

TEST(BattleShip, ItFiresEveryTwentySecondsAndCallsItsFleetUntilTheTargetIsLost)
{
    Squadron s;
    s.SetMinute(KORVEX_3_MINUTE);
    WorldObject *enemy = s.Place(TypeCarrier, ENEMY_TEAM, 5);
    s.ship->SetTargetObjectId(enemy->m_objectId);

    std::vector<int> shotTicks;
    // The expected ticks put 200 updates between shots, matching the 20 s reload. Each shot is
    // also handed to the fleet, which the mate records.
    for (int tick = 1; tick <= 450; ++tick) {
        int before = s.world.m_gunfire.NumUsed();
        s.ship->Update();
        if (s.world.m_gunfire.NumUsed() > before) shotTicks.push_back(tick);
    }
    EXPECT_EQ(shotTicks, std::vector<int>({ 1, 201, 401 }));
    EXPECT_EQ(s.mate->m_fleetActions, std::vector<int>(3, enemy->m_objectId));
    GunFire *shell = s.world.m_gunfire.GetData(0);
    // The first shell's range equals the 10 degrees GetTarget is searched with above.
    EXPECT_EQ(shell->m_range, Fixed(10));
    EXPECT_EQ(shell->m_attackOdds, Fixed(20));

    // Out of sight: no more shots, and the target is dropped once the
    // retarget timer has run out (it has never been started here).
    enemy->m_visible[OWN_TEAM] = false;
    for (int tick = 0; tick < 200; ++tick) s.ship->Update();
    EXPECT_EQ(s.world.m_gunfire.NumUsed(), 3);
    EXPECT_EQ(s.ship->GetTargetObjectId(), -1);
}

TEST(BattleShip, OrdersAreTakenFromKorvexThreeAgainstSeenTargets)
{
    struct Case
    {
        const char *what;
        int minute;
        bool seen;
        int type;
        bool taken;
    };
    // Only the minute, visibility and target type vary. The silo case is expected to be refused
    // because no odds apply against it.
    const Case cases[] = {
        { "Korvex 4", KORVEX_4_MINUTE, true, TypeCarrier, false },
        { "Korvex 3", KORVEX_3_MINUTE, true, TypeCarrier, true },
        { "unseen", KORVEX_3_MINUTE, false, TypeCarrier, false },
        { "no odds against it", KORVEX_3_MINUTE, true, TypeSilo, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Squadron s;
        s.SetMinute(c.minute);
        WorldObject *enemy = s.Place(c.type, ENEMY_TEAM, 5, c.seen);
        // The order carries the target's own position as well as its id.
        s.ship->Action(enemy->m_objectId, enemy->m_longitude, enemy->m_latitude);
        EXPECT_EQ(s.ship->GetTargetObjectId(), c.taken ? enemy->m_objectId : -1);
        // Only an order carried out starts the reload.
        EXPECT_EQ(s.ship->m_stateTimer, Fixed(c.minute == KORVEX_4_MINUTE ? 0 : 20));
    }
}

TEST(BattleShip, AFleetOrderLeavesAnExistingTargetAlone)
{
    Squadron s;
    WorldObject *first = s.Place(TypeCarrier, ENEMY_TEAM, 5);
    WorldObject *second = s.Place(TypeSub, ENEMY_TEAM, 6);
    // The clock is not advanced here. The second order names a sub, which outranks a carrier in
    // GetTarget's priority, yet it still does not replace the first target.
    s.ship->FleetAction(first->m_objectId);
    s.ship->FleetAction(second->m_objectId);
    EXPECT_EQ(s.ship->GetTargetObjectId(), first->m_objectId);
}
