/*
 * Tests the Korvex tutorial's mission code against the shipped tutorial script, the earth data and
 * a running world and game. The TutorialMissions fixture builds a two-team game, installs the
 * mission hooks and creates a Tutorial whose set-up counts as done. Each test then moves between
 * chapters with SetNextChapter and Update, runs one frame of RunTutorialChecks through Check, and
 * reads the chapter the checks scheduled through Pending. Grace periods and due times follow the
 * fake interface clock, so tests move time by adding to FakeNow. The last group reads the script's
 * chapters, the check table, the scene tables and the language table, and tests that they agree
 * with each other and with the territory map.
 */
#include "app/tutorial_korvex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <strings.h>
#include <vector>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/game.h"
#include "app/tutorial.h"
#include "interface/components/interface_clock.h"
#include "source/fake_clock.h"
#include "misc/app_version.h"
#include "misc/preferences.h"
#include "network/letters.h"
#include "network/client_to_server.h"
#include "network/server.h"
#include "source/app/app_fixture.h"
#include "misc/language_table.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/territory_map.h"
#include "world/moving_object.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"

namespace {

// A tutorial game as the set-up leaves it: the shipped script and earth, a
// world whose game runs with the computer's team 0 and the player's team 1,
// and the mission code installed. The tutorial's set-up counts as done.
class TutorialMissions : public AppFixture
{
protected:
    // The base set-up runs first, because the fixture's directory and app are needed to copy the
    // script and load earth. The clock is installed before the world and game start, so everything
    // built afterwards reads the fake time.
    void SetUp() override
    {
        AppFixture::SetUp();
        // The script is copied from the source tree into the fixture's data directory, so the
        // Tutorial built below reads the shipped chapters.
        const std::string source = std::string(KORVEX_SOURCE_DIR) + "/data";
        WriteWholeFile(m_dir.File("data/tutorial.txt"), ReadWholeFile(source + "/tutorial.txt"));
        SetInterfaceClock(&FakeClock);
        LoadEarth();
        m_app->InitWorld();
        World *world = m_app->m_world;
        world->AddTeam(0, TypeLocalPlayer, 0);
        world->AddTeam(1, TypeLocalPlayer, 0);
        m_app->StartGame();
        // The join has to succeed before the connection state is forced below. The set-up test
        // further down shows that the tutorial waits on the client.
        ASSERT_TRUE(m_app->m_clientToServer->ClientJoin("127.0.0.1", 5010));
        // State 3 is the same value with which SetupGame goes on in
        // WaitsForTheServerAndTheClientThenReadiesBothTeams.
        m_app->m_clientToServer->m_connectionState = 3;
        // The hooks are installed before the Tutorial exists, so its first Update already reaches
        // the Korvex mission code. TearDown removes them again with SetTutorialHooks(nullptr).
        InstallKorvexTutorialHooks();
        m_tutorial.reset(new Tutorial(1));
        // With set-up marked done, Update goes straight to chapter switches and checks instead of
        // calling the hook's SetupGame each frame.
        m_tutorial->m_setupDone = true;
    }

    void TearDown() override
    {
        // The tutorial is destroyed first, while the hooks and the clock it was used with are
        // still installed.
        m_tutorial.reset();
        SetTutorialHooks(nullptr);
        SetInterfaceClock(nullptr);
        AppFixture::TearDown();
    }

    World *TheWorld() { return m_app->m_world; }
    Team *TeamNo(int id) { return m_app->m_world->GetTeam(id); }

    // Makes the chapter current at once, running its actions, as the
    // engine's switch does.
    void Enter(const char *chapter, int mission)
    {
        // GetChapterIndex gives -1 for a name the script lacks, and the assertion reports the
        // name.
        const int index = m_tutorial->GetChapterIndex(chapter);
        ASSERT_NE(index, -1) << chapter;
        m_tutorial->SetCurrentMission(mission);
        // A request that is already pending would win over this one, because the first request is
        // kept until it is carried out. So Enter insists on an empty queue.
        ASSERT_EQ(m_tutorial->GetNextChapter(), -1);
        // With a delay of 0 the switch is due at once, and the Update right after it carries it
        // out and runs the chapter's actions.
        m_tutorial->SetNextChapter(index, 0.0f);
        m_tutorial->Update();
        ASSERT_TRUE(m_tutorial->IsCurrentChapter(chapter));
    }

    // One frame of the checks with this view of the windows and the map.
    void Check(const TutorialView &view = TutorialView())
    {
        // A fresh context is built for each call, so a view passed for one frame does not carry
        // over into later ones.
        TutorialCheckContext context;
        context.m_tutorial = m_tutorial.get();
        context.m_world = m_app->m_world;
        context.m_game = m_app->m_game;
        context.m_view = view;
        RunTutorialChecks(context);
    }

    // The chapter the checks have asked for, "" for none.
    std::string Pending()
    {
        // GetNextChapter gives -1 when nothing is pending. GetChapter then yields null, and
        // Pending returns "".
        const TutorialChapter *chapter = m_tutorial->GetChapter(m_tutorial->GetNextChapter());
        return chapter ? chapter->m_name : "";
    }

