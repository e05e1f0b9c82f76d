#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "interface/casualties_window.h"
#include "interface/connecting_window.h"
#include "interface/info_window.h"
#include "interface/resynchronise_window.h"
#include "interface/scores_window.h"
#include "interface/world_status_window.h"
#include "jorrel/window_manager.h"
#include "network/client_to_server.h"
#include "render/renderer.h"
#include "renderer/map_renderer.h"
#include "test_support.h"
#include "world/city.h"
#include "world/team.h"
#include "world/territory_map.h"
#include "world/world.h"
#include "world/world_object.h"
#include "wyvarn/wyvarn.h"

// The status windows as a player sees them: the real program's start-up in
// a child process, a game of two teams started headless, every window of
// this folder drawn once over it and the frame read back. The child writes
// the frame as a BMP and the colours at known points; the parent checks
// them.

namespace {

struct Sample
{
    int r = 0, g = 0, b = 0;
};

class StatusWindowsOnScreen : public ::testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
    void TearDown() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    void DrawAndSample();

    std::map<std::string, Sample> ReadSamples() const
    {
        std::map<std::string, Sample> samples;
        std::istringstream lines(ReadWholeFile(SamplesFile()));
        std::string name;
        Sample s;
        while (lines >> name >> s.r >> s.g >> s.b) samples[name] = s;
        return samples;
    }

    std::string SamplesFile() const { return m_home.Path() + "/samples.txt"; }

    TempDir m_home;
};

void WriteBmp(const std::string &path, const std::vector<unsigned char> &rgb, int w, int h)
{
    const int rowBytes = (w * 3 + 3) & ~3;
    std::string out(54 + (size_t)rowBytes * h, '\0');
    auto put32 = [&out](size_t at, unsigned value) {
        for (int i = 0; i < 4; ++i) out[at + i] = (char)(value >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, (unsigned)out.size());
    put32(10, 54);
    put32(14, 40);
    put32(18, (unsigned)w);
    put32(22, (unsigned)h);
    out[26] = 1;
    out[28] = 24;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned char *p = &rgb[((size_t)y * w + x) * 3];
            char *q = &out[54 + (size_t)y * rowBytes + x * 3];
            q[0] = (char)p[2];
            q[1] = (char)p[1];
            q[2] = (char)p[0];
        }
    }
    WriteWholeFile(path, out);
}

void Place(const char *name, int x, int y)
{
    WyvSetWindowPosition(name, x, y);
}

void StatusWindowsOnScreen::DrawAndSample()
{
    setenv("HOME", m_home.Path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/korvex-test-bus", 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/korvex-test-bus", 1);
    if (chdir(KORVEX_BINARY_DIR) != 0) _exit(5);

    g_app = new App();
    g_app->Initialise();
    g_app->InitialisePart2();
    WyvRemoveAllWindows();

    g_app->InitWorld();
    World *world = g_app->m_world;
    world->AddTeam(0, TypeLocalPlayer, 0);
    world->AddTeam(1, TypeAI, -1);
    world->m_myTeamId = 0;
    world->GetTeam(0)->AddTerritory(TerritoryEurope);
    world->GetTeam(1)->AddTerritory(TerritoryNorthAmerica);
    if (!world->StartGame()) _exit(6);
    g_app->m_gameRunning = true;
    if (world->m_cities.Size() < 1) _exit(7);
    City *city = world->m_cities.GetData(0);
    city->m_dead = 2460000;
    city->m_numStrikes = 2;
    WorldObject *silo = WorldObject::CreateObject(TypeSilo);
    silo->SetTeamId(0);
    silo->SetPosition(Fixed(10), Fixed(50));
    g_app->GetMapRenderer()->m_selectedObjectId = world->AddWorldObject(silo);

    ClientToServer *client = g_app->GetClientToServer();
    client->m_connectionState = 3;
    client->m_clientId = 0;

    WyvRegisterWindow(new WorldStatusWindow("WorldStatus"));
    WyvRegisterWindow(new ScoresWindow());
    WyvRegisterWindow(new InfoWindow());
    OpenStatsWindow(nullptr);
    Place("Stats", 20, 560);
    WyvRegisterWindow(new ResynchroniseWindow());
    Place("Resynchronise", 20, 40);
    CasualtiesWindow *casualties = new CasualtiesWindow("Casualties");
    casualties->SetSize(420, 300);
    WyvRegisterWindow(casualties);
    Place("Casualties", 600, 200);
    OpenConnectingWindow(false);

    const int w = g_windowManager->m_screenW;
    const int h = g_windowManager->m_screenH;
    g_renderer->SetupFor2D();
    g_renderer->ClearScreen(true, true);
    g_renderer->SetNormalBlend();
    WyvRender();
    glFinish();
    std::vector<unsigned char> frame((size_t)w * h * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
    WriteBmp(std::string(KORVEX_BINARY_DIR) + "/status_windows.bmp", frame, w, h);

    FILE *samples = fopen(SamplesFile().c_str(), "w");
    if (!samples) _exit(8);
    WyvWindow *connecting = WyvGetWindow(CONNECTING_WINDOW_NAME);
    WyvWindow *bar = WyvGetWindow("WorldStatus");
    WyvWindow *info = WyvGetWindow(INFO_WINDOW_NAME);
    if (!connecting || !bar || !info) _exit(9);
    struct Point
    {
        const char *name;
        int x, y;
    };
    const Point points[] = {
        // The connection's bar, full and green: the client is connected.
        { "connected_bar", connecting->m_x + 40, connecting->m_y + 70 },
        // The lamp of the current level, 5, lit blue; level 1 dim.
        { "level5", bar->m_x + 72 + 15, bar->m_y + 2 + 15 },
        { "level1", bar->m_x + 148 + 15, bar->m_y + 2 + 15 },
        // The information panel's first strength: a green dot.
        { "info_dot", info->m_x + 12, info->m_y + 45 + 12 },
    };
    for (const Point &p : points) {
        const unsigned char *pixel = &frame[((size_t)(h - 1 - p.y) * w + p.x) * 3];
        fprintf(samples, "%s %d %d %d\n", p.name, pixel[0], pixel[1], pixel[2]);
    }
    fclose(samples);
    g_app->Shutdown();
}

TEST_F(StatusWindowsOnScreen, EveryWindowDrawsOverAGameInItsColours)
{
    EXPECT_EXIT(DrawAndSample(), ::testing::ExitedWithCode(0), "");
    std::map<std::string, Sample> s = ReadSamples();
    for (const char *name : { "connected_bar", "level5", "level1", "info_dot" }) ASSERT_TRUE(s.count(name)) << name;

    EXPECT_EQ(s["connected_bar"].r, 0);
    EXPECT_EQ(s["connected_bar"].g, 255);
    EXPECT_EQ(s["connected_bar"].b, 0);
    EXPECT_EQ(s["level5"].r, 50);
    EXPECT_EQ(s["level5"].g, 50);
    EXPECT_EQ(s["level5"].b, 255);
    EXPECT_LT(s["level1"].b, 200);
    EXPECT_EQ(s["info_dot"].r, 0);
    EXPECT_EQ(s["info_dot"].g, 255);
}

}  // namespace
