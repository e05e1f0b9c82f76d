#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "contrib/Vendrel/interface/interface_fixture.h"
#include "jorrel/input_manager.h"
#include "korvex.h"
#include "misc/preferences.h"
#include "renderer/map_renderer.h"
#include "resource/bitmap.h"
#include "source/world/world_harness.h"
#include "world/team.h"
#include "world/territory_map.h"
#include "world/world.h"

// The map renderer without a display: a window manager that only reports
// its size, an input manager whose keys and pointer the test sets, and a
// frame time the test chooses.

namespace {

class MapRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_windowManager = new FakeWindowManager(800, 600);
        g_windowManager = m_windowManager;
        m_input = new FakeInputManager();
        g_inputManager = m_input;
        m_input->m_mouseX = 400;
        m_input->m_mouseY = 300;
        m_input->m_mouseInWindow = false;
        g_preferences = new PreferenceStore();
        memset(g_keys, 0, sizeof(g_keys));
        g_advanceTime = 0.1f;
    }

    void TearDown() override
    {
        memset(g_keys, 0, sizeof(g_keys));
        g_advanceTime = 0.0f;
        delete g_preferences;
        g_preferences = nullptr;
        g_inputManager = nullptr;
        delete m_input;
        g_windowManager = nullptr;
        delete m_windowManager;
    }

    void Resize(int w, int h)
    {
        m_windowManager->m_screenW = w;
        m_windowManager->m_screenH = h;
    }

    // One frame of the camera with the pointer in the middle of the view.
    void Frame()
    {
        m_map.m_viewportWidth = m_windowManager->m_screenW;
        m_map.m_viewportHeight = m_windowManager->m_screenH;
        m_map.UpdateCamera(m_map.m_cameraLongitude, m_map.m_cameraLatitude);
    }

    WorldHarness m_harness;
    FakeWindowManager *m_windowManager = nullptr;
    FakeInputManager *m_input = nullptr;
    MapRenderer m_map;
};

// --- projection ---------------------------------------------------------------------

TEST_F(MapRendererTest, ScreenToLonLatTable)
{
    struct Case
    {
        float cameraLongitude, cameraLatitude, zoom;
        float x, y;
        bool noWrap;
        float longitude, latitude;
    };
    // 800 x 600: at zoom 1 the view is 360 x 270 degrees.
    const float fine = (1.0f - 0.05f) / 3.0f;
    const Case cases[] = {
        { 0, 0, 1, 400, 300, false, 0, 0 },
        { 0, 0, 1, 0, 0, false, -180, 135 },
        { 0, 0, 1, 800, 600, false, 180, -135 },
        // The left edge with the camera at -180 lies at -360 and wraps to 0.
        { -180, 0, 1, 0, 300, false, 0, 0 },
        { -180, 0, 1, 0, 300, true, -360, 0 },
        // Beyond the east end of the map.
        { 170, 0, 1, 800, 300, false, -10, 0 },
        { 170, 0, 1, 800, 300, true, 350, 0 },
        // Fully zoomed in the pointer sits about 0.317 degrees south-west.
        { 10, 20, 0.05f, 400, 300, false, 10 - fine, 20 - fine },
        { 10, 20, 0.05f, 0, 0, false, 10 - 9 - fine, 20 + 6.75f - fine },
    };
    for (const Case &c : cases) {
        m_map.m_cameraLongitude = c.cameraLongitude;
        m_map.m_cameraLatitude = c.cameraLatitude;
        m_map.m_zoomFactor = c.zoom;
        float longitude, latitude;
        m_map.ScreenToLonLat(longitude, latitude, c.noWrap, c.x, c.y);
        EXPECT_NEAR(longitude, c.longitude, 1e-3) << c.cameraLongitude << " " << c.x << "," << c.y;
        EXPECT_NEAR(latitude, c.latitude, 1e-3) << c.cameraLongitude << " " << c.x << "," << c.y;
    }
}

