/*
 * Tests the map renderer's animated icons against a clock the fixture controls through s_now; each
 * Render call returns true once its animation has finished. The fixture installs a fake window
 * manager, points the map seam at its own MapRenderer and fixes the frame time at 0.25, then adds
 * a local and a remote team. TearDown reverses each of these steps so other suites see the harness
 * map and the null clock again. Icons are made through CreateAnimatedIcon on the map or the seam,
 * and are fetched back by slot.
 */
#include <gtest/gtest.h>

#include "contrib/Vendrel/interface/interface_fixture.h"
#include "korvex.h"
#include "renderer/animated_icon.h"
#include "renderer/map_renderer.h"
#include "source/world/world_harness.h"
#include "world/world.h"
#include "world/world_object.h"

// The map's animations on a clock the test moves, without a display: what
// is observable is when each one reports that it has finished and what the
// launch pointer decides about being seen.

namespace {

// Read by TestClock; tests set it directly, and CallsUntilFinished moves it forward.
double s_now = 1000.0;

double TestClock()
{
    return s_now;
}

class AnimatedIconTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_windowManager.reset(new FakeWindowManager(800, 600));
        g_windowManager = m_windowManager.get();
        s_now = 1000.0;
        AnimatedIcon::SetClock(&TestClock);
        // Routes the seam's calls to this fixture's map instead of the harness map; TearDown
        // points it back.
        SetMapSeam(&m_map);
        // The frame time per call, which the launch pointer's lifetime is counted in.
        g_advanceTime = 0.25f;
        m_harness.AddTeam(0, 0, TypeLocalPlayer);
        m_harness.AddTeam(1, 1, TypeRemotePlayer);
    }

    void TearDown() override
    {
        // Frees the icons before the seam goes back to the harness map.
        m_map.Reset();
        SetMapSeam(&m_harness.m_map);
        AnimatedIcon::SetClock(nullptr);
        g_advanceTime = 0.0f;
        g_windowManager = nullptr;
    }

    int AddSilo(int teamId, float longitude, float latitude)
    {
        WorldObject *silo = new WorldObject();
        silo->SetType(TypeSilo);
        silo->SetTeamId(teamId);
        silo->SetPosition(Fixed(longitude), Fixed(latitude));
        // Adds the silo to the world and returns its object id, which the pointer then uses as its
        // launcher.
        return m_harness.m_world->GetWorldObject(m_harness.m_world->AddWorldObject(silo))->m_objectId;
    }

    // Render calls until the animation reports that it has finished, the
    // clock moving by step seconds before each; -1 when it runs past limit.
    int CallsUntilFinished(AnimatedIcon *icon, double step, int limit)
    {
        for (int call = 1; call <= limit; ++call) {
            s_now += step;
            if (icon->Render()) return call;
        }
        return -1;
    }

    WorldHarness m_harness;
    std::unique_ptr<FakeWindowManager> m_windowManager;
    MapRenderer m_map;
};

} // namespace

TEST_F(AnimatedIconTest, MarkersAndPingsRunOnRealTime)
{
    struct Case
    {
        int type;
        double runningAt;      // seconds after creation: still running
        double finishedAt;     // and finished
    };
    // The marker is still running at 0.5 s and finished 1/64 s later; the ping runs until just
    // under 2 s and is finished at 2 s.
    const Case cases[] = {
        { ANIMATED_ICON_ACTION_MARKER, 0.5, 0.5 + 1.0 / 64.0 },
        { ANIMATED_ICON_SONAR_PING, 2.0 - 1.0 / 64.0, 2.0 },
    };
    for (const Case &c : cases) {
        // The marker's target type must not change how long it lasts.
        for (int targetType : { 0, 1, 4 }) {
            s_now = 1000.0;
            const int slot = m_map.CreateAnimatedIcon(c.type, -1, 10.0f, 20.0f);
            AnimatedIcon *icon = m_map.GetAnimatedIcon(slot);
            ASSERT_NE(icon, nullptr);
            if (c.type == ANIMATED_ICON_ACTION_MARKER) static_cast<ActionMarker *>(icon)->m_targetType = targetType;
            s_now = 1000.0 + c.runningAt;
            EXPECT_FALSE(icon->Render()) << c.type << " " << targetType;
            s_now = 1000.0 + c.finishedAt;
            EXPECT_TRUE(icon->Render()) << c.type << " " << targetType;
            // Clears the icons so that each case starts again from slot 0.
            m_map.Reset();
        }
    }
}

