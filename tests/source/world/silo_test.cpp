/*
 * Tests the silo end to end. This covers its starting states and the two-minute launch cycle from
 * Korvex 1. It also covers the halving of its store by blasts, air-defence target choice and
 * firing, and which targets each mode accepts. Pruning of queued launches under a cease fire, the
 * computer team's one-silo-at-a-time switching, and the drawing of nukes left are tested too.
 * CountingSilo records each gun shot's range instead of firing. LaunchesLeft reads the permit
 * counter of the nuke state, which the tests expect to track m_nukeSupply. ReachLevel advances the
 * clock and asserts the alert level reached.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/nuke.h"
#include "world/silo.h"
#include "world_units.h"
#include "strike_world.h"

namespace {

// A silo whose shots are counted: the shells themselves are the gunfire's.
class CountingSilo : public Silo
{
public:
    // Only the range is recorded, so the tests can read each shot's reach.
    void FireGun(Fixed range) override { m_shots.push_back(range); }
    std::vector<Fixed> m_shots;
};

int LaunchesLeft(WorldObject *silo)
{
    return silo->m_states.GetData(SiloStateNuke)->m_numTimesPermitted;
}

void QueueLaunch(WorldObject *silo, double longitude, double latitude)
{
    // Each order holds only a position, with no target object, so the launch aims at a point.
    ActionOrder *order = new ActionOrder();
    order->m_longitude = Fixed(longitude);
    order->m_latitude = Fixed(latitude);
    silo->RequestAction(order);
}

int CountNukes(World &world, int teamId)
{
    int count = 0;
    for (WorldObject *object : world.ObjectsInSlotOrder()) {
        // The bool adds as 0 or 1.
        count += object->m_type == TypeNuke && object->m_teamId == teamId;
    }
    return count;
}

// The game clock moved to that Korvex level.
void ReachLevel(StrikeWorld &w, int level)
{
    // These are the minutes to advance per level: 31 for Korvex 1 (the same as ReachKorvexOne), 21
    // for 2, 13 for 3 and 7 for 4. Level 5 needs none, as it holds from the start. The assert
    // confirms the clock really reached the level.
    static const int minutes[] = { 0, 31, 21, 13, 7, 0 };
    w.world().m_theDate.AdvanceTime(Fixed(minutes[level] * 60));
    ASSERT_EQ(w.world().GetAlertLevel(), level);
}

}  // namespace

TEST(Silo, ANewSiloDefendsTheAirWithTenNukesInStore)
{
    StrikeWorld w;
    WorldObject *silo = w.AddStructure(TypeSilo, 0, 10, 10);
    ASSERT_NE(dynamic_cast<Silo *>(silo), nullptr);
    EXPECT_EQ(silo->m_currentState, SiloStateAirDefence);
    EXPECT_EQ(silo->m_life, 25);
    EXPECT_EQ(silo->m_nukeSupply, 10);
    // The launch permits and the supply both start at 10.
    EXPECT_EQ(LaunchesLeft(silo), 10);
    EXPECT_STREQ(silo->m_bitmapName, "graphics/sam.bmp");
    // A range of 30 is the boundary later tests probe with 29 and 31.
    EXPECT_EQ(silo->GetActionRange(), Fixed(30));
    EXPECT_STREQ(silo->GetBitmap(SiloStateNuke), "graphics/silo.bmp");
    EXPECT_TRUE(silo->UsingGuns());
    EXPECT_FALSE(silo->UsingNukes());
}

TEST(Silo, LaunchesOnlyAtKorvexOneAndThenEveryTwoMinutes)
{
    StrikeWorld w;
    WorldObject *silo = w.AddStructure(TypeSilo, 1, 10, 10);
    // At Korvex 2 the switch to launching is refused, and the silo stays in air defence.
    ReachLevel(w, 2);
    silo->SetState(SiloStateNuke);
    EXPECT_EQ(silo->m_currentState, SiloStateAirDefence) << "refused before Korvex 1";

    w.ReachKorvexOne();
    silo->SetState(SiloStateNuke);
    ASSERT_EQ(silo->m_currentState, SiloStateNuke);
    // Entering nuke mode starts a 120-second wait before the first launch.
    EXPECT_EQ(silo->m_stateTimer, Fixed(120));
    EXPECT_STREQ(silo->m_bitmapName, "graphics/silo.bmp");
    EXPECT_TRUE(silo->IsActionQueueable());
    // Far enough that every nuke is still in the air at the end.
    for (int i = 0; i < 3; ++i) QueueLaunch(silo, -80 - 5 * i, 10);

    // One tick is a second of game time: launches at about 120, 240, 360 s.
    std::vector<int> launchTicks;
    // Comparing the team's nuke count before and after each tick finds the tick of each launch.
    for (int tick = 1; tick <= 400; ++tick) {
        int before = CountNukes(w.world(), 1);
        w.Tick();
        if (CountNukes(w.world(), 1) > before) launchTicks.push_back(tick);
    }
    ASSERT_EQ(launchTicks.size(), 3u);
    // The first launch may come one tick either side of 120; after that the gaps are exact.
    EXPECT_NEAR(launchTicks[0], 120, 1);
    EXPECT_EQ(launchTicks[1] - launchTicks[0], 120);
    EXPECT_EQ(launchTicks[2] - launchTicks[1], 120);
    EXPECT_EQ(LaunchesLeft(silo), 7);
    EXPECT_EQ(silo->m_nukeSupply, 7);
    // The game's weapon count reads the launch state's store: seven in the
    // silo and the three nukes in the air.
    w.h.m_game->CountNukes();
    EXPECT_EQ(w.h.m_game->m_nukeCount[1], 10);

    // A launch gives the silo away to everybody.
    for (int t = 0; t < 3; ++t) {
        EXPECT_TRUE(silo->m_seen[t]) << "team " << t;
        EXPECT_EQ(silo->m_lastSeenState[t], SiloStateNuke) << "team " << t;
    }
}

TEST(Silo, ASiloOutOfNukesGoesBackToAirDefence)
{
    StrikeWorld w;
    w.ReachKorvexOne();
    WorldObject *silo = w.AddStructure(TypeSilo, 1, 10, 10);
    silo->SetState(SiloStateNuke);
    // Only one permit is left, so the first launch empties the store.
    silo->m_states.GetData(SiloStateNuke)->m_numTimesPermitted = 1;
    // A zero state timer lets the first tick launch at once.
    silo->m_stateTimer = Fixed(0);
    QueueLaunch(silo, -20, 10);
    QueueLaunch(silo, -25, 10);

    w.Tick();
    EXPECT_EQ(CountNukes(w.world(), 1), 1);
    EXPECT_EQ(LaunchesLeft(silo), 0);
    w.Tick();
    // The second tick finds the store empty and drops back to air defence, discarding the queued
    // order.
    EXPECT_EQ(silo->m_currentState, SiloStateAirDefence);
    EXPECT_EQ(silo->m_actionQueue.Size(), 0) << "the other launch went with the state";
    EXPECT_STREQ(silo->m_bitmapName, "graphics/sam.bmp");
    EXPECT_NEAR(silo->m_stateTimer.DoubleValue(), 339, 1.01);
    EXPECT_FALSE(silo->CanSetState(SiloStateNuke)) << "an empty store cannot be entered again";
}

TEST(Silo, EachBlastHalvesTheNukesLeft)
{
    struct Case { int before; int after; };
    // Halving truncates: 10 becomes 5, 7 becomes 3, 1 becomes 0, and 0 stays 0.
    const Case cases[] = { { 10, 5 }, { 7, 3 }, { 1, 0 }, { 0, 0 } };
    for (const Case &c : cases) {
        StrikeWorld w;
        WorldObject *silo = w.AddStructure(TypeSilo, 1, 10, 10);
        silo->m_states.GetData(SiloStateNuke)->m_numTimesPermitted = c.before;
        silo->NukeStrike();
        EXPECT_EQ(LaunchesLeft(silo), c.after) << c.before;
        EXPECT_EQ(silo->m_nukeSupply, c.after) << c.before;
    }
}

TEST(Silo, AirDefencePicksNukesFirstThenBombersThenFighters)
{
    struct Air { int type; int team; double distance; bool seen; };
    struct Case { const char *what; int level; bool nukeMode; std::vector<Air> air; int expected; };
    // Expected is an index into the case's air list, or -1 for no target. Level 3 lets air defence
    // act, while level 4 and nuke mode stop it. Range is 30, so 31 is out and 29 is in.
    const Case cases[] = {
        { "a nuke though a bomber is nearer", 3, false,
          { { TypeBomber, 1, 5, true }, { TypeNuke, 1, 20, true } }, 1 },
        { "a bomber though a fighter is nearer", 3, false,
          { { TypeFighter, 1, 5, true }, { TypeBomber, 1, 20, true } }, 1 },
        { "an unseen nuke is no target", 3, false,
          { { TypeNuke, 1, 5, false }, { TypeFighter, 1, 20, true } }, 1 },
        { "a nuke out of range", 3, false,
          { { TypeNuke, 1, 31, true }, { TypeFighter, 1, 29, true } }, 1 },
        { "the nearest nuke", 1, false,
          { { TypeNuke, 1, 25, true }, { TypeNuke, 1, 10, true } }, 1 },
        { "friends are no target", 3, false, { { TypeNuke, 0, 5, true } }, -1 },
        { "not before Korvex 3", 4, false, { { TypeNuke, 1, 5, true } }, -1 },
        { "not in nuke mode", 1, true, { { TypeNuke, 1, 5, true } }, -1 },
    };
    for (const Case &c : cases) {
        StrikeWorld w;
        ReachLevel(w, c.level);
        WorldObject *silo = w.AddStructure(TypeSilo, 0, 0, 0);
        if (c.nukeMode) silo->SetState(SiloStateNuke);
        // A zero state timer lets AirDefense look for a target in this call.
        silo->m_stateTimer = Fixed(0);
        std::vector<int> ids;
        for (const Air &a : c.air) {
            WorldObject *unit = a.type == TypeNuke ? WorldObject::CreateObject(TypeNuke)
                                                   : new TestPlane(a.team, a.type);
            w.Add(unit, a.team, a.distance, 0);
            // Only visibility to team 0, the silo's team, is set, and it decides whether the unit
            // counts as seen.
            unit->m_visible[0] = a.seen;
            ids.push_back(unit->m_objectId);
        }

        static_cast<Silo *>(silo)->AirDefense();
        // This maps the case's index to the object id the world assigned.
        int expected = c.expected == -1 ? -1 : ids[static_cast<size_t>(c.expected)];
        EXPECT_EQ(silo->m_targetObjectId, expected) << c.what;
        if (expected != -1) {
            // Choosing a target starts the 20-second reload.
            EXPECT_EQ(silo->m_stateTimer, Fixed(20)) << c.what;
        }
    }
}

// Air defence looks only where a target could be within range; a target in
// range is found whichever way it lies, across the date line too, and the
// silo's own aircraft nearby neither hide nor stand in for an enemy.
TEST(Silo, AirDefenceFindsATargetInRangeInEveryDirection)
{
    struct Air { int type; int team; double longitude, latitude; };
    struct Case { const char *what; double siloLongitude; std::vector<Air> air; int expected; };
    // At (22,22) each offset is under 30, but together they are about 31.1, beyond the 30 range.
    // Across the date line, 179.5 and -179.5 are one degree apart.
    const Case cases[] = {
        { "to the north", 0, { { TypeBomber, 1, 0, 29 } }, 0 },
        { "to the south", 0, { { TypeBomber, 1, 0, -29 } }, 0 },
        { "to the north, out of range", 0, { { TypeBomber, 1, 0, 31 } }, -1 },
        { "to the north-east, out of range", 0, { { TypeBomber, 1, 22, 22 } }, -1 },
        { "across the date line", 179.5, { { TypeFighter, 1, -179.5, 10 } }, 0 },
        { "its own fighter nearby, the enemy's further off", 0,
          { { TypeFighter, 0, 1, 1 }, { TypeFighter, 1, 0, -25 } }, 1 },
        { "only its own aircraft nearby", 0, { { TypeBomber, 0, 1, 1 }, { TypeFighter, 0, 0, 2 } }, -1 },
    };
    for (const Case &c : cases) {
        StrikeWorld w;
        ReachLevel(w, 3);
        WorldObject *silo = w.AddStructure(TypeSilo, 0, c.siloLongitude, 0);
        silo->m_stateTimer = Fixed(0);
        std::vector<int> ids;
        for (const Air &a : c.air) {
            WorldObject *unit = w.Add(new TestPlane(a.team, a.type), a.team, a.longitude, a.latitude);
            unit->m_visible[0] = true;
            ids.push_back(unit->m_objectId);
        }

        static_cast<Silo *>(silo)->AirDefense();
        int expected = c.expected == -1 ? -1 : ids[static_cast<size_t>(c.expected)];
        EXPECT_EQ(silo->m_targetObjectId, expected) << c.what;
    }
}

TEST(Silo, FiresEveryTwentySecondsWhileTheTargetStaysInSightAndRange)
{
    struct Case { const char *what; bool staysVisible; double moveTo; size_t shots; };
    const Case cases[] = {
        { "in sight and range", true, 20, 1 },
        { "out of sight", false, 20, 0 },
        { "out of range", true, 31, 0 },
    };
    for (const Case &c : cases) {
        StrikeWorld w;
        ReachLevel(w, 3);
        CountingSilo *silo = w.Add(new CountingSilo(), 0, 0, 0);
        silo->m_stateTimer = Fixed(0);
        TestPlane *bomber = w.Add(new TestPlane(1, TypeBomber), 1, 10, 0);
        bomber->m_visible[0] = true;
        // Action sets the bomber as the target while it is visible and 10 degrees away.
        silo->Action(bomber->m_objectId, Fixed(0), Fixed(0));
        ASSERT_EQ(silo->m_targetObjectId, bomber->m_objectId) << c.what;

        bomber->m_visible[0] = c.staysVisible;
        // Then the bomber is hidden, or moved to 31, past the 30 range, before the next Update.
        bomber->SetPosition(Fixed(c.moveTo), Fixed(0));
        silo->m_stateTimer = Fixed(0);
        silo->m_retargetTimer = Fixed(5);
        silo->Update();
        ASSERT_EQ(silo->m_shots.size(), c.shots) << c.what;
        if (c.shots) {
            // Each shot uses the full 30 range.
            EXPECT_EQ(silo->m_shots[0], Fixed(30)) << c.what;
            // The reload, less the tick's own second or two.
            Fixed tick = w.world().GetTimeScaleFactor() * Fixed(0.1);
            EXPECT_EQ(silo->m_stateTimer, Fixed(20) - tick) << c.what;
            EXPECT_EQ(silo->m_targetObjectId, bomber->m_objectId) << c.what;
        } else {
            EXPECT_EQ(silo->m_targetObjectId, -1) << c.what << ": dropped without a shot";
        }
    }
}

TEST(Silo, TargetsByModeAndDropsLaunchesAtLandUnderCeaseFire)
{
    StrikeWorld w;
    w.ReachKorvexOne();
    WorldObject *silo = w.AddStructure(TypeSilo, 0, 0, 0);
    WorldObject *enemySilo = w.AddStructure(TypeSilo, 1, 20, 0);
    WorldObject *enemyNuke = w.Add(WorldObject::CreateObject(TypeNuke), 1, 25, 0);
    WorldObject *farNuke = w.Add(WorldObject::CreateObject(TypeNuke), 1, 45, 0);
    WorldObject *ownSilo = w.AddStructure(TypeSilo, 0, 5, 0);
    City *city = w.AddCity("ROME", 1000000, 1, 12, 40);

    struct Case { int state; int target; int expected; };
    // Air defence attacks a nuke at 25, rejects one at 45 as out of range, and ignores a silo.
    // Nuke mode accepts team 1's silo and city as launch targets. It refuses a nuke, its own
    // team's silo, and the unknown id 4711.
    const Case cases[] = {
        { SiloStateAirDefence, enemyNuke->m_objectId, TargetAttack },
        { SiloStateAirDefence, farNuke->m_objectId, TargetOutOfRange },
        { SiloStateAirDefence, enemySilo->m_objectId, TargetNone },
        { SiloStateNuke, enemySilo->m_objectId, TargetLaunchNuke },
        { SiloStateNuke, city->m_objectId, TargetLaunchNuke },
        { SiloStateNuke, enemyNuke->m_objectId, TargetNone },
        { SiloStateNuke, ownSilo->m_objectId, TargetNone },
        { SiloStateNuke, 4711, TargetNone },
    };
    for (const Case &c : cases) {
        // Each SetState takes effect, since the clock is already at Korvex 1.
        silo->SetState(c.state);
        EXPECT_EQ(silo->IsValidCombatTarget(c.target), c.expected) << "state " << c.state << " target " << c.target;
    }

    // Launches aimed at team 1's land go when a cease fire is declared; the
    // one at sea stays.
    w.h.m_map.m_territory = [](int teamId, double longitude, double, bool sea) {
        // Team 1's land lies east of longitude 10. The orders at (12,40) and (20,0) fall on it,
        // and the one at (-30,0) does not.
        return teamId == 1 && !sea && longitude > 10;
    };
    QueueLaunch(silo, 12, 40);
    QueueLaunch(silo, -30, 0);
    QueueLaunch(silo, 20, 0);
    // The cease fire with team 1 drops the two orders aimed at its land and keeps the third.
    silo->Ceasefire(1);
    ASSERT_EQ(silo->m_actionQueue.Size(), 1);
    EXPECT_EQ(silo->m_actionQueue.GetData(0)->m_longitude, Fixed(-30));
}

TEST(Silo, ComputerSilosSwitchOneAtATimeAndQueueTheirTargets)
{
    struct Case { const char *what; int aiState; int strikePhase; bool switches; };
    // Switching happens at aiState 3 in strike phase 3, and at aiState 4 in any phase. Phase 2,
    // aiState 5 and aiState 2 leave the silos defending.
    const Case cases[] = {
        { "strike, silo phase", 3, 3, true },
        { "strike, before the silos' phase", 3, 2, false },
        { "all-out war", 4, 0, true },
        { "after the strike", 5, 0, false },
        { "still waiting", 2, 3, false },
    };
    for (const Case &c : cases) {
        StrikeWorld w;
        w.ReachKorvexOne();
        Team *computer = w.team(2);
        computer->m_aiState = c.aiState;
        computer->m_aiStrikePhase = c.strikePhase;
        // A zero launch timer lets the first silo switch at once.
        computer->m_siloLaunchTimer = Fixed(0);
        computer->m_targetTeam = 1;
        WorldObject *first = w.AddStructure(TypeSilo, 2, 0, 0);
        WorldObject *second = w.AddStructure(TypeSilo, 2, 0, 5);
        w.AddCity("LIMA", 3000000, 1, 40, 20);

        first->RunAI();
        // The second silo finds the 30-second timer set by the first switch and stays in air
        // defence.
        second->RunAI();
        EXPECT_EQ(first->m_currentState, c.switches ? SiloStateNuke : SiloStateAirDefence) << c.what;
        EXPECT_EQ(second->m_currentState, SiloStateAirDefence) << c.what << ": one silo per 30 s";
        EXPECT_EQ(computer->m_siloLaunchTimer, Fixed(c.switches ? 30 : 0)) << c.what;
        if (!c.switches) continue;

        EXPECT_EQ(first->m_actionQueue.Size(), 0) << c.what << ": not while preparing";
        // Zeroing the state timer ends the preparation. The next RunAI queues a launch at LIMA's
        // position, with no target object and no pursuit.
        first->m_stateTimer = Fixed(0);
        first->RunAI();
        ASSERT_EQ(first->m_actionQueue.Size(), 1) << c.what;
        ActionOrder *order = first->m_actionQueue.GetData(0);
        EXPECT_EQ(order->m_targetObjectId, -1) << c.what;
        EXPECT_EQ(order->m_longitude, Fixed(40)) << c.what;
        EXPECT_EQ(order->m_latitude, Fixed(20)) << c.what;
        EXPECT_FALSE(order->m_pursueTarget) << c.what;
    }
}

TEST(Silo, ShowsItsNukesLeftWithTheQueuedOnesInGrey)
{
    struct Case { const char *what; int owner; int winner; int drawn; };
    const Case cases[] = {
        { "the local player's silo", 0, -1, 10 },
        { "another team's silo", 1, -1, 0 },
        { "another team's silo after the game", 1, 1, 10 },
    };
    for (const Case &c : cases) {
        StrikeWorld w;
        w.ReachKorvexOne();
        // Setting a winner ends the game; at -1 no team has won.
        w.h.m_game->m_winner = c.winner;
        WorldObject *silo = w.AddStructure(TypeSilo, c.owner, 10, 10);
        silo->SetState(SiloStateNuke);
        for (int i = 0; i < 3; ++i) QueueLaunch(silo, -20, 10);
        // Clearing the recorded calls keeps only this Render's calls for counting.
        w.h.m_draw.m_calls.clear();
        silo->Render();

        int coloured = 0, grey = 0;
        for (const DrawCall &call : w.h.m_draw.Of("blit")) {
            if (call.image != "graphics/smallnuke.bmp") continue;
            // Grey is r and g at 128 with alpha 100, and it marks the queued launches.
            bool isGrey = call.colour.m_r == 128 && call.colour.m_g == 128 && call.colour.m_a == 100;
            (isGrey ? grey : coloured) += 1;
            EXPECT_LT(call.h, 0.0f) << c.what;
        }
        EXPECT_EQ(coloured + grey, c.drawn) << c.what;
        if (c.drawn) {
            // Of the ten nukes drawn, the three queued ones are grey and the other seven are
            // coloured.
            EXPECT_EQ(grey, 3) << c.what;
        }
    }
}