TEST_F(MapRendererTest, LonLatToScreenRoundTripDiffersByTheCorrection)
{
    struct Case { float cameraLongitude, zoom, longitude, latitude; };
    const Case cases[] = {
        { 0, 1, 30, 40 }, { 0, 0.5f, -20, -10 }, { 150, 0.5f, 170, 5 },
        // The view crosses 180 degrees: a point east of 0 is found in the
        // copy beyond the west edge.
        { -170, 0.25f, 175, 0 },
    };
    for (const Case &c : cases) {
        m_map.m_cameraLongitude = c.cameraLongitude;
        m_map.m_cameraLatitude = 0;
        m_map.m_zoomFactor = c.zoom;
        float x, y, longitude, latitude;
        m_map.LonLatToScreen(x, y, c.longitude, c.latitude);
        EXPECT_GE(x, 0.0f) << c.longitude;
        EXPECT_LE(x, 800.0f) << c.longitude;
        m_map.ScreenToLonLat(longitude, latitude, false, x, y);
        const float correction = (1.0f - c.zoom) / 3.0f;
        EXPECT_NEAR(longitude, c.longitude - correction, 1e-3) << c.longitude;
        EXPECT_NEAR(latitude, c.latitude - correction, 1e-3) << c.longitude;
    }
}

TEST_F(MapRendererTest, IsOnScreenTable)
{
    struct Case
    {
        float cameraLongitude, zoom, longitude, latitude;
        bool margin, onScreen;
    };
    // zoom 0.25: the view is 90 degrees wide and 67.5 high.
    const float z = 0.25f;
    const Case cases[] = {
        { 0, 1, 0, 0, false, true },
        { 0, z, 44, 0, false, true },
        { 0, z, 46, 0, false, false },
        { 0, z, 46, 0, true, true },
        { 0, z, 0, 34, false, false },
        { 0, z, 0, 34, true, true },
        // Edges are outside: every comparison is strict.
        { 0, z, 45, 0, false, false },
        // The view spans -195..-105: 179 shows in the copy beyond -180.
        { -150, z, 179, 0, false, true },
        { -150, z, 150, 0, false, false },
        // The view spans 105..195: -170 shows beyond +180.
        { 150, z, -170, 0, false, true },
        { 150, z, -150, 0, false, false },
    };
    for (const Case &c : cases) {
        m_map.m_cameraLongitude = c.cameraLongitude;
        m_map.m_cameraLatitude = 0;
        m_map.m_zoomFactor = c.zoom;
        EXPECT_EQ(m_map.IsOnScreen(c.longitude, c.latitude, c.margin), c.onScreen)
            << c.cameraLongitude << " " << c.longitude << "," << c.latitude << " margin " << c.margin;
    }
}

TEST_F(MapRendererTest, WrapOffsetIsMinus360AtLongitudeZero)
{
    struct Case { float cameraLongitude; int offset; };
    const Case cases[] = { { 0, -360 }, { -0.5f, 360 }, { 120, -360 }, { -180, 360 } };
    for (const Case &c : cases) {
        m_map.m_cameraLongitude = c.cameraLongitude;
        EXPECT_EQ(m_map.GetWrapOffset(), c.offset) << c.cameraLongitude;
    }
}

TEST_F(MapRendererTest, VisibleBoundsAtZoomOneIn4To3)
{
    float left, right, top, bottom;
    m_map.GetVisibleBounds(left, right, top, bottom);
    EXPECT_FLOAT_EQ(left, -180);
    EXPECT_FLOAT_EQ(right, 180);
    EXPECT_FLOAT_EQ(top, 135);
    EXPECT_FLOAT_EQ(bottom, -135);
}

