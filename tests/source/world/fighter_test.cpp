/*
 * Checks how a Fighter lands, homes, marks orders and loses its target, inside a StrikeWorld.
 * FighterStock reads the first state's permitted count, which these tests treat as the number of
 * fighters a base or carrier holds: a landing raises it by one. Exists looks a fighter up by id,
 * since a fighter that lands or runs dry leaves the world. AddFighter gives a new fighter full
 * speed due east, so the test's geometry decides where it flies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "world/air_base.h"
#include "world/carrier.h"
#include "world/fighter.h"
#include "world_units.h"
#include "strike_world.h"

namespace {

int FighterStock(WorldObject *base)
{
    return base->m_states.GetData(0)->m_numTimesPermitted;
}

bool Exists(World &world, int id)
{
    return world.GetWorldObject(id) != nullptr;
}

// A fighter heading east at full speed, as if just launched.
Fighter *AddFighter(StrikeWorld &w, int teamId, double longitude, double latitude)
{
    Fighter *fighter = w.Add(new Fighter(), teamId, longitude, latitude);
    fighter->m_vel = Vector3<Fixed>(fighter->m_speed, Fixed(0), Fixed(0));
    return fighter;
}

TEST(Fighter, TargetOrderOnAnOwnBaseOrCarrierIsALanding)
{
    struct Case { const char *name; int baseType; int baseTeam; bool lands; int code; };
    // The target code is decided per target: own bases give TargetLand, an enemy carrier gives
    // TargetAttack. Only a landing adds to the stock.
    const Case cases[] = {
        { "own carrier", TypeCarrier, 0, true, TargetLand },
        { "own air base", TypeAirBase, 0, true, TargetLand },
        { "enemy carrier", TypeCarrier, 1, false, TargetAttack },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StrikeWorld w;
        WorldObject *base = w.AddStructure(c.baseType, c.baseTeam, 10, 10);
        base->m_states.GetData(0)->m_numTimesPermitted = 2;
        Fighter *fighter = AddFighter(w, 0, 5, 10);
        int fighterId = fighter->m_objectId;
        EXPECT_EQ(fighter->IsValidCombatTarget(base->m_objectId), c.code);

        fighter->SetTargetObjectId(base->m_objectId);
        // The base is 5 degrees east, and 100 ticks is the limit for reaching it.
        for (int i = 0; i < 100 && Exists(w.world(), fighterId); ++i) w.Tick();

        EXPECT_EQ(!Exists(w.world(), fighterId), c.lands);
        EXPECT_EQ(FighterStock(base), c.lands ? 3 : 2);
    }
}

TEST(Fighter, WithNothingToDoItHomesOrFliesOnUntilItsFuelIsGone)
{
    struct Case { const char *name; int baseFighters; bool homes; };
    const Case cases[] = {
        { "a base with room", 3, true },
        { "the only base is full", 10, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StrikeWorld w;
        // The base lies 20 degrees west of a fighter flying east. A fighter holding 10 is treated
        // as full, so none is chosen and the landing base stays -1.
        WorldObject *base = w.AddStructure(TypeAirBase, 0, -20, 10);
        base->m_states.GetData(0)->m_numTimesPermitted = c.baseFighters;
        Fighter *fighter = AddFighter(w, 0, 0, 10);
        int fighterId = fighter->m_objectId;

        w.Tick();
        EXPECT_EQ(fighter->m_landingBaseId, c.homes ? base->m_objectId : -1);

        // 45 degrees of fuel at 0.1 degrees a second: gone within 460 s.
        int ticks = 1;
        while (Exists(w.world(), fighterId) && ticks < 1000) {
            w.Tick();
            ++ticks;
        }
        EXPECT_FALSE(Exists(w.world(), fighterId));
        EXPECT_EQ(FighterStock(base), c.homes ? c.baseFighters + 1 : c.baseFighters);
        if (!c.homes) {
            // A fighter with no base can only vanish by running out of fuel, so it must not
            // disappear before about 440 ticks.
            EXPECT_GE(ticks, 440);
        }
    }
}

TEST(Fighter, OnlyTheLocalTeamsOrderAtABarePointPlacesAnActionMarker)
{
    struct Case { const char *name; int teamId; bool atObject; bool marker; };
    const Case cases[] = {
        { "local team, bare point", 0, false, true },
        { "local team, at an object", 0, true, false },
        { "another team, bare point", 1, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StrikeWorld w;
        WorldObject *enemy = w.Add(new Fighter(), c.teamId == 0 ? 1 : 0, 12, 12);
        Fighter *fighter = AddFighter(w, c.teamId, 10, 10);
        // Id -1 gives an order at a bare point. In these cases team 0 acts as the local team, and
        // only its bare-point order adds the marker icon. All three cases reset the state timer to
        // 20.
        fighter->Action(c.atObject ? enemy->m_objectId : -1, Fixed(12), Fixed(12));

        int markers = 0;
        for (const RecordingMap::Icon &icon : w.h.m_map.m_icons) {
            if (icon.type == ANIMATED_ICON_ACTION_MARKER) ++markers;
        }
        EXPECT_EQ(markers, c.marker ? 1 : 0);
        EXPECT_EQ(fighter->m_stateTimer, Fixed(20));
    }
}

// Arriving where its target was last seen and finding it gone, a fighter
// drops the target, turns and makes one step. A retaliating fighter keeps no
// waypoint there, so it would also fly straight on: still one step.
TEST(Fighter, LosingItsTargetOnArrivalMovesItOnceInTheTick)
{
    struct Case { const char *name; bool retaliating; };
    const Case cases[] = {
        { "chasing", false },
        { "retaliating", true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StrikeWorld w;
        Fighter *enemy = w.Add(new Fighter(), 1, 30, 30);
        // Team 0's last sighting of the enemy is the fighter's waypoint (10, 10), while the enemy
        // itself sits far away at (30, 30). Arriving therefore finds nothing there.
        enemy->m_lastKnownPosition[0] = Vector3<Fixed>(Fixed(10), Fixed(10), Fixed(0));
        Fighter *fighter = AddFighter(w, 0, 9, 10);
        Fixed ten(10);
        fighter->SetWaypoint(ten, ten);
        fighter->SetTargetObjectId(enemy->m_objectId);
        fighter->m_isRetaliating = c.retaliating;
        // Close enough that the next step arrives.
        fighter->SetPosition(Fixed(10) - fighter->m_speed * Fixed::Hundredths(30), Fixed(10));

        const Fixed longitude = fighter->m_longitude;
        const Fixed latitude = fighter->m_latitude;
        fighter->Update();
        // Dropping the target leaves -1 in both cases.
        EXPECT_EQ(fighter->GetTargetObjectId(), -1);

        // Exactly one step of a tick on its heading, which has turned by
        // 0.02 radians a second to the left of east.
        const Fixed tick = w.world().GetTimeScaleFactor() * Fixed(0.1);
        EXPECT_EQ(fighter->m_longitude, longitude + fighter->m_vel.x * tick);
        EXPECT_EQ(fighter->m_latitude, latitude + fighter->m_vel.y * tick);
        const double heading = std::atan2(fighter->m_vel.y.DoubleValue(), fighter->m_vel.x.DoubleValue());
        EXPECT_NEAR(heading, 0.02 * tick.DoubleValue(), 1e-3);
        // The turn changes only the direction; the speed is kept to within 1e-4.
        EXPECT_NEAR(std::sqrt(fighter->m_vel.MagSquared().DoubleValue()), fighter->m_speed.DoubleValue(), 1e-4);
    }
}

}  // namespace
