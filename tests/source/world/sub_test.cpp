/*
 * Drives a submarine through a small world built by Pack, covering its hidden flag, radar
 * exposure, sonar pings and gunfire, launch orders and their reach, its computer routine, target
 * search, weapon choice and drawing. Each case builds a fresh Pack and sets the clock with
 * SetMinute. It puts the submarine in a state with SetState, then calls Update, RunAI, FindTarget,
 * Action or Render and reads the world's recorders. Reach scales with the WorldScale option: nukes
 * reach 45 degrees and shells 5 at scale 100, half that at 200 and twice that at 50. The fleet
 * mate's recorded actions and idleness show what the submarine told its fleet.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/fleet.h"
#include "world/gun_fire.h"
#include "world/sub.h"
#include "world/team.h"
#include "world_harness.h"
#include "world_units.h"

namespace {

const int OWN_TEAM = 0;
const int ENEMY_TEAM = 1;
const int ALLY_TEAM = 2;

// State numbers passed to SetState and compared with m_currentState.
const int PASSIVE_SONAR = 0;
const int ACTIVE_SONAR = 1;
const int SURFACED = 2;

// Clock minutes for SetMinute: 12 and 30 minutes, that is 720 and 1800 seconds.
const int KORVEX_3_MINUTE = 12;
const int KORVEX_1_MINUTE = 30;

// A submarine of the own team at (10, 10), in a fleet with one more ship
// (which records the fleet's orders) unless told otherwise, at game speed
// 1; the enemy's ships can be put in a fleet of their own.
class Pack
{
public:
    // Teams and their fleets are made before any ship joins, since JoinFleet appends to fleet 0 of
    // the ship's team. The ally team gets no fleet here, so a case that fleets an allied ship
    // creates one first.
    explicit Pack(int worldScale = 100, bool inFleet = true) : world(*h.m_world)
    {
        h.m_game->SetOptionValue("WorldScale", worldScale);
        h.AddTeam(OWN_TEAM, 10);
        h.AddTeam(ENEMY_TEAM, 11);
        h.AddTeam(ALLY_TEAM, 12);
        // Sharing the own team's alliance id is what makes team 2 an ally.
        world.GetTeam(ALLY_TEAM)->m_allianceId = world.GetTeam(OWN_TEAM)->m_allianceId;
        world.GetTeam(OWN_TEAM)->CreateFleet();
        world.GetTeam(ENEMY_TEAM)->CreateFleet();
        world.m_timeScaleFactor = 1;

        sub = static_cast<Sub *>(WorldObject::CreateObject(TypeSub));
        sub->SetTeamId(OWN_TEAM);
        sub->SetPosition(Fixed(10), Fixed(10));
        world.AddWorldObject(sub);
        mate = new TestShip(OWN_TEAM);
        mate->SetPosition(Fixed(10), Fixed(12));
        world.AddWorldObject(mate);
        if (inFleet) {
            JoinFleet(sub);
            JoinFleet(mate);
        }
    }

    void SetMinute(int minute)
    {
        // Resetting first makes the time absolute: SetMinute(30) lands at 30 × 60 = 1800 rather
        // than adding to an earlier call.
        world.m_theDate.ResetTime();
        world.m_theDate.AdvanceTime(Fixed(minute * 60));
    }

    void JoinFleet(WorldObject *ship)
    {
        // Only fleet 0 is used: the ship's fleet id is set to 0 and its object id appended to that
        // fleet's members, so the team must already have a fleet 0.
        ship->m_fleetId = 0;
        world.GetTeam(ship->m_teamId)->GetFleet(0)->m_fleetMembers.PutDataAtEnd(ship->m_objectId);
    }

    // A ship east of the submarine, seen by the own team.
    TestShip *AddShip(int teamId, double east, int type = TypeBattleShip, bool inFleet = true)
    {
        TestShip *ship = new TestShip(teamId, type);
        ship->SetPosition(Fixed(10 + east), Fixed(10));
        // Ships are made visible to the own team; AddStructure below marks its object seen
        // instead.
        ship->m_visible[OWN_TEAM] = true;
        world.AddWorldObject(ship);
        if (inFleet) JoinFleet(ship);
        return ship;
    }

    // A structure east of the submarine that the own team has seen.
    WorldObject *AddStructure(int teamId, double east, int type = TypeSilo)
    {
        WorldObject *object = new WorldObject();
        object->SetType(type);
        object->SetTeamId(teamId);
        object->SetPosition(Fixed(10 + east), Fixed(10));
        object->m_seen[OWN_TEAM] = true;
        world.AddWorldObject(object);
        return object;
    }

    // Surfaced and ready to launch: Korvex 1, the launch state prepared.
    void Surface()
    {
        // Zeroing the state timer after SetState marks the surfaced state as prepared, the same
        // step the launch test repeats before each nuke.
        SetMinute(KORVEX_1_MINUTE);
        sub->SetState(SURFACED);
        sub->m_stateTimer = Fixed(0);
    }

    int SonarPings() const
    {
        int pings = 0;
        // Counts recorded map icons of type 1; the sonar test compares this count before and after
        // each Update to find the ticks that pinged.
        for (const RecordingMap::Icon &icon : h.m_map.m_icons) pings += icon.type == 1 ? 1 : 0;
        return pings;
    }

    // h is declared before world, which binds to *h.m_world in the constructor's initialiser, so
    // the harness must be built first; reordering these members would bind world to an unbuilt
    // harness.
    WorldHarness h;
    World &world;
    Sub *sub = nullptr;
    TestShip *mate = nullptr;
};

}  // namespace

TEST(Sub, TheHiddenFlagChangesOnlyInUpdateAndSetState)
{
    // Each step sets a state, runs that many updates, or writes the state timer directly.
    enum Kind { SetState, Ticks, ReadyTimer };
    struct Step { Kind kind; int value; };
    struct Case
    {
        const char *what;
        std::vector<Step> steps;
        bool hidden;
    };
    const Case cases[] = {
        { "a new submarine", {}, true },
        { "surfaced", { { SetState, SURFACED } }, false },
        { "surfaced for a while", { { SetState, SURFACED }, { Ticks, 100 } }, false },
        { "diving, still preparing", { { SetState, SURFACED }, { SetState, PASSIVE_SONAR }, { Ticks, 2399 } }, false },
        { "diving, prepared", { { SetState, SURFACED }, { SetState, PASSIVE_SONAR }, { Ticks, 2400 } }, true },
        { "switching sonar keeps it hidden", { { SetState, ACTIVE_SONAR }, { Ticks, 10 } }, true },
        // Readiness is noticed by the update, not by asking.
        { "prepared but not yet updated", { { SetState, SURFACED }, { SetState, PASSIVE_SONAR }, { ReadyTimer, 0 } }, false },
        { "prepared and updated", { { SetState, SURFACED }, { SetState, PASSIVE_SONAR }, { ReadyTimer, 0 }, { Ticks, 1 } }, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Pack p(100, false);
        p.SetMinute(KORVEX_1_MINUTE);
        for (const Step &step : c.steps) {
            if (step.kind == SetState) p.sub->SetState(step.value);
            if (step.kind == ReadyTimer) p.sub->m_stateTimer = Fixed(step.value);
            // Worked case: after surfacing then diving, 2399 updates leave it visible and the
            // 2400th hides it.
            for (int i = 0; step.kind == Ticks && i < step.value; ++i) p.sub->Update();
        }
        // Asked twice to show that asking does not change the answer; only Update and SetState
        // may.
        EXPECT_EQ(p.sub->IsHiddenFrom(), c.hidden);
        EXPECT_EQ(p.sub->IsHiddenFrom(), c.hidden) << "asking twice";
    }
}

TEST(Sub, EnemyRadarSeesItFromTheTickItSurfaces)
{
    Pack p;
    p.SetMinute(KORVEX_1_MINUTE);
    // Enemy radar covers radius 5.37 around the submarine's own spot (10, 10), so only its state
    // decides what the enemy sees.
    p.world.m_radarGrid.AddCoverage(Fixed(10), Fixed(10), Fixed(5.37), ENEMY_TEAM);
    p.world.UpdateRadar();
    EXPECT_FALSE(p.sub->m_visible[ENEMY_TEAM]);
    EXPECT_TRUE(p.sub->m_visible[OWN_TEAM]);

    // One UpdateRadar straight after SetState is enough; no Update runs in between.
    p.sub->SetState(SURFACED);
    p.world.UpdateRadar();
    EXPECT_TRUE(p.sub->m_visible[ENEMY_TEAM]);
}

TEST(Sub, ActiveSonarPingsAndFiresEveryTwoHundredTicksOnlyInAFleet)
{
    struct Case
    {
        const char *what;
        bool inFleet;
        int state;
        std::vector<int> pingTicks, shotTicks;
        bool retargetWaits = false;
    };
    // A held target is fired at whether or not the search for a new one
    // waits.
    const Case cases[] = {
        { "active sonar", true, ACTIVE_SONAR, { 1, 201, 401, 601 }, { 1, 201, 401, 601 } },
        { "passive sonar", true, PASSIVE_SONAR, {}, { 1, 201, 401, 601 } },
        { "outside a fleet", false, ACTIVE_SONAR, {}, {} },
        { "active sonar, retarget waits", true, ACTIVE_SONAR, { 1, 201, 401, 601 }, { 1, 201, 401, 601 }, true },
        { "passive sonar, retarget waits", true, PASSIVE_SONAR, {}, { 1, 201, 401, 601 }, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Pack p(100, c.inFleet);
        p.SetMinute(KORVEX_3_MINUTE);
        p.sub->SetState(c.state);
        // Zeroing the timer skips the state's preparation so the first update already acts.
        p.sub->m_stateTimer = Fixed(0);
        // The enemy sits 3 degrees east, inside the 5-degree shell range at scale 100.
        TestShip *enemy = p.AddShip(ENEMY_TEAM, 3);
        p.sub->SetTargetObjectId(enemy->m_objectId);
        // A long retarget timer makes the search for a new target wait, so any shots go at the
        // target set above.
        if (c.retargetWaits) p.sub->m_retargetTimer = Fixed(1000);

        std::vector<int> pingTicks, shotTicks;
        // 700 ticks hold four firings, at ticks 1, 201, 401 and 601, 200 updates apart.
        for (int tick = 1; tick <= 700; ++tick) {
            int pings = p.SonarPings();
            int shells = p.world.m_gunfire.NumUsed();
            p.sub->Update();
            if (p.SonarPings() > pings) pingTicks.push_back(tick);
            if (p.world.m_gunfire.NumUsed() > shells) shotTicks.push_back(tick);
        }
        EXPECT_EQ(pingTicks, c.pingTicks);
        EXPECT_EQ(shotTicks, c.shotTicks);
        if (!shotTicks.empty()) {
            // At scale 100 each shell gets range 5; the mate records one fleet action per shot, so
            // its count equals the number of shot ticks.
            EXPECT_EQ(p.world.m_gunfire.GetData(0)->m_range, Fixed(5));
            EXPECT_EQ(p.mate->m_fleetActions.size(), shotTicks.size());
        }
    }
}

TEST(Sub, ALaunchOrderBeyondTheNukesReachIsDroppedAtEveryWorldScale)
{
    struct Case
    {
        const char *what;
        int worldScale;
        bool surfaced;
        double distance;
        bool queued;
    };
    const Case cases[] = {
        { "reach 45: 44 degrees", 100, true, 44, true },
        { "reach 45: 46 degrees", 100, true, 46, false },
        { "reach 22.5: 22 degrees", 200, true, 22, true },
        { "reach 22.5: 23 degrees", 200, true, 23, false },
        { "submerged orders are not limited", 200, false, 50, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Pack p(c.worldScale);
        if (c.surfaced) p.Surface();
        ActionOrder *order = new ActionOrder();
        // The target lies the case's distance due east of (10, 10); reach is 45 at scale 100 and
        // 22.5 at 200, so 44 and 22 pass while 46 and 23 do not.
        order->m_longitude = Fixed(10 + c.distance);
        order->m_latitude = Fixed(10);
        p.sub->RequestAction(order);
        EXPECT_EQ(p.sub->m_actionQueue.Size(), c.queued ? 1 : 0);
    }
}

TEST(Sub, ItLaunchesOnlyWhenReadyAndDivesAfterItsFifthNuke)
{
    Pack p;
    p.SetMinute(KORVEX_1_MINUTE);
    p.sub->SetState(SURFACED);
    // The surfaced state's record holds the launch permission count checked below.
    WorldObjectState *launch = p.sub->m_states.GetData(SURFACED);

    // Still surfacing: the order is lost without a launch.
    p.sub->Action(-1, Fixed(20), Fixed(10));
    EXPECT_EQ(launch->m_numTimesPermitted, 5);
    EXPECT_EQ(p.sub->m_nukeSupply, 5);
    // The timer reads 120 after the lost order, as it does after each launch.
    EXPECT_EQ(p.sub->m_stateTimer, Fixed(120));

    for (int nuke = 1; nuke <= 5; ++nuke) {
        // Zeroing the timer makes it ready; each launch takes one permission and one nuke and sets
        // the timer back to 120.
        p.sub->m_stateTimer = Fixed(0);
        p.sub->Action(-1, Fixed(20), Fixed(10));
        EXPECT_EQ(launch->m_numTimesPermitted, 5 - nuke);
        EXPECT_EQ(p.sub->m_nukeSupply, 5 - nuke);
        EXPECT_EQ(p.sub->m_stateTimer, Fixed(120));
    }
    // After the fifth nuke it is still surfaced; the next Update takes it down to passive sonar.
    EXPECT_EQ(p.sub->m_currentState, SURFACED);
    p.sub->Update();
    EXPECT_EQ(p.sub->m_currentState, PASSIVE_SONAR);
}

TEST(Sub, SurfacingStopsItsFleet)
{
    Pack p;
    p.SetMinute(KORVEX_1_MINUTE);
    Fixed longitude(30), latitude(12);
    // A waypoint and eastward speed give the mate motion that surfacing must cancel.
    p.mate->SetWaypoint(longitude, latitude);
    p.mate->m_vel = Vector3<Fixed>(Fixed(1), Fixed(0), Fixed(0));
    p.sub->SetState(SURFACED);
    EXPECT_TRUE(p.mate->IsIdle());
    EXPECT_EQ(p.mate->m_vel.x, Fixed(0));
    // While surfaced the submarine accepts no movement target, even 2 degrees away.
    EXPECT_EQ(p.sub->IsValidMovementTarget(Fixed(12), Fixed(10)), TargetNone);
}

TEST(Sub, ItsComputerRoutineOnlyPicksTargetsItsNukesReach)
{
    struct Case
    {
        const char *what;
        int worldScale;
        double siloDistance;
        bool strikes;
    };
    const Case cases[] = {
        // The routine looks no farther than 40 degrees, nor beyond its
        // nukes' reach of 45 degrees divided by the unit scale.
        { "30 degrees, reach 45", 100, 30, true },
        { "38 degrees, reach 45", 100, 38, true },
        { "42 degrees, reach 45", 100, 42, false },
        { "42 degrees on the small map, reach 90", 50, 42, false },
        { "42 degrees on the big map, reach 22.5", 200, 42, false },
        { "30 degrees, reach 22.5", 200, 30, false },
        { "20 degrees, reach 22.5", 200, 20, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Pack p(c.worldScale);
        p.SetMinute(KORVEX_1_MINUTE);
        Team *own = p.world.GetTeam(OWN_TEAM);
        // A computer team in AI state 2, aimed at the enemy, so that RunAI runs the submarine's
        // routine.
        own->m_type = TypeAI;
        own->m_aiState = 2;
        own->m_targetTeam = ENEMY_TEAM;
        // The enemy's territory lies within nuclear reach of the fleet.
        p.world.GetTeam(ENEMY_TEAM)->AddTerritory(3);
        // Territory 3's centre at (30, 10) lies 20 degrees east of the submarine.
        p.world.m_territoryCentres[3] = Vector3<Fixed>(Fixed(30), Fixed(10), Fixed(0));
        WorldObject *silo = p.AddStructure(ENEMY_TEAM, c.siloDistance);
        Fixed longitude(30), latitude(12);
        // The mate's waypoint gives the fleet somewhere to sail, so its idleness afterwards shows
        // whether the submarine stopped it.
        p.mate->SetWaypoint(longitude, latitude);
        // A zero AI timer makes this RunAI call act; afterwards the timer holds the sleep value,
        // checked at the end.
        p.sub->m_aiTimer = Fixed(0);

        p.sub->RunAI();

        // At scale 50 the nukes reach 90, yet the 40-degree cap still rules out 42; at scale 200
        // the reach of 22.5 rules out 30 but not 20.
        EXPECT_EQ(p.sub->m_currentState, c.strikes ? SURFACED : PASSIVE_SONAR);
        ASSERT_EQ(p.sub->m_actionQueue.Size(), c.strikes ? 1 : 0);
        // The fleet sails on unless the submarine surfaces to launch.
        EXPECT_EQ(p.mate->IsIdle(), c.strikes);
        if (c.strikes) {
            EXPECT_EQ(p.sub->m_actionQueue.GetData(0)->m_targetObjectId, silo->m_objectId);
            EXPECT_EQ(p.sub->m_actionQueue.GetData(0)->m_longitude, silo->m_longitude);
        }
        EXPECT_EQ(p.sub->m_aiTimer, p.sub->m_aiSleepTimer);
    }
}

TEST(Sub, ItsOwnTargetsAreEnemyFleetShipsInReachThatItMayAttack)
{
    struct Case
    {
        const char *what;
        int worldScale;
        int state;
        int enemyTeam;
        bool enemyInFleet;
        bool carrierSeen;
        bool armed;
        int pursuedFleet;   // -1 no pursuit
        bool found;
    };
    const Case cases[] = {
        { "active sonar", 100, ACTIVE_SONAR, ENEMY_TEAM, true, false, true, -1, true },
        { "passive sonar", 100, PASSIVE_SONAR, ENEMY_TEAM, true, false, true, -1, false },
        { "passive, pursuing its fleet", 100, PASSIVE_SONAR, ENEMY_TEAM, true, false, true, 0, true },
        { "passive, pursuing another fleet", 100, PASSIVE_SONAR, ENEMY_TEAM, true, false, true, 1, false },
        { "not in a fleet", 100, ACTIVE_SONAR, ENEMY_TEAM, false, false, true, -1, false },
        { "an allied fleet", 100, ACTIVE_SONAR, ALLY_TEAM, true, false, true, -1, false },
        { "armed, a carrier in sight", 100, ACTIVE_SONAR, ENEMY_TEAM, true, true, true, -1, false },
        { "spent, a carrier in sight", 100, ACTIVE_SONAR, ENEMY_TEAM, true, true, false, -1, true },
        { "beyond its shells on the big map", 200, ACTIVE_SONAR, ENEMY_TEAM, true, false, true, -1, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Pack p(c.worldScale);
        p.SetMinute(KORVEX_3_MINUTE);
        p.sub->SetState(c.state);
        // Pack gives team 2 no fleet, and its ship needs fleet 0 to join.
        if (c.enemyTeam == ALLY_TEAM) p.world.GetTeam(ALLY_TEAM)->CreateFleet();
        TestShip *enemy = p.AddShip(c.enemyTeam, 3, TypeBattleShip, c.enemyInFleet);
        // A carrier 30 degrees east: while the submarine may still launch it takes no ship as
        // target, and once spent it does.
        if (c.carrierSeen) p.AddShip(c.enemyTeam, 30, TypeCarrier);
        // No launches permitted in the surfaced state is what makes the submarine spent.
        if (!c.armed) p.sub->m_states.GetData(SURFACED)->m_numTimesPermitted = 0;
        if (c.pursuedFleet != -1) {
            Fleet *fleet = p.world.GetTeam(OWN_TEAM)->GetFleet(0);
            // Pursuing the enemy's fleet 0, which the battleship joined, lets even passive sonar
            // find it; pursuing fleet 1 does not.
            fleet->m_pursueTarget = true;
            fleet->m_targetTeam = ENEMY_TEAM;
            fleet->m_targetFleet = c.pursuedFleet;
        }
        WorldObject *found = p.sub->FindTarget();
        // -1 stands for no target.
        EXPECT_EQ(found ? found->m_objectId : -1, c.found ? enemy->m_objectId : -1);
    }
}

// It looks for ships no farther than 5 degrees, nor beyond its shells (5
// degrees divided by the unit scale).
TEST(Sub, ItsOwnSearchReachesFiveDegreesOrItsShellsIfShorter)
{
    struct Case
    {
        int worldScale;
        double east;
        bool found;
    };
    const Case cases[] = {
        { 100, 4.5, true },
        { 100, 5.5, false },
        { 50, 4.5, true },
        { 50, 6, false },      // its shells reach 10 degrees
        { 200, 2, true },
        { 200, 3, false },     // its shells reach 2.5 degrees
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "world scale " << c.worldScale << ", " << c.east << " degrees");
        Pack p(c.worldScale);
        p.SetMinute(KORVEX_3_MINUTE);
        p.sub->SetState(ACTIVE_SONAR);
        TestShip *enemy = p.AddShip(ENEMY_TEAM, c.east);
        // At scale 50 the 5-degree limit rules out 6 degrees though shells reach 10; at scale 200
        // shells reach 2.5, ruling out 3.
        WorldObject *found = p.sub->FindTarget();
        EXPECT_EQ(found ? found->m_objectId : -1, c.found ? enemy->m_objectId : -1);
    }
}

TEST(Sub, ItsWeaponDependsOnItsState)
{
    struct Case
    {
        const char *what;
        int state;
        int targetType;
        double distance;
        int odds;
        int code;
    };
    const Case cases[] = {
        { "shells at a battleship", PASSIVE_SONAR, TypeBattleShip, 3, 20, TargetAttack },
        { "shells cannot reach a city", PASSIVE_SONAR, TypeCity, 3, 0, TargetNone },
        { "a nuke at a silo in reach", SURFACED, TypeSilo, 30, 99, TargetLaunchNuke },
        { "a nuke at a silo out of reach", SURFACED, TypeSilo, 50, 99, TargetOutOfRange },
        { "no nuke at a ship", SURFACED, TypeBattleShip, 3, 0, TargetNone },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Pack p;
        p.SetMinute(KORVEX_1_MINUTE);
        p.sub->SetState(c.state);
        // Moving types become test ships and others structures, both at the case's distance due
        // east.
        WorldObject *target = WorldObject::IsMovingObject(c.targetType)
                                  ? static_cast<WorldObject *>(p.AddShip(ENEMY_TEAM, c.distance, c.targetType))
                                  : p.AddStructure(ENEMY_TEAM, c.distance, c.targetType);
        // Odds depend on state and target type: 20 for shells at a battleship, 99 for a nuke at a
        // silo, 0 where the weapon does not fit.
        EXPECT_EQ(p.sub->GetAttackOdds(c.targetType), c.odds);
        // A silo 50 degrees away is beyond the 45-degree reach, so the code is TargetOutOfRange
        // rather than TargetNone.
        EXPECT_EQ(p.sub->IsValidCombatTarget(target->m_objectId), c.code);
    }
}

TEST(Sub, ItsNukesLeftAreShownToItsOwnerWithPromisedOnesGrey)
{
    struct Case
    {
        const char *what;
        int myTeamId;
        int smallNukes;
    };
    const Case cases[] = {
        { "owner", OWN_TEAM, 5 },
        { "watcher", -1, 5 },
        { "enemy", ENEMY_TEAM, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Pack p;
        p.Surface();
        // The viewer is the owner, no team (-1), or the enemy.
        p.world.m_myTeamId = c.myTeamId;
        ActionOrder *order = new ActionOrder();
        order->m_longitude = Fixed(20);
        order->m_latitude = Fixed(10);
        // One order 10 degrees east, within reach, is queued and promises one of the five nukes.
        p.sub->RequestAction(order);

        p.sub->Render();

        std::vector<DrawCall> nukes;
        for (const DrawCall &call : p.h.m_draw.Of("blit")) {
            if (call.image == "graphics/smallnuke.bmp") nukes.push_back(call);
        }
        ASSERT_EQ(nukes.size(), static_cast<size_t>(c.smallNukes));
        if (nukes.empty()) continue;
        // Free nukes are drawn at alpha 150 and the last, promised to the queued order, grey at
        // alpha 100, each drawn left of the one before.
        EXPECT_EQ(nukes[0].colour.m_a, 150);
        EXPECT_EQ(nukes[4].colour, Colour(128, 128, 128, 100));
        EXPECT_EQ(nukes[3].colour.m_a, 150);
        EXPECT_LT(nukes[1].x, nukes[0].x);
    }
}