    // Returns the new object's id, which the tests pass to GetWorldObject. By default the unit
    // belongs to no fleet.
    int Place(int team, int type, float longitude, float latitude, int fleet = TUTORIAL_NO_FLEET)
    {
        return TutorialPlaceUnit(m_app->m_world, team, type, fleet, longitude, latitude);
    }

    // The objects are only marked with zero life, and World::Update then takes them out of play.
    // RestartingAMissionRebuildsTheSameScene shows the same effect on m_unitsInPlay.
    void RemoveObjects(int team, int type)
    {
        for (WorldObject *object : TheWorld()->ObjectsInSlotOrder()) {
            if (object->m_teamId == team && object->m_type == type) object->m_life = 0;
        }
        TheWorld()->Update();
    }

    // Counts the objects of one team and type, visiting slots in the same order as RemoveObjects.
    int CountObjects(int team, int type)
    {
        int count = 0;
        for (WorldObject *object : TheWorld()->ObjectsInSlotOrder()) {
            if (object->m_teamId == team && object->m_type == type) ++count;
        }
        return count;
    }

    std::unique_ptr<Tutorial> m_tutorial;
};

// --- set-up ---------------------------------------------------------------------------

using TutorialSetup = AppFixture;

// Set-up must report not done until both a server and a connected client exist. Only then does it
// add and ready the two teams.
TEST_F(TutorialSetup, WaitsForTheServerAndTheClientThenReadiesBothTeams)
{
    WriteWholeFile(m_dir.File("data/tutorial.txt"), ReadWholeFile(std::string(KORVEX_SOURCE_DIR) + "/data/tutorial.txt"));
    LoadEarth();
    m_app->InitWorld();
    KorvexTutorialHooks hooks;
    Tutorial t(1);

    // No server has been started, so set-up is not done.
    EXPECT_FALSE(hooks.SetupGame(t));
    ASSERT_TRUE(m_app->StartServer());
    EXPECT_FALSE(hooks.SetupGame(t)) << "the client is not connected yet";
    // While it waits, set-up adds no teams.
    EXPECT_EQ(m_app->m_world->m_teams.Size(), 0);

    m_app->m_clientToServer->m_connectionState = 3;
    // Client id 4 is an arbitrary value. The test checks that it is copied to both teams.
    m_app->m_clientToServer->m_clientId = 4;
    ASSERT_TRUE(hooks.SetupGame(t));
    World *world = m_app->m_world;
    ASSERT_EQ(world->m_teams.Size(), 2);
    for (int id = 0; id < 2; ++id) {
        Team *team = world->GetTeam(id);
        ASSERT_NE(team, nullptr);
        EXPECT_TRUE(team->m_readyToStart);
        EXPECT_EQ(team->m_clientId, 4);
    }
    EXPECT_EQ(world->m_myTeamId, 1);
    EXPECT_STREQ(world->GetTeam(0)->m_name, "Enemy");
    // The set-up also locks the victory timer and sets two game options: no spectators and one
    // territory per team.
    EXPECT_TRUE(m_app->m_game->m_victoryTimerLocked);
    EXPECT_EQ(m_app->m_game->GetOptionValue("MaxSpectators"), 0);
    EXPECT_EQ(m_app->m_game->GetOptionValue("TerritoriesPerTeam"), 1);
}

// A private server must refuse a join letter that lacks its host key and accept one that carries
// it.
TEST_F(TutorialSetup, ATutorialServerAdmitsOnlyItsOwnClient)
{
    Server *server = new Server();
    server->SetClock(&FakeClock);
    // Outgoing sends are discarded, so the server can run without a network.
    server->SetSendHook([](int, const char *, int) {});
    m_app->m_server = server;
    m_app->InitWorld();
    server->m_privateGame = true;

    Directory *stranger = Letter(NET_KORVEX_CLIENT_JOIN);
    stranger->CreateData("di", APP_VERSION);
    server->ReceiveLetter(stranger, "10.0.0.5", 4000);
    Directory *own = Letter(NET_KORVEX_CLIENT_JOIN);
    own->CreateData("di", APP_VERSION);
    // This second letter differs from the first only in carrying the server's own host key.
    own->CreateData(NET_KORVEX_HOSTKEY, server->GetHostKey());
    server->ReceiveLetter(own, "127.0.0.1", 4001);
    // Advance processes the received letters. Before it runs, neither sender has a client id.
    server->Advance();

    // -1 means the sender was not admitted.
    EXPECT_EQ(server->GetClientId("10.0.0.5", 4000), -1);
    EXPECT_NE(server->GetClientId("127.0.0.1", 4001), -1);
}

// --- chapter actions --------------------------------------------------------------------

TEST_F(TutorialMissions, EachStartChapterBuildsItsSceneAfresh)
{
    // One expected outcome for each mission's start chapter. The counts are the units the player
    // may still place and the number of enemy fleets.
    struct Case
    {
        int mission;
        int alertLevel;        // after the start's clock advance
        bool locked;
        int playerSilos, playerRadars, playerShips;   // to place
        int enemyFleets;
    };
    const Case cases[] = {
        { 1, 1, true, 0, 0, 0, 0 },  { 2, 5, true, 4, 0, 0, 0 },  { 3, 4, true, 4, 3, 0, 0 },
        { 4, 5, true, 0, 0, 0, 0 },  { 5, 5, true, 0, 0, 6, 2 },  { 6, 5, true, 0, 0, 6, 2 },
        { 7, 5, false, 6, 6, 12, 3 },
    };
    // Leftovers of an earlier mission that every start must sweep away.
    Place(1, TypeSilo, 10, 50);
    // The missions run in order in the same world, so each start has to clear what the previous
    // mission built.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mission);
        const TutorialScene *scene = GetTutorialScene(c.mission);
        ASSERT_NE(scene, nullptr);
        // The sent commands are cleared, so the count of commands further down sees only this
        // mission's start.
        m_clientSent.clear();
        Enter(scene->m_chapter, c.mission);

        // Counting every object except cities against the scene's placements proves that the silo
        // placed before the loop is gone, along with every object of the earlier missions.
        int objects = 0;
        for (WorldObject *object : TheWorld()->ObjectsInSlotOrder()) {
            if (object->m_type != TypeCity) ++objects;
        }
        EXPECT_EQ(objects, scene->m_numPlacements);
        for (int i = 0; i < scene->m_numPlacements; ++i) {
            const TutorialPlacement &p = scene->m_placements[i];
            // An m_remember of 0 means the placement is not recorded. Any other value is a 1-based
            // slot in m_objectIds; for example, 1 reads m_objectIds[0].
            if (p.m_remember == 0) continue;
            WorldObject *object = TheWorld()->GetWorldObject(m_tutorial->m_objectIds[p.m_remember - 1]);
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->m_type, p.m_type);
            EXPECT_EQ(object->m_teamId, p.m_team);
            EXPECT_FLOAT_EQ(object->m_longitude.FloatValue(), p.m_longitude);
        }
        EXPECT_EQ(TheWorld()->GetAlertLevel(), c.alertLevel);
        EXPECT_EQ(m_app->m_game->m_victoryTimerLocked, c.locked);
        EXPECT_STREQ(m_tutorial->GetLevelNameId(), scene->m_levelName);
        Team *player = TeamNo(1);
        EXPECT_EQ(player->m_unitsAvailable[TypeSilo], c.playerSilos);
        EXPECT_EQ(player->m_unitsAvailable[TypeRadarStation], c.playerRadars);
        EXPECT_EQ(player->m_unitsAvailable[TypeBattleShip] + player->m_unitsAvailable[TypeSub], c.playerShips);
        EXPECT_EQ(TeamNo(0)->m_fleets.Size(), c.enemyFleets);
        for (int f = 0; f < TeamNo(0)->m_fleets.Size(); ++f) {
            Fleet *fleet = TeamNo(0)->GetFleet(f);
            ASSERT_NE(fleet, nullptr);
            // Each enemy fleet holds at least three ships, and every member's m_fleetId must equal
            // the fleet's index f on its team.
            EXPECT_GE(fleet->m_fleetMembers.Size(), 3);
            for (int m = 0; m < fleet->m_fleetMembers.Size(); ++m) {
                WorldObject *ship = TheWorld()->GetWorldObject(fleet->m_fleetMembers.GetData(m));
                ASSERT_NE(ship, nullptr);
                EXPECT_EQ(ship->m_fleetId, f);
            }
        }
        // Only mission 7 hands the enemy team to the computer. Every other mission keeps it a
        // local player, so the chapter actions control it.
        EXPECT_EQ(TeamNo(0)->m_type, c.mission == 7 ? TypeAI : TypeLocalPlayer);
        EXPECT_EQ(TheWorld()->m_myTeamId, 1);
        // Speeds are the one thing that goes out as commands.
        m_app->m_clientToServer->AdvanceSender();
        int speedRequests = 0;
        for (const std::string &code : ClientCommands()) speedRequests += code == "cp";
        // Each start must send exactly two commands with the code "cp".
        EXPECT_EQ(speedRequests, 2);
    }
}

