/*
 * Runs the App's real start-up, window re-creation and input wiring in a forked child, and checks
 * each outcome through the line the child prints to standard error. Every scenario is a member run
 * inside EXPECT_EXIT, which forks a child; the child calls StartUp (private home, construction,
 * both initialisation stages, three main-loop frames), acts, prints one line and calls Shutdown.
 * The test then matches that line and the exit code 0. One test also reads the private preferences
 * file after the child has gone.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app/app.h"
#include "app/game.h"
#include "interface/interface.h"
#include "jorrel/input_manager.h"
#include "jorrel/window_manager.h"
#include "korvex.h"
#include "misc/hi_res_time.h"
#include "misc/preferences.h"
#include "misc/user_paths.h"
#include "network/client_to_server.h"
#include "renderer/map_renderer.h"
#include "sound/sound_library_3d.h"
#include "source/app/program_screen.h"
#include "test_support.h"
#include "world/team.h"
#include "world/world.h"
#include "world_seams/app_seam.h"
#include "world_seams/client_seam.h"
#include "world_seams/draw_seam.h"
#include "world_seams/input_seam.h"
#include "world_seams/interface_seam.h"
#include "world_seams/map_seam.h"
#include "world_seams/sound_seam.h"
#include "world_seams/tutorial_seam.h"

// The App's own start-up and window re-creation, run in a child process
// (the App ends the process, as the program does), with a private home
// folder and the build folder, where the archives are packed, as the
// working directory.

namespace {

// Owns the private home folder and the main-loop state that every scenario shares; both are set up
// in the parent and used by the forked child.
class AppWindow : public ::testing::Test
{
protected:
    // With the "fast" death-test style the child is a plain fork that runs the member at once, so
    // it keeps the fixture's members. TearDown puts back "threadsafe" so later tests in the binary
    // are unaffected.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
    void TearDown() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    void EnterPrivateHome()
    {
        ::EnterPrivateHome(m_home.Path());
        // Exit code 5 in the child makes the test's ExitedWithCode(0) fail, so a missing build
        // folder shows as a failed test instead of a start-up from the wrong folder.
        if (chdir(KORVEX_BINARY_DIR) != 0) _exit(5);
    }

    // The order matters: both initialisation stages run before any frame, and the frame timer is
    // stamped just before the first frame so it does not measure the start-up time.
    void StartUp()
    {
        EnterPrivateHome();
        g_app = new App();
        g_app->Initialise();
        g_app->InitialisePart2();
        m_state.m_frameUpdateStart = HighResTime();
        for (int i = 0; i < 3; ++i) AppMainLoopFrame(m_state);
    }

    // Compares only width and height with the desktop mode; refresh rate and depth are read but
    // ignored.
    bool DesktopSized() const
    {
        int w, h, refresh, depth;
        g_windowManager->GetDesktopMode(&w, &h, &refresh, &depth);
        return g_windowManager->m_screenW == w && g_windowManager->m_screenH == h;
    }

    void FullScreenAndBack();
    void EverySeamIsTheApplications();
    void NegativeHeightOpensTheDesktop();
    void HeldSpeedKeyRequestsASpeed();
    void OfficeGameRunsInAWindow();

    // Under the private home, so the parent can read what the child saved once the child has
    // exited.
    std::string PreferencesFile() const { return m_home.Path() + "/.config/korvex/preferences.txt"; }

    TempDir m_home;
    MainLoopState m_state;
};

// Turns the windowed preference off and rebuilds the window. The test expects "full screen,
// desktop size", then finds "ScreenWindowed = 0" in the file, so the setting must reach the disk
// before the child exits.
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

// Same preference as above, but a GameMode 1 game between two AI teams must still end up windowed,
// keep ScreenWindowed at 0 and report volume 0. When there is no sound library the volume prints
// as -1.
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

// Before start-up every seam is its do-nothing default; the world reads each
// one, so start-up must replace them all.
void AppWindow::EverySeamIsTheApplications()
{
    // before is read ahead of start-up and now is read again through the lambda afterwards, so a
    // seam that start-up never replaced still returns its default address.
    struct Seam { const char *name; const void *before; const void *(*now)(); const void *expected; };
    Seam seams[] = {
        { "app", &GetAppSeam(), [] { return (const void *)&GetAppSeam(); }, nullptr },
        { "client", &GetClientSeam(), [] { return (const void *)&GetClientSeam(); }, nullptr },
        { "draw", &GetDrawSeam(), [] { return (const void *)&GetDrawSeam(); }, nullptr },
        { "input", &GetInputSeam(), [] { return (const void *)&GetInputSeam(); }, nullptr },
        { "interface", &GetInterfaceSeam(), [] { return (const void *)&GetInterfaceSeam(); }, nullptr },
        { "map", &GetMapSeam(), [] { return (const void *)&GetMapSeam(); }, nullptr },
        { "sound", &GetSoundSeam(), [] { return (const void *)&GetSoundSeam(); }, nullptr },
        { "tutorial", &GetTutorialSeam(), [] { return (const void *)&GetTutorialSeam(); }, nullptr },
    };
    StartUp();
    // Kept in the same order as seams. A null entry, as for draw and sound, only requires the seam
    // to differ from the default; the others must be exactly that App member.
    const void *owners[] = { static_cast<AppSeam *>(g_app), static_cast<ClientSeam *>(g_app->m_clientToServer),
                             nullptr, &g_app->m_inputSeam, static_cast<InterfaceSeam *>(g_app->m_interface),
                             static_cast<MapSeam *>(g_app->m_mapRenderer), nullptr, &g_app->m_tutorialSeam };
    std::string report;
    for (size_t i = 0; i < sizeof(seams) / sizeof(seams[0]); ++i) {
        const void *now = seams[i].now();
        if (now == seams[i].before) report += std::string(" ") + seams[i].name + " is the default;";
        else if (owners[i] && now != owners[i]) report += std::string(" ") + seams[i].name + " is not the App's;";
    }
    // The test's pattern expects exactly " all the App's"; any problem prints the collected report
    // instead.
    fprintf(stderr, "seams:%s\n", report.empty() ? " all the App's" : report.c_str());
    g_app->Shutdown();
}

// A player's held key reaches the world through the program's own wiring.
void AppWindow::HeldSpeedKeyRequestsASpeed()
{
    StartUp();
    g_app->InitWorld();
    g_app->m_world->AddTeam(0, TypeLocalPlayer, 0);
    g_app->m_world->AddTeam(1, TypeAI, -1);
    g_app->StartGame();
    AppMainLoopFrame(m_state);

    ClientToServer *client = g_app->m_clientToServer;
    // Each count is a difference. unheld is what one update adds with no key down; held is what
    // the second update adds beyond that. The test expects 0 and 1.
    const int before = client->CountPendingCommands();
    g_app->m_world->Update();
    const int unheld = client->CountPendingCommands() - before;
    g_keys[KEY_4] = 1;
    g_app->m_world->Update();
    const int held = client->CountPendingCommands() - before - unheld;
    // Released again so the key state does not leak into Shutdown.
    g_keys[KEY_4] = 0;
    fprintf(stderr, "requests: %d without the key, %d with it\n", unheld, held);
    g_app->Shutdown();
}

void AppWindow::NegativeHeightOpensTheDesktop()
{
    CreateDirectoryPath(m_home.Path() + "/.config/korvex");
    // Written before start-up, so the App reads a width of 1024, a height of -5 and windowed mode,
    // and must still open at the desktop size.
    WriteWholeFile(PreferencesFile(), "ScreenWidth = 1024\nScreenHeight = -5\nScreenWindowed = 1\n");
    StartUp();
    fprintf(stderr, "%s\n", DesktopSized() ? "desktop size" : "other size");
    g_app->Shutdown();
}

TEST_F(AppWindow, AScreenHeightBelowZeroOpensTheDesktopSize)
{
    // The third argument is a regular expression matched against the child's standard error.
    EXPECT_EXIT(NegativeHeightOpensTheDesktop(), ::testing::ExitedWithCode(0), "desktop size");
}

TEST_F(AppWindow, TheProgramReplacesEverySeamTheWorldReads)
{
    EXPECT_EXIT(EverySeamIsTheApplications(), ::testing::ExitedWithCode(0), "seams: all the App's\n");
}

TEST_F(AppWindow, AHeldSpeedKeyAsksTheServerForThatSpeed)
{
    EXPECT_EXIT(HeldSpeedKeyRequestsASpeed(), ::testing::ExitedWithCode(0), "requests: 0 without the key, 1 with it");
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
