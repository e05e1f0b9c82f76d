#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "app_main.h"
#include "app_shell.h"
#include "jorrel/window_manager.h"
#include "test_support.h"

// Each test runs the program's start-up inside a child process (it ends by
// exiting, as the program does), with a private home folder and the build
// folder, where "main.dat" is packed, as its working directory.

namespace {

std::chrono::steady_clock::time_point s_quitAskedAt;

// Runs after the window manager's own exit handler, so the measured time
// includes closing the window and SDL.
void FailWhenQuittingWasSlow()
{
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - s_quitAskedAt).count();
    if (seconds > 5.0) {
        fprintf(stderr, "quitting took %.1f s\n", seconds);
        _exit(4);
    }
}

void PushEvent(Uint32 type, Uint8 windowEvent)
{
    SDL_Event event;
    memset(&event, 0, sizeof(event));
    event.type = type;
    event.window.event = windowEvent;
    SDL_PushEvent(&event);
}

// Pushed from SDL's timer thread until the program takes one.
Uint32 PushQuit(Uint32 interval, void *)
{
    PushEvent(SDL_QUIT, 0);
    return interval;
}

class AppMainTest : public ::testing::Test
{
protected:
    // The child is a fork, so it shares this fixture's home folder.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }

    // The environment of a first run for a new user.
    void EnterPrivateHome()
    {
        setenv("HOME", m_home.Path().c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        // No desktop bus: the message-bus library keeps what it read from
        // its auto-launch helper until the process ends, which the leak
        // checker would report as the program's own.
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/korvex-test-bus", 1);
        setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/korvex-test-bus", 1);
        EXPECT_EQ(chdir(KORVEX_BINARY_DIR), 0);
    }

    void OpenWindowAndClose();
    void RunUntilQuit();
    void ToggleFullscreenAndExit();

    std::string PreferencesFile() const { return m_home.Path() + "/.config/korvex/preferences.txt"; }

    TempDir m_home;
};

} // namespace

void AppMainTest::OpenWindowAndClose()
{
    EnterPrivateHome();
    AppStartup();
    for (int i = 0; i < 10; ++i) AppFrame();
    fprintf(stderr, "window %d x %d, %s, GL %s\n", g_windowManager->m_screenW,
            g_windowManager->m_screenH, g_windowManager->Windowed() ? "windowed" : "full screen",
            glGetString(GL_VERSION) ? "yes" : "no");

    s_quitAskedAt = std::chrono::steady_clock::now();
    atexit(FailWhenQuittingWasSlow);
    PushEvent(SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE);
    for (int i = 0; i < 100; ++i) AppFrame();
    fprintf(stderr, "still running after the close event\n");
    _exit(3);
}

void AppMainTest::RunUntilQuit()
{
    EnterPrivateHome();
    // Pushes land only once the program has started SDL's events; until then
    // they are refused and tried again.
    SDL_AddTimer(300, PushQuit, nullptr);
    std::string program = "korvex";
    char *argv[] = {&program[0], nullptr};
    RunApplication(1, argv);
    _exit(3);
}

void AppMainTest::ToggleFullscreenAndExit()
{
    EnterPrivateHome();
    AppStartup();
    AppFrame();
    RequestFullscreenToggle();
    AppFrame();
    AppFrame();
    int w, h, refresh, depth;
    g_windowManager->GetDesktopMode(&w, &h, &refresh, &depth);
    bool desktopSized = g_windowManager->m_screenW == w && g_windowManager->m_screenH == h;
    fprintf(stderr, "%s, %s, GL %s\n", g_windowManager->Windowed() ? "windowed" : "full screen",
            desktopSized ? "desktop size" : "other size", glGetString(GL_VERSION) ? "yes" : "no");
    ExitGameNow();
}

TEST_F(AppMainTest, OpensTheConfiguredWindowAndQuitsOnItsCloseEvent)
{
    // The shipped preferences ask for a 1024 x 768 window, which fits the
    // 1280 x 1024 virtual screen the window tests run on: the 800 x 600
    // fallback would mean the configured mode was never honoured.
    EXPECT_EXIT(OpenWindowAndClose(), ::testing::ExitedWithCode(0),
                "window 1024 x 768, windowed, GL yes");

    std::string preferences = ReadWholeFile(PreferencesFile());
    EXPECT_NE(preferences.find("ScreenWidth = 1024\n"), std::string::npos) << preferences;
    EXPECT_NE(preferences.find("ScreenHeight = 768\n"), std::string::npos) << preferences;
    EXPECT_TRUE(FileExists(m_home.Path() + "/.local/share/korvex/debug.txt"));
}

TEST_F(AppMainTest, RunApplicationRunsFramesUntilTheSystemAsksToQuit)
{
    EXPECT_EXIT(RunUntilQuit(), ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(FileExists(PreferencesFile()));
}

TEST_F(AppMainTest, FullscreenToggleRecreatesTheWindowAtDesktopSize)
{
    EXPECT_EXIT(ToggleFullscreenAndExit(), ::testing::ExitedWithCode(0),
                "full screen, desktop size, GL yes");

    std::string preferences = ReadWholeFile(PreferencesFile());
    EXPECT_NE(preferences.find("ScreenWindowed = 0"), std::string::npos) << preferences;
}