TEST_F(MapRendererTest, ClipLineToViewMeetsTheShrunkenEdge)
{
    // A view of 100 x 75 degrees round (0, 0), shrunk by 2.5 draw-scale
    // units (1 degree each here) on every side.
    m_map.m_zoomFactor = 100.0f / 360.0f;
    m_map.m_drawScale = 1.0f;
    struct Case { float px, py, longitude, latitude; };
    const Case cases[] = {
        { 0, 100, 0, 35 },            // straight above: the top edge at the centre's longitude
        { 0, -100, 0, -35 },
        { 200, 0, 47.5f, 0 },         // straight east: the right edge
        { -200, 20, -47.5f, 4.75f },
        { 10, 70, 5, 35 },            // through the top edge
        { 100, 70, 47.5f, 33.25f },   // misses the top edge, meets the right one
    };
    for (const Case &c : cases) {
        float longitude, latitude;
        m_map.ClipLineToView(c.px, c.py, longitude, latitude);
        EXPECT_NEAR(longitude, c.longitude, 1e-3) << c.px << "," << c.py;
        EXPECT_NEAR(latitude, c.latitude, 1e-3) << c.px << "," << c.py;
    }
}

TEST_F(MapRendererTest, BlendedColourDriftsTowardsTheSecondaryColour)
{
    const Colour primary(100, 200, 50, 255);
    const Colour secondary(0, 100, 250, 55);
    struct Case { float factor; Colour expected; };
    const Case cases[] = {
        { 1.0f, primary },
        { 0.0f, secondary },
        // Each byte truncated before the bytewise sum.
        { 0.5f, Colour(50, 150, 150, 154) },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MapRenderer::BlendedColour(primary, secondary, c.factor), c.expected) << c.factor;
    }
}

// --- camera on a fake clock ---------------------------------------------------------------

TEST_F(MapRendererTest, ZoomZeroIn4To3SpansLatitude135AndCannotPanVertically)
{
    g_keys[KEY_UP] = 1;
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FLOAT_EQ(m_map.m_cameraLatitude, 0.0f);
    g_keys[KEY_UP] = 0;
    g_keys[KEY_DOWN] = 1;
    Frame();
    EXPECT_FLOAT_EQ(m_map.m_cameraLatitude, 0.0f);

    float left, right, top, bottom;
    m_map.GetVisibleBounds(left, right, top, bottom);
    EXPECT_FLOAT_EQ(top, 135.0f);
    EXPECT_FLOAT_EQ(bottom, -135.0f);
}

TEST_F(MapRendererTest, PanningWestPastTheSeamReentersNear179Point75)
{
    m_map.m_cameraLongitude = -179.0f;
    g_keys[KEY_LEFT] = 1;
    Frame();
    // -179 - 15 = -194, then -194 / 360 x 0.5 + 180.
    EXPECT_NEAR(m_map.m_cameraLongitude, -194.0f / 360.0f * 0.5f + 180.0f, 1e-4);
    EXPECT_GT(m_map.m_cameraLongitude, 179.7f);

    // Dragging with the middle button wraps the same way.
    g_keys[KEY_LEFT] = 0;
    g_preferences->SetInt("InterfaceCameraDragging", 1);
    m_map.m_cameraLongitude = -179.0f;
    m_map.m_drawScale = 1.0f;
    m_input->m_mmb = true;
    m_input->m_mouseVelX = 20;     // the hand moves east, the map west
    Frame();
    EXPECT_NEAR(m_map.m_cameraLongitude, -183.0f / 360.0f * 0.5f + 180.0f, 1e-4);
    EXPECT_TRUE(m_map.m_cameraDragging);
    EXPECT_TRUE(m_map.m_cameraDragged);
}

