#include <gtest/gtest.h>

#include <vector>

#include "jorrel/key_ids.h"
#include "math/random_number.h"
#include "misc/preferences.h"
#include "world/world_access.h"
#include "world/world_message.h"
#include "world/world_object.h"
#include "world_harness.h"
#include "world_units.h"

namespace {

// Game time in seconds.
void SetClock(World &world, int seconds)
{
    world.m_theDate.ResetTime();
    world.m_theDate.AdvanceTime(Fixed(seconds));
}

// The stream's position, to tell whether a tick drew from it.
uint64_t StreamPosition()
{
    return SyncRandomGetState(SYNC_RANDOM_STATE_WORDS);
}

// A unit that finishes when told to and counts its updates.
class TickUnit : public WorldObject
{
public:
    explicit TickUnit(int teamId)
    {
        SetType(TypeSilo);
        SetTeamId(teamId);
    }
    bool Update() override
    {
        ++m_updates;
        return m_finish;
    }
    const char *LogState() override
    {
        ++m_logStates;
        return WorldObject::LogState();
    }

    int m_updates = 0;
    int m_logStates = 0;
    bool m_finish = false;
};

// A unit that writes down the world scale it is given inside each tick.
class ScaleReader : public TickUnit
{
public:
    ScaleReader() : TickUnit(0) { AddState("s", Fixed(0), Fixed(0), Fixed(5), Fixed(5), false, -1, 5); }
    bool Update() override
    {
        m_seen.push_back(TheWorld()->GetUnitScaleFactor().DoubleValue());
        return TickUnit::Update();
    }
    std::vector<double> m_seen;
};

}  // namespace

// The tick reads the world scale once; an option changed between two ticks
// is what the next tick and everything after the tick go by.
TEST(WorldTick, WorldScaleChangedBetweenTicksIsWhatTheNextTickReads)
{
    WorldHarness h;
    h.AddTeam(0, 1);
    ScaleReader *reader = new ScaleReader();
    h.m_world->AddWorldObject(reader);
    const int scales[] = { 100, 200, 50, 50, 100 };
    std::vector<double> expected;
    for (int scale : scales) {
        SCOPED_TRACE(scale);
        h.m_game->SetOptionValue("WorldScale", scale);
        const double factor = scale / 100.0;
        EXPECT_EQ(h.m_world->GetUnitScaleFactor().DoubleValue(), factor);
        h.m_world->Update();
        expected.push_back(factor);
        EXPECT_EQ(h.m_world->GetUnitScaleFactor().DoubleValue(), factor);
    }
    EXPECT_EQ(reader->m_seen, expected);
}

TEST(WorldTick, TimeScaleFollowsTheGameSpeedOption)
{
    struct Case {
        int gameSpeed;
        int clockSeconds;
        std::vector<std::pair<int, int>> teams;   // type, desired speed
        int expected;
    };
    const Case cases[] = {
        { 0, 0, { { TypeRemotePlayer, 5 }, { TypeRemotePlayer, 10 }, { TypeAI, 20 } }, 5 },
        { 0, 0, { { TypeAI, 20 }, { TypeAI, 20 } }, 20 },
        { 0, 0, { { TypeRemotePlayer, 10 }, { TypeAI, 1 } }, 10 },
        { 0, 0, { { TypeRemotePlayer, 0 } }, 0 },
        { 1, 0, { { TypeRemotePlayer, 20 } }, 1 },
        { 2, 0, {}, 5 },
        { 3, 0, {}, 10 },
        // Level 4 (minute 5) is before level 3: 10; from minute 12 on: 20.
        { 4, 5 * 60, {}, 10 },
        { 4, 12 * 60 + 1, {}, 20 },
        { 7, 0, {}, 20 },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        h.m_game->SetOptionValue("GameSpeed", c.gameSpeed);
        int id = 0;
        for (const auto &team : c.teams) {
            Team *t = h.AddTeam(id, 50 + id, team.first);
            ASSERT_TRUE(t->SetDesiredGameSpeed(team.second));
            ++id;
        }
        SetClock(*h.m_world, c.clockSeconds);
        h.m_world->Update();
        EXPECT_EQ(h.m_world->m_timeScaleFactor, c.expected)
            << "GameSpeed " << c.gameSpeed << " at " << c.clockSeconds << " s";
    }
}

