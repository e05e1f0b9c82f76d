#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "jorrel/window_manager.h"
#include "korvex.h"
#include "misc/preferences.h"
#include "render/renderer.h"
#include "renderer/lobby_data_source.h"
#include "renderer/lobby_renderer.h"
#include "test_support.h"
#include "zorbin/directory.h"

// The lobby as the program draws it: the App starts with the packed data
// (in a child process, as the App ends the process when it shuts down), a
// metaserver stand-in serves a message of the day and a version, and one
// frame of the lobby is read back from the window and searched for its
// parts.

namespace {

class ServedItems : public LobbyDataSource
{
public:
    Directory *RequestData(const char *dataType) override
    {
        const std::string type = dataType;
        Directory *item = nullptr;
        if (type == "MOTD") {
            item = new Directory();
            item->CreateData("MOTD", "-Welcome, Commander\nServers are up. The next tournament begins on "
                                     "Saturday at 18:00 GMT.\nGood luck.");
        } else if (type == "LatestVersion") {
            item = new Directory();
            item->CreateData("LatestVersion", "1.63 LINUX");
        }
        return item;
    }
};

// The window's pixels, rows from the top.
class Frame
{
public:
    Frame(int w, int h) : m_w(w), m_h(h), m_pixels((size_t)w * (size_t)h * 4)
    {
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data());
    }

    const unsigned char *At(int x, int y) const { return &m_pixels[((size_t)(m_h - 1 - y) * m_w + x) * 4]; }

    // Pixels in the rectangle whose green is at least minGreen and above
    // both red and blue.
    int Green(int x0, int y0, int x1, int y1, int minGreen) const
    {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const unsigned char *p = At(x, y);
                if (p[1] >= minGreen && p[1] > p[0] && p[1] > p[2]) ++count;
            }
        }
        return count;
    }

    // Green of a pixel within a band, for fills of a known colour.
    bool GreenBetween(int x, int y, int low, int high) const
    {
        const unsigned char *p = At(x, y);
        return p[0] == 0 && p[2] == 0 && p[1] >= low && p[1] <= high;
    }

private:
    int m_w, m_h;
    std::vector<unsigned char> m_pixels;
};

class LobbyPicture : public ::testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
    void TearDown() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    void StartUp()
    {
        setenv("HOME", m_home.Path().c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/korvex-test-bus", 1);
        setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/korvex-test-bus", 1);
        if (chdir(KORVEX_BINARY_DIR) != 0) _exit(5);
        SetLobbyDataSource(&m_items);
        g_app = new App();
        g_app->Initialise();
    }

    // Draws a few lobby frames (the camera settles from its first frame)
    // and reports what the last one shows.
    void DrawAndReport(bool effects)
    {
        StartUp();
        g_preferences->SetInt("RenderLobbyEffects", effects ? 1 : 0);
        const int w = g_windowManager->m_screenW;
        const int h = g_windowManager->m_screenH;
        for (int i = 0; i < 5; ++i) {
            g_advanceTime = 0.1f;
            g_renderer->ClearScreen(true, false);
            g_renderer->SetNormalBlend();
            g_app->m_lobbyRenderer->Render();
            if (i < 4) g_windowManager->Flip();
        }
        const Frame frame(w, h);

        // The frame's strips are a dark green fill, and its line is bright.
        const bool border = frame.GreenBetween(10, 10, 12, 22) && frame.GreenBetween(w - 10, h / 2, 12, 22) &&
                            frame.GreenBetween(10, h / 2, 12, 22);
        const bool frameLine = frame.Green(200, 48, 201, 53, 120) > 0 && frame.Green(48, 400, 53, 401, 120) > 0;
        // The title's big letters, right of the middle, below the top strip.
        const bool title = frame.Green(w / 2, 55, w - 60, 150, 150) > 2000;
        const bool version = frame.Green(50, h - 47, 400, h - 25, 150) > 100;
        const bool latest = frame.Green(50, h - 14, 300, h, 100) > 30;
        // The globe fills the middle of the screen with its lines.
        const int globe = frame.Green(w / 2 - 150, h / 2 - 150, w / 2 + 150, h / 2 + 150, 20);
        // The panel: its dark fill right of the text, its bright left edge,
        // and the message's letters inside.
        const bool panelFill = frame.GreenBetween(w - 75, h - 65, 6, 16);
        const bool panelEdge = frame.Green(w - 412, h - 100, w - 408, h - 99, 100) > 0;
        const bool motdText = frame.Green(w - 400, h - 160, w - 60, h - 60, 120) > 300;

        fprintf(stderr, "border %d, frame line %d, title %d, version %d, latest %d, globe %d, panel %d%d, motd %d\n",
                border, frameLine, title, version, latest, globe > 400, panelFill, panelEdge, motdText);
        g_app->Shutdown();
    }

    TempDir m_home;
    ServedItems m_items;
};

TEST_F(LobbyPicture, ShowsFrameTitleVersionGlobeAndMessage)
{
    EXPECT_EXIT(DrawAndReport(true), ::testing::ExitedWithCode(0),
                "border 1, frame line 1, title 1, version 1, latest 1, globe 1, panel 11, motd 1\n");
}

TEST_F(LobbyPicture, WithoutEffectsTheGlobeIsLeftOut)
{
    EXPECT_EXIT(DrawAndReport(false), ::testing::ExitedWithCode(0),
                "border 1, frame line 1, title 1, version 1, latest 1, globe 0, panel 11, motd 1\n");
}

} // namespace