TEST_F(MapRendererTest, KeyboardLayoutsTable)
{
    struct Case { int layout; int key; int longitude; int latitude; int zoom; };
    const Case cases[] = {
        // QWERTY / QWERTZ, also for unknown values and a missing preference.
        { 1, KEY_A, -1, 0, 0 }, { 1, KEY_D, 1, 0, 0 }, { 1, KEY_W, 0, 1, 0 }, { 1, KEY_S, 0, -1, 0 },
        { 1, KEY_E, 0, 0, -1 }, { 1, KEY_Q, 0, 0, 1 }, { 7, KEY_W, 0, 1, 0 }, { -1, KEY_Q, 0, 0, 1 },
        // AZERTY
        { 2, KEY_Q, -1, 0, 0 }, { 2, KEY_D, 1, 0, 0 }, { 2, KEY_Z, 0, 1, 0 }, { 2, KEY_S, 0, -1, 0 },
        { 2, KEY_E, 0, 0, -1 }, { 2, KEY_A, 0, 0, 1 }, { 2, KEY_W, 0, 0, 0 },
        // QZERTY
        { 3, KEY_A, -1, 0, 0 }, { 3, KEY_Z, 0, 1, 0 }, { 3, KEY_Q, 0, 0, 1 }, { 3, KEY_W, 0, 0, 0 },
        // DVORAK
        { 4, KEY_A, -1, 0, 0 }, { 4, KEY_E, 1, 0, 0 }, { 4, KEY_COMMA, 0, 1, 0 }, { 4, KEY_O, 0, -1, 0 },
        { 4, KEY_STOP, 0, 0, -1 }, { 4, KEY_QUOTE, 0, 0, 1 }, { 4, KEY_D, 0, 0, 0 },
        // The arrows pan in every layout.
        { 4, KEY_LEFT, -1, 0, 0 }, { 2, KEY_DOWN, 0, -1, 0 },
    };
    auto sign = [](float v) { return v > 1e-6f ? 1 : v < -1e-6f ? -1 : 0; };
    for (const Case &c : cases) {
        if (c.layout >= 0) g_preferences->SetInt("InterfaceKeyboard", c.layout);
        // Zoomed in a little, so that the view can move up and down.
        m_map.SetCamera(10, 0, 0);
        m_map.m_zoomFactor = powf(0.9f, 10.0f);
        memset(g_keys, 0, sizeof(g_keys));
        g_keys[c.key] = 1;
        Frame();
        EXPECT_EQ(sign(m_map.m_cameraLongitude), c.longitude) << c.layout << " key " << c.key;
        EXPECT_EQ(sign(m_map.m_cameraLatitude), c.latitude) << c.layout << " key " << c.key;
        EXPECT_EQ(sign(m_map.m_zoomLevel - 10.0f), c.zoom) << c.layout << " key " << c.key;
    }
}

TEST_F(MapRendererTest, OppositeKeysCancelAndTheCameraCountsAsIdle)
{
    g_keys[KEY_LEFT] = 1;
    g_keys[KEY_RIGHT] = 1;
    m_map.m_cameraLongitude = 20.0f;
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FLOAT_EQ(m_map.m_cameraLongitude, 20.0f);
    EXPECT_NEAR(m_map.m_cameraIdleTime, 0.3f, 1e-5);

    g_keys[KEY_RIGHT] = 0;
    Frame();
    EXPECT_FLOAT_EQ(m_map.m_cameraIdleTime, 0.0f);
}

TEST_F(MapRendererTest, TypingInTheChatStopsKeysButNotTheWheelOrTheEdges)
{
    m_harness.m_interface.m_usingChatWindow = true;
    g_keys[KEY_D] = 1;
    g_keys[KEY_Q] = 1;
    Frame();
    EXPECT_FLOAT_EQ(m_map.m_cameraLongitude, 0.0f);
    EXPECT_FLOAT_EQ(m_map.m_zoomLevel, 0.0f);

    m_input->m_mouseVelZ = 3;
    Frame();
    EXPECT_FLOAT_EQ(m_map.m_zoomLevel, 3.0f);

    m_input->m_mouseVelZ = 0;
    m_input->m_mouseInWindow = true;
    m_input->m_mouseX = 795;
    const float before = m_map.m_cameraLongitude;
    Frame();
    EXPECT_GT(m_map.m_cameraLongitude, before);
}

