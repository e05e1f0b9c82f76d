/*
 * Checks the answers KorvexSoundInterface gives the sound engine on a WorldHarness world: which
 * objects exist, their type names and positions, and named properties such as Camera_Distance,
 * Team_Survivors and World_NumExplosions. SetUp builds the harness, points the map seam at a
 * CameraMap whose camera fields each test sets by assignment, and marks the game running. Tests
 * that clear m_gameRunning check what each query answers outside a game. The last test wires a
 * real SoundSystem to the interface through a device-free output and compares the shared random
 * state before and after triggering sounds.
 */
#include "app/korvex_sound_interface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sound_system_seam.h"
#include "math/random_number.h"
#include "sound/sound_library_2d.h"
#include "sound/sound_system.h"
#include "world/world_object.h"
#include "source/world/world_harness.h"

#include "world/explosion.h"

// The game's answers to the sound engine, on a test world.

namespace {

// Recording map whose camera longitude, latitude and zoom are plain fields, so a test places the
// camera by assignment just before it queries a property.
class CameraMap : public RecordingMap
{
public:
    float GetCameraLongitude() override { return m_longitude; }
    float GetCameraLatitude() override { return m_latitude; }
    float GetZoomFactor() override { return m_zoom; }

    float m_longitude = 0.0f;
    float m_latitude = 0.0f;
    // Zoom starts at 1, which in the camera-distance test puts the listener 100 units above the
    // map.
    float m_zoom = 1.0f;
};

class SoundInterfaceTest : public ::testing::Test
{
protected:
    // The map seam is set after the harness exists, and TearDown clears it before the harness is
    // destroyed.
    void SetUp() override
    {
        m_h.reset(new WorldHarness());
        SetMapSeam(&m_map);
        m_h->m_app.m_gameRunning = true;
    }

    void TearDown() override
    {
        SetMapSeam(nullptr);
        m_h.reset();
    }

    // Adds a bare WorldObject of the given type, team and position in map degrees, and returns the
    // id the world assigned, which is the id the sound interface is asked about.
    int AddObject(int type, double longitude, double latitude, int teamId = 0)
    {
        WorldObject *object = new WorldObject();
        object->SetType(type);
        object->SetTeamId(teamId);
        object->SetPosition(Fixed(longitude), Fixed(latitude));
        return m_h->m_world->AddWorldObject(object);
    }

    // The default id of -1 is used for properties that belong to no object, such as team and world
    // values.
    float Value(const char *property, int objectId = -1)
    {
        return m_game.GetPropertyValue(property, SoundObjectId(objectId));
    }

    std::unique_ptr<WorldHarness> m_h;
    CameraMap m_map;
    KorvexSoundInterface m_game;
};

// Copies an LList of C strings into std::string values so a whole list can be compared in one
// expectation.
std::vector<std::string> Names(const LList<const char *> &list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.Size(); ++i) names.push_back(list.GetData(i));
    return names;
}

// An output without a device: the sound system runs its channel work and no
// audio thread ever mixes.
class NoDeviceOutput : public SoundLibrary2d
{
public:
    void SetMixCallback(SoundMixCallback, void *) override {}
    void PumpCapture() override {}
    void BeginCapture(const char *) override {}
    void EndCapture() override {}
    int BufferFrames() override { return 512; }
    int SampleRate() override { return 22050; }
};

} // namespace

