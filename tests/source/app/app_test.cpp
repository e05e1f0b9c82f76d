/*
 * Tests App start-up on the fixture's window-less App: which command-line words count as options,
 * the message for a refused screen mode, which window size opens for the preference values, and
 * that asking for a missing client ends the program.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jorrel/window_manager.h"
#include "source/app/app_fixture.h"
#include "source/interface/headless_devices.h"
#include "wyvarn/wyvarn.h"

namespace {

using AppStartup = AppFixture;

TEST_F(AppStartup, OnlyArgumentsAfterTheProgramNameAreOptions)
{
    struct Case { std::vector<std::string> arguments; bool printLetters; };
    // argv[0] is the program name and is never read as an option, and an option must match in
    // full, so a longer word with the same start does not count.
    const Case cases[] = {
        { { "korvex" }, false },
        { { "korvex", "-print-client-letters" }, true },
        { { "korvex", "-v2", "-print-client-letters", "x" }, true },
        { { "-print-client-letters" }, false },     // the program's own name
        { { "korvex", "-print-client-letters-now" }, false },
    };
    for (const Case &c : cases) {
        // Copies give writable char buffers, since argv is char* and the case table is const.
        std::vector<std::string> copies = c.arguments;
        std::vector<char *> argv;
        for (std::string &argument : copies) argv.push_back(&argument[0]);
        App app;
        app.ScanCommandLine((int)argv.size(), argv.data());
        EXPECT_EQ(app.m_printClientLetters, c.printLetters) << c.arguments.back();
    }
}

TEST_F(AppStartup, TheScreenErrorNamesTheRefusedModeAndTheFallBack)
{
    struct Case { int width, height, depth; bool windowed; const char *expected; };
    const Case cases[] = {
        { 1600, 1200, 15, false,
          "The screen mode 1600 x 1200, 15 bit, Full screen could not be set. \n"
          "The game runs in 800 x 600, 16 bit, Windowed instead." },
        { 1024, 768, 32, true,
          "The screen mode 1024 x 768, 32 bit, Windowed could not be set. \n"
          "The game runs in 800 x 600, 16 bit, Windowed instead." },
    };
    for (const Case &c : cases) {
        char message[1024];
        App::BuildScreenErrorMessage(message, sizeof(message), c.width, c.height, c.depth, c.windowed);
        EXPECT_STREQ(message, c.expected);
    }
}

// Opens nothing; keeps the size it was asked for, on a 1920 by 1080 desktop.
class RequestedSizeWindowManager : public NullWindowManager
{
public:
    // The desktop fields are set after the base is built, so InitialiseWindow sees a 1920 by 1080
    // desktop.
    RequestedSizeWindowManager() : NullWindowManager(0, 0)
    {
        m_desktopScreenW = 1920;
        m_desktopScreenH = 1080;
        m_desktopRefresh = 60;
        m_desktopColourDepth = 24;
    }
    // Records the requested size and mode instead of opening anything.
    bool CreateWin(int w, int h, bool windowed, int, int, int, bool, const char *) override
    {
        m_screenW = w;
        m_screenH = h;
        m_windowed = windowed;
        return true;
    }
};

TEST_F(AppStartup, AScreenSizeNoWindowCanHaveOpensTheDesktopAndSaysSo)
{
    struct Case { int width, height; int openedW, openedH; bool logged; };
    // A negative width or height opens the desktop size and logs it, a zero in either also gives
    // the desktop but logs nothing, and a positive pair opens as asked. Whatever opens is written
    // back to the preferences.
    const Case cases[] = {
        { 1024, -5, 1920, 1080, true },
        { -800, 600, 1920, 1080, true },
        { -1, -1, 1920, 1080, true },
        { 0, 0, 1920, 1080, false },      // the shipped "use the desktop"
        { 1024, 0, 1920, 1080, false },
        { 800, 600, 800, 600, false },
        { 1, 1, 1, 1, false },
    };
    for (const Case &c : cases) {
        RequestedSizeWindowManager windows;
        g_windowManager = &windows;
        g_preferences->SetInt("ScreenWidth", c.width);
        g_preferences->SetInt("ScreenHeight", c.height);
        LogCapture log;
        m_app->InitialiseWindow();
        const std::string text = log.Text();
        // The local window manager is unhooked and the library shut down before the checks, so no
        // global still points at it when the case ends.
        g_windowManager = nullptr;
        WyvShutdown();

        EXPECT_EQ(windows.m_screenW, c.openedW) << c.width << " x " << c.height;
        EXPECT_EQ(windows.m_screenH, c.openedH) << c.width << " x " << c.height;
        EXPECT_EQ(g_preferences->GetInt("ScreenWidth", -2), c.openedW) << c.width << " x " << c.height;
        EXPECT_EQ(g_preferences->GetInt("ScreenHeight", -2), c.openedH) << c.width << " x " << c.height;
        EXPECT_EQ(text.find("out of range: using the desktop size") != std::string::npos, c.logged)
            << c.width << " x " << c.height << ": " << text;
    }
}

using AppStartupDeathTest = AppFixture;

TEST_F(AppStartupDeathTest, AskingForAMissingClientEndsTheProgramNamingIt)
{
    delete m_app->m_clientToServer;
    m_app->m_clientToServer = nullptr;
    // The threadsafe style runs the dying code in a fresh run of the test program, which needs the
    // fixture's globals and working folder to be set up again.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With the client deleted, the call must stop on an assertion that names m_clientToServer.
    EXPECT_DEATH(m_app->GetClientToServer(), "Assertion failed : 'm_clientToServer'");
}

} // namespace
