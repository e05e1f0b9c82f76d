#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "math/random_number.h"
#include "world/city.h"
#include "world/team.h"
#include "world/voting_system.h"
#include "world/world_object.h"
#include "world_harness.h"

namespace {

WorldObject *NewObject(int type, int teamId)
{
    WorldObject *object = new WorldObject();
    object->SetType(type);
    object->SetTeamId(teamId);
    return object;
}

int SlotOf(World &world, WorldObject *object)
{
    for (int i = 0; i < world.m_objects.Size(); ++i) {
        if (world.m_objects.ValidIndex(i) && world.m_objects.GetData(i) == object) return i;
    }
    return -1;
}

TEST(World, ReusedSlotKeepsANewId)
{
    WorldHarness h;
    World &world = *h.m_world;

    WorldObject *first = NewObject(TypeSilo, -1);
    WorldObject *second = NewObject(TypeSilo, -1);
    EXPECT_EQ(world.AddWorldObject(first), 1);
    EXPECT_EQ(world.AddWorldObject(second), 2);
    int firstSlot = SlotOf(world, first);

    world.RemoveWorldObject(firstSlot);
    WorldObject *third = NewObject(TypeRadarStation, -1);
    EXPECT_EQ(world.AddWorldObject(third), 3);
    EXPECT_EQ(third->m_objectId, 3);
    EXPECT_EQ(SlotOf(world, third), firstSlot);

    EXPECT_EQ(world.GetWorldObject(1), nullptr);
    EXPECT_EQ(world.GetWorldObject(2), second);
    EXPECT_EQ(world.GetWorldObject(3), third);
}

TEST(World, SlotFreedBehindTheWorldsBackFindsNothingByTheOldId)
{
    // The tick frees slots in place; a lookup must never hand out the newer
    // object that took the slot under the old id.
    WorldHarness h;
    World &world = *h.m_world;
    WorldObject *first = NewObject(TypeSilo, -1);
    world.AddWorldObject(first);
    int slot = SlotOf(world, first);
    world.m_objects.RemoveData(slot);
    delete first;

    WorldObject *next = NewObject(TypeSilo, -1);
    world.AddWorldObject(next);
    ASSERT_EQ(SlotOf(world, next), slot);
    EXPECT_EQ(world.GetWorldObject(1), nullptr);
    EXPECT_EQ(world.GetWorldObject(2), next);
}

TEST(World, LookupsOfMissingCityAndNoneIds)
{
    WorldHarness h;
    World &world = *h.m_world;
    City london("LONDON");
    City paris("PARIS");
    world.m_cities.PutDataAtEnd(&london);
    world.m_cities.PutDataAtEnd(&paris);
    WorldObject *object = NewObject(TypeSilo, -1);
    world.AddWorldObject(object);

    struct Case { int id; WorldObject *expected; };
    const Case cases[] = {
        { 1, object },
        { 2, nullptr },             // never handed out
        { 0, nullptr },
        { -1, nullptr },
        { -5, nullptr },
        { 99999, nullptr },
        { 100000, &london },
        { 100001, &paris },
        { 100002, nullptr },        // one past the last city
    };
    for (const Case &c : cases) {
        EXPECT_EQ(world.GetWorldObject(c.id), c.expected) << "id " << c.id;
    }
    world.m_cities.Empty();
}

TEST(World, LiveCountsFollowTheTeamAndOnlyARunningGame)
{
    WorldHarness h;
    World &world = *h.m_world;
    Team *team = h.AddTeam(0, 0);

    WorldObject *counted = NewObject(TypeSilo, 0);
    WorldObject *teamless = NewObject(TypeSilo, 5);
    world.AddWorldObject(counted);
    EXPECT_EQ(world.AddWorldObject(teamless), 2);
    EXPECT_EQ(team->m_unitsInPlay[TypeSilo], 1);

    // Outside a running game the destructor leaves the count alone.
    world.RemoveWorldObject(SlotOf(world, counted));
    EXPECT_EQ(team->m_unitsInPlay[TypeSilo], 1);

    h.m_app.m_gameRunning = true;
    WorldObject *another = NewObject(TypeSilo, 0);
    world.AddWorldObject(another);
    EXPECT_EQ(team->m_unitsInPlay[TypeSilo], 2);
    world.RemoveWorldObject(SlotOf(world, another));
    EXPECT_EQ(team->m_unitsInPlay[TypeSilo], 1);
}

TEST(World, ObjectIdsJumpOverTheCityIds)
{
    WorldHarness h;
    World &world = *h.m_world;
    City london("LONDON");
    world.m_cities.PutDataAtEnd(&london);

    world.m_nextObjectId = 99998;
    WorldObject *last = NewObject(TypeSilo, -1);
    WorldObject *first = NewObject(TypeSilo, -1);
    EXPECT_EQ(world.AddWorldObject(last), 99999);
    EXPECT_EQ(world.AddWorldObject(first), 200000);
    EXPECT_EQ(first->m_objectId, 200000);
    EXPECT_EQ(world.GenerateUniqueId(), 200001);

    EXPECT_EQ(world.GetWorldObject(99999), last);
    EXPECT_EQ(world.GetWorldObject(100000), &london);
    EXPECT_EQ(world.GetWorldObject(200000), first);
    EXPECT_EQ(world.GetWorldObject(200001), nullptr);   // an id without an object

    world.RemoveWorldObject(SlotOf(world, first));
    EXPECT_EQ(world.GetWorldObject(200000), nullptr);
    EXPECT_EQ(world.GetWorldObject(100000), &london);

    // GenerateUniqueId makes the same jump.
    world.m_nextObjectId = 99999;
    EXPECT_EQ(world.GenerateUniqueId(), 200000);
    world.m_cities.Empty();
}

TEST(World, OnlyTheCityRangeNamesCities)
{
    struct Case { int id; bool city; };
    const Case cases[] = {
        { -1, false }, { 0, false }, { 99999, false }, { 100000, true },
        { 199999, true }, { 200000, false }, { 2000000, false },
    };
    for (const Case &c : cases) EXPECT_EQ(World::IsCityId(c.id), c.city) << "id " << c.id;
}

TEST(World, DeletingWhatWasNeverCountedLeavesTheCountsAlone)
{
    // Gunfire, route previews and cities never pass through AddWorldObject;
    // deleting them during a game must not lower a count they never raised.
    WorldHarness h;
    World &world = *h.m_world;
    h.m_app.m_gameRunning = true;
    Team *team = h.AddTeam(0, 0);

    struct Case { const char *name; int type; };
    const Case cases[] = {
        { "shell", TypeInvalid },
        { "preview", TypeBattleShip },
        { "city", TypeCity },
    };
    for (const Case &c : cases) {
        delete NewObject(c.type, 0);
        EXPECT_EQ(team->m_unitsInPlay[c.type], 0) << c.name;
    }

    // Added while its team did not exist yet: never counted either.
    WorldObject *early = NewObject(TypeSilo, 1);
    world.AddWorldObject(early);
    Team *late = h.AddTeam(1, 1);
    world.RemoveWorldObject(SlotOf(world, early));
    EXPECT_EQ(late->m_unitsInPlay[TypeSilo], 0);

    // What was counted is taken off again.
    WorldObject *counted = NewObject(TypeSilo, 0);
    world.AddWorldObject(counted);
    EXPECT_EQ(team->m_unitsInPlay[TypeSilo], 1);
    world.RemoveWorldObject(SlotOf(world, counted));
    EXPECT_EQ(team->m_unitsInPlay[TypeSilo], 0);
}

TEST(World, AlertLevelFollowsTheGameClock)
{
    WorldHarness h;
    World &world = *h.m_world;

    struct Case { int days; int seconds; int level; };
    const Case cases[] = {
        { 0, 0, 5 },
        { 0, 5 * 60 + 59, 5 },
        { 0, 6 * 60, 4 },
        { 0, 11 * 60 + 59, 4 },
        { 0, 12 * 60, 3 },
        { 0, 19 * 60 + 59, 3 },
        { 0, 20 * 60, 2 },
        { 0, 29 * 60 + 59, 2 },
        { 0, 30 * 60, 1 },
        { 0, 59 * 60 + 59, 1 },
        { 0, 3600, 1 },             // an hour in: minutes start again at 0
        { 0, 3600 + 60, 1 },
        { 1, 0, 1 },
    };
    for (const Case &c : cases) {
        world.m_theDate.m_days = c.days;
        world.m_theDate.m_seconds = Fixed(c.seconds);
        EXPECT_EQ(world.GetAlertLevel(), c.level) << "day " << c.days << " second " << c.seconds;
    }

    // The display table names the same schedule: level L begins at its
    // minute, the minute before still shows the level above.
    world.m_theDate.m_days = 0;
    for (int level = 1; level <= 4; ++level) {
        int minute = world.m_alertLevelStartMinute[level];
        world.m_theDate.m_seconds = Fixed(minute * 60);
        EXPECT_EQ(world.GetAlertLevel(), level) << "minute " << minute;
        world.m_theDate.m_seconds = Fixed(minute * 60 - 1);
        EXPECT_EQ(world.GetAlertLevel(), level + 1) << "before minute " << minute;
    }
}

TEST(Date, TextShowsHoursMinutesAndSeconds)
{
    Date date;
    date.AdvanceTime(Fixed(3725));
    EXPECT_STREQ(date.GetTheDate(), "01:02.05");
    EXPECT_EQ(date.GetHours(), 1);
    EXPECT_EQ(date.GetMinutes(), 2);
    EXPECT_EQ(date.GetSeconds(), 5);
}

TEST(Date, StepPastMidnightStartsTheNextDayAtZero)
{
    Date date;
    date.AdvanceTime(Fixed(86390));
    date.AdvanceTime(Fixed(25));
    EXPECT_EQ(date.GetDays(), 1);
    EXPECT_EQ(date.m_seconds, Fixed(0));
    EXPECT_STREQ(date.GetTheDate(), "00:00.00");

    date.ResetTime();
    EXPECT_EQ(date.GetDays(), 0);
}

TEST(World, FriendsShareAnAlliance)
{
    WorldHarness h;
    World &world = *h.m_world;
    Team *a = h.AddTeam(0, 0);
    Team *b = h.AddTeam(1, 1);
    h.AddTeam(2, 2);
    b->m_allianceId = a->m_allianceId;

    EXPECT_TRUE(world.IsFriend(0, 0));
    EXPECT_TRUE(world.IsFriend(0, 1));
    EXPECT_FALSE(world.IsFriend(0, 2));
    EXPECT_FALSE(world.IsFriend(4, 4));    // no such team
    EXPECT_FALSE(world.IsFriend(0, -1));
}

TEST(World, TimeScaleStopsOnceTheGameIsOver)
{
    WorldHarness h;
    h.m_world->m_timeScaleFactor = 10;
    EXPECT_EQ(h.m_world->GetTimeScaleFactor(), Fixed(10));
    h.m_game->m_winner = 2;
    EXPECT_EQ(h.m_world->GetTimeScaleFactor(), Fixed(0));
    EXPECT_EQ(h.m_world->m_timeScaleFactor, 10);
}

// Everything of a world that every peer must agree on, as text.
std::string Snapshot(World &world)
{
    std::ostringstream out;
    for (int i = 0; i < 625; ++i) out << SyncRandomGetState(i) << ' ';
    out << '\n';
    for (int i = 0; i < world.m_teams.Size(); ++i) {
        Team *team = world.m_teams.GetData(i);
        out << "team " << team->m_teamId << ' ' << team->m_type << ' ' << team->m_clientId << ' '
            << team->m_allianceId << ' ' << team->m_name << ' ' << team->m_aiActionTimer.Bits() << ' '
            << team->m_aiAssaultTimer.Bits() << ' ' << team->m_desiredGameSpeed << " territories";
        for (int t = 0; t < team->m_territories.Size(); ++t) out << ' ' << team->m_territories.GetData(t);
        out << " units";
        for (int type = 0; type < NumObjectTypes; ++type) out << ' ' << team->m_unitsInPlay[type];
        out << '\n';
    }
    for (int i = 0; i < world.m_objects.Size(); ++i) {
        if (!world.m_objects.ValidIndex(i)) continue;
        WorldObject *object = world.m_objects.GetData(i);
        out << "object " << i << ' ' << object->m_objectId << ' ' << object->m_type << ' '
            << object->m_teamId << ' ' << object->m_aiTimer.Bits() << '\n';
    }
    for (int i = 0; i < world.m_votingSystem.m_votes.Size(); ++i) {
        Vote *vote = world.m_votingSystem.LookupVote(i);
        if (vote) out << "vote " << i << ' ' << vote->m_result << '\n';
    }
    return out.str();
}

std::string PlayScript(WorldHarness &h)
{
    h.NewWorld();
    World &world = *h.m_world;
    SyncRandomSeed(4711);
    world.AddTeam(0, TypeLocalPlayer, 0);
    world.AddTeam(1, TypeAI, 0);
    world.AddTeam(2, TypeRemotePlayer, 1);
    h.m_game->SetOptionValue("TerritoriesPerTeam", 2);
    for (int i = 0; i < world.m_teams.Size(); ++i) world.m_teams.GetData(i)->AssignRandomTerritory();
    for (int i = 0; i < 6; ++i) {
        WorldObject *object = NewObject(TypeSilo, i % 3);
        object->InitialiseTimers();
        world.AddWorldObject(object);
    }
    world.RemoveWorldObject(2);
    WorldObject *late = NewObject(TypeRadarStation, 2);
    late->InitialiseTimers();
    world.AddWorldObject(late);
    world.m_votingSystem.RegisterNewVote(2, VoteTypeLeaveAlliance, 2);
    for (int tick = 0; tick < 10; ++tick) world.m_votingSystem.Update();
    return Snapshot(world);
}

TEST(World, SameSeedAndOperationsGiveIdenticalWorlds)
{
    WorldHarness h;
    std::string first = PlayScript(h);
    std::string second = PlayScript(h);
    EXPECT_EQ(first, second);
    // The script really draws: the stream moved on from its seed.
    SyncRandomSeed(4711);
    std::string seeded = Snapshot(*h.m_world);
    EXPECT_NE(first.substr(0, first.find('\n')), seeded.substr(0, seeded.find('\n')));
}

}  // namespace
