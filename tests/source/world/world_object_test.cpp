#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "math/random_number.h"
#include "world/city.h"
#include "world/world_message.h"
#include "world/world_object.h"
#include "world_harness.h"

namespace {

TEST(WorldObject, CreateObjectMakesOnlyKnownTypes)
{
    WorldHarness h;
    const int noObject[] = { -1, TypeInvalid, TypeSaucer, NumObjectTypes, 99 };
    for (int type : noObject) {
        std::unique_ptr<WorldObject> object(WorldObject::CreateObject(type));
        EXPECT_EQ(object, nullptr) << "type " << type;
    }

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
    for (const Case &c : cases) {
        EXPECT_STREQ(WorldObject::GetTypeName(c.type), c.typeName) << "type " << c.type;
        EXPECT_STREQ(WorldObject::GetName(c.type), c.name) << "type " << c.type;
    }
}

TEST(WorldObject, OnlyNukesShipsAndAircraftCountAsMoving)
{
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

TEST(WorldObject, UnlimitedActionRangeIsNeverScaled)
{
    const int scales[] = { 50, 75, 100, 200 };
    for (int worldScale : scales) {
        WorldHarness h;
        h.m_game->SetOptionValue("WorldScale", worldScale);
        WorldObject object;
        object.AddState("state_nuke", Fixed(120), Fixed(120), Fixed(10), UnlimitedActionRange(), true, 10, 1);
        object.AddState("state_guns", Fixed(340), Fixed(20), Fixed(10), Fixed(30), true, -1, 5);

        Fixed unlimited = object.m_states.GetData(0)->m_actionRange;
        EXPECT_EQ(unlimited.Bits(), UnlimitedActionRange().Bits()) << "WorldScale " << worldScale;
        EXPECT_TRUE(unlimited.IsFinite()) << "WorldScale " << worldScale;
        // The other side of the world is within reach.
        EXPECT_GT(unlimited, Fixed(360)) << "WorldScale " << worldScale;
        EXPECT_TRUE(unlimited - Fixed(360) > Fixed(0)) << "WorldScale " << worldScale;
        // A limited range still follows the scale.
        EXPECT_EQ(object.m_states.GetData(1)->m_actionRange, Fixed(30) / h.m_world->GetUnitScaleFactor())
            << "WorldScale " << worldScale;
    }
    EXPECT_EQ(UnlimitedActionRange().DoubleValue(), 1.7976931348623127e308);
}

TEST(WorldObject, NewObjectsAndMapMessagesCarryNoStrikeRecord)
{
    WorldHarness h;
    WorldObject object;
    City city("OSLO");
    EXPECT_EQ(object.m_lastHitByTeamId, -1);
    EXPECT_EQ(city.m_lastHitByTeamId, -1);

    h.m_world->AddWorldMessage(Fixed(10), Fixed(60), 0, "hit", MessageTypeCityHit, false);
    ASSERT_EQ(h.m_world->m_messages.Size(), 1);
    EXPECT_EQ(h.m_world->m_messages.GetData(0)->m_deaths, 0);
    EXPECT_EQ(WorldMessage().m_deaths, 0);
}

TEST(WorldObject, ClearLastActionDropsTheNewestOrder)
{
    WorldObject object;
    object.ClearLastAction();   // nothing queued: nothing happens
    for (int target = 10; target < 13; ++target) {
        ActionOrder *order = new ActionOrder();
        order->m_targetObjectId = target;
        object.m_actionQueue.PutDataAtEnd(order);
    }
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
    uint32_t next = SyncRandom();
    SyncRandomSeed(99);
    EXPECT_EQ(SyncRandom(), next);

    WorldObject a, b;
    a.SetType(TypeSilo);
    b.SetType(TypeSilo);
    SyncRandomSeed(7);
    a.InitialiseTimers();
    SyncRandomSeed(7);
    b.InitialiseTimers();
    EXPECT_EQ(a.m_aiTimer.Bits(), b.m_aiTimer.Bits());
    EXPECT_TRUE(a.m_aiTimer >= Fixed(0) && a.m_aiTimer <= a.m_aiSleepTimer);
}

}  // namespace
