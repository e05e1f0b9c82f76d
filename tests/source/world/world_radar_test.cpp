#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "world/explosion.h"
#include "world/gun_fire.h"
#include "world/sub.h"
#include "world/team.h"
#include "world/world_object.h"
#include "world_harness.h"

namespace {

// Five teams watch one spot. The owner's radar covers it and the owner
// shares that radar with its first ally; the second ally gets nothing
// shared; one enemy has its own radar over the spot and the other has none.
enum Viewer { OWNER = 0, SHARING_ALLY = 1, RADAR_ENEMY = 2, BLIND_ENEMY = 3, BLIND_ALLY = 4 };
const int VIEWERS = 5;

// (0.5, 0.5) is covered by the owner and the radar enemy; (22.5, 0.5) by
// the radar enemy alone; (-100.5, 50.5) by nobody.
const double SPOT_LON = 0.5, SPOT_LAT = 0.5;
const double ENEMY_ONLY_LON = 22.5, ENEMY_ONLY_LAT = 0.5;
const double NOWHERE_LON = -100.5, NOWHERE_LAT = 50.5;

// A submarine's states in its own order: two sonar states, then the
// surfaced launch state.
const int SUB_SUBMERGED = 0;
const int SUB_SURFACED = 2;

class RadarWorld
{
public:
    explicit RadarWorld(const std::string &phrases = TEST_ENGLISH_PHRASES)
        : h(ShippedGameOptions(), phrases), world(*h.m_world)
    {
        for (int t = 0; t < VIEWERS; ++t) h.AddTeam(t, 10 + t);
        int alliance = world.GetTeam(OWNER)->m_allianceId;
        world.GetTeam(SHARING_ALLY)->m_allianceId = alliance;
        world.GetTeam(BLIND_ALLY)->m_allianceId = alliance;
        world.GetTeam(OWNER)->m_sharingRadar[SHARING_ALLY] = true;

        world.m_radarGrid.AddCoverage(Fixed(0), Fixed(0), Fixed(10.37), OWNER);
        world.m_radarGrid.AddCoverage(Fixed(10), Fixed(0), Fixed(15.37), RADAR_ENEMY);
    }

    void SetMinute(int minute)
    {
        world.m_theDate.ResetTime();
        world.m_theDate.AdvanceTime(Fixed(minute * 60));
    }

    WorldObject *AddUnit(int type, int teamId, double longitude, double latitude, int state = 0)
    {
        WorldObject *object = NewUnit(type, teamId, longitude, latitude, state);
        world.AddWorldObject(object);
        return object;
    }

    static WorldObject *NewUnit(int type, int teamId, double longitude, double latitude, int state = 0)
    {
        WorldObject *object = nullptr;
        if (type == TypeSub) {
            // Settled in its state, as its own update leaves it: hidden in
            // a sonar state, seen once surfaced.
            Sub *sub = new Sub();
            sub->m_isHidden = state != SUB_SURFACED;
            object = sub;
        } else {
            object = new WorldObject();
            object->SetType(type);
        }
        object->SetTeamId(teamId);
        object->SetPosition(Fixed(longitude), Fixed(latitude));
        object->m_currentState = state;
        return object;
    }

    static GunFire *NewShell(int teamId, double longitude, double latitude)
    {
        GunFire *shell = new GunFire(Fixed(10));
        shell->SetTeamId(teamId);
        shell->SetPosition(Fixed(longitude), Fixed(latitude));
        return shell;
    }

    std::vector<bool> VisibleTo(const WorldObject *object) const
    {
        std::vector<bool> seen;
        for (int t = 0; t < VIEWERS; ++t) seen.push_back(object->m_visible[t]);
        return seen;
    }