TEST_F(MapRendererTest, SmoothZoomSettlesWithinAHundredthAndAWheelStepMovesItAgain)
{
    m_input->m_mouseVelZ = 3;
    Frame();
    m_input->m_mouseVelZ = 0;
    EXPECT_FLOAT_EQ(m_map.m_zoomLevel, 3.0f);
    const float target = powf(0.9f, 3.0f);
    for (int i = 0; i < 200; ++i) Frame();
    EXPECT_LE(fabsf(m_map.m_zoomFactor - target), 0.01f);
    EXPECT_GT(fabsf(m_map.m_zoomFactor - target), 0.0f);
    const float settled = m_map.m_zoomFactor;
    Frame();
    EXPECT_EQ(m_map.m_zoomFactor, settled);

    m_input->m_mouseVelZ = 3;
    Frame();
    EXPECT_LT(m_map.m_zoomFactor, settled);

    // The wheel's level stays within 0..30.
    m_input->m_mouseVelZ = 300;
    Frame();
    EXPECT_FLOAT_EQ(m_map.m_zoomLevel, 30.0f);
    m_input->m_mouseVelZ = -300;
    Frame();
    EXPECT_FLOAT_EQ(m_map.m_zoomLevel, 0.0f);
}

TEST_F(MapRendererTest, CameraFlightWaitsForAnIdleCameraThenArrivesAndZooms)
{
    m_map.CameraMoveTo(12, 100, 40.0f, 20.0f);
    EXPECT_FALSE(m_map.m_cameraArrived);
    // Longitude twice as far as latitude: it moves twice as fast.
    EXPECT_FLOAT_EQ(m_map.m_cameraRateLongitude, 2.0f);

    // Not before the camera has stood still for ten frames.
    m_map.UpdateCameraFlight();
    EXPECT_FLOAT_EQ(m_map.m_cameraLongitude, 0.0f);
    for (int i = 0; i < 10; ++i) Frame();
    ASSERT_GE(m_map.m_cameraIdleTime, 1.0f);

    m_map.UpdateCameraFlight();
    EXPECT_TRUE(m_map.m_cameraFlying);
    EXPECT_NEAR(m_map.m_cameraLongitude, 20.0f, 1e-4);   // 2 x 100 x 1 x 0.1
    EXPECT_NEAR(m_map.m_cameraLatitude, 10.0f, 1e-4);

    m_map.UpdateCameraFlight();
    EXPECT_FLOAT_EQ(m_map.m_cameraLongitude, 40.0f);
    EXPECT_FLOAT_EQ(m_map.m_cameraLatitude, 20.0f);
    EXPECT_TRUE(m_map.m_cameraArrived);
    EXPECT_FALSE(m_map.m_cameraFlying);
    EXPECT_FLOAT_EQ(m_map.m_zoomLevel, 12.0f);
    m_map.UpdateCameraFlight();
    EXPECT_EQ(m_map.m_cameraTargetZoomLevel, -1);
}

TEST_F(MapRendererTest, CameraFlightTakesTheShorterWayAcrossTheSeam)
{
    m_map.m_cameraLongitude = 170.0f;
    m_map.m_cameraLatitude = 10.0f;
    m_map.CameraMoveTo(-1, 10, -170.0f, 20.0f);
    // About 14 degrees by the world's distance across the seam (its two
    // legs of 10), not 340 the long way round.
    EXPECT_LT(m_map.m_cameraRateLongitude, 2.0f);
    EXPECT_GT(m_map.m_cameraRateLongitude, 1.0f);
}

// --- state and territory tests ----------------------------------------------------------

