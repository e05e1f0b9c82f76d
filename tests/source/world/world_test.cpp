#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_option.h"
#include "math/random_number.h"
#include "world/chat_message.h"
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

std::vector<int> IdsOfTheWalk(World &world)
{
    std::vector<int> ids;
    for (WorldObject *object : world.ObjectsInSlotOrder()) ids.push_back(object->m_objectId);
    return ids;
}

TEST(World, ObjectWalkGoesInSlotOrderNotIdOrder)
{
    WorldHarness h;
    World &world = *h.m_world;
    for (int i = 0; i < 4; ++i) world.AddWorldObject(NewObject(TypeSilo, -1));   // ids 1..4 in slots 0..3
    world.RemoveWorldObject(1);
    world.RemoveWorldObject(0);
    world.AddWorldObject(NewObject(TypeSilo, -1));    // id 5 takes slot 0, the last freed
    EXPECT_EQ(IdsOfTheWalk(world), (std::vector<int>{ 5, 3, 4 }));

    // The tick removes what it visits and rules add objects as they go: an
    // object that lands after the current slot is visited in the same walk,
    // one that reuses an earlier slot waits for the next.
    std::vector<int> visited;
    WorldObjectSlotWalk walk = world.ObjectsInSlotOrder();
    const auto end = walk.end();          // taken once, as a range-for does
    for (auto it = walk.begin(); it != end; ++it) {
        WorldObject *object = *it;
        visited.push_back(object->m_objectId);
        if (object->m_objectId == 3) {
            world.RemoveWorldObject(it.Slot());
            world.AddWorldObject(NewObject(TypeSilo, -1));   // id 6 into slot 2, just freed
            world.AddWorldObject(NewObject(TypeSilo, -1));   // id 7 into slot 1
            world.AddWorldObject(NewObject(TypeSilo, -1));   // id 8 into a new slot 4
        }
    }
    EXPECT_EQ(visited, (std::vector<int>{ 5, 3, 4, 8 }));
    EXPECT_EQ(IdsOfTheWalk(world), (std::vector<int>{ 5, 7, 6, 4, 8 }));

    World empty;
    EXPECT_TRUE(IdsOfTheWalk(empty).empty());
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
        { 0, 0, 5 },                // the same second of an earlier day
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

// The memo keeps answers by team id + 1: ids at either end of the range,
// ids past it and teams that do not exist must all get IsFriend's answer,
// the first time and when asked again.
TEST(World, FriendMemoGivesIsFriendsAnswerForEveryId)
{
    WorldHarness h;
    World &world = *h.m_world;
    Team *a = h.AddTeam(0, 0);
    h.AddTeam(1, 1);
    Team *c = h.AddTeam(2, 2);
    Team *d = h.AddTeam(6, 6);
    c->m_allianceId = a->m_allianceId;
    d->m_allianceId = a->m_allianceId;

    const int asking[] = { 0, 1, 6, 3, -1, WORLD_EVENT_TEAM_ID };
    const int others[] = { -2, -1, 0, 1, 2, 3, 6, 7, WORLD_EVENT_TEAM_ID, 1000 };
    for (int team : asking) {
        FriendMemo memo(&world, team);
        for (int pass = 0; pass < 2; ++pass) {
            for (int other : others) {
                EXPECT_EQ(memo.IsFriend(other), world.IsFriend(other, team))
                    << "team " << team << " other " << other << " pass " << pass;
            }
        }
    }
}

// One walk must pick, for each territory, the first team in list order that
// holds it, as GetTerritoryOwner does: also when two teams hold the same
// territory, when the holder's id is -1, and past ids nobody may hold.
TEST(World, TerritoryOwnersFromOneWalkMatchEachOwner)
{
    struct Case
    {
        const char *name;
        std::vector<std::vector<int>> held;   // per team (ids 0, 1, 2), in list order
        int firstTeamId;
    };
    const Case cases[] = {
        { "none held", { {}, {}, {} }, 0 },
        { "one each", { { 0 }, { 1 }, { 2 } }, 0 },
        { "shared, earlier team wins", { { 3, 1 }, { 1, 4 }, { 4, 3 } }, 0 },
        { "first holder has id -1", { { 2, 5 }, { 5 }, { 2 } }, -1 },
        { "ids outside the territories", { { -1, 6, 99 }, { 0, 6 }, { 5, -3 } }, 0 },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        World &world = *h.m_world;
        for (int t = 0; t < 3; ++t) {
            Team *team = h.AddTeam(t, t);
            team->m_territories.Empty();
            for (int territory : c.held[t]) team->m_territories.PutDataAtEnd(territory);
        }
        world.m_teams.GetData(0)->m_teamId = c.firstTeamId;

        int owners[WORLD_NUM_TERRITORIES];
        world.GetTerritoryOwners(owners);
        for (int j = 0; j < WORLD_NUM_TERRITORIES; ++j) {
            EXPECT_EQ(owners[j], world.GetTerritoryOwner(j)) << c.name << " territory " << j;
        }
    }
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

TEST(World, TimeScaleSetterKeepsTheWholePart)
{
    WorldHarness h;
    struct Case { double value; int stored; };
    const Case cases[] = { { 20, 20 }, { 5.9, 5 }, { 0.5, 0 }, { 0, 0 }, { -1.5, -1 } };
    for (const Case &c : cases) {
        h.m_world->SetTimeScaleFactor(Fixed(c.value));
        EXPECT_EQ(h.m_world->m_timeScaleFactor, c.stored) << c.value;
    }
    h.m_world->SetTimeScaleFactor(Fixed(10));
    EXPECT_EQ(h.m_world->GetTimeScaleFactor(), Fixed(10));
}

// A float as its bit pattern: the boards hold single-precision positions.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Everything of a world and its rules that every peer must agree on, as
// text.
std::string Snapshot(World &world, Game &game)
{
    std::ostringstream out;
    for (int i = 0; i < 625; ++i) out << SyncRandomGetState(i) << ' ';
    out << '\n';
    for (int i = 0; i < game.m_options.Size(); ++i) {
        GameOption *option = game.m_options.GetData(i);
        out << "option " << option->m_name << ' ' << option->m_currentValue << " '"
            << option->m_currentString << "'\n";
    }
    out << "next id " << world.m_nextObjectId << " clock " << world.m_theDate.m_days << ' '
        << world.m_theDate.m_seconds.Bits() << " speed " << world.m_timeScaleFactor << '\n';
    for (int i = 0; i < world.m_teams.Size(); ++i) {
        Team *team = world.m_teams.GetData(i);
        out << "team " << team->m_teamId << ' ' << team->m_type << ' ' << team->m_clientId << ' '
            << team->m_allianceId << ' ' << team->m_name << ' ' << team->m_aiActionTimer.Bits() << ' '
            << team->m_aiAssaultTimer.Bits() << ' ' << team->m_desiredGameSpeed << ' '
            << team->m_readyToStart << ' ' << team->m_enemyKills << ' ' << team->m_friendlyDeaths << ' '
            << team->m_collateralDamage << " territories";
        for (int t = 0; t < team->m_territories.Size(); ++t) out << ' ' << team->m_territories.GetData(t);
        out << " units";
        for (int type = 0; type < NumObjectTypes; ++type) out << ' ' << team->m_unitsInPlay[type];
        out << " cease-fire";
        for (int t = 0; t < WORLD_MAX_TEAMS; ++t) out << ' ' << team->m_ceaseFire[t];
        out << '\n';
    }
    WorldObjectSlotWalk walk = world.ObjectsInSlotOrder();
    for (auto it = walk.begin(); it != walk.end(); ++it) {
        WorldObject *object = *it;
        out << "object " << it.Slot() << ' ' << object->m_objectId << ' ' << object->m_type << ' '
            << object->m_teamId << ' ' << object->m_aiTimer.Bits() << '\n';
    }
    for (int i = 0; i < world.m_votingSystem.GetNumVotes(); ++i) {
        Vote *vote = world.m_votingSystem.LookupVote(i);
        if (vote) {
            out << "vote " << i << ' ' << vote->m_createTeamId << ' ' << vote->m_voteType << ' '
                << vote->m_voteData << ' ' << vote->m_result << ' ' << vote->m_yesVotes << '\n';
        }
    }
    for (int i = 0; i < world.m_chat.Size(); ++i) {
        ChatMessage *line = world.m_chat.GetData(i);
        out << "chat " << line->m_fromTeamId << ' ' << line->m_channel << ' ' << line->m_messageId << ' '
            << line->m_spectator << ' ' << line->m_senderName << ": " << line->m_text << '\n';
    }
    for (int t = 0; t < WORLD_MAX_TEAMS; ++t) {
        for (const WhiteBoardPoint &point : world.m_whiteBoards[t].GetLines()) {
            out << "board " << t << ' ' << point.m_pointId << ' ' << point.m_startsLine << ' '
                << FloatBits(point.m_longitude) << ' ' << FloatBits(point.m_latitude) << '\n';
        }
    }
    return out.str();
}

// 64-bit FNV-1a.
uint64_t Digest(const std::string &text)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string PlayScript(WorldHarness &h)
{
    h.NewWorld();
    h.m_game->ResetOptions();
    World &world = *h.m_world;
    SyncRandomSeed(4711);
    world.AddTeam(0, TypeLocalPlayer, 0);
    world.AddTeam(1, TypeAI, 0);
    world.AddTeam(2, TypeRemotePlayer, 1);
    world.AddTeam(3, TypeRemotePlayer, 2);
    world.GetTeam(3)->m_allianceId = world.GetTeam(2)->m_allianceId;
    h.m_game->ApplyOptionValue(h.m_game->GetOptionIndex("TerritoriesPerTeam"), 1);
    h.m_game->ApplyOptionValue(h.m_game->GetOptionIndex("CityPopulations"), 2);
    h.m_game->ApplyOptionText(h.m_game->GetOptionIndex("ServerName"), "Friday Night");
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

    world.m_votingSystem.RegisterNewVote(3, VoteTypeLeaveAlliance, 3);
    world.m_votingSystem.RegisterNewVote(0, VoteTypeJoinAlliance, world.GetTeam(2)->m_allianceId);
    world.m_votingSystem.CastVote(2, 1, VoteYes);
    for (int tick = 0; tick < 10; ++tick) world.m_votingSystem.Update();

    world.AddChatMessage(0, ChatChannelPublic, "good luck", 1, false);
    world.AddChatMessage(2, ChatChannelAlliance, "north first", 1, false);
    world.AddChatMessage(-1, ChatChannelPublic, "the world speaks", -1, false);
    WhiteBoard &board = world.m_whiteBoards[2];
    board.ApplyAction(WhiteBoardStartLine, 0, 10.0f, 20.0f, 0.0f, 0.0f);
    board.ApplyAction(WhiteBoardAddPoint, WHITEBOARD_POINT_ID_STEP, 30.0f, 20.0f, 0.0f, 0.0f);
    board.ApplyAction(WhiteBoardAddPoint, 2 * WHITEBOARD_POINT_ID_STEP, 30.0f, -5.5f, 0.0f, 0.0f);
    board.ApplyAction(WhiteBoardErase, 0, 20.0f, 10.0f, 20.0f, 30.0f);
    world.m_whiteBoards[0].ApplyAction(WhiteBoardStartLine, 7, -100.25f, 45.0f, 0.0f, 0.0f);
    return Snapshot(world, *h.m_game);
}

TEST(World, SameSeedAndOperationsGiveIdenticalWorlds)
{
    WorldHarness h;
    std::string first = PlayScript(h);
    std::string second = PlayScript(h);
    EXPECT_EQ(first, second);

    // The script really draws: the stream moved on from its seed.
    SyncRandomSeed(4711);
    std::string seeded = Snapshot(*h.m_world, *h.m_game);
    EXPECT_NE(first.substr(0, first.find('\n')), seeded.substr(0, seeded.find('\n')));

    // Two runs in one process agree even when both draw in a new order, so
    // the result is pinned too: peers and recordings of an older build must
    // come out the same. A change here is a change of the game's lock-step
    // behaviour (the order or number of draws, ids, slots, votes, options,
    // chat or boards); make it only on purpose, and then pin the new value.
    EXPECT_EQ(Digest(first), 0x9f03a9de3ee181e9ull) << first;
}

}  // namespace