TEST(WorldTick, DesiredSpeedRefusesAnythingButTheFiveSpeeds)
{
    WorldHarness h;
    Team *team = h.AddTeam(0, 1);
    const struct { int speed; bool accepted; } cases[] = {
        { 0, true }, { 1, true }, { 5, true }, { 10, true }, { 20, true },
        { -1, false }, { 2, false }, { 7, false }, { 21, false }, { 1000000, false },
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(team->SetDesiredGameSpeed(10));
        EXPECT_EQ(team->SetDesiredGameSpeed(c.speed), c.accepted) << c.speed;
        EXPECT_EQ(team->m_desiredGameSpeed, c.accepted ? c.speed : 10) << c.speed;
    }
}

TEST(WorldTick, ClockAdvancesByTheTimeScaleAndStandsOnceTheGameIsOver)
{
    WorldHarness h;
    h.m_game->SetOptionValue("GameSpeed", 3);
    for (int i = 0; i < 10; ++i) h.m_world->Update();
    // Ten ticks at speed 10: ten seconds, minus what 0.1 loses to rounding.
    EXPECT_EQ(h.m_world->m_theDate.GetSeconds(), 9);
    Fixed before = h.m_world->m_theDate.m_seconds;
    EXPECT_NEAR(before.DoubleValue(), 10.0, 1e-9);

    h.m_game->m_winner = 0;
    h.m_world->Update();
    EXPECT_EQ(h.m_world->m_theDate.m_seconds.Bits(), before.Bits());
    EXPECT_EQ(h.m_world->m_timeScaleFactor, 10);
    EXPECT_EQ(h.m_world->GetTimeScaleFactor().DoubleValue(), 0.0);
}

TEST(WorldTick, LevelsBeginATickAfterTheirMinute)
{
    // 0.1 is stored slightly low, so at speed 1 the 3600th tick leaves the
    // clock just short of six minutes.
    WorldHarness h;
    h.m_game->SetOptionValue("GameSpeed", 1);
    for (int i = 0; i < 3600; ++i) h.m_world->Update();
    EXPECT_EQ(h.m_world->GetAlertLevel(), 5);
    h.m_world->Update();
    EXPECT_EQ(h.m_world->GetAlertLevel(), 4);
}

TEST(WorldTick, SharingAndDefectionOptionsOverrideThePlayers)
{
    struct Case {
        int radarSharing;
        int permitDefection;
        // Flags of team 0 (human) and team 2 (computer) after the tick, for
        // team ids 0..3; team 1 is team 0's ally, team 2 is alone.
        bool sharing0[4];
        bool sharing2[4];
        bool ceaseFire0[4];
    };
    const Case cases[] = {
        // Nobody shares: the flag the player set is wiped.
        { 0, 1, { false, false, false, false }, { false, false, false, false }, { false, false, true, false } },
        // Everybody shares with exactly its allies.
        { 1, 1, { false, true, false, false }, { false, false, false, false }, { false, false, true, false } },
        // Players keep their own flags; the computer team follows alliances.
        { 2, 1, { false, false, true, false }, { false, false, false, false }, { false, false, true, false } },
        // Everyone shares with every id, its own and missing ones included.
        { 3, 1, { true, true, true, true }, { true, true, true, true }, { false, false, true, false } },
        // Defection off: allies at cease-fire, nobody else.
        { 9, 0, { false, false, true, false }, { false, false, false, false }, { false, true, false, false } },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        h.m_game->SetOptionValue("RadarSharing", c.radarSharing);
        h.m_game->SetOptionValue("PermitDefection", c.permitDefection);
        Team *human = h.AddTeam(0, 1);
        Team *ally = h.AddTeam(1, 2);
        Team *computer = h.AddTeam(2, 3, TypeAI);
        ally->m_allianceId = human->m_allianceId;
        ASSERT_NE(computer->m_allianceId, human->m_allianceId);
        human->m_sharingRadar[2] = true;    // what the player set last tick
        human->m_ceaseFire[2] = true;

        h.m_world->Update();
        for (int t = 0; t < 4; ++t) {
            EXPECT_EQ(human->m_sharingRadar[t], c.sharing0[t]) << "sharing " << c.radarSharing << " team " << t;
            EXPECT_EQ(computer->m_sharingRadar[t], c.sharing2[t]) << "sharing " << c.radarSharing << " team " << t;
            EXPECT_EQ(human->m_ceaseFire[t], c.ceaseFire0[t]) << "defection " << c.permitDefection << " team " << t;
        }
    }
}