TEST_F(AnimatedIconTest, UnknownTypesMakeNothingAndFreedSlotsAreReused)
{
    // Type 2 is not accepted: the call returns -1 and no slot is used.
    EXPECT_EQ(m_map.CreateAnimatedIcon(2, 5, 0.0f, 0.0f), -1);
    EXPECT_EQ(m_map.m_animations.Size(), 0);
    EXPECT_EQ(m_map.CreateAnimatedIcon(ANIMATED_ICON_ACTION_MARKER, 5, 0.0f, 0.0f), 0);
    EXPECT_EQ(m_map.CreateAnimatedIcon(ANIMATED_ICON_SONAR_PING, 6, 1.0f, 2.0f), 1);
    EXPECT_EQ(m_map.CreateAnimatedIcon(ANIMATED_ICON_NUKE_POINTER, 7, 0.0f, 0.0f), 2);
    delete m_map.m_animations.GetData(0);
    m_map.m_animations.RemoveData(0);
    // The freed slot 0 is taken again before any new slot is added.
    EXPECT_EQ(m_map.CreateAnimatedIcon(ANIMATED_ICON_SONAR_PING, 8, 3.0f, 4.0f), 0);

    AnimatedIcon *icon = m_map.GetAnimatedIcon(1);
    EXPECT_EQ(icon->m_objectId, 6);
    EXPECT_EQ(icon->m_animationType, ANIMATED_ICON_SONAR_PING);
    EXPECT_FLOAT_EQ(icon->m_latitude, 2.0f);

    // The radar pass addresses the pings alone, in slot order.
    MapSeam &seam = GetMapSeam();
    ASSERT_EQ(seam.GetNumSonarPings(), 2);
    // Ping indices on the seam count pings only: index 0 is the ping made in slot 0 after the
    // free, and index 1 is the one in slot 1.
    seam.SetAnimatedIconTeam(0, 3);
    seam.SetSonarPingVisible(1, 4, true);
    Fixed longitude, latitude;
    int teamId = -1;
    seam.GetSonarPing(0, longitude, latitude, teamId);
    EXPECT_EQ(teamId, 3);
    EXPECT_EQ(longitude.DoubleValue(), Fixed(3.0).DoubleValue());
    EXPECT_TRUE(m_map.GetAnimatedIcon(1)->m_visible[4]);
    EXPECT_FALSE(m_map.GetAnimatedIcon(0)->m_visible[4]);

    m_map.Reset();
    EXPECT_EQ(m_map.m_animations.Size(), 0);
    EXPECT_EQ(m_map.CreateAnimatedIcon(ANIMATED_ICON_ACTION_MARKER, 5, 0.0f, 0.0f), 0);
}

