/*
 * Checks WorldObject's static type helpers, its per-state figures, its timers, its action queue,
 * its combat rules and its text log. Each test runs inside a WorldHarness, which supplies the
 * world, the game options, the teams and the messages. The rule tests drive a TestUnit through
 * Update ticks; TestUnit records every Action target before running the base Action. The
 * ActionTicks helper uses that record to tell at which tick a queued order was carried out. Orders
 * enter through RequestAction via QueueOrder, and SetAlertLevel reaches an alert level by moving
 * the world date.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "math/random_number.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/world_message.h"
#include "world/world_object.h"
#include "world_harness.h"

namespace {

TEST(WorldObject, CreateObjectMakesOnlyKnownTypes)
{
    WorldHarness h;
    // Negative, invalid, saucer and past-the-end types all give null, so a caller of CreateObject
    // must check the result.
    const int noObject[] = { -1, TypeInvalid, TypeSaucer, NumObjectTypes, 99 };
    for (int type : noObject) {
        std::unique_ptr<WorldObject> object(WorldObject::CreateObject(type));
        EXPECT_EQ(object, nullptr) << "type " << type;
    }

    // A fresh city has an unset population, team and id (-1) and a single state named "City" that
    // cannot be actioned.
    std::unique_ptr<WorldObject> object(WorldObject::CreateObject(TypeCity));
    ASSERT_NE(object, nullptr);
    City *city = static_cast<City *>(object.get());
    EXPECT_EQ(city->m_type, TypeCity);
    EXPECT_STREQ(city->m_name, "City");
    EXPECT_EQ(city->m_population, -1);
    EXPECT_EQ(city->m_teamId, -1);
    EXPECT_EQ(city->m_objectId, -1);
    ASSERT_EQ(city->m_states.Size(), 1);
    EXPECT_STREQ(city->m_states.GetData(0)->m_name, "City");
    EXPECT_FALSE(city->m_states.GetData(0)->m_isActionable);
}

TEST(WorldObject, CreateObjectAnswersEveryTypeButTheSaucer)
{
    WorldHarness h;
    struct Case { int type; bool made; };
    // The saucer (13) is the world event's alone.
    const Case cases[] = {
        { TypeInvalid, false }, { TypeCity, true }, { TypeSilo, true },
        { TypeRadarStation, true }, { TypeNuke, true }, { TypeExplosion, true },
        { TypeSub, true }, { TypeBattleShip, true }, { TypeAirBase, true },
        { TypeFighter, true }, { TypeBomber, true }, { TypeCarrier, true },
        { TypeTornado, true }, { TypeSaucer, false },
    };
    for (const Case &c : cases) {
        std::unique_ptr<WorldObject> object(WorldObject::CreateObject(c.type));
        // Every object that is made reports the asked-for type in m_type.
        EXPECT_EQ(object != nullptr, c.made) << "type " << c.type;
        if (object) {
            EXPECT_EQ(object->m_type, c.type);
        }
    }
}

TEST(WorldObject, TypeNamesAreFixedEnglishAndNamesAreTranslated)
{
    WorldHarness h;
    struct Case { int type; const char *typeName; const char *name; };
    const Case cases[] = {
        { -1, "?", "?" },
        { TypeInvalid, "?", "?" },
        { TypeCity, "city", "City" },
        { TypeRadarStation, "radar", "Radar Station" },
        { TypeBattleShip, "battleship", "[unit_battleship]" },   // not in the test's phrases
        { TypeSaucer, "saucer", "[unit_saucer]" },
        { NumObjectTypes, "?", "?" },
    };
    // GetTypeName gives a fixed lowercase name. GetName looks up a translated phrase and, when the
    // phrase is missing, returns the key in square brackets. Out-of-range types give "?" from
    // both.
    for (const Case &c : cases) {
        EXPECT_STREQ(WorldObject::GetTypeName(c.type), c.typeName) << "type " << c.type;
        EXPECT_STREQ(WorldObject::GetName(c.type), c.name) << "type " << c.type;
    }
}

TEST(WorldObject, OnlyNukesShipsAndAircraftCountAsMoving)
{
    // The loop runs from -1 to NumObjectTypes inclusive, so both out-of-range ends are checked as
    // not moving.
    for (int type = -1; type <= NumObjectTypes; ++type) {
        bool expected = type == TypeNuke || type == TypeSub || type == TypeBattleShip ||
                        type == TypeFighter || type == TypeBomber || type == TypeCarrier;
        EXPECT_EQ(WorldObject::IsMovingObject(type), expected) << "type " << type;
    }
}

TEST(WorldObject, StateRangesShrinkWithTheWorldScaleButTimesDoNot)
{
    WorldHarness h;
    h.m_game->SetOptionValue("WorldScale", 200);   // twice the shipped default
    WorldObject object;
    // AddState takes the name, prepare time, reload time, radar range, action range, actionable
    // flag, uses permitted and alert level permitted. With WorldScale 200 the ranges 10 and 4 come
    // back as 5 and 2, while the times 7 and 3 are unchanged.
    object.AddState("state_test", Fixed(7), Fixed(3), Fixed(10), Fixed(4), true, 2, 3);

    WorldObjectState *state = object.m_states.GetData(0);
    EXPECT_EQ(state->m_radarRange, Fixed(5));
    EXPECT_EQ(state->m_actionRange, Fixed(2));
    EXPECT_EQ(state->m_timeToPrepare, Fixed(7));
    EXPECT_EQ(state->m_timeToReload, Fixed(3));
    EXPECT_EQ(state->m_numTimesPermitted, 2);
    EXPECT_EQ(state->m_alertLevelPermitted, 3);
    EXPECT_STREQ(state->GetStateName(), "state_test");
}

// The current state's figures follow every way the state changes: an order
// (SetState), a direct write of the state number (the tutorial resets its
// silo so), and a direct write of the state's own range (the tutorial's
// radar), each after the state was already asked about.
TEST(WorldObject, CurrentStateFiguresFollowEveryChange)
{
    WorldHarness h;
    WorldObject object;
    // The two states differ in every figure, so the current one can be told apart by any getter.
    object.AddState("state_near", Fixed(0), Fixed(0), Fixed(10), Fixed(4), true, -1, 5);
    object.AddState("state_far", Fixed(0), Fixed(0), Fixed(30), Fixed(8), false, -1, 5);
    // The first state added is the current one, so its radar range of 10 is read.
    EXPECT_EQ(object.GetRadarRange(), Fixed(10));

    object.SetState(1);
    EXPECT_EQ(object.GetRadarRange(), Fixed(30));
    EXPECT_EQ(object.GetActionRange(), Fixed(8));
    EXPECT_FALSE(object.IsActionable());

    // Writing m_currentState directly, without SetState, must still switch the figures the getters
    // report.
    object.m_currentState = 0;
    EXPECT_EQ(object.GetRadarRange(), Fixed(10));
    EXPECT_TRUE(object.IsActionable());

    object.m_states.GetData(0)->m_radarRange = Fixed(180);
    EXPECT_EQ(object.GetRadarRange(), Fixed(180));

    // A state added later leaves the numbers of the earlier ones alone.
    object.AddState("state_new", Fixed(0), Fixed(0), Fixed(50), Fixed(2), true, -1, 5);
    EXPECT_EQ(object.GetRadarRange(), Fixed(180));
    // Index 2 is the state added last.
    object.m_currentState = 2;
    EXPECT_EQ(object.GetRadarRange(), Fixed(50));
}

TEST(WorldObject, UnlimitedActionRangeIsNeverScaled)
{
    const int scales[] = { 50, 75, 100, 200 };
    for (int worldScale : scales) {
        WorldHarness h;
        h.m_game->SetOptionValue("WorldScale", worldScale);
        WorldObject object;
        // The first state asks for UnlimitedActionRange, which must keep its exact bits at every
        // scale. The second state's limited range must be divided by the unit scale factor.
        object.AddState("state_nuke", Fixed(120), Fixed(120), Fixed(10), UnlimitedActionRange(), true, 10, 1);
        object.AddState("state_guns", Fixed(340), Fixed(20), Fixed(10), Fixed(30), true, -1, 5);

        Fixed unlimited = object.m_states.GetData(0)->m_actionRange;
        EXPECT_EQ(unlimited.Bits(), UnlimitedActionRange().Bits()) << "WorldScale " << worldScale;
        EXPECT_TRUE(unlimited.IsFinite()) << "WorldScale " << worldScale;
        // The other side of the world is within reach.
        EXPECT_GT(unlimited, Fixed(360)) << "WorldScale " << worldScale;
        // The subtraction checks that the value still behaves as a large finite number in
        // arithmetic.
        EXPECT_TRUE(unlimited - Fixed(360) > Fixed(0)) << "WorldScale " << worldScale;
        // A limited range still follows the scale.
        EXPECT_EQ(object.m_states.GetData(1)->m_actionRange, Fixed(30) / h.m_world->GetUnitScaleFactor())
            << "WorldScale " << worldScale;
    }
    // The exact double is pinned, so any change to the constant fails here.
    EXPECT_EQ(UnlimitedActionRange().DoubleValue(), 1.7976931348623127e308);
}

TEST(WorldObject, NewObjectsAndMapMessagesCarryNoStrikeRecord)
{
    WorldHarness h;
    WorldObject object;
    City city("OSLO");
    // A lastHitByTeamId of -1 means no team is recorded as having hit the object; plain objects
    // and cities both start with it.
    EXPECT_EQ(object.m_lastHitByTeamId, -1);
    EXPECT_EQ(city.m_lastHitByTeamId, -1);

    // Messages made through AddWorldMessage and default-built messages both start with zero
    // deaths.
    h.m_world->AddWorldMessage(Fixed(10), Fixed(60), 0, "hit", MessageTypeCityHit, false);
    ASSERT_EQ(h.m_world->m_messages.Size(), 1);
    EXPECT_EQ(h.m_world->m_messages.GetData(0)->m_deaths, 0);
    EXPECT_EQ(WorldMessage().m_deaths, 0);
}

TEST(WorldObject, ClearLastActionDropsTheNewestOrder)
{
    WorldObject object;
    // On an empty queue ClearLastAction must change nothing.
    object.ClearLastAction();   // nothing queued: nothing happens
    for (int target = 10; target < 13; ++target) {
        ActionOrder *order = new ActionOrder();
        order->m_targetObjectId = target;
        object.m_actionQueue.PutDataAtEnd(order);
    }
    // Targets 10, 11 and 12 are queued. Dropping the newest leaves 10 and 11, so index 1 holds 11.
    object.ClearLastAction();
    ASSERT_EQ(object.m_actionQueue.Size(), 2);
    EXPECT_EQ(object.m_actionQueue.GetData(1)->m_targetObjectId, 11);
    object.ClearActionQueue();
    EXPECT_EQ(object.m_actionQueue.Size(), 0);
}

TEST(WorldObject, TimersDrawTheSharedStreamOnlyForRealTypes)
{
    WorldHarness h;
    WorldObject node;                 // type 0: no draw
    SyncRandomSeed(99);
    node.InitialiseTimers();
    // Reseeding with 99 and drawing once shows whether InitialiseTimers took a value. The draw
    // after it must equal the first draw of a fresh stream.
    uint32_t next = SyncRandom();
    SyncRandomSeed(99);
    EXPECT_EQ(SyncRandom(), next);

    WorldObject a, b;
    a.SetType(TypeSilo);
    b.SetType(TypeSilo);
    // With the same seed and the same type, both silos must draw the same AI timer, and it must
    // lie between 0 and the sleep timer.
    SyncRandomSeed(7);
    a.InitialiseTimers();
    SyncRandomSeed(7);
    b.InitialiseTimers();
    EXPECT_EQ(a.m_aiTimer.Bits(), b.m_aiTimer.Bits());
    EXPECT_TRUE(a.m_aiTimer >= Fixed(0) && a.m_aiTimer <= a.m_aiSleepTimer);
}

}  // namespace

// --- update, states, orders and combat rules ----------------------------------------

namespace {

// A plain unit of any type whose uses are recorded; the base rules do the
// rest.
class TestUnit : public WorldObject
{
public:
    // The defaults give a silo on team 0.
    explicit TestUnit(int type = TypeSilo, int teamId = 0)
    {
        SetType(type);
        SetTeamId(teamId);
    }

    // The target is recorded before the base Action runs, so stock, reload and nuke effects still
    // apply to the unit.
    void Action(int targetObjectId, Fixed longitude, Fixed latitude) override
    {
        m_actionTargets.push_back(targetObjectId);
        WorldObject::Action(targetObjectId, longitude, latitude);
    }
    // m_usingNukes lets a test choose whether Action counts as a nuke launch.
    bool UsingNukes() override { return m_usingNukes; }

    std::vector<int> m_actionTargets;
    bool m_usingNukes = false;
};

// Every order aims at longitude 10, latitude 20. The pursue flag is carried with the order to the
// fleet pursuit rule that Update applies.
void QueueOrder(WorldObject &object, int targetObjectId, bool pursue = false)
{
    ActionOrder *order = new ActionOrder();
    order->m_targetObjectId = targetObjectId;
    order->m_longitude = Fixed(10);
    order->m_latitude = Fixed(20);
    order->m_pursueTarget = pursue;
    object.RequestAction(order);
}

void SetAlertLevel(World &world, int level)
{
    // These are the seconds of date advance for each alert level. The ASSERT checks that the world
    // reports the wanted level; on a mismatch it records a fatal failure and returns from this
    // helper.
    static const int s_startSeconds[6] = { 0, 1800, 1200, 720, 360, 0 };
    world.m_theDate.ResetTime();
    world.m_theDate.AdvanceTime(Fixed(s_startSeconds[level]));
    ASSERT_EQ(world.GetAlertLevel(), level);
}

// Advances the object tick by tick and answers at which ticks (counting from
// 1) it used its state.
std::vector<int> ActionTicks(TestUnit &unit, int ticks)
{
    std::vector<int> at;
    // A tick counts as a use of the state when Update grew the recorded target list.
    for (int tick = 1; tick <= ticks; ++tick) {
        size_t before = unit.m_actionTargets.size();
        unit.Update();
        if (unit.m_actionTargets.size() != before) at.push_back(tick);
    }
    return at;
}

TEST(WorldObjectRules, QueuedOrdersWaitForTheReloadAtEveryGameSpeed)
{
    // Three launches queued on a unit with a 120 s reload: the second comes
    // 120 s of game time after the first, whatever the speed.
    struct Case { int timeScale; std::vector<int> expectedTicks; };
    const Case cases[] = {
        { 1, { 1, 1201, 2401 } },
        { 5, { 1, 241, 481 } },
        { 20, { 1, 61, 121 } },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        h.m_world->m_timeScaleFactor = c.timeScale;
        TestUnit silo;
        // A 120 s reload takes 1200 ticks at speed 1, 240 at speed 5 and 60 at speed 20, so each
        // tick is 0.1 × speed seconds of game time. The stock of 10 ends at 7 after three
        // launches.
        silo.AddState("state_silonuke", Fixed(0), Fixed(120), Fixed(0), Fixed(360), true, 10, 5);
        for (int target = 0; target < 3; ++target) QueueOrder(silo, -1);

        EXPECT_EQ(ActionTicks(silo, 2500), c.expectedTicks) << "time scale " << c.timeScale;
        EXPECT_EQ(silo.m_states.GetData(0)->m_numTimesPermitted, 7);
        EXPECT_EQ(silo.m_actionQueue.Size(), 0);
    }
}

TEST(WorldObjectRules, SetStateEmptiesTheQueueAndDropsTheTarget)
{
    WorldHarness h;
    h.m_world->m_timeScaleFactor = 1;
    TestUnit silo;
    silo.AddState("state_silonuke", Fixed(0), Fixed(120), Fixed(0), Fixed(360), true, 10, 5);
    silo.AddState("state_airdefense", Fixed(340), Fixed(20), Fixed(10), Fixed(10), true, -1, 5);
    for (int i = 0; i < 3; ++i) QueueOrder(silo, -1);
    // The target is set so that SetState can be seen to drop it.
    silo.SetTargetObjectId(44);

    silo.Update();                       // the first order is carried out
    ASSERT_EQ(silo.m_actionTargets.size(), 1u);
    // Switching state must empty the queue, clear the target and start the new state's prepare
    // time of 340.
    silo.SetState(1);
    EXPECT_EQ(silo.m_currentState, 1);
    EXPECT_EQ(silo.m_actionQueue.Size(), 0);
    EXPECT_EQ(silo.GetTargetObjectId(), -1);
    EXPECT_EQ(silo.m_stateTimer, Fixed(340));

    // A refused change leaves queue, target and timer alone.
    QueueOrder(silo, -1);
    silo.SetTargetObjectId(45);
    silo.SetState(1);                    // the current state
    silo.SetState(7);                    // no such state
    EXPECT_EQ(silo.m_actionQueue.Size(), 1);
    EXPECT_EQ(silo.GetTargetObjectId(), 45);
    EXPECT_EQ(silo.m_stateTimer, Fixed(340));
}

TEST(WorldObjectRules, TimeScaleZeroFreezesEveryTimer)
{
    // Paused by a speed of 0, or over: no timer moves, so a unit that is
    // still reloading carries out nothing; a ready one still uses its state
    // once and then waits for ever.
    struct Case { const char *name; bool gameOver; int timeScale; };
    const Case cases[] = {
        { "paused", false, 0 },
        { "game over", true, 20 },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        h.m_world->m_timeScaleFactor = c.timeScale;
        // Setting m_winner marks the game as over.
        if (c.gameOver) h.m_game->m_winner = 0;

        TestUnit reloading;
        reloading.AddState("state_silonuke", Fixed(0), Fixed(120), Fixed(0), Fixed(360), true, -1, 5);
        // The timers start non-zero so it can be seen that none of them counts down.
        reloading.m_stateTimer = Fixed(5);
        reloading.m_aiTimer = Fixed(3);
        reloading.m_retargetTimer = Fixed(2);
        QueueOrder(reloading, -1);
        EXPECT_TRUE(ActionTicks(reloading, 100).empty()) << c.name;
        EXPECT_EQ(reloading.m_stateTimer, Fixed(5)) << c.name;
        EXPECT_EQ(reloading.m_aiTimer, Fixed(3)) << c.name;
        EXPECT_EQ(reloading.m_retargetTimer, Fixed(2)) << c.name;

        TestUnit ready;
        ready.AddState("state_silonuke", Fixed(0), Fixed(120), Fixed(0), Fixed(360), true, -1, 5);
        QueueOrder(ready, -1);
        QueueOrder(ready, -1);
        // The ready unit acts at tick 1. Its reload then never runs down, so the second order
        // stays queued.
        EXPECT_EQ(ActionTicks(ready, 100), std::vector<int>{ 1 }) << c.name;
        EXPECT_EQ(ready.m_actionQueue.Size(), 1) << c.name;
    }
}

TEST(WorldObjectRules, TimersRunDownByOneTick)
{
    WorldHarness h;
    h.m_world->m_timeScaleFactor = 10;   // one tick is one second
    TestUnit unit;
    unit.AddState("state_test", Fixed(0), Fixed(0), Fixed(0), Fixed(0), false, -1, 5);
    // Each timer starts at 0.5 s, which is less than one tick.
    unit.m_stateTimer = Fixed(0.5);
    unit.m_aiTimer = Fixed(0.5);
    unit.m_retargetTimer = Fixed(0.5);
    unit.Update();
    EXPECT_EQ(unit.m_stateTimer.Bits(), Fixed(0).Bits());     // clamped at 0
    EXPECT_EQ(unit.m_retargetTimer.Bits(), Fixed(0).Bits());  // clamped at 0
    EXPECT_EQ(unit.m_aiTimer, Fixed(-0.5));                   // the AI resets it
}

TEST(WorldObjectRules, CanSetStateByStockLevelAndCurrentState)
{
    WorldHarness h;
    TestUnit unit;
    unit.AddState("state_a", Fixed(0), Fixed(0), Fixed(0), Fixed(0), true, -1, 5);   // 0: always
    unit.AddState("state_b", Fixed(0), Fixed(0), Fixed(0), Fixed(0), true, 0, 5);    // 1: stock spent
    unit.AddState("state_c", Fixed(0), Fixed(0), Fixed(0), Fixed(0), true, 3, 3);    // 2: from Korvex 3
    unit.AddState("state_d", Fixed(0), Fixed(0), Fixed(0), Fixed(0), true, -1, 1);   // 3: only at Korvex 1
    // Preparing or reloading does not stop a change.
    unit.m_stateTimer = Fixed(50);

    // The cases show the rules: a state must exist, must not be current and must have stock left,
    // with -1 meaning unlimited. State 2 (level 3) opens at alert level 3 but not at 4 or 5, and
    // state 3 (level 1) opens only at 1.
    struct Case { int alertLevel; int state; bool expected; };
    const Case cases[] = {
        { 5, -1, false },
        { 5, 4, false },      // one past the last state
        { 5, 0, false },      // the current state
        { 5, 1, false },      // stock 0 cannot be entered even at Korvex 5
        { 5, 2, false },
        { 4, 2, false },
        { 3, 2, true },
        { 5, 3, false },
        { 2, 3, false },
        { 1, 3, true },
        { 1, 1, false },
        { 1, 0, false },
    };
    for (const Case &c : cases) {
        SetAlertLevel(*h.m_world, c.alertLevel);
        EXPECT_EQ(unit.CanSetState(c.state), c.expected)
            << "Korvex " << c.alertLevel << " state " << c.state;
    }

    // The new prepare time replaces the old timer.
    unit.m_states.GetData(3)->m_timeToPrepare = Fixed(7);
    unit.SetState(3);
    EXPECT_EQ(unit.m_currentState, 3);
    EXPECT_EQ(unit.m_stateTimer, Fixed(7));
}

TEST(WorldObjectRules, CombatCodesForStructuresAndMovers)
{
    WorldHarness h;
    World &world = *h.m_world;
    h.AddTeam(0, 0);
    h.AddTeam(1, 1);
    // Team 2 takes team 0's alliance id, so its units count as friends of team 0.
    h.AddTeam(2, 2)->m_allianceId = world.GetTeam(0)->m_allianceId;   // ally of team 0

    auto place = [&](int type, int teamId, int longitude) {
        WorldObject *object = new WorldObject();
        object->SetType(type);
        object->SetTeamId(teamId);
        object->SetPosition(Fixed(longitude), Fixed(0));
        return world.AddWorldObject(object);
    };
    const int enemyNear = place(TypeBomber, 1, 10);
    const int enemyFar = place(TypeBomber, 1, 40);
    const int friendNear = place(TypeBomber, 2, 10);
    const int friendFar = place(TypeBomber, 2, 40);
    const int enemySubFar = place(TypeSub, 1, 40);
    City enemyCity("PARIS");
    enemyCity.SetTeamId(1);
    enemyCity.SetPosition(Fixed(10), Fixed(0));
    world.m_cities.PutDataAtEnd(&enemyCity);
    const int city = 100000;

    struct Case
    {
        const char *name;
        int attackerType;
        int stock;
        int level;
        int queued;
        int target;
        int expected;
    };
    const Case cases[] = {
        { "enemy in range", TypeSilo, -1, 5, 0, enemyNear, TargetAttack },
        { "friend in range", TypeSilo, -1, 5, 0, friendNear, TargetNone },
        { "enemy out of range", TypeSilo, -1, 5, 0, enemyFar, TargetOutOfRange },
        { "friend out of range", TypeSilo, -1, 5, 0, friendFar, TargetOutOfRange },
        { "no odds against a city", TypeSilo, -1, 5, 0, city, TargetNone },
        { "no such object", TypeSilo, -1, 5, 0, 999, TargetNone },
        { "no object at all", TypeSilo, -1, 5, 0, -1, TargetNone },
        { "queue takes the stock", TypeSilo, 2, 5, 2, enemyNear, TargetStockUsedUp },
        { "one use left over", TypeSilo, 2, 5, 1, enemyNear, TargetAttack },
        { "stock spent", TypeSilo, 0, 5, 0, enemyNear, TargetStockUsedUp },
        { "range before stock", TypeSilo, 0, 5, 0, friendFar, TargetOutOfRange },
        { "too early for the state", TypeSilo, -1, 1, 0, enemyNear, TargetLevelNotReached },
        { "too early, but a friend", TypeSilo, -1, 1, 0, friendNear, TargetNone },
        { "movers travel to the target", TypeBattleShip, -1, 5, 0, enemySubFar, TargetAttack },
    };
    for (const Case &c : cases) {
        TestUnit attacker(c.attackerType, 0);
        // Stock, alert level and queued orders vary per case, while the action range is always 30.
        // Bombers at longitude 10 fall within that range and those at 40 fall outside it.
        attacker.AddState("state_test", Fixed(0), Fixed(0), Fixed(0), Fixed(30), true, c.stock, c.level);
        for (int i = 0; i < c.queued; ++i) QueueOrder(attacker, -1);
        // The cases fix the order of checks. Range comes before friendliness and before stock.
        // Friendliness comes before the alert level. Queued orders use up stock before it runs
        // out, so 2 queued against a stock of 2 is used up. A battleship attacker gets
        // TargetAttack against a sub outside its range.
        EXPECT_EQ(attacker.IsValidCombatTarget(c.target), c.expected) << c.name;
        // None of these attackers has a valid movement target.
        EXPECT_EQ(attacker.IsValidMovementTarget(Fixed(1), Fixed(1)), TargetNone) << c.name;
    }

    // Range is measured the short way, across the date line: 15 degrees, not 345.
    const int enemyEast = place(TypeBomber, 1, 170);
    TestUnit westAttacker(TypeSilo, 0);
    westAttacker.SetPosition(Fixed(-175), Fixed(0));
    westAttacker.AddState("state_test", Fixed(0), Fixed(0), Fixed(0), Fixed(30), true, -1, 5);
    // From −175 to 170 is 15 degrees across the date line, which is within 30.
    EXPECT_EQ(westAttacker.IsValidCombatTarget(enemyEast), TargetAttack);
    // The list is emptied before the local city goes out of scope.
    world.m_cities.Empty();
}

TEST(WorldObjectRules, CanActionTellsOnlyTheLocalPlayerWhyNot)
{
    WorldHarness h;
    World &world = *h.m_world;
    // Team 0 is the local player.
    h.AddTeam(0, 0, TypeLocalPlayer);
    h.AddTeam(1, 1);

    struct Case { const char *name; int teamId; int stock; int level; bool expected; bool message; };
    const Case cases[] = {
        { "permitted", 0, -1, 5, true, false },
        { "stock spent, silently", 0, 0, 5, false, false },
        { "too early, local", 0, 3, 1, false, true },
        { "too early, remote", 1, 3, 1, false, false },
    };
    for (const Case &c : cases) {
        TestUnit *unit = new TestUnit(TypeSilo, c.teamId);
        unit->AddState("state_silonuke", Fixed(0), Fixed(0), Fixed(0), Fixed(0), true, c.stock, c.level);
        int id = world.AddWorldObject(unit);
        int before = world.m_messages.Size();
        // Only a too-early refusal on the local player's unit adds a world message, of type 5 and
        // naming the object. Spent stock refuses silently.
        EXPECT_EQ(unit->CanAction(), c.expected) << c.name;
        ASSERT_EQ(world.m_messages.Size(), before + (c.message ? 1 : 0)) << c.name;
        if (c.message) {
            WorldMessage *message = world.m_messages.GetData(before);
            EXPECT_STREQ(message->m_message, "NOT BEFORE KORVEX 1");
            EXPECT_EQ(message->m_objectId, id);
            EXPECT_EQ(message->m_messageType, 5);
        }
    }
    // Nothing goes to the interface's own message list.
    EXPECT_TRUE(h.m_interface.m_messages.empty());
}

TEST(WorldObjectRules, ActionCostsStockAndNukesOnlyWhileUsingThem)
{
    WorldHarness h;
    struct Case { int stock; bool usingNukes; int expectedStock; int expectedSupply; };
    const Case cases[] = {
        { 2, true, 1, 2 },
        { -1, true, -1, 2 },       // unlimited stays unlimited
        { 2, false, 1, 3 },        // guns leave the nukes alone
    };
    for (const Case &c : cases) {
        TestUnit unit;
        unit.AddState("state_test", Fixed(0), Fixed(9), Fixed(0), Fixed(0), true, c.stock, 5);
        unit.m_nukeSupply = 3;
        unit.m_usingNukes = c.usingNukes;
        // The base Action is called directly, so nothing is recorded. Each action takes one use
        // unless the stock is -1, takes a nuke only when UsingNukes is true, and sets the state
        // timer to the reload time of 9.
        unit.WorldObject::Action(-1, Fixed(0), Fixed(0));
        EXPECT_EQ(unit.m_states.GetData(0)->m_numTimesPermitted, c.expectedStock);
        EXPECT_EQ(unit.m_nukeSupply, c.expectedSupply);
        EXPECT_EQ(unit.m_stateTimer, Fixed(9));
    }
}

TEST(WorldObjectRules, QueueHoldsAtMost256OrdersAndKeepsTheOldest)
{
    // Orders come from the network: a flood must not grow the queue.
    WorldObject unit;
    // Of the 300 orders sent, only the first WORLD_OBJECT_MAX_QUEUED_ORDERS (256) are kept, and
    // the later ones are dropped.
    for (int target = 0; target < 300; ++target) QueueOrder(unit, target);
    ASSERT_EQ(unit.m_actionQueue.Size(), WORLD_OBJECT_MAX_QUEUED_ORDERS);
    EXPECT_EQ(unit.m_actionQueue.GetData(0)->m_targetObjectId, 0);
    EXPECT_EQ(unit.m_actionQueue.GetData(255)->m_targetObjectId, 255);
}

TEST(WorldObjectRules, CeasefireDropsTargetAndOrdersAgainstThatTeamOnly)
{
    WorldHarness h;
    World &world = *h.m_world;
    auto place = [&](int teamId) {
        WorldObject *object = new WorldObject();
        object->SetType(TypeSilo);
        object->SetTeamId(teamId);
        return world.AddWorldObject(object);
    };
    const int ofTeam1 = place(1);
    const int ofTeam2 = place(2);
    City city("PARIS");
    city.SetTeamId(1);
    world.m_cities.PutDataAtEnd(&city);

    TestUnit unit;
    unit.SetTargetObjectId(ofTeam2);
    // A ceasefire with team 1 leaves a target of team 2 alone.
    unit.Ceasefire(1);
    EXPECT_EQ(unit.GetTargetObjectId(), ofTeam2);

    unit.SetTargetObjectId(ofTeam1);
    // Orders against team 1's object and against 100000 are dropped. The empty target (-1), team
    // 2's object and the unknown id 999 stay, in their original order.
    for (int target : { ofTeam1, -1, ofTeam2, 100000, 999 }) QueueOrder(unit, target);
    unit.Ceasefire(1);
    EXPECT_EQ(unit.GetTargetObjectId(), -1);
    std::vector<int> left;
    for (int i = 0; i < unit.m_actionQueue.Size(); ++i) {
        left.push_back(unit.m_actionQueue.GetData(i)->m_targetObjectId);
    }
    EXPECT_EQ(left, (std::vector<int>{ -1, ofTeam2, 999 }));
    world.m_cities.Empty();
}

TEST(WorldObjectRules, PursueOrderSetsTheFleetOnASailingTarget)
{
    struct Case { const char *name; int targetType; bool pursue; int fleetId; bool expected; };
    const Case cases[] = {
        { "sub", TypeSub, true, 0, true },
        { "carrier", TypeCarrier, true, 0, true },
        { "aircraft fly", TypeFighter, true, 0, false },
        { "structures stand", TypeRadarStation, true, 0, false },
        { "no pursuit asked", TypeSub, false, 0, false },
        { "unit in no fleet", TypeSub, true, -1, false },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        World &world = *h.m_world;
        // Team 0 gets fleet 0, which is read back below.
        h.AddTeam(0, 0)->CreateFleet();
        h.AddTeam(1, 1);
        WorldObject *target = new WorldObject();
        target->SetType(c.targetType);
        target->SetTeamId(1);
        target->m_fleetId = 3;
        int targetId = world.AddWorldObject(target);

        TestUnit ship(TypeBattleShip, 0);
        ship.AddState("state_test", Fixed(0), Fixed(0), Fixed(0), Fixed(0), true, -1, 5);
        ship.m_fleetId = c.fleetId;
        // Update carries out the order. Only for a sub or carrier target, with pursuit asked and a
        // unit in a fleet, does it point that fleet at the target's team 1 and fleet 3.
        QueueOrder(ship, targetId, c.pursue);
        ship.Update();
        ASSERT_EQ(ship.m_actionTargets, std::vector<int>{ targetId }) << c.name;

        Fleet *fleet = world.GetTeam(0)->GetFleet(0);
        EXPECT_EQ(fleet->m_pursueTarget, c.expected) << c.name;
        // Without pursuit, the fleet's target team and target fleet stay -1.
        EXPECT_EQ(fleet->m_targetTeam, c.expected ? 1 : -1) << c.name;
        EXPECT_EQ(fleet->m_targetFleet, c.expected ? 3 : -1) << c.name;
    }
}

TEST(WorldObjectRules, SightingsAreCopiedOnlyForTeamsThatSeeTheObject)
{
    WorldHarness h;
    h.AddTeam(0, 0);
    h.AddTeam(4, 1);
    TestUnit unit;
    unit.AddState("state_test", Fixed(0), Fixed(0), Fixed(0), Fixed(0), false, -1, 5);
    unit.SetPosition(Fixed(12), Fixed(-3));
    unit.m_vel = Vector3<Fixed>(Fixed(1), Fixed(2), Fixed(0));
    // Only team 4 sees the unit on this tick.
    unit.m_visible[4] = true;
    unit.Update();

    EXPECT_EQ(unit.m_lastKnownPosition[4].x, Fixed(12));
    EXPECT_EQ(unit.m_lastKnownPosition[4].y, Fixed(-3));
    EXPECT_EQ(unit.m_lastKnownVelocity[4].y, Fixed(2));
    // The seeing team's sighting time is set to 50, while team 0's record keeps its zeros.
    EXPECT_EQ(unit.m_lastSeenTime[4], Fixed(50));
    EXPECT_EQ(unit.m_lastSeenTime[0], Fixed(0));
    EXPECT_EQ(unit.m_lastKnownPosition[0].x, Fixed(0));
}

TEST(WorldObjectRules, FixedPatternsPrintLeastSignificantDigitFirst)
{
    struct Case { double value; const char *expected; };
    const Case cases[] = {
        { 0.0, "0000000000000000" },
        { 1.0, "0000000000000ff3" },         // 0x3ff0000000000000
        { -2.0, "000000000000000c" },        // 0xc000000000000000
        { 0.1, "0999999999999bf3" },         // 0x3fb999999999999a, low bits cleared
    };
    for (const Case &c : cases) {
        char text[FIXED_HEX_STRING_SIZE];
        // The hex digits of the value's bit pattern are written lowest first, so the text reads
        // reversed.
        FixedToHexString(text, Fixed(c.value));
        EXPECT_STREQ(text, c.expected) << c.value;
    }
}

TEST(WorldObjectRules, LogStateGoldenLineUsesTheFixedTypeName)
{
    // The harness translates the type name ("Radar Station"); the log keeps
    // the fixed one so that peers with different languages agree.
    WorldHarness h;
    h.AddTeam(0, 0);
    h.AddTeam(1, 1);
    // Every fixed-point field in the log is printed with FixedToHexString, so the expected text
    // compares the values bit for bit.
    WorldObject radar;
    radar.SetType(TypeRadarStation);
    radar.SetTeamId(1);
    radar.m_objectId = 7;
    radar.SetPosition(Fixed(1.5), Fixed(-2));
    radar.SetTargetObjectId(12);
    radar.m_stateTimer = Fixed(5);
    radar.m_aiTimer = Fixed(1);
    radar.m_visible[1] = true;
    radar.m_seen[1] = true;
    radar.m_lastKnownPosition[1] = Vector3<Fixed>(Fixed(1.5), Fixed(-2), Fixed(0));
    radar.m_lastSeenTime[1] = Fixed(50);

    // The type name is right-aligned in ten characters. One tab-indented line then follows for
    // each team in the harness, team 0 first, holding that team's sighting record.
    const char *expected =
        "obj[7] [     radar] team[1] fleet[-1] long[0000000000008ff3] lat[000000000000000c] "
        "velX[0000000000000000] velY[0000000000000000] state[0] target[12] life[1] "
        "timer[0000000000004104] retarget[0000000000000000] ai[0000000000000ff3]"
        "\n\tTeam 0 visible[0] seen[0] pos[0000000000000000 0000000000000000] "
        "vel[0000000000000000 0000000000000000] seen[0000000000000000] state[0]"
        "\n\tTeam 1 visible[1] seen[1] pos[0000000000008ff3 000000000000000c] "
        "vel[0000000000000000 0000000000000000] seen[0000000000009404] state[0]";
    EXPECT_STREQ(radar.LogState(), expected);
}

}  // namespace
