#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/app.h"
#include "jorrel/input_manager.h"
#include "jorrel/window_manager.h"
#include "misc/preferences.h"
#include "render/renderer.h"
#include "render/style_table.h"
#include "renderer/map_renderer.h"
#include "source/renderer/program_window_fixture.h"
#include "test_support.h"
#include "world/air_base.h"
#include "world/city.h"
#include "world/team.h"
#include "world/territory_map.h"
#include "world/world.h"
#include "wyvarn/wyvarn.h"

// The pointer overlay and the popups as a player sees them: the real
// program's start-up in a child process, a started two-team world, the
// pointer resting on one of the player's air bases, and the frame read
// back with and without the highlight. The child writes the colours at
// known points; the parent checks them.

namespace {

class MapOverlayWindow : public ProgramWindowTest
{
protected:
    void DrawAndSample();
};

void MapOverlayWindow::DrawAndSample()
{
    StartProgram();
    // Nothing but the map under the pointer.
    WyvRemoveAllWindows();

    World *world = StartTwoTeamGame();
    world->m_myTeamId = 0;

    AirBase *base = new AirBase();
    base->SetTeamId(0);
    base->SetPosition(Fixed(10), Fixed(48));
    world->AddWorldObject(base);

    MapRenderer *map = g_app->GetMapRenderer();
    map->SetCamera(10, 10, 45);
    map->m_zoomFactor = powf(0.9f, 10.0f);

    const int w = g_windowManager->m_screenW;
    const int h = g_windowManager->m_screenH;
    float px, py;
    map->LonLatToScreen(px, py, 10.0f, 48.0f);
    g_inputManager->m_mouseX = (int)px;
    g_inputManager->m_mouseY = (int)py;

    FILE *samples = fopen(SamplesFile().c_str(), "w");
    if (!samples) _exit(7);
    const Colour background = g_styleTable->GetPrimaryColour("PopupBackground");
    fprintf(samples, "style %d %d %d\n", background.m_r, background.m_g, background.m_b);
    fprintf(samples, "alpha %d 0 0\n", background.m_a);
    const Colour team = world->GetTeam(0)->GetTeamColour();
    fprintf(samples, "team %d %d %d\n", team.m_r, team.m_g, team.m_b);

    // Inside the popup box near its top right corner, and on the ring
    // round the base, in map degrees.
    struct Point { const char *name; float longitude, latitude; };
    std::vector<Point> points;
    std::vector<unsigned char> frames[2];
    for (int frame = 0; frame < 2; ++frame) {
        const bool highlighted = frame == 1;
        map->Update();
        map->m_highlightedObjectId = highlighted ? base->m_objectId : -1;
        map->m_popupFade = 0.0f;
        map->m_mouseIdleTime = 0.0f;
        // Two frames each: the second prints the help lines the first one
        // collected.
        for (int pass = 0; pass < 2; ++pass) {
            g_renderer->ClearScreen(true, true);
            g_renderer->SetNormalBlend();
            map->Render();
        }
        // The draw scale is the one the frame was drawn with.
        if (points.empty()) {
            float x, y, width, rowHeight;
            const float s = map->GetDrawScale();
            map->GetPopupRect(base, -2, x, y, width, rowHeight);
            const float ring = map->GetZoomFactor() <= 0.25f ? 12.0f * map->GetZoomFactor() : 3.0f;
            // The unit popup is 7 units narrower while the base is ready.
            points.push_back({ "box", x + width - 7.0f * s - 0.6f * s, y - 0.4f * s });
            points.push_back({ "ring", 10.0f, 48.0f + ring });
            points.push_back({ "outside", x + width + 2.0f * s, y - 0.4f * s });
        }
        glFinish();
        frames[frame] = ReadFrame(w, h);
        WriteBmp(std::string(KORVEX_BINARY_DIR) + "/map_overlay_" + (highlighted ? "popup" : "plain") + ".bmp",
                 frames[frame], w, h);
    }
    for (const Point &point : points) {
        float x, y;
        map->LonLatToScreen(x, y, point.longitude, point.latitude);
        int column = (int)x, row = h - 1 - (int)y;
        // A thin line is looked for within a few pixels of where it should be.
        const int reach = strcmp(point.name, "ring") == 0 ? 3 : 0;
        int best = -1;
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                const int c = (int)x + dx, r = h - 1 - (int)y + dy;
                if (c < 0 || c >= w || r < 0 || r >= h) continue;
                const size_t at = ((size_t)r * w + c) * 3;
                int change = 0;
                for (int k = 0; k < 3; ++k) change += std::abs((int)frames[1][at + k] - (int)frames[0][at + k]);
                if (change > best) {
                    best = change;
                    column = c;
                    row = r;
                }
            }
        }
        if (best < 0) continue;
        for (int frame = 0; frame < 2; ++frame) {
            const unsigned char *p = &frames[frame][((size_t)row * w + column) * 3];
            fprintf(samples, "%s_%s %d %d %d\n", frame == 1 ? "popup" : "plain", point.name, p[0], p[1], p[2]);
        }
    }
    fclose(samples);
    g_app->Shutdown();
}

TEST_F(MapOverlayWindow, RestingOnAnOwnUnitShowsItsRingAndPopupBelowIt)
{
    EXPECT_EXIT(DrawAndSample(), ::testing::ExitedWithCode(0), "");
    std::map<std::string, Sample> s = ReadSamples();
    for (const char *name : { "style", "alpha", "team", "plain_box", "popup_box", "plain_ring", "popup_ring",
                              "plain_outside", "popup_outside" }) {
        ASSERT_TRUE(s.count(name)) << name;
    }

    // The box: the popup background over the map at 80 % of its alpha.
    const float alpha = (float)s["alpha"].r / 255.0f * 0.8f;
    const Sample &plain = s["plain_box"];
    const Sample &popup = s["popup_box"];
    const Sample &style = s["style"];
    EXPECT_NEAR(popup.r, style.r * alpha + plain.r * (1 - alpha), 6);
    EXPECT_NEAR(popup.g, style.g * alpha + plain.g * (1 - alpha), 6);
    EXPECT_NEAR(popup.b, style.b * alpha + plain.b * (1 - alpha), 6);
    EXPECT_GT(std::abs(popup.r - plain.r) + std::abs(popup.g - plain.g) + std::abs(popup.b - plain.b), 20);

    // Beside the box the map is as it was.
    EXPECT_NEAR(s["popup_outside"].r, s["plain_outside"].r, 3);
    EXPECT_NEAR(s["popup_outside"].g, s["plain_outside"].g, 3);
    EXPECT_NEAR(s["popup_outside"].b, s["plain_outside"].b, 3);

    // The ring, in the team's colour and then white, changes the map there
    // and moves it towards the team's colour.
    const Sample &ring = s["popup_ring"];
    const Sample &before = s["plain_ring"];
    const Sample &team = s["team"];
    EXPECT_GT(std::abs(ring.r - before.r) + std::abs(ring.g - before.g) + std::abs(ring.b - before.b), 60);
    const int strongest = team.r >= team.g && team.r >= team.b ? 0 : team.g >= team.b ? 1 : 2;
    const int gain[3] = { ring.r - before.r, ring.g - before.g, ring.b - before.b };
    EXPECT_GT(gain[strongest], 30);
}

} // namespace