TEST_F(AnimatedIconTest, LaunchPointerLifetime)
{
    struct Case
    {
        const char *name;
        float cameraLongitude, cameraLatitude;
        int zoomLevel;
        bool inBackground;
        int calls;             // -1: still running after 400 calls
    };
    // Ten units of frame time, 0.25 a call from the call after the one
    // that saw the site.
    const Case cases[] = {
        { "site in view", 0.0f, 0.0f, 0, false, 41 },
        { "window in the background", 0.0f, 0.0f, 0, true, -1 },
        { "site off screen", 150.0f, 60.0f, 30, false, -1 },
    };
    for (const Case &c : cases) {
        m_map.Reset();
        m_harness.m_app.m_dockAttention = c.inBackground;
        m_map.m_cameraLongitude = c.cameraLongitude;
        m_map.m_cameraLatitude = c.cameraLatitude;
        m_map.m_zoomFactor = c.zoomLevel == 0 ? 1.0f : MAP_MIN_ZOOM_FACTOR;
        const int silo = AddSilo(1, -100.0f, 40.0f);
        const int slot = GetMapSeam().CreateAnimatedIcon(ANIMATED_ICON_NUKE_POINTER, silo, Fixed(-100.0), Fixed(40.0));
        NukePointer *pointer = static_cast<NukePointer *>(m_map.GetAnimatedIcon(slot));
        ASSERT_NE(pointer, nullptr);
        EXPECT_EQ(pointer->m_launcherId, silo);
        // Steps of 0.1 s each; only the in-view case finishes, on call 41.
        EXPECT_EQ(CallsUntilFinished(pointer, 0.1, 400), c.calls) << c.name;
        // m_seen is set exactly in the cases where the pointer finishes.
        EXPECT_EQ(pointer->m_seen, c.calls != -1) << c.name;
    }
    m_harness.m_app.m_dockAttention = false;
}

TEST_F(AnimatedIconTest, AnOffScreenSiteIsPointedAtFromTheEdgeTheShortWayRound)
{
    // The view near the date line in the east; the site just across it in
    // the west is nearer eastwards.
    m_map.m_cameraLongitude = 150.0f;
    m_map.m_cameraLatitude = 0.0f;
    m_map.m_zoomFactor = 0.1f;
    m_map.m_drawScale = 1.0f;
    // Going east from 150 to -170 crosses the date line after 30 degrees and takes 10 more, 40 in
    // all, against 320 degrees going west.
    const int silo = AddSilo(1, -170.0f, 0.0f);
    const int slot = GetMapSeam().CreateAnimatedIcon(ANIMATED_ICON_NUKE_POINTER, silo, Fixed(-170.0), Fixed(0.0));
    NukePointer *pointer = static_cast<NukePointer *>(m_map.GetAnimatedIcon(slot));
    EXPECT_FALSE(pointer->Render());
    EXPECT_TRUE(pointer->m_offScreen);
    EXPECT_FALSE(pointer->m_seen);
    // The right edge of a 36 degree wide view, 2.5 units inside.
    EXPECT_NEAR(pointer->m_longitude, 150.0f + 18.0f - 2.5f, 1e-3);
    EXPECT_NEAR(pointer->m_latitude, 0.0f, 1e-3);
}

TEST_F(AnimatedIconTest, ASecondLaunchFromTheSameSiteReplacesTheFirstPointer)
{
    const int silo = AddSilo(1, 20.0f, 10.0f);
    const int other = AddSilo(1, 30.0f, 10.0f);
    const int first = GetMapSeam().CreateAnimatedIcon(ANIMATED_ICON_NUKE_POINTER, silo, Fixed(20.0), Fixed(10.0));
    const int elsewhere = GetMapSeam().CreateAnimatedIcon(ANIMATED_ICON_NUKE_POINTER, other, Fixed(30.0), Fixed(10.0));
    const int second = GetMapSeam().CreateAnimatedIcon(ANIMATED_ICON_NUKE_POINTER, silo, Fixed(20.0), Fixed(10.0));

    // The first pointer from this silo ends at its first render because the second has replaced
    // it; the other silo's pointer keeps running.
    EXPECT_TRUE(m_map.GetAnimatedIcon(first)->Render());
    EXPECT_FALSE(m_map.GetAnimatedIcon(elsewhere)->Render());
    EXPECT_FALSE(m_map.GetAnimatedIcon(second)->Render());

    // A launcher that is gone ends its pointer at once.
    m_harness.m_world->RemoveWorldObject(0);
    EXPECT_TRUE(m_map.GetAnimatedIcon(second)->Render());
}