TEST_F(MapRendererTest, InitTwiceKeepsTheCameraAndDropsTheHelpLines)
{
    m_map.SetCamera(7, 30.0f, -20.0f);
    m_map.m_helpLines = new LList<char *>();
    m_map.m_helpLines->PutData(CopyString("a help line"));
    m_map.Init();
    m_map.Init();
    EXPECT_EQ(m_map.m_helpLines, nullptr);
    float longitude, latitude;
    m_map.GetCameraPosition(longitude, latitude);
    EXPECT_FLOAT_EQ(longitude, 30.0f);
    EXPECT_FLOAT_EQ(latitude, -20.0f);
    EXPECT_FLOAT_EQ(m_map.m_zoomLevel, 7.0f);
}

TEST_F(MapRendererTest, TerritoryTestsAnswerFromTheApplicationsTerritoryMap)
{
    // Without a territory map nothing is anybody's.
    EXPECT_FALSE(m_map.IsValidTerritory(-1, Fixed(0), Fixed(0), true));
    EXPECT_EQ(m_map.GetTerritoryAt(Fixed(0), Fixed(0)), -1);

    // A 4 x 1 map: column 0 sea, 1 Europe's land, 2 Europe and Africa
    // overlapping, 3 a coast.
    const Colour black(0, 0, 0, 255), white(255, 255, 255, 255);
    Bitmap *territories[TERRITORY_MAP_NUM_TERRITORIES];
    for (int i = 0; i < TERRITORY_MAP_NUM_TERRITORIES; ++i) {
        territories[i] = new Bitmap(4, 1);
        territories[i]->Clear(black);
    }
    territories[TerritoryEurope]->PutPixel(0, 0, white);
    territories[TerritoryEurope]->PutPixel(1, 0, white);
    territories[TerritoryEurope]->PutPixel(2, 0, white);
    territories[TerritoryAfrica]->PutPixel(2, 0, white);
    Bitmap *sea = new Bitmap(4, 1);
    sea->Clear(black);
    sea->PutPixel(0, 0, white);
    Bitmap *coast = new Bitmap(4, 1);
    coast->Clear(black);
    coast->PutPixel(3, 0, white);
    TerritoryMap map;
    map.SetBitmaps(territories, sea, coast);
    m_harness.m_app.m_territoryMap = &map;
    m_harness.AddTeam(2, 0)->AddTerritory(TerritoryEurope);

    // Column centres: -135, -45, 45, 135.
    struct Case { double longitude; int teamOnLand; int teamAtSea; int at; int first; bool coast; };
    const Case cases[] = {
        { -135, -1, 2, TerritoryEurope, TerritoryEurope, false },
        { -45, 2, -1, TerritoryEurope, TerritoryEurope, false },
        { 45, 2, -1, -1, TerritoryEurope, false },
        { 135, -1, -1, -1, -1, true },
    };
    for (const Case &c : cases) {
        const Fixed longitude(c.longitude), latitude(0);
        EXPECT_EQ(m_map.GetTerritoryOwner(longitude, latitude, false), c.teamOnLand) << c.longitude;
        EXPECT_EQ(m_map.GetTerritoryOwner(longitude, latitude, true), c.teamAtSea) << c.longitude;
        EXPECT_EQ(m_map.IsValidTerritory(2, longitude, latitude, c.teamAtSea == 2), c.teamOnLand == 2 || c.teamAtSea == 2)
            << c.longitude;
        EXPECT_EQ(m_map.GetTerritoryAt(longitude, latitude), c.at) << c.longitude;
        EXPECT_EQ(m_map.GetFirstTerritoryAt(longitude, latitude), c.first) << c.longitude;
        EXPECT_EQ(m_map.IsCoastline(longitude, latitude), c.coast) << c.longitude;
    }
    // Sailable water for team -1 whatever seaArea says.
    EXPECT_TRUE(m_map.IsValidTerritory(-1, Fixed(-135), Fixed(0), false));
    m_harness.m_app.m_territoryMap = nullptr;
}

} // namespace
