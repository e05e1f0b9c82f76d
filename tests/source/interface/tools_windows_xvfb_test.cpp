/*
 * Draws the network options, the mods window with a mod's screenshot, and the profiler in a child
 * process under EXPECT_EXIT. It reads the back buffer and prints one line of checks to stderr.
 * DrawAndReport builds a private home with a mod and a solid green screenshot, then starts the
 * App. It renders once with no mod selected to look for a stray value, then selects the mod, adds
 * the profiler on a fixed 100 ms clock, and renders again. Each region test turns a pixel count
 * into a 0 or 1. The test then matches the whole report line against the expected one.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "interface/mods_window.h"
#include "interface/options_window.h"
#include "interface/tools_window.h"
#include "jorrel/window_manager.h"
#include "korvex.h"
#include "misc/preferences.h"
#include "misc/profiler.h"
#include "misc/user_paths.h"
#include "render/renderer.h"
#include "resource/bitmap.h"
#include "source/renderer/program_window_fixture.h"
#include "test_support.h"
#include "wyvarn/wyvarn.h"

// The network options, a mod's screenshot and the profiler drawn by the
// program (in a child process, as the App ends the process when it shuts
// down) and read back off the window.

namespace {

// Read through ProfileClock, so the profiler sees time step by exactly 0.1 s on each call.
double s_profileNow = 0.0;
double ProfileClock()
{
    s_profileNow += 0.1;   // frames of 100 ms
    return s_profileNow;
}

struct Picture
{
    int w, h;
    std::vector<unsigned char> rgba;   // rows from the top
    // Picture stores rows from the top, four bytes per pixel.
    const unsigned char *At(int x, int y) const { return &rgba[((size_t)y * (size_t)w + (size_t)x) * 4]; }

    // Pixels in the rectangle that pass the test.
    template <typename F>
    int Count(int x0, int y0, int x1, int y1, F test) const
    {
        int n = 0;
        // The rectangle is clamped to the picture, so regions that run off the window count only
        // their visible part.
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y) {
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
                if (test(At(x, y))) ++n;
            }
        }
        return n;
    }
};

Picture ReadWindow(int w, int h)
{
    std::vector<unsigned char> bottomUp((size_t)w * (size_t)h * 4);
    // glFinish makes every queued draw complete before the pixels are read.
    glFinish();
    // An alignment of 1 packs rows at exactly w * 4 bytes, matching the row stride used in the
    // flip below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The back buffer is read, so the frame must not have been flipped away yet.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    Picture picture{ w, h, std::vector<unsigned char>(bottomUp.size()) };
    const size_t row = (size_t)w * 4;
    // GL returns the bottom row first. Row y of the picture is copied from row h - 1 - y.
    for (int y = 0; y < h; ++y) std::copy_n(&bottomUp[(size_t)(h - 1 - y) * row], row, &picture.rgba[(size_t)y * row]);
    return picture;
}

// A pixel counts as lit when its three channels add up to more than 30, which is above a black
// background.
bool Lit(const unsigned char *p) { return p[0] + p[1] + p[2] > 30; }

class ToolWindowsPicture : public ProgramWindowTest
{
protected:
    void DrawAndReport()
    {
        EnterPrivateHome(m_home.Path());
        const std::string mod = m_home.Path() + "/.local/share/korvex/mods/snow";
        // Each setup failure ends the child with its own nonzero code, so the exit-code check
        // fails and the code shows which step broke.
        if (!CreateDirectoryPath(mod + "/data")) _exit(6);
        // The mod's folder is written under the private home, so the App finds it as an installed
        // mod named Snow.
        WriteWholeFile(mod + "/mod.txt", "Name Snow\nVersion 1\n");
        Bitmap shot(32, 18);
        // A 32x18 bitmap filled with one green, looked for later by colour inside the mods window.
        shot.Clear(Colour(10, 200, 30, 255));
        if (!shot.SaveBmp((mod + "/screenshot.bmp").c_str())) _exit(7);
        if (chdir(KORVEX_BINARY_DIR) != 0) _exit(5);
        g_app = new App();
        g_app->Initialise();
        // Windows the App opened during Initialise are removed, so only the windows placed here
        // are drawn.
        WyvRemoveAllWindows();

        WyvRegisterWindow(new NetworkOptionsWindow());
        WyvSetWindowPosition("Network", 10, 10);
        ModWindow *mods = new ModWindow();
        WyvRegisterWindow(mods);
        WyvSetWindowPosition("Mods", 440, 10);

        // With no mod selected the window draws no "Website" label, so no
        // value may stand where it would be.
        g_renderer->ClearScreen(true, false);
        g_renderer->SetupFor2D();
        g_renderer->SetNormalBlend();
        WyvRender();
        // This first frame, with no mod selected, is read before the Flip.
        const Picture bare = ReadWindow(g_windowManager->m_screenW, g_windowManager->m_screenH);
        const int vx = mods->m_x + mods->m_w - 110, vy = mods->m_y + 185;
        // Near-white pixels (channel sum above 450) in the 100x15 box where a website value would
        // stand. The report expects 0.
        const int stray = bare.Count(vx, vy, vx + 100, vy + 15, [](const unsigned char *p) { return p[0] + p[1] + p[2] > 450; });
        g_windowManager->Flip();
        mods->SelectMod("Snow", "1");
        WyvRegisterWindow(new ProfileWindow());
        WyvSetWindowPosition("Profile", 10, 420);
        // With the fixed clock, each frame the profiler records lasts exactly 100 ms.
        g_profiler->SetClock(&ProfileClock);

        const int w = g_windowManager->m_screenW;
        const int h = g_windowManager->m_screenH;
        // Two passes of 20 profiler steps. Only the first is flipped, so the second frame is still
        // in the back buffer for ReadWindow.
        for (int i = 0; i < 2; ++i) {
            for (int k = 0; k < 20; ++k) g_profiler->Advance();
            g_renderer->ClearScreen(true, false);
            g_renderer->SetupFor2D();
            g_renderer->SetNormalBlend();
            WyvRender();
            if (i < 1) g_windowManager->Flip();
        }
        const Picture picture = ReadWindow(w, h);
        WyvWindow *net = WyvGetWindow("Network");
        WyvWindow *profile = WyvGetWindow("Profile");
        // A window counts as shown when more than half of its area is lit.
        const int network = picture.Count(net->m_x, net->m_y, net->m_x + net->m_w, net->m_y + net->m_h, Lit) >
                            net->m_w * net->m_h / 2;
        const int modsShown = picture.Count(mods->m_x, mods->m_y, mods->m_x + mods->m_w, mods->m_y + mods->m_h, Lit) >
                              mods->m_w * mods->m_h / 2;
        // The screenshot's own green inside its frame.
        const int sx = mods->m_x + mods->m_w - 220, sy = mods->m_y + 30;
        // The area checked is 200x108. More than 150 * 80 = 12000 of its pixels must lie within 25
        // of the bitmap's green on each channel.
        const int screenshot = picture.Count(sx + 5, sy + 5, sx + 205, sy + 113, [](const unsigned char *p) {
            return std::abs(p[0] - 10) < 25 && std::abs(p[1] - 200) < 25 && std::abs(p[2] - 30) < 25;
        }) > 150 * 80;
        // The profile window's top 40 rows must be more than half lit, since w * 20 is half of w *
        // 40.
        const int profileShown =
            picture.Count(profile->m_x, profile->m_y, profile->m_x + profile->m_w, profile->m_y + 40, Lit) >
            profile->m_w * 20;
        // The graph's red bars of 100 ms frames.
        const int gy = profile->m_y + profile->m_h - 100;
        // At least 101 strongly red pixels in a 90-row strip that starts 100 px above the window's
        // bottom, inset 10 px from each side.
        const int graph = picture.Count(profile->m_x + 10, gy, profile->m_x + profile->m_w - 10, gy + 90,
                                        [](const unsigned char *p) { return p[0] > 120 && p[1] < 90 && p[2] < 90; }) > 100;
        // The bottom-right 30x30 corner holds no window, so it must stay unlit.
        const int outside = picture.Count(w - 30, h - 30, w, h, Lit);
        fprintf(stderr, "network %d, mods %d, stray %d, screenshot %d, profile %d, graph %d, outside %d\n", network,
                modsShown, stray, screenshot, profileShown, graph, outside);
        // Shutdown ends the process, which EXPECT_EXIT needs to see as exit code 0.
        g_app->Shutdown();
    }
};

TEST_F(ToolWindowsPicture, NetworkOptionsModsWithScreenshotAndProfiler)
{
    // The child's stderr is matched as a regular expression. Any region check that differs changes
    // the line and fails the test.
    EXPECT_EXIT(DrawAndReport(), ::testing::ExitedWithCode(0),
                "network 1, mods 1, stray 0, screenshot 1, profile 1, graph 1, outside 0\n");
}

}  // namespace