// Objects are known by the world's ids and English type names, whatever the
// language; positions are map degrees, on the ground.
TEST_F(SoundInterfaceTest, ObjectsByIdWithEnglishTypeNames)
{
    // The sub sits at the map's corner, so the position checks below see the extreme values -180
    // and -90.
    const int sub = AddObject(TypeSub, -180.0, -90.0);
    // An id that was never added, used to show that an unknown object has no type.
    const int city = 100000;
    ASSERT_TRUE(m_h->m_world->GetWorldObject(sub));

    EXPECT_TRUE(m_game.DoesObjectExist(SoundObjectId(sub)));
    EXPECT_STREQ(m_game.GetObjectType(SoundObjectId(sub)), "Object_sub");
    EXPECT_EQ(m_game.GetObjectType(SoundObjectId(city)), nullptr);
    EXPECT_EQ(m_game.GetObjectType(SoundObjectId(-1)), nullptr);
    // Position and velocity start at 1 so the expectations show the call overwrites them, z
    // included, which becomes 0 on the ground.
    Vector3f position(1.0f, 1.0f, 1.0f), velocity(1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(m_game.GetObjectPosition(SoundObjectId(sub), position, velocity));
    EXPECT_EQ(position.x, -180.0f);
    EXPECT_EQ(position.y, -90.0f);
    EXPECT_EQ(position.z, 0.0f);
    // At the corner both properties read 0 while GetObjectPosition gives the raw degrees, so the
    // properties are on a different scale from the position.
    EXPECT_EQ(Value("Object_Longitude", sub), 0.0f);
    EXPECT_EQ(Value("Object_Latitude", sub), 0.0f);

    LList<const char *> types;
    EXPECT_TRUE(m_game.ListObjectTypes(&types));
    const std::vector<std::string> names = Names(types);
    // Sixteen names in a fixed order, with the sub at index 5, the carrier at 10 and Interface
    // last.
    ASSERT_EQ(names.size(), 16u);
    EXPECT_EQ(names[5], "Object_sub");
    EXPECT_EQ(names[10], "Object_carrier");
    EXPECT_EQ(names[15], "Interface");
    LList<const char *> events;
    // The type name is matched regardless of case: "object_CARRIER" finds the carrier's two
    // events.
    m_game.ListObjectEvents(&events, "object_CARRIER");
    EXPECT_EQ(Names(events), (std::vector<std::string>{"SonarPing", "DepthCharge"}));
}

// The listener hangs above the camera's centre at 100 times the zoom.
TEST_F(SoundInterfaceTest, CameraDistanceFromAboveTheMap)
{
    const int below = AddObject(TypeNuke, 0.0, 0.0);
    const int east = AddObject(TypeNuke, 30.0, 40.0);
    struct Case
    {
        float longitude, latitude, zoom;
        int objectId;
        float distance;
    };
    // Worked cases: an object straight below at zoom 1 is 100·1 = 100 away and at zoom 0.05 is 5;
    // with zoom 0 the listener lies on the map at (0,0), so the object at (30,40) is sqrt(30² +
    // 40²) = 50 away.
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f, below, 100.0f},
        {0.0f, 0.0f, 0.05f, below, 5.0f},
        {30.0f, 40.0f, 1.0f, east, 100.0f},
        {0.0f, 0.0f, 0.0f, east, 50.0f},
    };
    for (const Case &c : cases) {
        m_map.m_longitude = c.longitude;
        m_map.m_latitude = c.latitude;
        m_map.m_zoom = c.zoom;
        EXPECT_NEAR(Value("Camera_Distance", c.objectId), c.distance, 1e-4f) << c.zoom;
    }
    Vector3f position, front, up, velocity;
    EXPECT_TRUE(m_game.GetCameraPosition(position, front, up, velocity));
    // The camera looks along +z with up as -y; the other components are not checked.
    EXPECT_EQ(front.z, 1.0f);
    EXPECT_EQ(up.y, -1.0f);
}

