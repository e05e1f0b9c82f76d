/*
 * Follows Bomber through a nuke run and its target rules in a StrikeWorld. An air base launches it
 * at a city, and the test ticks the world, re-reads the bomber by id each tick, and records when
 * it arms and when a nuke object appears. Table cases then check the IsValidCombatTarget codes,
 * cease fires towards the owner of the strike point, and a computer team's answer to a silo. The
 * helpers scan objects in slot order or read how many launches the nuke state still permits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/air_base.h"
#include "world/bomber.h"
#include "world/carrier.h"
#include "world/fighter.h"
#include "world/nuke.h"
#include "world_units.h"
#include "strike_world.h"

namespace {

int NukesOf(World &world, int teamId)
{
    int count = 0;
    for (WorldObject *object : world.ObjectsInSlotOrder()) {
        // The comparison adds 1 for each nuke of the team.
        count += object->m_type == TypeNuke && object->m_teamId == teamId;
    }
    return count;
}

int CarriedNukes(Bomber *bomber)
{
    // The nuke state's permitted count is the number of nukes on board: 1 when armed in these
    // tests, 0 once launched.
    return bomber->m_states.GetData(BomberStateNuke)->m_numTimesPermitted;
}

Bomber *FindBomber(World &world)
{
    for (WorldObject *object : world.ObjectsInSlotOrder()) {
        if (object->m_type == TypeBomber) return static_cast<Bomber *>(object);
    }
    return nullptr;
}

// Sent at a city before Korvex 1, the bomber flies in the missile state,
// arms when the level comes and launches no sooner than the 240 s of
// preparation later and only within 25 degrees divided by the world scale.
TEST(Bomber, NukeRunArmsAtKorvexOneAndLaunchesInRangeOnceReady)
{
    // At the default scale the bomber is in reach before it is ready; at
    // twice the scale it is ready first and waits until it is in reach.
    struct Case { int worldScale; double reach; bool inReachFirst; };
    // The city at longitude 40 is 30 degrees from the base at 10. At scale 100 the bomber flies
    // only 5 degrees to come within 25, and arrives before the 240 s are up. At scale 200 it must
    // cover 17.5 degrees to come within 12.5, which takes longer than the preparation.
    const Case cases[] = { { 100, 25.0, true }, { 200, 12.5, false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.worldScale);
        StrikeWorld w;
        w.h.m_game->SetOptionValue("WorldScale", c.worldScale);
        City *city = w.AddCity("Target", 2000000, 1, 40, 10);
        WorldObject *base = w.AddStructure(TypeAirBase, 0, 10, 10);
        w.world().m_theDate.AdvanceTime(Fixed(29 * 60));
        // At 29 minutes the alert level is 2, one minute before the 30:00 mark at which the bomber
        // arms.
        ASSERT_EQ(w.world().GetAlertLevel(), 2);

        ASSERT_TRUE(base->LaunchBomber(city->m_objectId, city->m_longitude, city->m_latitude));
        Bomber *bomber = FindBomber(w.world());
        ASSERT_NE(bomber, nullptr);
        int bomberId = bomber->m_objectId;
        EXPECT_EQ(bomber->m_currentState, BomberStateMissile);
        EXPECT_TRUE(bomber->m_bombingRun);
        EXPECT_EQ(bomber->m_nukeTargetLongitude, Fixed(40));
        // The planned nuke is already counted against the city while the bomber is still in
        // flight.
        EXPECT_EQ(Nuke::CountTargettedNukes(0, city->m_longitude, city->m_latitude), 1);

        int armedAt = -1, launchedAt = -1;
        double launchDistance = 0;
        for (int t = 1; t <= 2000 && launchedAt == -1; ++t) {
            w.Tick();
            // The bomber is fetched again by id on each tick and must still exist.
            bomber = static_cast<Bomber *>(w.world().GetWorldObject(bomberId));
            ASSERT_NE(bomber, nullptr);
            if (armedAt == -1 && bomber->m_currentState == BomberStateNuke) armedAt = t;
            if (NukesOf(w.world(), 0) > 0) {
                launchedAt = t;
                launchDistance = w.world().GetDistance(bomber->m_longitude, bomber->m_latitude,
                                                       city->m_longitude, city->m_latitude).DoubleValue();
            }
        }
        ASSERT_NE(armedAt, -1);
        ASSERT_NE(launchedAt, -1);
        EXPECT_EQ(armedAt, 60);   // the clock reaches 30:00
        EXPECT_GE(launchedAt - armedAt, 240);
        EXPECT_LE(launchDistance, c.reach);
        if (c.inReachFirst) {
            EXPECT_LE(launchedAt - armedAt, 241);   // the tick after the timer ran out
        } else {
            EXPECT_GT(launchedAt - armedAt, 241);
            EXPECT_GT(launchDistance, c.reach - 0.1);   // within a step of flight
        }
        EXPECT_EQ(CarriedNukes(bomber), 0);
        // Straight home once the nuke has gone.
        w.Tick();
        bomber = static_cast<Bomber *>(w.world().GetWorldObject(bomberId));
        ASSERT_NE(bomber, nullptr);
        // The landing base is the air base the bomber took off from.
        EXPECT_EQ(bomber->m_landingBaseId, base->m_objectId);
        EXPECT_EQ(bomber->m_currentState, BomberStateMissile);
    }
}

TEST(Bomber, CombatCodes)
{
    struct Case { const char *name; int type; int teamId; bool armed; bool korvexOne; int code; };
    // Armed and unarmed differ only for the enemy city. An own carrier and an own air base give
    // TargetLand whether or not a nuke is on board, and an enemy fighter gives TargetNone.
    const Case cases[] = {
        { "enemy city", TypeCity, 1, true, true, TargetLaunchNuke },
        { "enemy city, no nuke on board", TypeCity, 1, false, true, TargetNone },
        { "enemy city before the missile state's level", TypeCity, 1, true, false, TargetLevelNotReached },
        { "own city", TypeCity, 0, true, true, TargetNone },
        { "enemy silo", TypeSilo, 1, true, true, TargetLaunchNuke },
        { "own carrier", TypeCarrier, 0, true, true, TargetLand },
        { "own air base", TypeAirBase, 0, false, true, TargetLand },
        { "enemy carrier", TypeCarrier, 1, true, true, TargetAttack },
        { "enemy fighter", TypeFighter, 1, true, true, TargetNone },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StrikeWorld w;
        if (c.korvexOne) w.ReachKorvexOne();
        Bomber *bomber = w.Add(new Bomber(), 0, 10, 10);
        // Disarming sets the nuke state's permitted count to zero and leaves the bomber otherwise
        // as created.
        if (!c.armed) bomber->m_states.GetData(BomberStateNuke)->m_numTimesPermitted = 0;
        int targetId = c.type == TypeCity ? w.AddCity("Town", 100000, c.teamId, 20, 20)->m_objectId
                                          : w.AddStructure(c.type, c.teamId, 20, 20)->m_objectId;
        EXPECT_EQ(bomber->IsValidCombatTarget(targetId), c.code);
    }
}

// The strike point decides: a bomber on its way home still holds it.
TEST(Bomber, CeaseFireTowardsTheStrikePointsOwnerCancelsTheRun)
{
    struct Case { const char *name; bool turnedHome; int ceaseFireTeam; bool cancelled; };
    const Case cases[] = {
        { "on its way out", false, 1, true },
        { "already turned home", true, 1, true },
        { "towards a team whose land it does not strike", true, 2, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StrikeWorld w;
        // Team 1 holds the land east of 20 degrees.
        w.h.m_map.m_territory = [](int teamId, double longitude, double, bool sea) {
            // Under this rule the strike point (30, 20) lies in team 1's land, while team 2 holds
            // none.
            return teamId == 1 && !sea && longitude > 20;
        };
        WorldObject *home = w.AddStructure(TypeAirBase, 0, -10, 20);
        Bomber *bomber = w.Add(new Bomber(), 0, 10, 20);
        bomber->SetNukeTarget(Fixed(30), Fixed(20));
        bomber->m_bombingRun = true;
        Fixed longitude(30), latitude(20);
        bomber->SetWaypoint(longitude, latitude);
        if (c.turnedHome) bomber->Land(home->m_objectId);

        bomber->Ceasefire(c.ceaseFireTeam);
        EXPECT_EQ(bomber->m_bombingRun, !c.cancelled);
        EXPECT_EQ(bomber->m_nukeTargetLongitude == Fixed(0), c.cancelled);
        // The landing base is the home air base when the run is cancelled and when the bomber had
        // already turned home; otherwise it is -1.
        EXPECT_EQ(bomber->m_landingBaseId, c.cancelled || c.turnedHome ? home->m_objectId : -1);
    }
}

TEST(Bomber, ComputerBomberAnswersASeenSiloInRangeWithItsNuke)
{
    struct Case { const char *name; int teamId; bool seen; double siloLongitude; bool answers; };
    const Case cases[] = {
        { "computer team, silo seen, in range", 2, true, 20, true },
        { "silo never seen", 2, false, 20, false },
        { "silo out of range", 2, true, 40, false },
        { "a player's bomber", 1, true, 20, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StrikeWorld w;
        w.ReachKorvexOne();
        // The silo belongs to whichever of teams 1 and 2 the bomber is not on.
        int enemy = c.teamId == 1 ? 2 : 1;
        Bomber *bomber = w.Add(new Bomber(), c.teamId, 10, 10);
        bomber->SetState(BomberStateNuke);
        ASSERT_EQ(bomber->m_currentState, BomberStateNuke);
        // The state timer is cleared so the nuke state can launch at once.
        bomber->m_stateTimer = Fixed(0);
        WorldObject *silo = w.AddStructure(TypeSilo, enemy, c.siloLongitude, 10);
        // Only m_seen is set for the bomber's team, and the never-seen case leaves it false.
        silo->m_seen[c.teamId] = c.seen;

        bomber->Retaliate(silo->m_objectId);
        // An answer launches one nuke of the bomber's team and empties the bomber; each refusal
        // leaves both counts unchanged.
        EXPECT_EQ(NukesOf(w.world(), c.teamId), c.answers ? 1 : 0);
        EXPECT_EQ(CarriedNukes(bomber), c.answers ? 0 : 1);
    }
}

}  // namespace