TEST(WorldTick, SharingAndCeaseFireFollowAlliancesThatChangeBetweenTicks)
{
    // Each tick reads the alliances as they stand then: a pair that splits
    // or joins between two ticks is treated accordingly on the next.
    WorldHarness h;
    h.m_game->SetOptionValue("RadarSharing", 1);
    h.m_game->SetOptionValue("PermitDefection", 0);
    Team *first = h.AddTeam(0, 1, TypeAI);
    Team *second = h.AddTeam(1, 2, TypeAI);
    Team *third = h.AddTeam(2, 3, TypeAI);
    second->m_allianceId = first->m_allianceId;
    ASSERT_NE(third->m_allianceId, first->m_allianceId);

    h.m_world->Update();
    EXPECT_TRUE(first->m_sharingRadar[1]);
    EXPECT_TRUE(second->m_ceaseFire[0]);
    EXPECT_FALSE(first->m_ceaseFire[2]);

    // The second team leaves for the third's alliance.
    second->m_allianceId = third->m_allianceId;
    h.m_world->Update();
    EXPECT_FALSE(first->m_sharingRadar[1]);
    EXPECT_FALSE(second->m_ceaseFire[0]);
    EXPECT_TRUE(second->m_sharingRadar[2]);
    EXPECT_TRUE(third->m_ceaseFire[1]);
    EXPECT_FALSE(first->m_ceaseFire[2]);
}

TEST(WorldTick, MapMessagesExpireAfterThirtyTicksOrWithTheirObject)
{
    WorldHarness h;
    h.AddTeam(0, 1);
    h.m_world->AddWorldMessage(Fixed(1), Fixed(2), 0, "plain", MessageTypeCityHit, false);
    TickUnit *unit = new TickUnit(0);
    int id = h.m_world->AddWorldObject(unit);
    h.m_world->AddObjectMessage(id, 0, "attached", MessageTypeCityHit, false);
    ASSERT_EQ(h.m_world->m_messages.Size(), 2);

    // The object finishes in the first tick; its message goes in the same
    // tick's message step.
    unit->m_finish = true;
    h.m_world->Update();
    ASSERT_EQ(h.m_world->m_messages.Size(), 1);
    EXPECT_STREQ(h.m_world->m_messages.GetData(0)->m_message, "PLAIN");

    for (int tick = 2; tick < 30; ++tick) h.m_world->Update();
    EXPECT_EQ(h.m_world->m_messages.Size(), 1);
    h.m_world->Update();
    EXPECT_EQ(h.m_world->m_messages.Size(), 0);
}

TEST(WorldTick, FinishedObjectsLeaveTheRadarGridAndLiveOnesFollowIt)
{
    WorldHarness h;
    h.AddTeam(0, 1);
    TickUnit *unit = new TickUnit(0);
    unit->SetPosition(Fixed(10), Fixed(10));
    unit->AddState("s", Fixed(0), Fixed(0), Fixed(5), Fixed(5), false, -1, 5);
    h.m_world->AddWorldObject(unit);

    h.m_world->Update();
    EXPECT_GT(h.m_world->m_radarGrid.GetCoverage(Fixed(10), Fixed(10), 0), 0);
    EXPECT_EQ(unit->m_previousRadarRange.Bits(), unit->GetRadarRange().Bits());

    unit->m_finish = true;
    h.m_world->Update();
    EXPECT_EQ(h.m_world->m_objects.NumUsed(), 0);
    EXPECT_EQ(h.m_world->m_radarGrid.GetCoverage(Fixed(10), Fixed(10), 0), 0);
}

TEST(WorldTick, InvasionChanceIsDrawnOnlyAtLevelOne)
{
    struct Case { int events; int clockSeconds; bool draws; };
    const Case cases[] = {
        { 1, 30 * 60 + 1, true },
        { 1, 29 * 60, false },
        { 0, 30 * 60 + 1, false },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        h.m_game->SetOptionValue("EnableWorldEvents", c.events);
        SetClock(*h.m_world, c.clockSeconds);
        SyncRandomSeed(7);
        SyncRandom();
        uint64_t before = StreamPosition();
        h.m_world->Update();
        EXPECT_EQ(StreamPosition() != before, c.draws) << c.events << " at " << c.clockSeconds;
    }
}

