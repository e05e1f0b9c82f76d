#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app/app.h"
#include "app/game.h"
#include "jorrel/window_manager.h"
#include "korvex.h"
#include "misc/hi_res_time.h"
#include "misc/preferences.h"
#include "sound/sound_library_3d.h"
#include "source/app/program_screen.h"
#include "test_support.h"
#include "world/team.h"
#include "world/world.h"

// The App's own start-up and window re-creation, run in a child process
// (the App ends the process, as the program does), with a private home
// folder and the build folder, where the archives are packed, as the
// working directory.

namespace {

class AppWindow : public ::testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
    void TearDown() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    void EnterPrivateHome()
    {
        ::EnterPrivateHome(m_home.Path());
        if (chdir(KORVEX_BINARY_DIR) != 0) _exit(5);
    }

    void StartUp()
    {
        EnterPrivateHome();
        g_app = new App();
        g_app->Initialise();
        g_app->InitialisePart2();
        m_state.m_frameUpdateStart = HighResTime();
        for (int i = 0; i < 3; ++i) AppMainLoopFrame(m_state);
    }

    bool DesktopSized() const
    {
        int w, h, refresh, depth;
        g_windowManager->GetDesktopMode(&w, &h, &refresh, &depth);
        return g_windowManager->m_screenW == w && g_windowManager->m_screenH == h;
    }

    void FullScreenAndBack();
    void OfficeGameRunsInAWindow();

    std::string PreferencesFile() const { return m_home.Path() + "/.config/korvex/preferences.txt"; }

    TempDir m_home;
    MainLoopState m_state;
};

void AppWindow::FullScreenAndBack()
{
    StartUp();
    g_preferences->SetInt("ScreenWindowed", 0);
    g_app->ReinitialiseWindow();
    AppMainLoopFrame(m_state);
    fprintf(stderr, "%s, %s\n", g_windowManager->Windowed() ? "windowed" : "full screen",
            DesktopSized() ? "desktop size" : "other size");
    g_app->Shutdown();
}

void AppWindow::OfficeGameRunsInAWindow()
{
    StartUp();
    g_preferences->SetInt("ScreenWindowed", 0);
    g_app->ReinitialiseWindow();

    g_app->InitWorld();
    g_app->m_game->SetOptionValue("GameMode", 1);
    g_app->m_world->AddTeam(0, TypeAI, -1);
    g_app->m_world->AddTeam(1, TypeAI, -1);
    g_app->StartGame();
    AppMainLoopFrame(m_state);

    fprintf(stderr, "%s, ScreenWindowed %d, volume %d\n",
            g_windowManager->Windowed() ? "windowed" : "full screen",
            g_preferences->GetInt("ScreenWindowed", -1),
            g_soundLibrary3d ? g_soundLibrary3d->GetMasterVolume() : -1);
    g_app->Shutdown();
}

TEST_F(AppWindow, ReinitialisingTheWindowFollowsTheScreenPreferences)
{
    EXPECT_EXIT(FullScreenAndBack(), ::testing::ExitedWithCode(0), "full screen, desktop size");
    EXPECT_NE(ReadWholeFile(PreferencesFile()).find("ScreenWindowed = 0"), std::string::npos);
}

TEST_F(AppWindow, AnOfficeGameRunsInAWindowWithoutChangingThePreferences)
{
    EXPECT_EXIT(OfficeGameRunsInAWindow(), ::testing::ExitedWithCode(0), "windowed, ScreenWindowed 0, volume 0");
}

} // namespace
