#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/app.h"
#include "jorrel/window_manager.h"
#include "korvex.h"
#include "misc/hi_res_time.h"
#include "misc/preferences.h"
#include <cmath>
#include "render/renderer.h"
#include "renderer/map_renderer.h"
#include "source/renderer/program_window_fixture.h"
#include "test_support.h"
#include "world/team.h"
#include "world/territory_map.h"
#include "world/world.h"

// The land layers as a player sees them: the real program's start-up in a
// child process (it ends the process, as the program does), a world started
// headless with two teams, the map drawn into the window and read back.
// The child writes the frame as a BMP and the colours at known map points;
// the parent checks them.

namespace {

class MapWindow : public ProgramWindowTest
{
protected:
    void DrawAndSample();
};

void MapWindow::DrawAndSample()
{
    StartProgram();
    World *world = StartTwoTeamGame();

    MapRenderer *map = g_app->GetMapRenderer();
    map->m_showTerritories = true;
    g_preferences->SetInt("RenderWater", 2);
    g_preferences->SetInt("RenderBorders", 1);

    const int w = g_windowManager->m_screenW;
    const int h = g_windowManager->m_screenH;
    FILE *samples = fopen(SamplesFile().c_str(), "w");
    if (!samples) _exit(7);
    const Colour team0 = world->GetTeam(0)->GetTeamColour();
    fprintf(samples, "team0 %d %d %d\n", team0.m_r, team0.m_g, team0.m_b);

    struct View { const char *name; float longitude, latitude; int zoomLevel; };
    struct Point { const char *name; float longitude, latitude; };
    // The whole world, then a view centred on the date line that shows
    // North America only through the copy shifted by 360 degrees.
    const View views[] = { { "world", 0, 0, 0 }, { "seam", 180, 20, 7 } };
    const Point points[] = {
        { "pacific", -140, -5 }, { "southatlantic", -20, -35 },
        { "africa", 22, 2 }, { "sahara", 10, 22 },
        { "germany", 10, 51 }, { "poland", 20, 52 },
        { "usa", -100, 40 }, { "polar_band", 0, 115 },
    };
    for (const View &view : views) {
        map->SetCamera(view.zoomLevel, view.longitude, view.latitude);
        map->m_zoomFactor = powf(0.9f, (float)view.zoomLevel);
        g_renderer->ClearScreen(true, true);
        g_renderer->SetNormalBlend();
        map->Update();
        map->Render();
        glFinish();
        const std::vector<unsigned char> frame = ReadFrame(w, h);
        WriteBmp(std::string(KORVEX_BINARY_DIR) + "/map_land_layers_" + view.name + ".bmp", frame, w, h);
        for (const Point &point : points) {
            if (!map->IsOnScreen(point.longitude, point.latitude, false)) continue;
            float x, y;
            map->LonLatToScreen(x, y, point.longitude, point.latitude);
            const int px = (int)x, row = h - 1 - (int)y;
            if (px < 0 || px >= w || row < 0 || row >= h) continue;
            const unsigned char *p = &frame[((size_t)row * w + px) * 3];
            fprintf(samples, "%s_%s %d %d %d\n", view.name, point.name, p[0], p[1], p[2]);
        }
    }
    fclose(samples);
    g_app->Shutdown();
}

int Brightness(const Sample &s)
{
    return s.r + s.g + s.b;
}

TEST_F(MapWindow, LandSeaAndTerritoriesInTheirStyleColours)
{
    EXPECT_EXIT(DrawAndSample(), ::testing::ExitedWithCode(0), "");
    std::map<std::string, Sample> s = ReadSamples();
    for (const char *name : { "team0", "world_pacific", "world_southatlantic", "world_africa", "world_sahara",
                              "world_germany", "world_poland", "world_usa", "world_polar_band", "seam_usa",
                              "seam_pacific" }) {
        ASSERT_TRUE(s.count(name)) << name;
    }

    // Sea: the water style's deep blue, darker than any land.
    for (const char *sea : { "world_pacific", "world_southatlantic" }) {
        EXPECT_GT(s[sea].b, s[sea].r) << sea;
        EXPECT_GT(s[sea].b, 0) << sea;
        EXPECT_LT(Brightness(s[sea]), Brightness(s["world_africa"])) << sea;
    }
    // Land of nobody's territory: the land style's steel blue, b > g > r.
    for (const char *land : { "world_africa", "world_sahara" }) {
        EXPECT_GT(s[land].b, s[land].g) << land;
        EXPECT_GT(s[land].g, s[land].r) << land;
    }
    // Beyond latitude 100 the map shows nothing.
    EXPECT_EQ(Brightness(s["world_polar_band"]), 0);

    // Owned land is tinted in its team's colour: brighter than untinted
    // land, most in the channel the team's colour is strongest in.
    const Sample team = s["team0"];
    const int strongest = team.r >= team.g && team.r >= team.b ? 0 : team.g >= team.b ? 1 : 2;
    for (const char *owned : { "world_germany", "world_poland" }) {
        const int gain[3] = { s[owned].r - s["world_sahara"].r, s[owned].g - s["world_sahara"].g,
                              s[owned].b - s["world_sahara"].b };
        EXPECT_GT(gain[strongest], 40) << owned;
        EXPECT_GT(Brightness(s[owned]), Brightness(s["world_sahara"])) << owned;
    }
    EXPECT_GT(Brightness(s["world_usa"]), Brightness(s["world_sahara"]));

    // Across the date line the far copy of the world is drawn too.
    EXPECT_GT(Brightness(s["seam_usa"]), Brightness(s["seam_pacific"]));
    EXPECT_GT(s["seam_usa"].g, s["seam_usa"].r);
}

} // namespace
