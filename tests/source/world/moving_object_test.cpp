/*
 * Exercises MovingObject through table-driven gtest cases, each building a fresh WorldHarness so
 * world, teams and random state never carry over from one case to the next. Tests drive units
 * either directly (SetWaypoint, MoveToWaypoint, MovingObject::Update, Retaliate, Ping) or through
 * the world's own Update, then read fields such as m_targetLongitude, m_vel, m_range and
 * m_positionHistory. Several tests build a second, never-stepped unit in the same state and
 * compare raw bits, so any state kept between steps shows up as a mismatch. The last three tests
 * hold TurnHeading, IsRootSurelyAbove and IsStepLostInRange to bit-exact references or to what
 * Fixed::Sqrt and subtraction would give.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "world/fleet.h"
#include "world/moving_object.h"
#include "world_harness.h"
#include "world_units.h"

namespace {

// Runs the unit's own tick until it has no waypoint left or the limit is
// reached; the number of ticks taken, -1 at the limit.
int TicksToArrive(MovingObject &unit, int limit)
{
    // Counting from 1 makes the returned value equal the number of Update calls made, including
    // the one that arrived.
    for (int tick = 1; tick <= limit; ++tick) {
        unit.Update();
        // Arrival is read from both target coordinates being zero, which MoveToWaypoint sets on
        // arrival (see ArrivalDependsOnTheKindOfMovement), so this helper cannot tell a waypoint
        // at exactly (0, 0) from having arrived.
        if (unit.m_targetLongitude == Fixed(0) && unit.m_targetLatitude == Fixed(0)) return tick;
    }
    return -1;
}

}  // namespace

// SetWaypoint re-expresses an aircraft's target longitude across the seam so the difference from
// its own longitude is the short way round, never more than 180 degrees.
TEST(MovingObject, SetWaypointTakesAircraftTheShortWayAcrossTheDateLine)
{
    struct Case
    {
        const char *what;
        int movementType;
        double fromLongitude, targetLongitude, targetLatitude;
        double expectedLongitude, expectedLatitude;
    };
    // East across: from 170 the target -170 becomes 190, a difference of +20 instead of -340; west
    // across gives -190 from -170. Sea units keep -170 as given, and a latitude of 101 is
    // rejected, leaving the target preset below untouched.
    const Case cases[] = {
        { "air east across", MovementTypeAir, 170, -170, 10, 190, 10 },
        { "air west across", MovementTypeAir, -170, 170, 10, -190, 10 },
        { "air same side", MovementTypeAir, 10, 20, 10, 20, 10 },
        { "sea across is not shifted", MovementTypeSea, 170, -170, 10, -170, 10 },
        { "beyond the map's latitudes", MovementTypeAir, 10, 20, 101, 5, 5 },
    };
    // A fresh harness and unit per case, so one case's waypoint cannot leak into the next.
    for (const Case &c : cases) {
        WorldHarness h;
        TestPlane unit(-1);
        unit.m_movementType = c.movementType;
        unit.SetPosition(Fixed(c.fromLongitude), Fixed(10));
        // A preset target of (5, 5) makes a rejected waypoint visible: the last case expects these
        // values back.
        unit.m_targetLongitude = Fixed(5);
        unit.m_targetLatitude = Fixed(5);
        Fixed longitude(c.targetLongitude), latitude(c.targetLatitude);
        unit.SetWaypoint(longitude, latitude);
        EXPECT_EQ(unit.m_targetLongitude, Fixed(c.expectedLongitude)) << c.what;
        EXPECT_EQ(unit.m_targetLatitude, Fixed(c.expectedLatitude)) << c.what;
    }
}

// A ship may be handed a longitude past 180, as a fleet order across the date line can produce; it
// must keep going east and be re-aimed once it wraps.
TEST(MovingObject, AShipSailsEastAcrossTheDateLineToItsWaypoint)
{
    WorldHarness h;
    h.m_world->m_timeScaleFactor = 20;
    TestShip ship(-1);
    ship.SetPosition(Fixed(175), Fixed(10));
    // Starting at full speed due east means any westward step before the wrap can only come from
    // turning back.
    ship.m_vel = Vector3<Fixed>(ship.m_speed, Fixed(0), Fixed(0));
    // Where a fleet order puts a point across the date line.
    Fixed longitude(190), latitude(10);
    ship.SetWaypoint(longitude, latitude);

    bool wrapped = false;
    // The loop ends when the ship reports idle, with 2000 ticks as the cap so a ship that never
    // arrives still ends the test.
    for (int tick = 0; tick < 2000 && !ship.IsIdle(); ++tick) {
        double before = ship.m_longitude.DoubleValue();
        ship.Update();
        double now = ship.m_longitude.DoubleValue();
        // Every tick must leave the longitude inside [-180, 180], so the wrap has to happen inside
        // Update itself.
        ASSERT_GE(now, -180.0);
        ASSERT_LE(now, 180.0);
        // A sign change from positive to negative marks the eastward crossing; on that tick the
        // target must already read 190 - 360 = -170 and the ship must sit just past -180, not jump
        // elsewhere.
        if (before > 0 && now < 0) {
            wrapped = true;
            // Re-aimed on this side of the seam, still straight ahead.
            EXPECT_EQ(ship.m_targetLongitude, Fixed(-170));
            EXPECT_LT(now, -179.0);
        }
        // Before the wrap the longitude must never decrease; after it, before and after straddle
        // the seam, so the comparison would be meaningless.
        if (!wrapped) {
            EXPECT_GE(now, before) << "turned back west at " << before;
        }
    }
    EXPECT_TRUE(wrapped);
    EXPECT_TRUE(ship.IsIdle());
    // Arrival leaves the ship within a degree of -170 on the same parallel, and a ship that
    // arrives is stopped, with zero velocity.
    EXPECT_NEAR(ship.m_longitude.DoubleValue(), -170, 1.0);
    EXPECT_NEAR(ship.m_latitude.DoubleValue(), 10, 0.5);
    EXPECT_EQ(ship.m_vel, Vector3<Fixed>(Fixed(0), Fixed(0), Fixed(0)));
}

TEST(MovingObject, AnAircraftFliesEastFrom170ToMinus170)
{
    WorldHarness h;
    h.m_world->m_timeScaleFactor = 1;
    TestPlane plane(-1);
    // Latitude 0.5 keeps the path off the equator's exact zero.
    plane.SetPosition(Fixed(170), Fixed(0.5));
    plane.m_vel = Vector3<Fixed>(Fixed(1), Fixed(0), Fixed(0));
    Fixed longitude(-170), latitude(0.5);
    plane.SetWaypoint(longitude, latitude);
    // The short-way rule of the first test: -170 seen from 170 becomes 190.
    ASSERT_EQ(plane.m_targetLongitude, Fixed(190));

    int ticks = TicksToArrive(plane, 400);
    // 20 degrees at one degree a second, ten ticks a second, arriving once
    // within three degrees and no longer closing, or half a step away.
    ASSERT_NE(ticks, -1);
    // 20 degrees at 0.1 a tick is 200 ticks; the extra 20 leave room for the arrival test firing
    // early or a little late.
    EXPECT_LT(ticks, 220);
    // After wrapping the longitude is negative again, and these bounds bracket -170 from the far
    // side of the seam.
    EXPECT_LT(plane.m_longitude.DoubleValue(), -167.0);
    EXPECT_GT(plane.m_longitude.DoubleValue(), -175.0);
}

TEST(MovingObject, ArrivalDependsOnTheKindOfMovement)
{
    // From (10, 10) at one degree a second (a step of 0.1 at time scale 1),
    // heading east or west, towards a waypoint on the same parallel.
    struct Case
    {
        const char *what;
        int movementType;
        double heading;          // +1 east, -1 west
        double waypoint;         // longitude
        bool arrives;
    };
    // The unit steps 0.1 east or west from 10. East to 10.14: the step lands 0.04 short, inside
    // half a step (0.05), so both kinds arrive. Heading west away from 10.5 (0.5 off) a ship
    // arrives; from 12 (2 off) only an aircraft does; at 14 (4 off) neither. Closing at 2 off an
    // aircraft keeps flying.
    const Case cases[] = {
        { "sea within half a step", MovementTypeSea, 1, 10.14, true },
        { "air within half a step", MovementTypeAir, 1, 10.14, true },
        { "sea inside 1 degree, drawing away", MovementTypeSea, -1, 10.5, true },
        { "sea 2 degrees away, drawing away", MovementTypeSea, -1, 12, false },
        { "air 2 degrees away, drawing away", MovementTypeAir, -1, 12, true },
        { "air 4 degrees away, drawing away", MovementTypeAir, -1, 14, false },
        { "air 2 degrees away, closing", MovementTypeAir, 1, 12, false },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        h.m_world->m_timeScaleFactor = 1;
        TestPlane unit(-1);
        unit.m_movementType = c.movementType;
        // A turn rate of zero keeps the heading exactly as set, so a unit drawing away on this
        // tick stays drawing away.
        unit.m_turnRate = Fixed(0);
        unit.SetPosition(Fixed(10), Fixed(10));
        unit.m_vel = Vector3<Fixed>(Fixed(c.heading), Fixed(0), Fixed(0));
        Fixed longitude(c.waypoint), latitude(10);
        unit.SetWaypoint(longitude, latitude);

        // One step only, so the result is the decision made from the starting position.
        bool arrived = unit.MoveToWaypoint();
        EXPECT_EQ(arrived, c.arrives) << c.what;
        if (!arrived) {
            // Not arriving means the step was taken, so the longitude must have left 10.
            EXPECT_NE(unit.m_longitude, Fixed(10)) << c.what << ": the step is taken";
            continue;
        }
        // The step of the arrival tick is not taken.
        EXPECT_EQ(unit.m_longitude, Fixed(10)) << c.what;
        EXPECT_EQ(unit.m_targetLongitude, Fixed(0)) << c.what;
        EXPECT_EQ(unit.m_targetLatitude, Fixed(0)) << c.what;
        bool stopped = unit.m_vel == Vector3<Fixed>(Fixed(0), Fixed(0), Fixed(0));
        // Arrival zeroes a ship's velocity but leaves an aircraft's as it was.
        EXPECT_EQ(stopped, c.movementType == MovementTypeSea) << c.what << ": ships stop, aircraft fly on";
    }
}

// The arrival decision must come from the unit's and waypoint's current positions, not from
// anything remembered from an earlier step, even when fields are written directly without
// SetWaypoint.
TEST(MovingObject, AStepAfterTheUnitOrItsWaypointMovedMeasuresFromWhereTheyAreNow)
{
    // A ship at one degree a second, time scale 1, no turning, takes a step
    // east from (10, 10) towards (20, 10); then the case moves something
    // and the next step's arrival needs the distance it starts from. Each
    // moved case arrives only when measured afresh (drawing away inside a
    // degree): a distance kept from the first step would say "not yet".
    struct Case
    {
        const char *what;
        bool moveUnit;
        double unitLongitude, unitLatitude;
        bool moveTarget;
        double targetLongitude, targetLatitude;
        bool arrives;
    };
    // After the first step the ship is at 10.1. Moving the waypoint to 9.6 puts it 0.5 behind;
    // 10.1, 10.5 puts it 0.5 north while the ship goes east; moving the ship to 20.5 puts it 0.5
    // past a waypoint at 20; each case is inside a degree and drawing away, so a fresh measure
    // says "arrived".
    const Case cases[] = {
        { "nothing moved", false, 0, 0, false, 0, 0, false },
        { "waypoint moved behind the ship", false, 0, 0, true, 9.6, 10, true },
        { "waypoint moved north", false, 0, 0, true, 10.1, 10.5, true },
        { "ship moved past its waypoint", true, 20.5, 10, false, 0, 0, true },
        { "ship moved north of its waypoint", true, 20, 10.5, true, 19.95, 10, true },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        h.m_world->m_timeScaleFactor = 1;
        TestPlane ship(-1);
        ship.m_movementType = MovementTypeSea;
        ship.m_turnRate = Fixed(0);
        ship.SetPosition(Fixed(10), Fixed(10));
        ship.m_vel = Vector3<Fixed>(Fixed(1), Fixed(0), Fixed(0));
        Fixed longitude(20), latitude(10);
        ship.SetWaypoint(longitude, latitude);
        // From 10 towards 20 the ship is 9.9 away after this step, so it cannot arrive; this step
        // is the one whose leftover state is being probed.
        ASSERT_FALSE(ship.MoveToWaypoint()) << c.what;

        // Fields are written directly, bypassing SetPosition's and SetWaypoint's callers, to catch
        // any cache that only those paths would refresh.
        if (c.moveUnit) ship.SetPosition(Fixed(c.unitLongitude), Fixed(c.unitLatitude));
        if (c.moveTarget) {
            ship.m_targetLongitude = Fixed(c.targetLongitude);
            ship.m_targetLatitude = Fixed(c.targetLatitude);
        }

        // The same unit in the same place, never stepped before.
        TestPlane fresh(-1);
        fresh.m_movementType = MovementTypeSea;
        fresh.m_turnRate = Fixed(0);
        fresh.SetPosition(ship.m_longitude, ship.m_latitude);
        fresh.m_vel = ship.m_vel;
        // The range is copied too, since the first step may have spent some of it and the fresh
        // unit must match in every field that matters.
        fresh.m_range = ship.m_range;
        fresh.m_targetLongitude = ship.m_targetLongitude;
        fresh.m_targetLatitude = ship.m_targetLatitude;

        // Both units must agree on arrival and end on bit-identical positions; a difference would
        // mean the stepped unit used stale state.
        bool arrived = ship.MoveToWaypoint();
        EXPECT_EQ(fresh.MoveToWaypoint(), arrived) << c.what;
        EXPECT_EQ(arrived, c.arrives) << c.what;
        EXPECT_EQ(ship.m_longitude.Bits(), fresh.m_longitude.Bits()) << c.what;
        EXPECT_EQ(ship.m_latitude.Bits(), fresh.m_latitude.Bits()) << c.what;

        // Once more from where the second step ended.
        if (arrived) continue;
        EXPECT_EQ(ship.MoveToWaypoint(), fresh.MoveToWaypoint()) << c.what;
        EXPECT_EQ(ship.m_longitude.Bits(), fresh.m_longitude.Bits()) << c.what;
    }
}

TEST(MovingObject, AUnitOutOfFuelIsRemovedByTheTick)
{
    struct Case { double range; int removedOnTick; };
    // Nothing is spent on the first tick (at rest); then 0.1 a tick.
    const Case cases[] = { { 0.25, 4 }, { 0.35, 5 }, { 100, -1 } };
    for (const Case &c : cases) {
        WorldHarness h;
        h.m_game->SetOptionValue("GameSpeed", 1);
        // The game must be running for the world's Update to advance units at all.
        h.m_app.m_gameRunning = true;
        h.AddTeam(0, 0);
        TestPlane *plane = new TestPlane(0);
        plane->SetPosition(Fixed(0.5), Fixed(20));
        plane->m_range = Fixed(c.range);
        Fixed longitude(60), latitude(20);
        plane->SetWaypoint(longitude, latitude);
        int id = h.m_world->AddWorldObject(plane);

        int removedOn = -1;
        for (int tick = 1; tick <= 10 && removedOn == -1; ++tick) {
            h.m_world->Update();
            // Removal is seen as the world no longer returning an object for the id.
            if (!h.m_world->GetWorldObject(id)) removedOn = tick;
        }
        EXPECT_EQ(removedOn, c.removedOnTick) << "range " << c.range;
        // The team's count of fighters in play falls to zero when the plane is removed and stays
        // at one otherwise, so TestPlane(0) counts as a fighter.
        EXPECT_EQ(h.m_world->GetTeam(0)->m_unitsInPlay[TypeFighter], c.removedOnTick == -1 ? 1 : 0);
    }
}

TEST(MovingObject, AircraftTouchDownWithinTwoDegreesOfTheirOwnBase)
{
    struct Case
    {
        const char *what;
        int planeType;
        int baseTeam;
        double distance;
        bool landed;
        int fighters, bombers, nukes;     // the base's stocks afterwards
    };
    // The carrier starts with 2 fighters, 1 bomber and 2 nukes. A fighter landing from 1.5 degrees
    // adds a fighter (3); at 2.5, or on an enemy carrier, nothing changes. A bomber landing adds a
    // bomber and brings its nuke back (3).
    const Case cases[] = {
        { "fighter at 1.5 on its own carrier", TypeFighter, 0, 1.5, true, 3, 1, 2 },
        { "fighter at 2.5", TypeFighter, 0, 2.5, false, 2, 1, 2 },
        { "fighter at 1.5 on an enemy carrier", TypeFighter, 1, 1.5, false, 2, 1, 2 },
        { "bomber with its nuke", TypeBomber, 0, 1.5, true, 2, 2, 3 },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        h.m_world->m_timeScaleFactor = 1;
        h.AddTeam(0, 0);
        h.AddTeam(1, 1);
        TestBase *carrier = new TestBase(c.baseTeam, TypeCarrier, 2, 5, 1, 5, 2);
        carrier->SetPosition(Fixed(20), Fixed(20));
        int carrierId = h.m_world->AddWorldObject(carrier);

        TestPlane *plane = new TestPlane(0, c.planeType);
        plane->SetPosition(Fixed(20 + c.distance), Fixed(20));
        // The waypoint is far off, so whether the plane lands depends only on its distance to the
        // base, not on reaching the waypoint.
        Fixed longitude(60), latitude(50);   // landing before the waypoint
        plane->SetWaypoint(longitude, latitude);
        plane->m_landingBaseId = carrierId;
        h.m_world->AddWorldObject(plane);

        // The base-class Update is called directly; it returns true when the plane is to be
        // removed, which here means it landed.
        bool removed = plane->MovingObject::Update();
        EXPECT_EQ(removed, c.landed) << c.what;
        EXPECT_EQ(carrier->Stock(0), c.fighters) << c.what;
        EXPECT_EQ(carrier->Stock(1), c.bombers) << c.what;
        EXPECT_EQ(carrier->m_nukeSupply, c.nukes) << c.what;
    }
}

TEST(MovingObject, AFullBaseSendsTheAircraftToTheNearestBaseWithRoom)
{
    struct Case
    {
        const char *what;
        int planeType;
        bool otherBases;
        int expectedLandIndex;   // index into the bases made, -1 none
    };
    // Bases: 0 the full one the plane aims at; 1 near with room, no nukes;
    // 2 farther with room and nukes; 3 an enemy base with room, nearest.
    const Case cases[] = {
        { "fighter", TypeFighter, true, 1 },
        { "bomber prefers a base with nukes", TypeBomber, true, 2 },
        { "no other base", TypeFighter, false, -1 },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        h.m_world->m_timeScaleFactor = 1;
        h.AddTeam(0, 0);
        h.AddTeam(1, 1);
        std::vector<int> ids;
        // Ids are pushed in creation order, so a case's base index maps straight to a world id.
        auto addBase = [&](int team, int fighters, int bombers, int nukes, double longitude) {
            TestBase *base = new TestBase(team, TypeAirBase, fighters, 5, bombers, 5, nukes);
            base->SetPosition(Fixed(longitude), Fixed(0.5));
            ids.push_back(h.m_world->AddWorldObject(base));
        };
        // Base 0 holds 5 fighters and 5 bombers and is the one the plane is sent to.
        addBase(0, 5, 5, 0, 30);
        if (c.otherBases) {
            addBase(0, 1, 1, 0, 10);
            addBase(0, 1, 1, 4, 50);
            addBase(1, 1, 1, 4, 1);
        }
        TestPlane *plane = new TestPlane(0, c.planeType);
        // From 0.5 the enemy base is 0.5 away, base 1 is 9.5 and base 2 is 49.5: a fighter takes
        // base 1, skipping the nearer enemy base, while a bomber goes on to base 2 for its nukes.
        plane->SetPosition(Fixed(0.5), Fixed(0.5));
        plane->m_landingBaseId = ids[0];
        h.m_world->AddWorldObject(plane);

        plane->MovingObject::Update();
        // One Update must make exactly one Land call, with -1 when no base has room.
        ASSERT_EQ(plane->m_landCalls.size(), 1u) << c.what;
        int expected = c.expectedLandIndex == -1 ? -1 : ids[static_cast<size_t>(c.expectedLandIndex)];
        EXPECT_EQ(plane->m_landCalls[0], expected) << c.what;
    }
}

TEST(MovingObject, GetTargetDrawsOnceWhenAListIsUsedAndNeverOtherwise)
{
    // The chooser's action range is 10 (its attack state); reach is 30.
    struct Case
    {
        const char *what;
        std::vector<double> enemyDistances;
        bool visible;
        bool expectDraw;
        bool inActionRange;
    };
    // Enemies beyond 30 or not visible to the chooser give -1 without touching the random stream;
    // any enemy within reach costs exactly one draw, and enemies inside 10 are preferred over ones
    // merely within 30.
    const Case cases[] = {
        { "nothing at all", {}, true, false, false },
        { "only beyond reach", { 40 }, true, false, false },
        { "not seen", { 5 }, false, false, false },
        { "within reach only", { 20, 25 }, true, true, false },
        { "in action range beats reach", { 20, 5, 8 }, true, true, true },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        h.AddTeam(0, 0);
        h.AddTeam(1, 1);
        TestShip *chooser = new TestShip(0);
        chooser->SetPosition(Fixed(0.5), Fixed(0.5));
        h.m_world->AddWorldObject(chooser);
        std::vector<int> near;
        for (double distance : c.enemyDistances) {
            TestShip *enemy = new TestShip(1);
            enemy->SetPosition(Fixed(0.5 + distance), Fixed(0.5));
            enemy->m_visible[0] = c.visible;
            int id = h.m_world->AddWorldObject(enemy);
            // Distances under 10 fall inside the action range, so only these ids are valid picks
            // in the last case.
            if (distance < 10) near.push_back(id);
        }
        // A friend and an unowned world event in range never count.
        TestShip *own = new TestShip(0);
        own->SetPosition(Fixed(1.5), Fixed(0.5));
        own->m_visible[0] = true;
        h.m_world->AddWorldObject(own);
        TestShip *event = new TestShip(WORLD_EVENT_TEAM_ID);
        event->SetPosition(Fixed(1.5), Fixed(0.5));
        event->m_visible[0] = true;
        h.m_world->AddWorldObject(event);

        // Reseeding before reading the stream position makes "before" the same in every case, so
        // any change can only come from GetTarget.
        SyncRandomSeed(11);
        uint64_t before = SyncStreamPosition();
        int target = chooser->GetTarget(Fixed(30));
        uint64_t after = SyncStreamPosition();

        EXPECT_EQ(after != before, c.expectDraw) << c.what;
        if (!c.expectDraw) {
            EXPECT_EQ(target, -1) << c.what;
            continue;
        }
        WorldObject *chosen = h.m_world->GetWorldObject(target);
        ASSERT_NE(chosen, nullptr) << c.what;
        EXPECT_EQ(chosen->m_teamId, 1) << c.what;
        if (c.inActionRange) {
            EXPECT_NE(std::find(near.begin(), near.end(), target), near.end()) << c.what;
        }
        // Replaying the same seed with one SyncRandom call must reach the same position GetTarget
        // left, proving it drew once and not several times.
        SyncRandomSeed(11);
        SyncRandom();
        EXPECT_EQ(SyncStreamPosition(), after) << c.what << ": exactly one draw";
    }
}

TEST(MovingObject, RetaliationWorksBetweenATeamlessUnitAndATeam)
{
    struct Case
    {
        const char *what;
        int defenderTeam, attackerTeam;
        bool ceaseFire;          // the defender's team towards the attacker's
        bool allied;
        bool strikesBack;
    };
    // A defender strikes back when either side is teamless or the attacker is unowned (-1), and
    // against an enemy; a cease fire held by the defender's team, or a shared alliance, stops it.
    const Case cases[] = {
        { "team-less defender", WORLD_EVENT_TEAM_ID, 0, false, false, true },
        { "team-less attacker", 0, WORLD_EVENT_TEAM_ID, false, false, true },
        { "unowned attacker", 0, -1, false, false, true },
        { "enemy", 0, 1, false, false, true },
        { "enemy under a cease fire", 0, 1, true, false, false },
        { "ally", 0, 1, false, true, false },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        h.AddTeam(0, 0);
        h.AddTeam(1, 1);
        // The cease fire is set on team 0's side towards team 1, which is the defender's side in
        // those cases.
        if (c.ceaseFire) h.m_world->GetTeam(0)->m_ceaseFire[1] = true;
        // Giving team 1 team 0's alliance id is what makes them allies.
        if (c.allied) h.m_world->GetTeam(1)->m_allianceId = h.m_world->GetTeam(0)->m_allianceId;

        TestShip *defender = new TestShip(c.defenderTeam);
        int defenderId = h.m_world->AddWorldObject(defender);
        TestShip *attacker = new TestShip(c.attackerTeam, TypeSub);
        int attackerId = h.m_world->AddWorldObject(attacker);
        (void)defenderId;

        defender->Retaliate(attackerId);
        EXPECT_EQ(defender->m_targetObjectId, c.strikesBack ? attackerId : -1) << c.what;
        EXPECT_EQ(defender->m_isRetaliating, c.strikesBack) << c.what;
    }
}

TEST(MovingObject, RetaliationKeepsAnExistingTargetAndCallsTheFleet)
{
    WorldHarness h;
    Team *team = h.AddTeam(0, 0);
    h.AddTeam(1, 1);
    // The team's first fleet is fleet 0, which both ships join by id and by membership list.
    team->CreateFleet();
    TestShip *defender = new TestShip(0);
    defender->m_fleetId = 0;
    int defenderId = h.m_world->AddWorldObject(defender);
    TestShip *mate = new TestShip(0);
    mate->m_fleetId = 0;
    int mateId = h.m_world->AddWorldObject(mate);
    team->GetFleet(0)->m_fleetMembers.PutDataAtEnd(defenderId);
    team->GetFleet(0)->m_fleetMembers.PutDataAtEnd(mateId);
    int first = h.m_world->AddWorldObject(new TestShip(1));
    int second = h.m_world->AddWorldObject(new TestShip(1));

    // A second attacker while the first is still targeted leaves the target as it was.
    defender->Retaliate(first);
    defender->Retaliate(second);
    EXPECT_EQ(defender->m_targetObjectId, first);
    // The fleet is called once, when the target was taken.
    EXPECT_EQ(mate->m_fleetActions, std::vector<int>({ first }));
    EXPECT_EQ(defender->m_fleetActions, std::vector<int>({ first }));
}

TEST(MovingObject, PositionsAreValidByKindOfMovementOnTheSeaMap)
{
    WorldHarness h;
    SeaMap sea(h, { { 0, 20, 0, 20 } });
    struct Case { int movementType; double longitude, latitude; bool valid; };
    // Sea units may stand at (30.5, 10.5) but not at (10.5, 10.5); units with no movement only the
    // reverse; aircraft may stand at both; latitude 101 is invalid for a sea unit whatever the
    // ground.
    const Case cases[] = {
        { MovementTypeSea, 10.5, 10.5, false },
        { MovementTypeSea, 30.5, 10.5, true },
        { MovementTypeNone, 10.5, 10.5, true },
        { MovementTypeNone, 30.5, 10.5, false },
        { MovementTypeAir, 10.5, 10.5, true },
        { MovementTypeAir, 30.5, 10.5, true },
        { MovementTypeSea, 30.5, 101, false },   // off the map
    };
    for (const Case &c : cases) {
        TestShip unit(-1);
        unit.m_movementType = c.movementType;
        EXPECT_EQ(unit.IsValidPosition(Fixed(c.longitude), Fixed(c.latitude)), c.valid)
            << c.movementType << " at " << c.longitude << ", " << c.latitude;
    }
}

TEST(MovingObject, MovementTargetsCheckLatitudeFleetRangeAndGround)
{
    WorldHarness h;
    SeaMap sea(h, { { 0, 20, 0, 20 } });
    Team *team = h.AddTeam(0, 0);
    team->CreateFleet();

    TestPlane plane(0);
    plane.SetPosition(Fixed(30.5), Fixed(10.5));
    plane.m_range = Fixed(10);
    // Latitude 100.5 gives TargetNone, 5 degrees away TargetAttack, and 20 degrees away, beyond
    // the range of 10, TargetOutOfRange.
    EXPECT_EQ(plane.IsValidMovementTarget(Fixed(30.5), Fixed(100.5)), TargetNone);
    EXPECT_EQ(plane.IsValidMovementTarget(Fixed(35.5), Fixed(10.5)), TargetAttack);
    EXPECT_EQ(plane.IsValidMovementTarget(Fixed(50.5), Fixed(10.5)), TargetOutOfRange);

    TestShip ship(0);
    ship.SetPosition(Fixed(30.5), Fixed(10.5));
    // A lone ship cannot be sent onto land at 10.5 but can go to open sea at 60.5.
    EXPECT_EQ(ship.IsValidMovementTarget(Fixed(10.5), Fixed(10.5)), TargetNone);
    EXPECT_EQ(ship.IsValidMovementTarget(Fixed(60.5), Fixed(10.5)), TargetAttack);
    // In a fleet the formation decides: a fleet of two needs both slots at
    // sea, 1.5 degrees either side.
    ship.m_fleetId = 0;
    // Two entries make a fleet of two, whose slots sit 1.5 degrees either side of the target.
    team->GetFleet(0)->m_fleetMembers.PutDataAtEnd(1);
    team->GetFleet(0)->m_fleetMembers.PutDataAtEnd(2);
    // At 21 one slot falls at 19.5, which ground at 10.5, 10.5 shows lies in the SeaMap box, so it
    // is refused; at 22 the slots are 20.5 and 23.5 and both are accepted.
    EXPECT_EQ(ship.IsValidMovementTarget(Fixed(21), Fixed(10.5)), TargetNone);
    EXPECT_EQ(ship.IsValidMovementTarget(Fixed(22), Fixed(10.5)), TargetAttack);
}

TEST(MovingObject, TrailsSampleEveryTwentySecondsAndKeepTheNewestTen)
{
    WorldHarness h;
    // At time scale 1, 200 ticks make the 20 seconds between samples, so one tick is 0.1 s here.
    h.m_world->m_timeScaleFactor = 1;
    h.AddTeam(0, 0);
    TestShip ship(0);
    ship.SetPosition(Fixed(30.5), Fixed(10.5));
    // A last-seen time and a seen flag for team 0 that the ticks below are expected to count down
    // and clear.
    ship.m_lastSeenTime[0] = Fixed(1);
    ship.m_seen[0] = true;

    // The first Update takes a sample at once.
    ship.MovingObject::Update();
    EXPECT_EQ(ship.m_positionHistory.Size(), 1);
    for (int tick = 1; tick < 200; ++tick) ship.MovingObject::Update();
    EXPECT_EQ(ship.m_positionHistory.Size(), 1);
    // Tick 200 completes 20 seconds and takes the second sample.
    ship.MovingObject::Update();   // 20 s
    EXPECT_EQ(ship.m_positionHistory.Size(), 2);
    // 2400 more ticks give 12 more samples, but only the newest 10 are kept.
    for (int tick = 0; tick < 200 * 12; ++tick) ship.MovingObject::Update();
    EXPECT_EQ(ship.m_positionHistory.Size(), 10);
    // A full trail drops its oldest sample for the newest, in front.
    ship.SetPosition(Fixed(31.5), Fixed(11.5));
    for (int tick = 0; tick < 200; ++tick) ship.MovingObject::Update();
    ASSERT_EQ(ship.m_positionHistory.Size(), 10);
    EXPECT_EQ(ship.m_positionHistory.Get(0), Vector3<Fixed>(Fixed(31.5), Fixed(11.5), Fixed(0)));
    for (int i = 1; i < 10; ++i) {
        EXPECT_EQ(ship.m_positionHistory.Get(i), Vector3<Fixed>(Fixed(30.5), Fixed(10.5), Fixed(0))) << i;
    }
    ship.SetPosition(Fixed(30.5), Fixed(10.5));
    // The ghost ran out long ago.
    EXPECT_EQ(ship.m_lastSeenTime[0], Fixed(0));
    EXPECT_FALSE(ship.m_seen[0]);

    // With time scale 0 units neither move nor spend range, however many ticks pass.
    h.m_world->m_timeScaleFactor = 0;
    Fixed longitude(40.5), latitude(10.5);
    ship.SetWaypoint(longitude, latitude);
    ship.m_vel = Vector3<Fixed>(ship.m_speed, Fixed(0), Fixed(0));
    Fixed range = ship.m_range;
    for (int tick = 0; tick < 500; ++tick) ship.Update();
    EXPECT_EQ(ship.m_longitude, Fixed(30.5)) << "nothing moves once the game is over";
    EXPECT_EQ(ship.m_range, range);
}

// Trails whose samples came from units already destroyed must not bring those units' positions
// into a new unit's trail.
TEST(MovingObject, ATrailGrownFromAGoneUnitsSamplesHoldsOnlyItsOwnPositions)
{
    WorldHarness h;
    h.m_world->m_timeScaleFactor = 1;
    h.AddTeam(0, 0);
    {
        // Two units leave their samples behind, one with none at all.
        TestShip empty(0);
        TestShip gone(0);
        for (int i = 0; i < 7; ++i) {
            gone.SetPosition(Fixed(50 + i), Fixed(-20));
            gone.AddTrailSample();
        }
    }

    TestShip ship(0);
    for (int i = 0; i < 12; ++i) {
        ship.SetPosition(Fixed(20 + i), Fixed(5));
        ship.AddTrailSample();
        // The trail grows by one each sample up to 10; sample i at longitude 20 + i sits at index
        // 0, so index k holds 20 + i - k.
        const int kept = std::min(i + 1, 10);
        ASSERT_EQ(ship.m_positionHistory.Size(), kept) << "sample " << i;
        // Read from the far end first, then from the front: both ways
        // through the ring must agree.
        for (int k = kept - 1; k >= 0; --k) {
            EXPECT_EQ(ship.m_positionHistory.Get(k), Vector3<Fixed>(Fixed(20 + i - k), Fixed(5), Fixed(0)))
                << "sample " << i << " place " << k;
        }
        for (int k = 0; k < kept; ++k) {
            EXPECT_EQ(ship.m_positionHistory.Get(k), Vector3<Fixed>(Fixed(20 + i - k), Fixed(5), Fixed(0)))
                << "sample " << i << " place " << k;
        }
    }

    // A shorter limit trims the oldest samples away.
    ship.m_maxHistorySize = 3;
    // Setting the limit and timer together, then one Update, makes the trail shrink to the new
    // limit.
    ship.m_historyTimer = Fixed(2);
    ship.MovingObject::Update();
    ASSERT_EQ(ship.m_positionHistory.Size(), 3);
    // Index 2 holding 29 means the three kept are 31, 30 and 29, the newest of the twelve, with no
    // new sample added on this Update.
    EXPECT_EQ(ship.m_positionHistory.Get(2), Vector3<Fixed>(Fixed(29), Fixed(5), Fixed(0)));
}

TEST(MovingObject, LogStateAddsTheMovementFields)
{
    WorldHarness h;
    h.AddTeam(0, 0);
    TestShip ship(0);
    // The object id appears as obj[3] in the logged text.
    ship.m_objectId = 3;
    ship.SetPosition(Fixed(1.5), Fixed(-2));
    ship.m_speed = Fixed(1);
    Fixed longitude(190), latitude(10);
    ship.SetWaypoint(longitude, latitude);

    const char *expected =
        "obj[3] [battleship] team[0] fleet[-1] long[0000000000008ff3] lat[000000000000000c] "
        "velX[0000000000000000] velY[0000000000000000] state[0] target[-1] life[3] "
        "timer[0000000000000000] retarget[0000000000000000] ai[0000000000000000] "
        "speed[0000000000000ff3] targetNode[-1] targetLong[00000000000c7604] "
        "targetLat[0000000000004204]"
        "\n\tTeam 0 visible[0] seen[0] pos[0000000000000000 0000000000000000] "
        "vel[0000000000000000 0000000000000000] seen[0000000000000000] state[0]";
    // The expected text fixes the order, labels and hex form of every field, then a tab-indented
    // record for team 0; any change in field order or formatting breaks the match.
    EXPECT_STREQ(ship.LogState(), expected);
}

TEST(MovingObject, ASonarPingRevealsHiddenShipsToAlliesAndASubmarineToRadars)
{
    WorldHarness h;
    // The pinging team is an AI team, so the ping must also leave it an AI event.
    Team *pinger = h.AddTeam(0, 0, TypeAI);
    h.AddTeam(1, 1);
    Team *ally = h.AddTeam(2, 2);
    ally->m_allianceId = pinger->m_allianceId;
    // The enemy's radar covers the pinging submarine, the ally's does not.
    h.m_world->m_radarGrid.AddCoverage(Fixed(0), Fixed(0), Fixed(5), 1);

    // A submarine's sonar reaches 10 degrees, so the ship at 3.5 is heard and the one at 30.5 is
    // not.
    TestShip *sub = new TestShip(0, TypeSub);   // reach 10
    sub->SetPosition(Fixed(0.5), Fixed(0.5));
    int subId = h.m_world->AddWorldObject(sub);
    auto add = [&](MovingObject *unit, double longitude, bool visibleToPinger) {
        unit->SetPosition(Fixed(longitude), Fixed(0.5));
        unit->m_visible[0] = visibleToPinger;
        return h.m_world->AddWorldObject(unit);
    };
    int hidden = add(new TestShip(1), 3.5, false);
    add(new TestShip(1), 30.5, false);          // out of reach
    add(new TestShip(1), 4.5, true);            // seen already
    add(new TestShip(0), 2.5, false);           // own
    // Only the enemy ship at 3.5 is unseen, in reach, not its own and not flying, so it alone is
    // revealed.
    add(new TestPlane(1), 1.5, false);          // flies: sonar cannot hear it

    sub->Ping();

    // The ping shows one animated sonar icon on the sub, owned by team 0.
    ASSERT_EQ(h.m_map.m_icons.size(), 1u);
    EXPECT_EQ(h.m_map.m_icons[0].type, ANIMATED_ICON_SONAR_PING);
    EXPECT_EQ(h.m_map.m_icons[0].objectId, subId);
    EXPECT_EQ(h.m_map.m_icons[0].teamId, 0);

    for (WorldObject *object : h.m_world->ObjectsInSlotOrder()) {
        bool found = object->m_objectId == hidden;
        std::string what = "object " + std::to_string(object->m_objectId);
        // The enemy's radar covers the sub, so the ping marks it seen by team 1 only, with its
        // last-seen time set to the ghost fade time.
        if (object == sub) {
            EXPECT_EQ(std::vector<bool>({ sub->m_seen[0], sub->m_seen[1], sub->m_seen[2] }),
                      std::vector<bool>({ false, true, false }));
            EXPECT_EQ(sub->m_lastSeenTime[1], sub->m_ghostFadeTime);
            continue;
        }
        // The revealed ship becomes seen by the pinger and its ally, never by its own team 1.
        EXPECT_EQ(object->m_seen[0], found) << what;
        EXPECT_EQ(object->m_seen[2], found) << what;
        EXPECT_FALSE(object->m_seen[1]) << what;
        if (found) {
            // The ally gets a ghost at the revealed ship's position, lasting the full fade time.
            EXPECT_EQ(object->m_lastSeenTime[2], object->m_ghostFadeTime);
            EXPECT_EQ(object->m_lastKnownPosition[2], Vector3<Fixed>(Fixed(3.5), Fixed(0.5), Fixed(0)));
        }
    }
    // The sub also takes the revealed ship as its target and tells its AI team with an event of
    // type 0.
    EXPECT_EQ(sub->m_targetObjectId, hidden);
    ASSERT_EQ(pinger->m_aiEvents.Size(), 1);
    EXPECT_EQ(pinger->m_aiEvents.GetData(0)->m_objectId, hidden);
    EXPECT_EQ(pinger->m_aiEvents.GetData(0)->m_type, 0);
}

TEST(MovingObject, TheSonarIsHeardByItsSideByRadarAndOnceTheGameIsOver)
{
    struct Case { const char *what; int myTeam; bool revealAll; bool radar; bool heard; };
    // The ping sound plays when there is no local team, for the sub's own side, for an enemy whose
    // radar covers the sub, and for anyone once the map reveals all; an enemy without radar hears
    // nothing.
    const Case cases[] = {
        { "no local team", -1, false, false, true },
        { "own side", 0, false, false, true },
        { "enemy without radar", 1, false, false, false },
        { "enemy with radar", 1, false, true, true },
        { "game over", 1, true, false, true },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        h.AddTeam(0, 0);
        h.AddTeam(1, 1);
        h.m_world->m_myTeamId = c.myTeam;
        h.m_map.m_revealAll = c.revealAll;
        if (c.radar) h.m_world->m_radarGrid.AddCoverage(Fixed(0), Fixed(0), Fixed(5), 1);
        TestShip *sub = new TestShip(0, TypeSub);
        sub->SetPosition(Fixed(0.5), Fixed(0.5));
        int id = h.m_world->AddWorldObject(sub);
        sub->Ping();
        std::vector<std::pair<int, std::string>> expected;
        if (c.heard) expected.push_back({ id, "SonarPing" });
        EXPECT_EQ(h.m_sound.m_objectEvents, expected) << c.what;
    }
}

namespace {

// The heading blend written out with all three components, every step a
// Fixed operation in the order the steering has always used.
Vector3<Fixed> BlendAllThree(Vector3<Fixed> heading, const Vector3<Fixed> &direction, const Fixed &share)
{
    // The heading keeps 1 - share of itself and takes share of the direction on each axis.
    Fixed keep = Fixed(1) - share;
    heading.x = keep * heading.x + share * direction.x;
    heading.y = keep * heading.y + share * direction.y;
    heading.z = keep * heading.z + share * direction.z;
    Fixed squared = heading.MagSquared();
    // A zero-length blend cannot be divided by its length, so it falls back to straight up, (0, 0,
    // 1).
    if (squared > Fixed(0)) {
        Fixed length = Fixed::Sqrt(squared);
        heading.x = heading.x / length;
        heading.y = heading.y / length;
        heading.z = heading.z / length;
    } else {
        heading = Vector3<Fixed>(Fixed(0), Fixed(0), Fixed(1));
    }
    return heading;
}

}  // namespace

TEST(MovingObject, TurnHeadingGivesTheBitsOfTheFullBlend)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char *what;
        double heading[3];
        double direction[3];
        double share;
    };
    // Beyond ordinary turns, the cases cover zero, negative, NaN and infinite shares, -0
    // components, a NaN heading, a blend that cancels to zero and a tilted heading; whatever Fixed
    // makes of each, TurnHeading must give the same bits.
    const Case cases[] = {
        { "flat, turning a little", { 0.6, 0.8, 0 }, { 0.8, -0.6, 0 }, 0.001 },
        { "flat, at speed", { 1.7, -0.3, 0 }, { -0.2, 0.97, 0 }, 0.08 },
        { "flat, no turn at all", { 0.6, 0.8, 0 }, { 1, 0, 0 }, 0 },
        { "flat, blended to nothing", { 0.5, 0, 0 }, { -1, 0, 0 }, 1.0 / 3 },
        { "flat, at rest", { 0, 0, 0 }, { 0, 1, 0 }, 0.001 },
        { "flat, share past one", { 0.6, 0.8, 0 }, { 0, 1, 0 }, 2.5 },
        { "height below zero", { 0.6, 0.8, -0.0 }, { 0, 1, 0 }, 0.001 },
        { "direction below zero", { 0.6, 0.8, 0 }, { 0, 1, -0.0 }, 0.001 },
        { "share of -0", { 0.6, 0.8, 0 }, { 0, 1, 0 }, -0.0 },
        { "negative share", { 0.6, 0.8, 0 }, { 0, 1, 0 }, -0.25 },
        { "share not a number", { 0.6, 0.8, 0 }, { 0, 1, 0 }, nan },
        { "infinite share", { 0.6, 0.8, 0 }, { 0, 1, 0 }, inf },
        { "infinite share against the heading", { -0.6, -0.8, 0 }, { 0.8, 0.6, 0 }, inf },
        { "infinite negative share", { 0.6, 0.8, 0 }, { -0.8, -0.6, 0 }, -inf },
        { "heading not a number", { nan, 0.8, 0 }, { 0, 1, 0 }, 0.001 },
        { "aiming straight up", { 0.6, 0.8, 0 }, { 0, 0, 1 }, 0.001 },
        { "tilted heading", { 0.6, 0.7, 0.1 }, { 0, 1, 0 }, 0.001 },
    };
    for (const Case &c : cases) {
        const Vector3<Fixed> heading(Fixed(c.heading[0]), Fixed(c.heading[1]), Fixed(c.heading[2]));
        const Vector3<Fixed> direction(Fixed(c.direction[0]), Fixed(c.direction[1]), Fixed(c.direction[2]));
        const Fixed share(c.share);
        // The reference is computed on a copy, so TurnHeading works on its own copy of the same
        // input.
        const Vector3<Fixed> expected = BlendAllThree(heading, direction, share);
        Vector3<Fixed> turned = heading;
        MovingObject::TurnHeading(turned, direction, share);
        EXPECT_EQ(turned.x.Bits(), expected.x.Bits()) << c.what;
        EXPECT_EQ(turned.y.Bits(), expected.y.Bits()) << c.what;
        EXPECT_EQ(turned.z.Bits(), expected.z.Bits()) << c.what;
    }
}

// IsRootSurelyAbove lets the arrival tests skip the square root; it may say "above" only when
// Fixed::Sqrt of the squared distance is truly above the bound.
TEST(MovingObject, TheRootIsSurelyAboveTheBoundOnlyWhenTheArrivalTestsWouldSaySo)
{
    // Bounds the arrival tests use: half a step at several speeds, the
    // close-by distances of ships and aircraft, a shell's half degree.
    // The root's shortfall depends on where the value lies between powers
    // of two, so the bounds spread over a few.
    const double bounds[] = { 0, 1e-9, 0.004, 0.05, 0.0731, 0.5, 0.77, 1, 1.3, 3, 250, 417 };
    for (double bound : bounds) {
        const Fixed fixedBound(bound);
        bool anySkipped = false;
        // Squared distances from just inside the bound to a few percent
        // past it, finely enough to meet the root's largest shortfall.
        for (int i = 0; i <= 20000; ++i) {
            // The root runs from bound times 0.9999 up to bound times 1.0299 plus 0.002, so for a
            // bound of 0 it covers 0 to 0.002 and for 1 about 0.9999 to 1.032.
            const double root = bound * (1 - 1e-4 + 1.5e-6 * i) + 1e-7 * i;
            const Fixed squared(root * root);
            // Only the cases it claims are checked: a false here merely costs the full root.
            if (!MovingObject::IsRootSurelyAbove(squared, bound)) continue;
            anySkipped = true;
            const Fixed distance = Fixed::Sqrt(squared);
            // Each claim must hold against both < and <=, the two comparisons arrival tests make.
            ASSERT_FALSE(distance < fixedBound) << "bound " << bound << " root " << root;
            ASSERT_FALSE(distance <= fixedBound) << "bound " << bound << " root " << root;
        }
        // It must claim at least once per bound, or it would never save a root.
        EXPECT_TRUE(anySkipped) << "bound " << bound << ": far units must skip the root";
        // A NaN squared distance, or a NaN bound, must never be called surely above.
        EXPECT_FALSE(MovingObject::IsRootSurelyAbove(Fixed(std::numeric_limits<double>::quiet_NaN()), bound));
    }
    EXPECT_FALSE(MovingObject::IsRootSurelyAbove(Fixed(100), std::numeric_limits<double>::quiet_NaN()));
}

TEST(MovingObject, AStepIsLostOnlyInARangeItCannotChange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *what;
        Fixed range;
        double stepSqd;
        bool lost;
    };
    // Unlimited range loses every step up to a squared length of 9e11 but cannot vouch for 1e13 or
    // a NaN step; finite fuel, even 1e15, or NaN fuel, never reports a step as lost.
    const Case cases[] = {
        { "unlimited, at rest", UnlimitedRange(), 0, true },
        { "unlimited, a step", UnlimitedRange(), 0.0001, true },
        { "unlimited, a long step", UnlimitedRange(), 9e11, true },
        { "unlimited, a step too long to vouch for", UnlimitedRange(), 1e13, false },
        { "unlimited, a step not a number", UnlimitedRange(), nan, false },
        { "an aircraft's fuel", Fixed(140), 0.0001, false },
        { "huge but within reach of a step", Fixed(1e15), 0.0001, false },
        { "fuel not a number", Fixed(nan), 0.0001, false },
    };
    for (const Case &c : cases) {
        const Fixed stepSqd(c.stepSqd);
        EXPECT_EQ(MovingObject::IsStepLostInRange(c.range, stepSqd), c.lost) << c.what;
        if (c.lost) {
            // "Lost" must mean subtracting the step's length leaves the range's bits exactly as
            // they were.
            EXPECT_EQ((c.range - Fixed::Sqrt(stepSqd)).Bits(), c.range.Bits()) << c.what;
        }
    }
}