TEST(WorldTick, SpeedKeysAskTheServerOnlyForPermittedSpeeds)
{
    struct Case { int slowestSpeed; int gameSpeed; int key; int expectedSpeed; };
    const Case cases[] = {
        { 0, 0, KEY_0, 0 },       // pause allowed
        { 1, 0, KEY_0, -1 },      // slowest 1: no pause
        { 1, 0, KEY_1, 1 },
        { 2, 0, KEY_2, 5 },
        { 2, 0, KEY_1, -1 },
        { 9, 0, KEY_3, -1 },      // other values: only 20
        { 9, 0, KEY_4, 20 },
        { 0, 2, KEY_4, -1 },      // a fixed game speed takes no requests
    };
    for (const Case &c : cases) {
        WorldHarness h;
        h.m_game->SetOptionValue("SlowestSpeed", c.slowestSpeed);
        h.m_game->SetOptionValue("GameSpeed", c.gameSpeed);
        h.AddTeam(0, h.m_client.m_clientId, TypeLocalPlayer);
        h.m_world->m_myTeamId = 0;
        h.m_input.m_heldKeys.insert(c.key);
        h.m_world->Update();
        if (c.expectedSpeed == -1) {
            EXPECT_TRUE(h.m_client.m_speedRequests.empty()) << c.slowestSpeed << " key " << c.key;
        } else {
            ASSERT_EQ(h.m_client.m_speedRequests.size(), 1u) << c.slowestSpeed << " key " << c.key;
            EXPECT_EQ(h.m_client.m_speedRequests[0], std::make_pair(0, c.expectedSpeed));
        }
        // The speed itself changes only through the server's update.
        EXPECT_EQ(h.m_world->GetTeam(0)->m_desiredGameSpeed, 5);
    }
}

TEST(WorldTick, TeamSwitchingPastTheLastTeamLeavesNoLocalTeam)
{
    WorldHarness h;
    h.m_game->SetOptionValue("TeamSwitching", 1);
    for (int id = 0; id < 3; ++id) h.AddTeam(id, 10 + id);

    h.m_input.m_heldKeys = { KEY_2 };
    h.m_world->Update();
    EXPECT_EQ(h.m_world->m_myTeamId, 1);

    h.m_input.m_heldKeys = { KEY_5 };
    h.m_world->Update();
    EXPECT_EQ(h.m_world->m_myTeamId, -1);

    // No speed request in this mode, and the chat window takes the keys.
    EXPECT_TRUE(h.m_client.m_speedRequests.empty());
    h.m_input.m_heldKeys = { KEY_8 };
    h.m_interface.m_usingChatWindow = true;
    h.m_world->Update();
    EXPECT_FALSE(h.m_map.m_revealAll);
    h.m_interface.m_usingChatWindow = false;
    h.m_world->Update();
    EXPECT_TRUE(h.m_map.m_revealAll);
}

TEST(WorldTick, StateLinesAreFormattedOnlyWhileTrackingSynchronisation)
{
    // -1 stands for a missing key, which the tick reads as "on".
    const struct { int preference; int linesPerTick; } cases[] = { { 0, 0 }, { 1, 2 }, { -1, 2 } };
    for (const auto &c : cases) {
        WorldHarness h;
        PreferenceStore preferences;
        if (c.preference != -1) preferences.SetInt("NetworkTrackSynchronisation", c.preference);
        g_preferences = &preferences;
        TickUnit *unit = new TickUnit(0);
        unit->AddState("s", Fixed(0), Fixed(0), Fixed(1), Fixed(1), false, -1, 5);
        h.m_world->AddWorldObject(unit);
        h.m_world->Update();
        h.m_world->Update();
        EXPECT_EQ(unit->m_logStates, 2 * c.linesPerTick) << c.preference;
        EXPECT_EQ(unit->m_updates, 2);
        g_preferences = nullptr;
    }
}

// The objects' step takes the teams as listed when the tick starts: a team
// that joins between two ticks has its sightings kept and faded in the next
// one, and a team that left has its old sighting left alone.
TEST(WorldTick, SightingsFollowTheTeamsListedWhenTheTickStarts)
{
    WorldHarness h;
    h.AddTeam(0, 1);
    h.AddTeam(1, 2);
    TestShip *ship = new TestShip(0);
    ship->SetPosition(Fixed(30.5), Fixed(10.5));
    h.m_world->AddWorldObject(ship);
    h.m_world->Update();

    h.m_world->RemoveTeam(1);
    h.AddTeam(2, 3);
    h.AddTeam(3, 4);
    const Fixed before(5);
    ship->m_visible[2] = true;
    ship->m_visible[3] = false;
    for (int t : { 1, 3 }) {
        ship->m_lastSeenTime[t] = before;
        ship->m_seen[t] = true;
    }
    h.m_world->Update();

    EXPECT_EQ(ship->m_lastSeenTime[1], before);
    EXPECT_LT(ship->m_lastSeenTime[3], before);
    EXPECT_GT(ship->m_lastSeenTime[3], Fixed(0));
    EXPECT_TRUE(ship->m_seen[3]);
    EXPECT_EQ(ship->m_lastKnownPosition[2], Vector3<Fixed>(ship->m_longitude, ship->m_latitude, Fixed(0)));
    EXPECT_EQ(ship->m_lastSeenTime[2], ship->m_ghostFadeTime);
}