// Outside a game nothing exists and the world is not asked; the survivors
// repeat what they were when the game ended (100 before any game).
TEST_F(SoundInterfaceTest, OutsideAGameNothingExists)
{
    const int sub = AddObject(TypeSub, 10.0, 20.0);
    m_h->AddTeam(0, 0, TypeLocalPlayer);
    m_h->AddTeam(1, 1, TypeRemotePlayer);
    // A huge kill count makes Team_Kills clearly positive while the game runs.
    m_h->m_world->GetTeam(0)->m_enemyKills = 1000000000LL;

    m_h->m_app.m_gameRunning = false;
    EXPECT_EQ(Value("Team_Survivors"), 100.0f);
    m_h->m_app.m_gameRunning = true;
    // The survivors are the colour fade times 100: a fade of 0.75 reads 75.
    m_h->m_world->GetTeam(0)->m_colourFade = 0.75f;
    EXPECT_NEAR(Value("Team_Survivors"), 75.0f, 1e-3f);
    EXPECT_GT(Value("Team_Kills"), 0.0f);

    // Once the game stops, object queries answer false and leave their outputs alone, which
    // position.x keeping 7 shows.
    m_h->m_app.m_gameRunning = false;
    EXPECT_FALSE(m_game.DoesObjectExist(SoundObjectId(sub)));
    Vector3f position(7.0f, 7.0f, 7.0f), velocity;
    EXPECT_FALSE(m_game.GetObjectPosition(SoundObjectId(sub), position, velocity));
    EXPECT_EQ(position.x, 7.0f);
    // Every property, an unknown name included, reads 0 outside a game; only Team_Survivors keeps
    // its last value.
    for (const char *property : {"Object_Longitude", "Object_Latitude", "Object_Velocity", "Camera_Distance",
                                 "Team_Kills", "World_NumExplosions", "No_Such_Property"}) {
        EXPECT_EQ(Value(property, sub), 0.0f) << property;
    }
    EXPECT_NEAR(Value("Team_Survivors"), 75.0f, 1e-3f);

    // Both bounds start at 5 to show they are written. An unknown property gets 0 to 0 and still
    // returns true, and property names match regardless of case.
    float minimum = 5.0f, maximum = 5.0f;
    EXPECT_TRUE(m_game.GetPropertyRange("No_Such_Property", &minimum, &maximum));
    EXPECT_EQ(minimum, 0.0f);
    EXPECT_EQ(maximum, 0.0f);
    EXPECT_TRUE(m_game.GetPropertyRange("world_numexplosions", &minimum, &maximum));
    EXPECT_EQ(maximum, 30.0f);
}

// Where only computers play, the survivors stay at 100 whatever they lose.
TEST_F(SoundInterfaceTest, ComputerTeamsOnlyKeepTheSurvivorsAtAHundred)
{
    Team *local = m_h->AddTeam(0, 0, TypeAI);
    m_h->AddTeam(1, 1, TypeAI);
    m_h->m_world->m_myTeamId = 0;
    // A fade of 0 would read 0 survivors, yet with only AI teams the value stays 100.
    local->m_colourFade = 0.0f;
    EXPECT_EQ(Value("Team_Survivors"), 100.0f);
    // Once a player joins, the losses count.
    m_h->AddTeam(2, 2, TypeRemotePlayer);
    EXPECT_EQ(Value("Team_Survivors"), 0.0f);
}

// The survivors follow the share of the start population still alive that
// the world eases every tick: a heavy loss takes them down a little at each
// tick, never in one jump.
TEST_F(SoundInterfaceTest, SurvivorsFollowTheShareTheWorldEasesEveryTick)
{
    Team *local = m_h->AddTeam(0, 0, TypeLocalPlayer);
    m_h->m_world->m_myTeamId = 0;
    // The team's starting population: territories per team times population per territory, in
    // millions.
    const float start = (float)m_h->m_game->GetOptionValue("TerritoriesPerTeam") *
                        (float)m_h->m_game->GetOptionValue("PopulationPerTerritory") * 1000000.0f;
    // A quarter of the start dies at once, so the eased share heads for 0.75 and the survivors for
    // 75.
    local->m_friendlyDeaths = (long long)(start * 0.25f);
    EXPECT_EQ(Value("Team_Survivors"), 100.0f) << "no tick has eased the share yet";

    float last = 100.0f;
    // Over 2000 ticks the value must track m_colourFade exactly, never rise, and fall at most
    // about 0.25 per tick, so the 25-point loss cannot arrive in one step.
    for (int tick = 1; tick <= 2000; ++tick) {
        m_h->m_world->Update();
        const float value = Value("Team_Survivors");
        ASSERT_NEAR(value, 100.0f * local->m_colourFade, 1e-3f) << tick;
        ASSERT_LE(value, last) << tick;
        ASSERT_LE(last - value, 0.2501f) << "a jump at tick " << tick;
        last = value;
    }
    EXPECT_NEAR(last, 75.0f, 0.01f);
}

