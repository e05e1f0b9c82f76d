#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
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
#include "source/renderer/lobby_image.h"
#include "source/app/program_screen.h"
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

// The window's back buffer, rows from the top.
LobbyImage ReadWindow(int w, int h)
{
    std::vector<unsigned char> bottomUp((size_t)w * (size_t)h * 4);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<unsigned char> pixels(bottomUp.size());
    const size_t row = (size_t)w * 4;
    for (int y = 0; y < h; ++y) std::copy_n(&bottomUp[(size_t)(h - 1 - y) * row], row, &pixels[(size_t)y * row]);
    return LobbyImage(w, h, std::move(pixels));
}

class LobbyPicture : public ::testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
    void TearDown() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    void StartUp()
    {
        EnterPrivateHome(m_home.Path());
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
        fprintf(stderr, "%s\n", ReadWindow(w, h).Report().c_str());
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