// Mission 1's scene records the player's silo in m_objectIds[0] and an enemy radar in
// m_objectIds[1]. Removing the radar leaves the enemy with one radar out of two.
TEST_F(TutorialMissions, RestartingAMissionRebuildsTheSameScene)
{
    Enter("Start", 1);
    const int firstSilo = m_tutorial->m_objectIds[0];
    WorldObject *radar = TheWorld()->GetWorldObject(m_tutorial->m_objectIds[1]);
    ASSERT_NE(radar, nullptr);
    radar->m_life = 0;
    TheWorld()->Update();
    ASSERT_EQ(TeamNo(0)->m_unitsInPlay[TypeRadarStation], 1);

    // RestartMission only schedules the mission's start chapter. The Update after it rebuilds the
    // scene, with new object ids, two enemy radars again and one player silo.
    m_tutorial->RestartMission();
    m_tutorial->Update();
    EXPECT_TRUE(m_tutorial->IsCurrentChapter("Start"));
    EXPECT_NE(m_tutorial->m_objectIds[0], firstSilo);
    EXPECT_EQ(TeamNo(0)->m_unitsInPlay[TypeRadarStation], 2);
    EXPECT_EQ(TeamNo(1)->m_unitsInPlay[TypeSilo], 1);
}

// Each case starts at a different time and must end at the same one: 750+770, 760+760 and 720+800
// all give 1520 seconds after ResetTime.
TEST_F(TutorialMissions, Korvex1AdvancesTheClockToTheNextFullMinute)
{
    struct Case { int minutes; int seconds; int advance; };
    const Case cases[] = { { 12, 30, 770 }, { 12, 40, 760 }, { 12, 0, 800 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        Date &date = TheWorld()->m_theDate;
        date.ResetTime();
        date.AdvanceTime(Fixed(c.minutes * 60 + c.seconds));
        // The advance only happens at alert level 3 or higher, so each starting time must reach
        // that level.
        ASSERT_GE(TheWorld()->GetAlertLevel(), 3);
        const Fixed before = date.m_seconds;
        RunTutorialChapterAction(*m_tutorial, "M3Korvex1");
        EXPECT_EQ((date.m_seconds - before).FloatValue(), (float)c.advance);
    }
    // Once below level 3 nothing moves.
    Date &date = TheWorld()->m_theDate;
    date.ResetTime();
    // At 1510 seconds the alert level is below 3, and the action leaves the date alone.
    date.AdvanceTime(Fixed(25 * 60 + 10));
    const Fixed before = date.m_seconds;
    RunTutorialChapterAction(*m_tutorial, "M3Korvex1");
    EXPECT_EQ(date.m_seconds, before);
}

// Both silos get ten launch orders. The silo already in state 0 keeps its timer of 30, while the
// silo in state 1 is switched to state 0 and its timer is reset to 0.
TEST_F(TutorialMissions, EnemyLaunchQueuesTenOrdersPerSiloAndKeepsALaunchingSilosState)
{
    Enter("Mission6Start", 6);
    WorldObject *launching = TheWorld()->GetWorldObject(m_tutorial->m_objectIds[0]);
    WorldObject *defending = TheWorld()->GetWorldObject(m_tutorial->m_objectIds[1]);
    ASSERT_TRUE(launching && defending);
    launching->m_currentState = 0;
    launching->m_stateTimer = Fixed(30);
    defending->m_currentState = 1;
    defending->m_stateTimer = Fixed(30);
    // The lock is set here so the test can show that the launch action releases it.
    m_app->m_game->m_victoryTimerLocked = true;

    RunTutorialChapterAction(*m_tutorial, "M6EnemyLaunch");

    EXPECT_EQ(launching->m_actionQueue.Size(), 10);
    EXPECT_EQ(launching->m_currentState, 0);
    EXPECT_EQ(launching->m_stateTimer, Fixed(30));
    EXPECT_EQ(defending->m_actionQueue.Size(), 10);
    EXPECT_EQ(defending->m_currentState, 0);
    EXPECT_EQ(defending->m_stateTimer, Fixed(0));
    EXPECT_FALSE(m_app->m_game->m_victoryTimerLocked);
}

TEST_F(TutorialMissions, TheNukesOfMissionTwoFlyAtLondonAndBerlin)
{
    Enter("Mission2Start", 2);
    RunTutorialChapterAction(*m_tutorial, "M2DestroyNukes");
    int nukes = 0;
    for (WorldObject *object : TheWorld()->ObjectsInSlotOrder()) {
        if (object->m_type != TypeNuke) continue;
        ++nukes;
        MovingObject *nuke = static_cast<MovingObject *>(object);
        const float longitude = nuke->m_targetLongitude.FloatValue();
        // Each nuke must target one of the two longitudes, with 0.1 degrees of tolerance.
        EXPECT_TRUE(fabsf(longitude - (-0.13f)) < 0.1f || fabsf(longitude - 13.41f) < 0.1f) << longitude;
    }
    EXPECT_EQ(nukes, 2);
}

// --- checks -----------------------------------------------------------------------------

TEST_F(TutorialMissions, MissionOneIsWonByTheLastNukeAndLostWhenNothingIsLeft)
{
    // Both radars gone with the silo empty: the completion is tested first.
    Enter("Start", 1);
    // Mission1DestroyRadar is entered after Start so that the scene and m_objectIds exist.
    Enter("Mission1DestroyRadar", 1);
    RemoveObjects(0, TypeRadarStation);
    WorldObject *silo = TheWorld()->GetWorldObject(m_tutorial->m_objectIds[0]);
    ASSERT_NE(silo, nullptr);
    // With no launches permitted, state 0 of the silo has nothing left to fire.
    silo->m_states.GetData(0)->m_numTimesPermitted = 0;
    Check();
    EXPECT_EQ(Pending(), "Mission2Start");
    EXPECT_EQ(m_tutorial->GetCurrentMission(), 2);
    // Winning stores mission 1 as completed and schedules mission 2's start.
    EXPECT_EQ(g_preferences->GetInt("TutorialCompleted", -1), 1);
}

// Mission 1 fails when a radar is left and the silo has nothing left to fire. The current mission
// stays at 1.
TEST_F(TutorialMissions, MissionOneFailsWithARadarLeftAndNothingToFire)
{
    Enter("Start", 1);
    Enter("Mission1DestroyRadar", 1);
    WorldObject *silo = TheWorld()->GetWorldObject(m_tutorial->m_objectIds[0]);
    silo->m_states.GetData(0)->m_numTimesPermitted = 0;
    Check();
    EXPECT_EQ(Pending(), "Mission1Failed");
    EXPECT_EQ(m_tutorial->GetCurrentMission(), 1);
}

TEST_F(TutorialMissions, DeathsFailMissionTwoEvenWithTheEnemyNukesGone)
{
    Enter("M2DestroyNukes", 2);
    RemoveObjects(0, TypeNuke);
    // 1000 friendly deaths fail the mission, even though no enemy nuke is left.
    TeamNo(1)->m_friendlyDeaths = 1000;
    Check();
    EXPECT_EQ(Pending(), "Mission2Failed");
}

TEST_F(TutorialMissions, AThirdRadarThatSeesTwoStructuresFailsMissionThree)
{
    Enter("Mission3Start", 3);
    // Entering Mission3Start built the scene. This switch moves to the radar chapter with the
    // enemy objects in place.
    m_tutorial->SetNextChapter(m_tutorial->GetChapterIndex("M3RadarPlacement"), 0.0f);
    m_tutorial->Update();
    // Two enemy structures seen.
    for (int i = 0; i < 2; ++i) {
        WorldObject *seen = TheWorld()->GetWorldObject(m_tutorial->m_objectIds[i]);
        ASSERT_NE(seen, nullptr);
        // Index 1 is the player's team, so the first two recorded enemy objects count as seen by
        // the player.
        seen->m_seen[1] = true;
    }
    Place(1, TypeRadarStation, 20, 50);
    Place(1, TypeRadarStation, 22, 50);
    Check();
    EXPECT_EQ(Pending(), "") << "two radar stations: nothing decided yet";
    // The failure needs both conditions together: two structures seen, and a third radar station.
    Place(1, TypeRadarStation, 24, 50);
    Check();
    EXPECT_EQ(Pending(), "Mission3Failed1");
}

// Failure waits for one second after the silo has nothing left to fire. The first Check with zero
// launches left starts that second.
TEST_F(TutorialMissions, MissionThreeFailsOneSecondAfterTheLastStrike)
{
    Enter("Mission3Start", 3);
    m_tutorial->SetNextChapter(m_tutorial->GetChapterIndex("M3SilosTakeTime"), 0.0f);
    m_tutorial->Update();
    ASSERT_TRUE(m_tutorial->IsCurrentChapter("M3SilosTakeTime"));
    const int silo = Place(1, TypeSilo, 10, 50);
    TheWorld()->GetWorldObject(silo)->m_states.GetData(0)->m_numTimesPermitted = 1;
    Check();
    // Five seconds pass while a launch is still permitted, and nothing is decided.
    FakeNow() += 5.0;
    Check();
    EXPECT_EQ(Pending(), "") << "a nuke still to fire";

    // The silo runs out here. The following Check marks the start of the grace period.
    TheWorld()->GetWorldObject(silo)->m_states.GetData(0)->m_numTimesPermitted = 0;
    Check();
    // 0.9 seconds after running out, the grace period still holds.
    FakeNow() += 0.9;
    Check();
    EXPECT_EQ(Pending(), "") << "within the grace";
    // 1.1 seconds after running out, the grace period is over and the failure chapter is pending.
    FakeNow() += 0.2;
    Check();
    EXPECT_EQ(Pending(), "Mission3Failed2");
}

// The player never builds a battleship or a carrier. M5CreateFleet must let that pass, while
// M5DestroyEnemy fails on it.
TEST_F(TutorialMissions, LosingTheFleetFailsMissionFiveOnlyAfterItWasBuilt)
{
    Enter("Mission5Start", 5);
    for (const char *chapter : { "M5CreateFleet", "M5DestroyEnemy" }) {
        SCOPED_TRACE(chapter);
        // Nothing can be pending when the second chapter is requested, since the first request
        // would win. The check in M5CreateFleet must therefore have scheduled nothing.
        m_tutorial->SetNextChapter(m_tutorial->GetChapterIndex(chapter), 0.0f);
        m_tutorial->Update();
        ASSERT_TRUE(m_tutorial->IsCurrentChapter(chapter));
        ASSERT_EQ(TeamNo(1)->m_unitsInPlay[TypeBattleShip] + TeamNo(1)->m_unitsInPlay[TypeCarrier], 0);
        Check();
    }
    EXPECT_EQ(Pending(), "Mission5Failed");
}

TEST_F(TutorialMissions, MissionFiveDoesNotFailInCreateFleet)
{
    Enter("Mission5Start", 5);
    m_tutorial->SetNextChapter(m_tutorial->GetChapterIndex("M5CreateFleet"), 0.0f);
    m_tutorial->Update();
    Check();
    EXPECT_EQ(Pending(), "");
}

// The fleets as the side panel builds them: a new-fleet command, then the
// ships' placement commands, which fill the fleet and set nothing else.
TEST_F(TutorialMissions, MissionFiveMovesOnOnceTwoFleetsPlacedByCommandsHoldShips)
{
    Enter("Mission5Start", 5);
    m_tutorial->SetNextChapter(m_tutorial->GetChapterIndex("M5CreateFleet"), 0.0f);
    m_tutorial->Update();
    // The placements are held to the shipped map's territories.
    m_map.m_territory = [this](int team, double longitude, double latitude, bool sea) {
        // The doubles become Fixed values, because the territory map is queried in Fixed
        // coordinates.
        Fixed x(longitude), y(latitude);
        return m_app->m_territoryMap->IsValidTerritory(team, x, y, sea);
    };
    Team *player = TeamNo(1);
    // These create fleets 0 and 1. The last argument of ObjectPlacement below names the fleet that
    // takes the ship.
    player->CreateFleet();
    player->CreateFleet();
    Check();
    EXPECT_EQ(Pending(), "") << "two empty fleets";
    TheWorld()->ObjectPlacement(1, TypeBattleShip, Fixed(-18), Fixed(51), 0);
    ASSERT_EQ(player->GetFleet(0)->m_fleetMembers.Size(), 1);
    Check();
    EXPECT_EQ(Pending(), "") << "one fleet placed";
    // The second fleet gets a carrier. A battleship and a carrier together satisfy the check.
    TheWorld()->ObjectPlacement(1, TypeCarrier, Fixed(-20), Fixed(56), 1);
    ASSERT_EQ(player->GetFleet(1)->m_fleetMembers.Size(), 1);
    Check();
    EXPECT_EQ(Pending(), "M5BattleShipInfo");
}

// A win in any of the three mission 7 chapters must schedule M7Victory and raise TutorialCompleted
// from 6 to 7.
TEST_F(TutorialMissions, EveryWayToVictoryRecordsMissionSeven)
{
    for (const char *chapter : { "Mission7Start", "Mission7EnemyAttack", "Mission7Retaliate" }) {
        SCOPED_TRACE(chapter);
        g_preferences->SetInt("TutorialCompleted", 6);
        Enter(chapter, 7);
        m_app->m_game->m_winner = 1;
        Check();
        EXPECT_EQ(Pending(), "M7Victory");
        EXPECT_EQ(g_preferences->GetInt("TutorialCompleted", -1), 7);
        EXPECT_EQ(m_tutorial->GetCurrentMission(), 7);
        // Two seconds later the Update carries out the pending switch. This leaves nothing
        // pending, which the next loop's Enter requires.
        m_app->m_game->m_winner = -1;
        FakeNow() += 2.0;
        m_tutorial->Update();
    }
}

// TutorialMissionComplete stores the highest mission so far: 3 leaves 5 in place, while 6 replaces
// it.
TEST_F(TutorialMissions, TutorialCompletedNeverFalls)
{
    g_preferences->SetInt("TutorialCompleted", 5);
    TutorialMissionComplete(3);
    EXPECT_EQ(g_preferences->GetInt("TutorialCompleted", -1), 5);
    TutorialMissionComplete(6);
    EXPECT_EQ(g_preferences->GetInt("TutorialCompleted", -1), 6);
}

TEST_F(TutorialMissions, ChecksWaitForTheirConditionAndKeepTheFirstDueTime)
{
    Enter("Mission2Start", 2);
    TutorialView view;
    // The check waits for the side panel to open. With the panel closed, nothing is scheduled.
    Check(view);
    EXPECT_EQ(Pending(), "");
    view.m_sidePanelOpen = true;
    Check(view);
    ASSERT_EQ(Pending(), "M2SelectSilo");
    // The due time of the first request is kept, although the check still holds on a later frame.
    const double due = m_tutorial->GetNextChapterTime();
    FakeNow() += 0.5;
    Check(view);
    EXPECT_EQ(m_tutorial->GetNextChapterTime(), due);
}

// --- the shipped script and phrases -----------------------------------------------------

using TutorialData = TutorialMissions;

// The test is by case-sensitive substring, so any chapter whose name contains "Failed" counts.
bool IsFailureChapter(const char *name)
{
    return strstr(name, "Failed") != nullptr;
}

// Matches ignore case, in the same way as the Tutorial's own chapter lookups.
bool HasCheck(const char *name)
{
    int count = 0;
    const TutorialCheck *checks = GetTutorialChecks(count);
    for (int i = 0; i < count; ++i) {
        if (strcasecmp(checks[i].m_chapter, name) == 0) return true;
    }
    return false;
}

TEST_F(TutorialData, TheScriptKeepsTheOrderTheChecksRelyOn)
{
    Tutorial &t = *m_tutorial;
    const int numChapters = t.GetNumChapters();
    ASSERT_GT(numChapters, 0);

    for (int mission = 1; mission <= 7; ++mission) {
        EXPECT_NE(t.GetMissionStartChapter(mission), -1) << mission;
    }
    EXPECT_GE(t.GetChapterIndex("SiloFocus"), 4) << "the silo popup shows from the fifth chapter on";

    // Every chapter a check or an action names is in the script.
    int count = 0;
    const TutorialCheck *checks = GetTutorialChecks(count);
    for (int i = 0; i < count; ++i) {
        // An empty chapter name in a check is skipped.
        if (checks[i].m_chapter[0]) {
            EXPECT_NE(t.GetChapterIndex(checks[i].m_chapter), -1) << checks[i].m_chapter;
        }
        // A check with no target chapter is skipped.
        if (checks[i].m_target) {
            EXPECT_NE(t.GetChapterIndex(checks[i].m_target), -1) << checks[i].m_target;
        }
        // A completed mission goes on with the chapter after its last one.
        if (checks[i].m_result == CheckComplete) {
            // The chapter after the check's chapter must be the start chapter of the check's
            // m_nextMission. A script that inserted a chapter there would break this.
            const TutorialChapter *next = t.GetChapter(t.GetChapterIndex(checks[i].m_chapter) + 1);
            ASSERT_NE(next, nullptr) << checks[i].m_chapter;
            EXPECT_EQ(t.GetChapterIndex(next->m_name), t.GetMissionStartChapter(checks[i].m_nextMission))
                << checks[i].m_chapter;
        }
    }
    for (const char *chapter : { "M2DestroyNukes", "M3SiloPlacement", "M3GameSpeed", "M3Korvex1",
                                 "M4LaunchFighters", "M4LaunchBombers", "M5BattleshipInfo", "M5FleetInfo",
                                 "M5DestroyEnemy2", "M6DestroySubs", "M6EnemyLaunch", "M6SubInfo",
                                 "M6MoveSubs" }) {
        EXPECT_NE(t.GetChapterIndex(chapter), -1) << chapter;
    }

    // Failure chapters come last and offer Restart; other chapters without a
    // check are left by Next, those with one are not.
    bool failuresBegun = false;
    // The loop enforces these rules in order: once a failure chapter is seen, every later chapter
    // must be one; restart is clickable only in failure chapters; M7Victory offers no Next.
    for (int i = 0; i < numChapters; ++i) {
        const TutorialChapter *chapter = t.GetChapter(i);
        ASSERT_NE(chapter, nullptr);
        SCOPED_TRACE(chapter->m_name);
        if (IsFailureChapter(chapter->m_name)) {
            failuresBegun = true;
            EXPECT_TRUE(chapter->m_restartClickable);
            EXPECT_FALSE(chapter->m_nextClickable);
            continue;
        }
        EXPECT_FALSE(failuresBegun) << "a chapter after the failure chapters";
        EXPECT_FALSE(chapter->m_restartClickable);
        if (strcmp(chapter->m_name, "M7Victory") == 0) {
            EXPECT_FALSE(chapter->m_nextClickable);
        } else {
            EXPECT_EQ(chapter->m_nextClickable, !HasCheck(chapter->m_name));
        }
    }
}

TEST_F(TutorialData, EveryPhraseTheTutorialNamesIsWritten)
{
    // Phrases the tutorial interface names directly. The loops below add every chapter's message
    // and objective, and each scene's level name and popup texts.
    std::vector<std::string> ids = {
        "tutorial", "tutorial_chapter_desc", "tutorial_next", "tutorial_restart", "levelselect",
        "tutorial_level", "tutorial_popup", "tutorial_clicknext", "tutorial_restart_mission",
        "tutorial_clicknext_popup", "tutorial_team_name_cpu", "tutorial_team_name_player",
        "tutorial_missioncomplete", "tutorial_missionfailed",
    };
    Tutorial &t = *m_tutorial;
    for (int i = 0; i < t.GetNumChapters(); ++i) {
        ids.push_back(t.GetChapter(i)->m_message);
        ids.push_back(t.GetChapter(i)->m_objective);
    }
    for (int mission = 1; mission <= 7; ++mission) {
        const TutorialScene *scene = GetTutorialScene(mission);
        ids.push_back(scene->m_levelName);
        for (int p = 0; p < scene->m_numPopups; ++p) ids.push_back(scene->m_popups[p].m_textId);
    }
    for (const std::string &id : ids) EXPECT_TRUE(g_languageTable->DoesPhraseExist(id.c_str())) << id;
}

// With both stations targeted the silo is still in its launch state, where
// a click on land aims another nuke; the map lets go of a unit with the key
// its own help line names. The hint names that key and asks for no click.
TEST_F(TutorialData, TheDeselectHintNamesTheKeyTheMapDeselectsWith)
{
    const TutorialScene *scene = GetTutorialScene(1);
    ASSERT_NE(scene, nullptr);
    // If more than one row has this class, the last one is used.
    const char *textId = nullptr;
    for (int p = 0; p < scene->m_numPopups; ++p) {
        if (strcmp(scene->m_popups[p].m_className, "Mission1Deselect") == 0) textId = scene->m_popups[p].m_textId;
    }
    ASSERT_NE(textId, nullptr);
    ASSERT_TRUE(g_languageTable->DoesPhraseExist(textId));
    const std::string hint = g_languageTable->LookupPhraseNoReport(textId);

    // "SPACE: Deselect": the key is what stands before the colon.
    const std::string help = g_languageTable->LookupPhraseNoReport("tooltip_spacetodeselect");
    // If the help line had no colon, find would give npos and substr would take the whole line.
    // The assertion below would then fail.
    const std::string key = help.substr(0, help.find(':'));
    ASSERT_EQ(key, "SPACE");
    EXPECT_NE(hint.find(key), std::string::npos) << hint;
    // The search ignores case, so any "click" in the hint fails the test.
    EXPECT_EQ(strcasestr(hint.c_str(), "click"), nullptr) << hint;
}

TEST_F(TutorialData, LondonAndBerlinLieInEurope)
{
    for (const char *name : { "LONDON", "BERLIN" }) {
        SCOPED_TRACE(name);
        City *found = nullptr;
        for (int i = 0; i < TheWorld()->m_cities.Size(); ++i) {
            City *city = TheWorld()->m_cities.GetData(i);
            // Cities without a name are skipped. If several cities match, the last one is used.
            if (city->m_name && strcasecmp(city->m_name, name) == 0) found = city;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(m_app->m_territoryMap->GetTerritoryAt(found->m_longitude, found->m_latitude), TerritoryEurope);
    }
}

TEST_F(TutorialData, EveryPlaceAPopupPointsToTakesItsUnits)
{
    struct Kind { const char *className; int type; };
    // -1 marks a popup class whose unit type is read from the row's m_extra field instead.
    const Kind kinds[] = {
        { "PlaceSilosPopup", TypeSilo },         { "Mission3PlaceSilosPopup", TypeSilo },
        { "PlaceRadarPopup", TypeRadarStation }, { "PlaceAirBasePopup", TypeAirBase },
        { "DeployFleetPopup", TypeBattleShip },  { "DeployCarriersPopup", TypeCarrier },
        { "DeploySubsPopup", TypeSub },          { "PlaceFleetsInPacificPopup", TypeBattleShip },
        { "Mission7PlacementPopup", -1 },
    };
    int checked = 0;
    for (int mission = 1; mission <= 7; ++mission) {
        const TutorialScene *scene = GetTutorialScene(mission);
        LList<int> territory;
        // The list holds only the scene's player territory, so every point must fall inside it.
        territory.PutDataAtEnd(scene->m_playerTerritory);
        for (int p = 0; p < scene->m_numPopups; ++p) {
            const TutorialPopupRow &row = scene->m_popups[p];
            for (const Kind &kind : kinds) {
                if (strcmp(kind.className, row.m_className) != 0) continue;
                SCOPED_TRACE(std::string(scene->m_chapter) + " " + row.m_window);
                const int type = kind.type == -1 ? row.m_extra : kind.type;
                // Ships need sea positions. Every other unit type is tested on land.
                const bool sea = type == TypeBattleShip || type == TypeCarrier || type == TypeSub;
                Fixed longitude(row.m_longitude), latitude(row.m_latitude);
                EXPECT_TRUE(m_app->m_territoryMap->IsInTerritories(territory, longitude, latitude, sea));
                // Ships are placed a fleet at a time: the popup's point
                // takes every ship of a full fleet of its kind around it.
                const int ships = sea ? 6 : 0;
                for (int slot = 0; slot < ships; ++slot) {
                    Fixed slotLongitude = longitude, slotLatitude = latitude;
                    // GetFormationPosition moves the given coordinates to the slot's position in a
                    // six-ship formation.
                    Fleet::GetFormationPosition(ships, slot, slotLongitude, slotLatitude);
                    EXPECT_TRUE(m_app->m_territoryMap->IsInTerritories(territory, slotLongitude, slotLatitude, true))
                        << "formation slot " << slot << " at " << slotLongitude.DoubleValue() << " "
                        << slotLatitude.DoubleValue();
                }
                ++checked;
                // A fleet deployed where the popup points, six ships around it.
                for (int slot = 0; sea && slot < 6; ++slot) {
                    Fixed x = longitude, y = latitude;
                    Fleet::GetFormationPosition(6, slot, x, y);
                    EXPECT_TRUE(m_app->m_territoryMap->IsInTerritories(territory, x, y, true))
                        << "slot " << slot << " at " << x.DoubleValue() << " " << y.DoubleValue();
                }
            }
        }
    }
    // Eleven popup rows across the seven scenes match a class above. A renamed class or a dropped
    // popup changes this count.
    EXPECT_EQ(checked, 11);
}

} // namespace