// Strong explosions are counted up to 30; weak ones not at all.
TEST_F(SoundInterfaceTest, FortyStrongExplosionsCountAsThirty)
{
    // The first five explosions have intensity 50 and are not counted; the other 35 have intensity
    // 100 and are capped at 30.
    for (int i = 0; i < 40; ++i) {
        Explosion *explosion = new Explosion();
        explosion->m_intensity = Fixed(i < 5 ? 50 : 100);
        m_h->m_world->m_explosions.PutData(explosion);
    }
    EXPECT_EQ(Value("World_NumExplosions"), 30.0f);
    m_h->m_app.m_gameRunning = false;
    EXPECT_EQ(Value("World_NumExplosions"), 0.0f);
}

// The rules' sound events go through the seam to the sound system, whose
// random draws are its own: the shared random stream, which every peer must
// draw alike, is untouched.
TEST_F(SoundInterfaceTest, TriggersLeaveTheSharedRandomStreamAlone)
{
    // The ping's volume follows Camera_Distance, its frequency is drawn at random between 0.8 and
    // 1.2, and its effect rate follows World_NumExplosions; the Interface error's volume follows
    // Team_Survivors. This makes the sound system both query the interface and draw random
    // numbers.
    WriteWholeFile("data/effects.txt", "EFFECT Wobble\n\trate 0 10 1 0\nEND\n");
    WriteWholeFile("data/sounds.txt",
                   "OBJECT Object_Sub\n\tEVENT SonarPing\n\t\tSOUNDNAME ping\n\t\tPOSITIONTYPE 2\n"
                   "\t\tVOLUME PARAMETER TypeLinked 0 2 500 9 0.5 Camera_Distance UpdateConstantly\n"
                   "\t\tFREQUENCY PARAMETER TypeRangedRandom 0.8 1.2 0 UpdateConstantly\n"
                   "\t\tEFFECT Wobble\n\t\t\trate PARAMETER TypeLinked 0 0 30 10 0 World_NumExplosions "
                   "UpdateConstantly\n\t\tEND\n\tEND\nEND\n"
                   "OBJECT Interface\n\tEVENT Error\n\t\tSOUNDNAME error\n\t\tPOSITIONTYPE 0\n"
                   "\t\tVOLUME PARAMETER TypeLinked 0 2 100 9 0 Team_Survivors UpdateConstantly\n\tEND\nEND\n");
    // Seeds the shared stream, then snapshots every state word, so any draw made during triggering
    // shows up as a difference at the end.
    SyncRandomSeed(42);
    m_h->AddTeam(0, 0, TypeLocalPlayer);
    const int sub = AddObject(TypeSub, 5.0, 5.0);

    std::vector<uint64_t> before;
    for (int i = 0; i < SYNC_RANDOM_STATE_WORDS; ++i) before.push_back(SyncRandomGetState(i));
    {
        // The system lives only in this block, and the check after the block expects g_soundSystem
        // to be null once the system has been destroyed.
        SoundSystem system;
        g_soundSystem = &system;
        SetSoundSystemInterface(&m_game);
        system.m_blueprints.LoadEffects();
        system.m_blueprints.LoadBlueprints();
        system.StartLibrary(new NoDeviceOutput());
        SoundSystemSeam seam;
        SetSoundSeam(&seam);
        // Five rounds of three triggers give 10 instances; the carrier's depth charge adds none
        // because the sounds file has no carrier entry.
        for (int i = 0; i < 5; ++i) {
            GetSoundSeam().TriggerEvent(sub, "SonarPing");
            GetSoundSeam().TriggerEvent("Interface", "Error");
            GetSoundSeam().TriggerEvent("Object_carrier", "DepthCharge", Vector3<float>(1.0f, 2.0f, 0.0f));
        }
        EXPECT_EQ(system.NumInstances(), 10);
        // Stopping by "Interface Error" removes the five error sounds and leaves the five pings.
        GetSoundSeam().StopAllSounds(-1, "Interface Error");
        EXPECT_EQ(system.NumInstances(), 5);
        // The harness's seam is put back and the interface cleared before the system goes out of
        // scope.
        SetSoundSeam(&m_h->m_sound);
        SetSoundSystemInterface(nullptr);
    }
    EXPECT_EQ(g_soundSystem, nullptr);
    for (int i = 0; i < SYNC_RANDOM_STATE_WORDS; ++i) ASSERT_EQ(SyncRandomGetState(i), before[i]) << i;
}
