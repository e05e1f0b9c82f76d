/*
 * Tests the air base's choice between its two launch states, its fighter regrowth, nuke strikes,
 * order reach, computer-team responses to events and stock icons. Each case builds a fresh
 * StrikeWorld, adds a base for a team at 10,10 and sets its stocks directly: state 0's permitted
 * launches are fighters and state 1's are bombers. It then ticks the world or calls one of the
 * base's methods and checks states, timers, queues or draw calls. Some cases first advance the
 * world's date by one of the two constants times 60.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/air_base.h"
#include "world/bomber.h"
#include "world/fighter.h"
#include "world_units.h"
#include "strike_world.h"

namespace {

// Multiplied by 60 before they reach AdvanceTime, so they count minutes of the world's date.
const int KORVEX_3_MINUTE = 13;
const int KORVEX_2_MINUTE = 21;

// The launches left in one of the launcher's states; the state index must exist in m_states.
int Stock(WorldObject *launcher, int state)
{
    return launcher->m_states.GetData(state)->m_numTimesPermitted;
}

// The first bomber in slot order, or nullptr when none has been launched.
Bomber *FindBomber(World &world)
{
    for (WorldObject *object : world.ObjectsInSlotOrder()) {
        if (object->m_type == TypeBomber) return static_cast<Bomber *>(object);
    }
    return nullptr;
}

// Fighters run out in every case. With bombers left, one tick moves the base to the bomber state,
// whose timer has already run one second. With neither, it stays on fighters. With fighters left,
// it does not switch.
TEST(AirBase, AnEmptyLaunchStateSwitchesToTheOtherWhenItHasAircraft)
{
    struct Case { const char *name; int fighters; int bombers; int state; };
    const Case cases[] = {
        { "bombers left", 0, 3, AirBaseStateBomberLaunch },
        { "nothing left", 0, 0, AirBaseStateFighterLaunch },
        { "fighters left", 2, 3, AirBaseStateFighterLaunch },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StrikeWorld w;
        w.world().m_theDate.AdvanceTime(Fixed(KORVEX_3_MINUTE * 60));
        AirBase *base = static_cast<AirBase *>(w.AddStructure(TypeAirBase, 0, 10, 10));
        base->m_states.GetData(0)->m_numTimesPermitted = c.fighters;
        base->m_states.GetData(1)->m_numTimesPermitted = c.bombers;
        w.Tick();
        EXPECT_EQ(base->m_currentState, c.state);
        if (c.state == AirBaseStateBomberLaunch) {
            EXPECT_EQ(base->m_stateTimer, Fixed(119));   // 120 s, one of them gone
        }
    }
}

// Regrowth from 3: nothing after 1023 ticks, 4 at tick 1024, 5 after another 1024. It then stays
// at 5 through 1100 more ticks, with the timer held at its full 1024.
TEST(AirBase, OneFighterRegrowsEvery1024SecondsUpToFive)
{
    StrikeWorld w;
    AirBase *base = static_cast<AirBase *>(w.AddStructure(TypeAirBase, 0, 10, 10));
    base->m_states.GetData(0)->m_numTimesPermitted = 3;
    base->m_states.GetData(1)->m_numTimesPermitted = 0;

    w.Tick(1023);
    EXPECT_EQ(Stock(base, 0), 3);
    w.Tick();
    EXPECT_EQ(Stock(base, 0), 4);
    w.Tick(1024);
    EXPECT_EQ(Stock(base, 0), 5);
    w.Tick(1100);
    EXPECT_EQ(Stock(base, 0), 5);
    EXPECT_EQ(base->m_fighterRegenTimer, Fixed(1024));
    EXPECT_EQ(Stock(base, 1), 0);   // bombers never regrow
}

// Integer halving, worked through: fighters and bombers go 5 to 2 to 1, and the nuke supply goes
// 10 to 5 to 2.
TEST(AirBase, NukeStrikesHalveEveryStock)
{
    StrikeWorld w;
    AirBase *base = static_cast<AirBase *>(w.AddStructure(TypeAirBase, 0, 10, 10));
    EXPECT_EQ(Stock(base, 0), 5);
    EXPECT_EQ(Stock(base, 1), 5);
    EXPECT_EQ(base->m_nukeSupply, 10);
    const int after[][3] = { { 2, 2, 5 }, { 1, 1, 2 } };
    for (const auto &expected : after) {
        base->NukeStrike();
        EXPECT_EQ(Stock(base, 0), expected[0]);
        EXPECT_EQ(Stock(base, 1), expected[1]);
        EXPECT_EQ(base->m_nukeSupply, expected[2]);
    }
}

// The zeroed timer lets Action launch at once. The bomber stock drops from 5 to 4 and the timer
// restarts at 120 whatever the supply. A supply of 0 sends an unarmed bomber, and larger supplies
// give up exactly one nuke.
TEST(AirBase, ABomberTakesANukeOnlyWhenTheBaseHasOne)
{
    struct Case { int supply; int carried; int supplyAfter; };
    const Case cases[] = { { 0, 0, 0 }, { 1, 1, 0 }, { 4, 1, 3 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.supply);
        StrikeWorld w;
        w.world().m_theDate.AdvanceTime(Fixed(KORVEX_3_MINUTE * 60));
        AirBase *base = static_cast<AirBase *>(w.AddStructure(TypeAirBase, 0, 10, 10));
        base->SetState(AirBaseStateBomberLaunch);
        ASSERT_EQ(base->m_currentState, AirBaseStateBomberLaunch);
        base->m_stateTimer = Fixed(0);
        base->m_nukeSupply = c.supply;

        base->Action(-1, Fixed(30), Fixed(30));
        Bomber *bomber = FindBomber(w.world());
        ASSERT_NE(bomber, nullptr);
        EXPECT_EQ(bomber->m_states.GetData(BomberStateNuke)->m_numTimesPermitted, c.carried);
        EXPECT_EQ(base->m_nukeSupply, c.supplyAfter);
        EXPECT_EQ(Stock(base, 1), 4);
        EXPECT_EQ(base->m_stateTimer, Fixed(120));
        // A bomber that cannot arm never enters the nuke state.
        w.ReachKorvexOne();
        // Asking an unarmed bomber for the nuke state leaves it in the missile state.
        bomber->SetState(BomberStateNuke);
        EXPECT_EQ(bomber->m_currentState, c.carried ? BomberStateNuke : BomberStateMissile);
    }
}

TEST(AirBase, OrdersBeyondTheCurrentStatesReachAreDropped)
{
    StrikeWorld w;
    AirBase *base = static_cast<AirBase *>(w.AddStructure(TypeAirBase, 0, 10, 10));
    // From a base at longitude 10, these targets lie 44 and 46 degrees away, so only the first
    // fits the 45-degree reach.
    const double targets[] = { 54, 56 };   // fighters reach 45 degrees
    for (double longitude : targets) {
        ActionOrder *order = new ActionOrder();
        order->m_longitude = Fixed(longitude);
        order->m_latitude = Fixed(10);
        base->RequestAction(order);
    }
    ASSERT_EQ(base->m_actionQueue.Size(), 1);
    EXPECT_EQ(base->m_actionQueue.GetData(0)->m_longitude, Fixed(54));
}

// A computer base answers a sighting twice at most, then forgets it.
TEST(AirBase, ComputerBaseActsOnAnEventAtMostTwice)
{
    StrikeWorld w;
    w.world().m_theDate.AdvanceTime(Fixed(KORVEX_2_MINUTE * 60));
    Team *team = w.team(2);
    team->m_aiState = 0;
    team->m_aggression = 6;
    AirBase *base = static_cast<AirBase *>(w.AddStructure(TypeAirBase, 2, 10, 10));
    WorldObject *raider = w.Add(new Fighter(), 1, 30, 10);
    team->AddEvent(0, raider->m_objectId, 1, -1, raider->m_longitude, raider->m_latitude);
    ASSERT_EQ(team->m_aiEvents.Size(), 1);

    // The AI timer is zeroed before each pass so RunAI acts every time. Pass 0 queues one fighter
    // and keeps the event. Pass 1 queues a second and removes the event. Pass 2 finds no event and
    // queues nothing, so the check looks at the second order again.
    const int eventsLeft[] = { 1, 0, 0 };
    const int queued[] = { 1, 2, 2 };
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        base->m_aiTimer = Fixed(0);
        base->RunAI();
        EXPECT_EQ(team->m_aiEvents.Size(), eventsLeft[pass]);
        ASSERT_EQ(base->m_actionQueue.Size(), queued[pass]);
        EXPECT_EQ(base->m_actionQueue.GetData(pass < 2 ? pass : 1)->m_targetObjectId, raider->m_objectId);
    }
}

TEST(AirBase, ComputerBaseLeavesAnEventToThreeUnitsAlreadyOnIt)
{
    StrikeWorld w;
    w.world().m_theDate.AdvanceTime(Fixed(KORVEX_2_MINUTE * 60));
    Team *team = w.team(2);
    team->m_aiState = 0;
    AirBase *base = static_cast<AirBase *>(w.AddStructure(TypeAirBase, 2, 10, 10));
    WorldObject *raider = w.Add(new Fighter(), 1, 30, 10);
    // Three of the team's fighters already target the raider, so the base queues nothing and
    // leaves the event's dispatch count at 0.
    for (int i = 0; i < 3; ++i) w.Add(new Fighter(), 2, 20, 20)->SetTargetObjectId(raider->m_objectId);
    team->AddEvent(0, raider->m_objectId, 1, -1, raider->m_longitude, raider->m_latitude);

    base->m_aiTimer = Fixed(0);
    base->RunAI();
    EXPECT_EQ(base->m_actionQueue.Size(), 0);
    EXPECT_EQ(team->m_aiEvents.GetData(0)->m_dispatchCount, 0);
}

// The owner sees one icon per fighter in stock, five at the start. The two requested orders make
// the last two icons fainter, at alpha 100 against 150. An enemy base draws no icons.
TEST(AirBase, StockIconsShowOnlyToTheOwnerWithQueuedAircraftGrey)
{
    struct Case { const char *name; int teamId; int icons; };
    const Case cases[] = { { "own base", 0, 5 }, { "enemy base", 1, 0 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StrikeWorld w;
        AirBase *base = static_cast<AirBase *>(w.AddStructure(TypeAirBase, c.teamId, 10, 10));
        for (int i = 0; i < 2; ++i) {
            ActionOrder *order = new ActionOrder();
            order->m_longitude = Fixed(20);
            order->m_latitude = Fixed(20);
            base->RequestAction(order);
        }
        base->Render();

        std::vector<DrawCall> icons;
        for (const DrawCall &call : w.h.m_draw.Of("blit")) {
            if (call.image == "graphics/smallfighter.bmp") icons.push_back(call);
        }
        ASSERT_EQ(static_cast<int>(icons.size()), c.icons);
        for (int i = 0; i < c.icons; ++i) {
            bool promised = i >= c.icons - 2;
            EXPECT_EQ(icons[i].colour.m_a, promised ? 100 : 150) << i;
        }
    }
}

}  // namespace
