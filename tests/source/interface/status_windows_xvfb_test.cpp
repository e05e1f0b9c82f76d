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
#include "source/renderer/program_window_fixture.h"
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

class StatusWindowsOnScreen : public ProgramWindowTest
{
protected:
    void DrawAndSample();
};

void Place(const char *name, int x, int y)
{
    WyvSetWindowPosition(name, x, y);
}

void StatusWindowsOnScreen::DrawAndSample()
{
    StartProgram();
    WyvRemoveAllWindows();

    World *world = StartTwoTeamGame(0, 0);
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

    const WindowsFrame frame = DrawWindowsFrame("status_windows.bmp");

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
        const unsigned char *pixel = frame.At(p.x, p.y);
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
