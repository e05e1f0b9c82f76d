#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/app.h"
#include "jorrel/window_manager.h"
#include "render/renderer.h"
#include "renderer/map_renderer.h"
#include "source/renderer/program_window_fixture.h"
#include "world/radar_grid.h"
#include "world/world.h"

// The radar grid's developer view through the map's drawing seam, on a
// real screen: the real program's start-up in a child process, the local
// team's discs added to the grid, the view drawn over a cleared frame in
// map degrees and read back.

namespace {

class RadarViewWindow : public ProgramWindowTest
{
protected:
    void DrawAndSample();
};

void RadarViewWindow::DrawAndSample()
{
    StartProgram();
    World *world = StartTwoTeamGame();
    MapRenderer::InstallDrawSeam();
    // Five local discs over the South Pacific, one of the computer's over
    // the South Atlantic; no city lies near either.
    for (int i = 0; i < 5; ++i) world->m_radarGrid.AddCoverage(Fixed(-150.5), Fixed(-60.5), Fixed(4), 0);
    world->m_radarGrid.AddCoverage(Fixed(-20.5), Fixed(-50.5), Fixed(4), 1);

    const int w = g_windowManager->m_screenW;
    const int h = g_windowManager->m_screenH;
    g_renderer->SetViewport(0, 0, w, h, -180.0f, 180.0f, -100.0f, 100.0f);
    g_renderer->ClearScreen(true, true);
    world->m_radarGrid.Render();
    glFinish();
    const std::vector<unsigned char> frame = ReadFrame(w, h);
    WriteBmp(std::string(KORVEX_BINARY_DIR) + "/radar_view.bmp", frame, w, h);

    FILE *samples = fopen(SamplesFile().c_str(), "w");
    if (!samples) _exit(7);
    struct Point { const char *name; float longitude, latitude; };
    const Point points[] = { { "local", -150.5f, -60.5f }, { "computer", -20.5f, -50.5f }, { "empty", 100, 80 } };
    for (const Point &point : points) {
        // Rows from the bottom, as the latitudes run.
        const int x = (int)((point.longitude + 180.0f) / 360.0f * (float)w);
        const int y = (int)((point.latitude + 100.0f) / 200.0f * (float)h);
        const unsigned char *p = &frame[((size_t)y * w + x) * 3];
        fprintf(samples, "%s %d %d %d\n", point.name, p[0], p[1], p[2]);
    }
    fclose(samples);
    g_app->Shutdown();
}

// Five discs show as grey 75 (15 each) added onto the black frame; the
// other team's disc and uncovered cells stay black.
TEST_F(RadarViewWindow, TheLocalTeamsDiscsShowInGreyOverTheMap)
{
    EXPECT_EXIT(DrawAndSample(), ::testing::ExitedWithCode(0), "");
    std::map<std::string, Sample> s = ReadSamples();
    for (const char *name : { "local", "computer", "empty" }) ASSERT_TRUE(s.count(name)) << name;
    EXPECT_NEAR(s["local"].r, 75, 3);
    EXPECT_NEAR(s["local"].g, 75, 3);
    EXPECT_NEAR(s["local"].b, 75, 3);
    for (const char *dark : { "computer", "empty" }) {
        EXPECT_EQ(s[dark].r + s[dark].g + s[dark].b, 0) << dark;
    }
}

} // namespace