    WorldHarness h;
    World &world;
};

std::vector<bool> Flags(std::initializer_list<int> values)
{
    std::vector<bool> flags;
    for (int v : values) flags.push_back(v != 0);
    return flags;
}

TEST(WorldRadar, VisibilityFollowsTheKorvexLevel)
{
    struct Case
    {
        const char *what;
        int minute;
        int permitDefection;
        int type;
        int state;
        bool coveredSpot;
        std::vector<bool> expected;   // OWNER, SHARING_ALLY, RADAR_ENEMY, BLIND_ENEMY, BLIND_ALLY
    };
    const Case cases[] = {
        // Level 5: own units and what the owner shares; never an enemy, never a sub.
        { "level 5 battleship", 0, 0, TypeBattleShip, 0, true, Flags({ 1, 1, 0, 0, 0 }) },
        { "level 5 submerged sub", 0, 0, TypeSub, SUB_SUBMERGED, true, Flags({ 1, 0, 0, 0, 0 }) },
        { "level 5 surfaced sub", 5, 0, TypeSub, SUB_SURFACED, true, Flags({ 1, 0, 0, 0, 0 }) },
        { "level 5 silo out of every radar", 0, 0, TypeSilo, 0, false, Flags({ 1, 1, 0, 0, 0 }) },
        // From level 4: radar decides, and a submerged sub hides from all but friends.
        { "level 4 battleship", 6, 0, TypeBattleShip, 0, true, Flags({ 1, 1, 1, 0, 0 }) },
        { "level 4 submerged sub, no defection", 6, 0, TypeSub, SUB_SUBMERGED, true, Flags({ 1, 1, 0, 0, 0 }) },
        { "level 4 submerged sub, defection", 6, 1, TypeSub, SUB_SUBMERGED, true, Flags({ 1, 0, 0, 0, 0 }) },
        { "level 4 surfaced sub", 6, 1, TypeSub, SUB_SURFACED, true, Flags({ 1, 1, 1, 0, 0 }) },
        { "level 4 silo out of every radar", 6, 0, TypeSilo, 0, false, Flags({ 1, 0, 0, 0, 0 }) },
        { "level 1 battleship", 30, 0, TypeBattleShip, 0, true, Flags({ 1, 1, 1, 0, 0 }) },
        { "level 1 submerged sub, no defection", 30, 0, TypeSub, SUB_SUBMERGED, true, Flags({ 1, 1, 0, 0, 0 }) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RadarWorld r;
        r.h.m_game->SetOptionValue("PermitDefection", c.permitDefection);
        r.SetMinute(c.minute);
        double longitude = c.coveredSpot ? SPOT_LON : NOWHERE_LON;
        double latitude = c.coveredSpot ? SPOT_LAT : NOWHERE_LAT;
        WorldObject *unit = r.AddUnit(c.type, OWNER, longitude, latitude, c.state);
        // Stale flags from an earlier pass must not survive.
        for (int t = 0; t < VIEWERS; ++t) unit->m_visible[t] = true;

        r.world.UpdateRadar();
        EXPECT_EQ(r.VisibleTo(unit), c.expected);

        // Sightings by others are remembered only once the war is on.
        bool war = r.world.GetAlertLevel() < 5;
        for (int t = OWNER + 1; t < VIEWERS; ++t) {
            EXPECT_EQ(unit->m_seen[t], war && c.expected[static_cast<size_t>(t)]) << "seen by " << t;
        }
    }
}

TEST(WorldRadar, WorldEventsAreSeenEverywhereOnceTheWarIsOn)
{
    struct Case
    {
        int minute;
        bool expected;
    };
    const Case cases[] = { { 0, false }, { 6, true }, { 30, true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.minute);
        RadarWorld r;
        r.SetMinute(c.minute);
        WorldObject *saucer = r.AddUnit(TypeSaucer, WORLD_EVENT_TEAM_ID, NOWHERE_LON, NOWHERE_LAT);
        r.world.UpdateRadar();
        EXPECT_EQ(r.VisibleTo(saucer), std::vector<bool>(VIEWERS, c.expected));
    }
}

TEST(WorldRadar, ProjectilesExplosionsAndSonarPingsFollowRadar)
{
    RadarWorld r;
    r.SetMinute(6);
    GunFire *shot = RadarWorld::NewShell(OWNER, ENEMY_ONLY_LON, ENEMY_ONLY_LAT);
    Explosion *blast = new Explosion();
    blast->SetTeamId(OWNER);
    blast->SetPosition(Fixed(ENEMY_ONLY_LON), Fixed(ENEMY_ONLY_LAT));
    r.world.m_gunfire.PutData(shot);
    r.world.m_explosions.PutData(blast);
    r.h.m_map.AddSonarPing(ENEMY_ONLY_LON, ENEMY_ONLY_LAT, OWNER);
    r.h.m_map.AddSonarPing(SPOT_LON, SPOT_LAT, RADAR_ENEMY);

    r.world.UpdateRadar();

    // A shell is seen by radar alone, even by the team that fired it.
    EXPECT_EQ(r.VisibleTo(shot), Flags({ 0, 0, 1, 0, 0 }));
    EXPECT_EQ(r.VisibleTo(blast), Flags({ 1, 0, 1, 0, 0 }));
    const RecordedSonarPing &ownersPing = r.h.m_map.m_sonarPings[0];
    EXPECT_EQ(std::vector<bool>(ownersPing.visible, ownersPing.visible + VIEWERS), Flags({ 1, 0, 1, 0, 0 }));
    const RecordedSonarPing &enemysPing = r.h.m_map.m_sonarPings[1];
    EXPECT_EQ(std::vector<bool>(enemysPing.visible, enemysPing.visible + VIEWERS), Flags({ 1, 1, 1, 0, 0 }));
}

TEST(WorldRadar, ExplosionsAreSeenByTheirTargetAndNuclearOnesByEverybody)
{
    struct Case { const char *what; double intensity; int targetTeam; std::vector<bool> seen; };
    const Case cases[] = {
        // Where nobody's radar reaches: the owner alone sees a shell's hit.
        { "hit", 10, -1, Flags({ 1, 0, 0, 0, 0 }) },
        { "hit aimed at the blind enemy", 10, BLIND_ENEMY, Flags({ 1, 0, 0, 1, 0 }) },
        { "kill", 30, -1, Flags({ 1, 0, 0, 0, 0 }) },
        { "nuke", 100, -1, Flags({ 1, 1, 1, 1, 1 }) },
    };
    for (const Case &c : cases) {
        RadarWorld r;
        r.SetMinute(6);
        r.world.m_timeScaleFactor = 1;
        Explosion *blast = new Explosion();
        blast->SetTeamId(OWNER);
        blast->SetPosition(Fixed(NOWHERE_LON), Fixed(NOWHERE_LAT));
        blast->m_intensity = Fixed(c.intensity);
        blast->m_targetTeamId = c.targetTeam;
        r.world.m_explosions.PutData(blast);
        blast->Update();   // learns its starting intensity
        r.world.UpdateRadar();
        EXPECT_EQ(r.VisibleTo(blast), c.seen) << c.what;
    }
}

TEST(WorldRadar, BeforeTheWarProjectilesAndSonarPingsKeepTheirFlags)
{
    RadarWorld calm;
    GunFire *calmShot = RadarWorld::NewShell(OWNER, NOWHERE_LON, NOWHERE_LAT);
    calmShot->m_visible[BLIND_ENEMY] = true;
    calm.world.m_gunfire.PutData(calmShot);
    calm.h.m_map.AddSonarPing(NOWHERE_LON, NOWHERE_LAT, OWNER);
    calm.world.UpdateRadar();
    EXPECT_EQ(calm.VisibleTo(calmShot), Flags({ 0, 0, 0, 1, 0 }));
    const RecordedSonarPing &calmPing = calm.h.m_map.m_sonarPings[0];
    EXPECT_EQ(std::vector<bool>(calmPing.visible, calmPing.visible + VIEWERS), Flags({ 1, 1, 1, 1, 1 }));
}

// Each pass reads the alliances, the hiding and the coverage afresh: a
// submerged sub shows to an enemy radar only while that team is a friend or
// the sub is surfaced, and to nobody without the radar.
TEST(WorldRadar, HiddenUnitsFollowAlliancesAndCoverageFromPassToPass)
{
    RadarWorld r;
    r.h.m_game->SetOptionValue("PermitDefection", 0);
    r.SetMinute(6);
    Sub *sub = static_cast<Sub *>(r.AddUnit(TypeSub, OWNER, SPOT_LON, SPOT_LAT, SUB_SUBMERGED));
    WorldObject *ship = r.AddUnit(TypeBattleShip, OWNER, SPOT_LON, SPOT_LAT);
    Team *enemy = r.world.GetTeam(RADAR_ENEMY);
    const int ownersAlliance = r.world.GetTeam(OWNER)->m_allianceId;

    struct Step
    {
        const char *what;
        std::function<void()> change;
        std::vector<bool> subSeen;    // OWNER, SHARING_ALLY, RADAR_ENEMY, BLIND_ENEMY, BLIND_ALLY
        std::vector<bool> shipSeen;
    };
    const Step steps[] = {
        { "submerged", [] {}, Flags({ 1, 1, 0, 0, 0 }), Flags({ 1, 1, 1, 0, 0 }) },
        { "the radar enemy joins the owner", [&] { enemy->m_allianceId = ownersAlliance; },
          Flags({ 1, 1, 1, 0, 0 }), Flags({ 1, 1, 1, 0, 0 }) },
        { "and leaves again", [&] { enemy->m_allianceId = r.world.FindFreeAllianceId(); },
          Flags({ 1, 1, 0, 0, 0 }), Flags({ 1, 1, 1, 0, 0 }) },
        { "surfaced", [&] { sub->m_isHidden = false; }, Flags({ 1, 1, 1, 0, 0 }), Flags({ 1, 1, 1, 0, 0 }) },
        { "the enemy radar gone",
          [&] { r.world.m_radarGrid.RemoveCoverage(Fixed(10), Fixed(0), Fixed(15.37), RADAR_ENEMY); },
          Flags({ 1, 1, 0, 0, 0 }), Flags({ 1, 1, 0, 0, 0 }) },
        { "submerged again", [&] { sub->m_isHidden = true; }, Flags({ 1, 1, 0, 0, 0 }), Flags({ 1, 1, 0, 0, 0 }) },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        r.world.UpdateRadar();
        EXPECT_EQ(r.VisibleTo(sub), step.subSeen);
        EXPECT_EQ(r.VisibleTo(ship), step.shipSeen);
    }
    // The enemy saw the sub while it was a friend and once surfaced.
    EXPECT_TRUE(sub->m_seen[RADAR_ENEMY]);
    EXPECT_FALSE(sub->m_seen[BLIND_ENEMY]);
}

// The flags are kept by team id, not by place in the team list, and the
// slots of teams not in the game keep whatever they held.
TEST(WorldRadar, FlagsFollowTeamIdsWhateverTheListOrder)
{
    WorldHarness h(ShippedGameOptions(), TEST_ENGLISH_PHRASES);
    World &world = *h.m_world;
    const int listOrder[] = { 2, 3, 0 };
    for (int id : listOrder) h.AddTeam(id, 10 + id);
    world.m_radarGrid.AddCoverage(Fixed(0), Fixed(0), Fixed(10.37), 2);
    world.m_theDate.ResetTime();
    world.m_theDate.AdvanceTime(Fixed(6 * 60));
    WorldObject *unit = RadarWorld::NewUnit(TypeBattleShip, 0, SPOT_LON, SPOT_LAT);
    world.AddWorldObject(unit);
    const bool before[WORLD_OBJECT_TEAM_SLOTS] = { false, true, false, true, false, true, false };
    for (int t = 0; t < WORLD_OBJECT_TEAM_SLOTS; ++t) unit->m_visible[t] = before[t];

    world.UpdateRadar();

    // Team 0 owns it, team 2's radar covers it, team 3 sees nothing; slots
    // 1, 4, 5 and 6 hold no team.
    const bool expected[WORLD_OBJECT_TEAM_SLOTS] = { true, true, true, false, false, true, false };
    for (int t = 0; t < WORLD_OBJECT_TEAM_SLOTS; ++t) {
        EXPECT_EQ(unit->m_visible[t], expected[t]) << "slot " << t;
        EXPECT_EQ(unit->m_seen[t], t == 2) << "slot " << t;
    }
}

TEST(WorldRadar, RadarVisibilityCountsOwnAndSharedCoverage)
{
    RadarWorld r;
    EXPECT_EQ(r.world.m_radarGrid.GetResolution(), 1);
    EXPECT_EQ(r.world.m_radarGrid.GetNumTeams(), WORLD_MAX_TEAMS);
    // The blind enemy's radar is shared with the blind ally but covers nothing.
    r.world.GetTeam(BLIND_ENEMY)->m_sharingRadar[BLIND_ALLY] = true;
    // The radar enemy shares with a team id that no team has.
    r.world.GetTeam(RADAR_ENEMY)->m_sharingRadar[6] = true;

    struct Case
    {
        int teamId;
        double longitude;
        double latitude;
        bool expected;
    };
    const Case cases[] = {
        { OWNER, SPOT_LON, SPOT_LAT, true },
        { OWNER, ENEMY_ONLY_LON, ENEMY_ONLY_LAT, false },   // the enemy's radar is not shared
        { SHARING_ALLY, SPOT_LON, SPOT_LAT, true },         // the owner's, shared
        { SHARING_ALLY, ENEMY_ONLY_LON, ENEMY_ONLY_LAT, false },
        { BLIND_ALLY, SPOT_LON, SPOT_LAT, false },          // a sharer without coverage there
        { RADAR_ENEMY, ENEMY_ONLY_LON, ENEMY_ONLY_LAT, true },
        { 6, ENEMY_ONLY_LON, ENEMY_ONLY_LAT, true },
        { -1, SPOT_LON, SPOT_LAT, false },
        { -1, ENEMY_ONLY_LON, ENEMY_ONLY_LAT, false },
        { 255, SPOT_LON, SPOT_LAT, false },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(r.world.IsRadarVisible(Fixed(c.longitude), Fixed(c.latitude), c.teamId), c.expected)
            << "team " << c.teamId << " at " << c.longitude << ", " << c.latitude;
    }
}

TEST(WorldRadar, ComputerTeamsHearOfWhatTheyFirstSeeInTheirTerritory)
{
    struct Case
    {
        const char *what;
        int type;
        int state;
        bool overOwnLand;
        bool inOwnWaters;
        int minute;
        int viewerType;
        int expectedEvent;   // -1 none
    };
    const Case cases[] = {
        { "sub in own waters", TypeSub, SUB_SURFACED, false, true, 12, TypeAI, 0 },
        { "sub anywhere else", TypeSub, SUB_SURFACED, false, false, 12, TypeAI, 1 },
        { "battleship in own waters", TypeBattleShip, 0, false, true, 12, TypeAI, 0 },
        { "battleship elsewhere", TypeBattleShip, 0, true, false, 12, TypeAI, -1 },
        { "carrier in own waters", TypeCarrier, 0, false, true, 20, TypeAI, 0 },
        { "fighter over own land", TypeFighter, 0, true, false, 12, TypeAI, 2 },
        { "fighter over own waters", TypeFighter, 0, false, true, 12, TypeAI, -1 },
        { "bomber over own land", TypeBomber, 0, true, false, 30, TypeAI, 2 },
        { "silo on own land", TypeSilo, 0, true, true, 12, TypeAI, -1 },
        { "bomber over own land at level 4", TypeBomber, 0, true, false, 6, TypeAI, -1 },
        { "bomber over a player's land", TypeBomber, 0, true, false, 12, TypeRemotePlayer, -1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RadarWorld r;
        r.world.GetTeam(RADAR_ENEMY)->SetTeamType(c.viewerType);
        r.h.m_map.m_territory = [&c](int teamId, double, double, bool sea) {
            return teamId == RADAR_ENEMY && (sea ? c.inOwnWaters : c.overOwnLand);
        };
        r.SetMinute(c.minute);
        WorldObject *unit = r.AddUnit(c.type, OWNER, SPOT_LON, SPOT_LAT, c.state);
        unit->m_fleetId = 4;

        r.world.UpdateRadar();

        Team *viewer = r.world.GetTeam(RADAR_ENEMY);
        if (c.expectedEvent == -1) {
            EXPECT_EQ(viewer->m_aiEvents.Size(), 0);
            continue;
        }
        ASSERT_EQ(viewer->m_aiEvents.Size(), 1);
        const AIEvent *event = viewer->GetEvent(0);
        EXPECT_EQ(event->m_type, c.expectedEvent);
        EXPECT_EQ(event->m_objectId, unit->m_objectId);
        EXPECT_EQ(event->m_teamId, OWNER);
        EXPECT_EQ(event->m_fleetId, 4);
        EXPECT_EQ(event->m_longitude, Fixed(SPOT_LON));
        EXPECT_EQ(event->m_latitude, Fixed(SPOT_LAT));
        // Nobody else is told: the owner and its friends are no computer teams
        // here, and the blind enemy saw nothing.
        EXPECT_EQ(r.world.GetTeam(BLIND_ENEMY)->m_aiEvents.Size(), 0);
    }
}

TEST(WorldRadar, AComputerTeamHearsOfAUnitOnlyTheFirstTimeItSeesIt)
{
    RadarWorld r;
    Team *viewer = r.world.GetTeam(RADAR_ENEMY);
    viewer->SetTeamType(TypeAI);
    viewer->m_allianceId = r.world.FindFreeAllianceId();
    r.h.m_map.m_territory = [](int teamId, double, double, bool sea) { return teamId == RADAR_ENEMY && !sea; };
    r.SetMinute(12);
    WorldObject *bomber = r.AddUnit(TypeBomber, OWNER, SPOT_LON, SPOT_LAT);

    r.world.UpdateRadar();
    ASSERT_EQ(viewer->m_aiEvents.Size(), 1);
    // The team's units deal with the event and drop it; seeing the bomber
    // again is no news, whether it stayed in view or left and came back.
    viewer->DeleteEvent(0);
    r.world.UpdateRadar();
    EXPECT_EQ(viewer->m_aiEvents.Size(), 0);

    bomber->SetPosition(Fixed(NOWHERE_LON), Fixed(NOWHERE_LAT));
    r.world.UpdateRadar();
    EXPECT_FALSE(bomber->m_visible[RADAR_ENEMY]);
    bomber->SetPosition(Fixed(SPOT_LON), Fixed(SPOT_LAT));
    r.world.UpdateRadar();
    EXPECT_TRUE(bomber->m_visible[RADAR_ENEMY]);
    EXPECT_EQ(viewer->m_aiEvents.Size(), 0);

    WorldObject *second = r.AddUnit(TypeBomber, OWNER, SPOT_LON, SPOT_LAT);
    r.world.UpdateRadar();
    ASSERT_EQ(viewer->m_aiEvents.Size(), 1);
    EXPECT_EQ(viewer->GetEvent(0)->m_objectId, second->m_objectId);
}

TEST(WorldRadar, TheStatusIconFlashesOnceForAnEnemySubFirstSeen)
{
    struct Case
    {
        const char *what;
        int type;
        int ownerTeamId;
        bool attention;
        bool flashes;
    };
    const Case cases[] = {
        { "enemy sub while away", TypeSub, OWNER, true, true },
        { "enemy sub while watching", TypeSub, OWNER, false, false },
        { "enemy battleship", TypeBattleShip, OWNER, true, false },
        { "own sub", TypeSub, RADAR_ENEMY, true, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RadarWorld r(ReadWholeFile(std::string(KORVEX_SOURCE_DIR) + "/data/language/english.txt"));
        r.world.m_myTeamId = RADAR_ENEMY;
        r.h.m_app.m_dockAttention = c.attention;
        r.SetMinute(6);
        r.AddUnit(c.type, c.ownerTeamId, SPOT_LON, SPOT_LAT, SUB_SURFACED);

        r.world.UpdateRadar();
        r.world.UpdateRadar();

        std::vector<std::string> expected;
        if (c.flashes) expected = { "icon:StatusIconSub", "caption:Enemy submarines detected" };
        EXPECT_EQ(r.h.m_app.m_statusCalls, expected);
    }
}

} // namespace
