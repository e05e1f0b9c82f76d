/*
 * Tests the main menu window opened through the interface harness. It checks the buttons laid out
 * for each game and connection state, the exit and leave confirmations, and what New Game, Leave
 * Game and User Manual do. The User Manual tests replace how documents are opened with
 * SetDocumentOpener, using static functions that count their calls in s_opened; the teardown
 * clears that opener. AManualNoProgramCanShowIsNamedWithItsPath instead clears the opener and
 * empties PATH, and the last test only looks for the manual built with the program.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "interface/components/message_dialog.h"
#include "interface/main_menu.h"
#include "network/server.h"
#include "source/interface/interface_harness.h"

namespace {

class MainMenuTest : public InterfaceHarness
{
protected:
    void TearDown() override
    {
        // The opener is set through a free function and would otherwise carry over into the next
        // test.
        SetDocumentOpener(nullptr);
        InterfaceHarness::TearDown();
    }

    // OpenMainMenuWindow builds the menu, or hands back the one already open, as the first test
    // checks.
    WyvWindow *Menu() { return m_interface->OpenMainMenuWindow(); }

    // Finds the window and button by name and releases the mouse on it. A failed ASSERT returns
    // only from this helper, so the calling test goes on with the failure recorded.
    void Click(const char *window, const char *button)
    {
        WyvWindow *w = WyvGetWindow(window);
        ASSERT_NE(w, nullptr) << window;
        WyvButton *b = w->GetButton(button);
        ASSERT_NE(b, nullptr) << button;
        b->MouseUp();
    }

    // Static because the openers are passed as plain function pointers and cannot reach the
    // fixture; tests reset it to 0 before counting.
    static int s_opened;
    static bool OpenerFails(const char *, const char *) { ++s_opened; return false; }
    static bool OpenerWorks(const char *, const char *) { ++s_opened; return true; }
};

int MainMenuTest::s_opened = 0;

// A button expected on the menu and its y inside the menu.
struct MenuRow
{
    const char *name;
    int y;
};

TEST_F(MainMenuTest, ButtonSetFollowsTheGameAndTheConnection)
{
    struct Case
    {
        bool running;
        bool connected;
        int height;
        std::vector<MenuRow> rows;
    };
    // Three states: idle and unconnected; idle but connected, which adds Leave Game at 271;
    // running, which drops New Game, Tutorial and Rolling Demo and shrinks the menu to 268. Rows
    // within a group are 25 apart, with a larger gap between groups, for example 55 to 99.
    const Case cases[] = {
        { false, false, 325,
          { { "New Game", 30 }, { "Join Game", 55 }, { "User Manual", 99 }, { "Tutorial", 124 },
            { "Rolling Demo", 149 }, { "Options", 174 }, { "Tools", 199 }, { "Mods", 224 },
            { "Exit Korvex", 295 } } },
        { false, true, 325,
          { { "New Game", 30 }, { "Join Game", 55 }, { "User Manual", 99 }, { "Tutorial", 124 },
            { "Rolling Demo", 149 }, { "Options", 174 }, { "Tools", 199 }, { "Mods", 224 },
            { "Leave Game", 271 }, { "Exit Korvex", 295 } } },
        { true, true, 268,
          { { "Join Game", 30 }, { "User Manual", 74 }, { "Options", 99 }, { "Tools", 124 }, { "Mods", 149 },
            { "Leave Game", 214 }, { "Exit Korvex", 238 } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.running) + std::to_string(c.connected));
        WyvRemoveAllWindows();
        m_app->m_gameRunning = c.running;
        // These tests treat connection state 3 as connected and 0 as not.
        m_app->m_clientToServer->m_connectionState = c.connected ? 3 : 0;
        WyvWindow *menu = Menu();
        EXPECT_STREQ(menu->m_name, MAIN_MENU_NAME);
        EXPECT_EQ(menu->m_w, 190);
        EXPECT_EQ(menu->m_h, c.height);
        EXPECT_EQ(menu->m_x, (SCREEN_W - 190) / 2);
        // The close button and the menu's rows.
        EXPECT_EQ(menu->m_buttons.Size(), (int)c.rows.size() + 1);
        for (const MenuRow &row : c.rows) {
            WyvButton *button = menu->GetButton(row.name);
            ASSERT_NE(button, nullptr) << row.name;
            EXPECT_EQ(button->m_y, row.y) << row.name;
            EXPECT_EQ(button->m_x, 10);
            EXPECT_EQ(button->m_w, 170);
            EXPECT_EQ(button->m_h, 19);
        }
        EXPECT_EQ(Menu(), menu) << "one menu at a time";
    }
}

TEST_F(MainMenuTest, ConfirmationsAreNeverDoubled)
{
    Menu();
    // Exit removes the menu and opens exactly one confirmation.
    Click(MAIN_MENU_NAME, "Exit Korvex");
    EXPECT_EQ(WyvGetWindow(MAIN_MENU_NAME), nullptr);
    EXPECT_EQ(CountWindows("Confirm Exit"), 1);

    Menu();
    // With the menu brought in front of the open confirmation, Exit again brings the confirmation
    // back to index 0. No new window opens, so the menu is kept.
    WyvBringWindowToFront(MAIN_MENU_NAME);
    Click(MAIN_MENU_NAME, "Exit Korvex");
    EXPECT_EQ(CountWindows("Confirm Exit"), 1);
    EXPECT_EQ(WyvGetWindowIndex("Confirm Exit"), 0) << "brought to the front";
    EXPECT_NE(WyvGetWindow(MAIN_MENU_NAME), nullptr) << "the menu stays when nothing new opens";

    // From the quit key: the named window goes only when a confirmation opens.
    ConfirmExit(MAIN_MENU_NAME);
    EXPECT_NE(WyvGetWindow(MAIN_MENU_NAME), nullptr);
    EXPECT_EQ(CountWindows("Confirm Exit"), 1);
    WyvRemoveWindow("Confirm Exit");
    ConfirmExit(MAIN_MENU_NAME);
    EXPECT_EQ(WyvGetWindow(MAIN_MENU_NAME), nullptr);
    EXPECT_EQ(CountWindows("Confirm Exit"), 1);
    WyvWindow *confirm = WyvGetWindow("Confirm Exit");
    EXPECT_EQ(confirm->m_w, 200);
    EXPECT_EQ(confirm->m_h, 100);
    ASSERT_NE(confirm->GetButton("ConfirmExitWindowNo"), nullptr);
    EXPECT_EQ(confirm->GetButton("Close"), nullptr) << "no title-bar close button";

    // Leave Game appears only with a connection. Two clicks still give one dialog, and its No
    // button closes it.
    m_app->m_clientToServer->m_connectionState = 3;
    WyvRemoveAllWindows();
    Menu();
    Click(MAIN_MENU_NAME, "Leave Game");
    Menu();
    Click(MAIN_MENU_NAME, "Leave Game");
    EXPECT_EQ(CountWindows("Leave Game"), 1);
    Click("Leave Game", "ConfirmLeaveGameWindowNo");
    EXPECT_EQ(CountWindows("Leave Game"), 0);
}

TEST_F(MainMenuTest, LeavingTheGameEndsItAndReopensTheMenu)
{
    m_app->m_clientToServer->m_connectionState = 3;
    m_app->m_gameRunning = true;
    Menu();
    Click(MAIN_MENU_NAME, "Leave Game");
    // Another window is added before Yes to show that leaving removes every window. Only a new
    // main menu is left, and its New Game shows the game is no longer running.
    WyvRegisterWindow(new InterfaceWindow("Some Panel"));
    Click("Leave Game", "ConfirmLeaveGameWindowYes");
    EXPECT_FALSE(m_app->m_gameRunning);
    EXPECT_EQ(WyvGetWindow("Some Panel"), nullptr);
    EXPECT_EQ(WyvGetWindows()->Size(), 1);
    ASSERT_NE(WyvGetWindow(MAIN_MENU_NAME), nullptr);
    EXPECT_NE(WyvGetWindow(MAIN_MENU_NAME)->GetButton("New Game"), nullptr);
}

TEST_F(MainMenuTest, NewGameWithoutAListenerSaysNetworkError)
{
    // The harness has no listening port, reported as -1. New Game then shows one NETWORK ERROR
    // dialog in place of the menu and creates no server.
    ASSERT_EQ(m_app->m_clientToServer->GetLocalPort(), -1);
    Menu();
    Click(MAIN_MENU_NAME, "New Game");
    EXPECT_EQ(WyvGetWindow(MAIN_MENU_NAME), nullptr);
    EXPECT_EQ(CountWindows("NETWORK ERROR"), 1);
    EXPECT_EQ(m_app->m_server, nullptr);
}

TEST_F(MainMenuTest, NewGameWhileHostingDoesNothing)
{
    // A server already in place stands for hosting; New Game leaves the menu, the LOBBY window and
    // the server as they were.
    m_app->m_server = new Server();
    Menu();
    WyvRegisterWindow(new InterfaceWindow("LOBBY"));
    Click(MAIN_MENU_NAME, "New Game");
    EXPECT_NE(WyvGetWindow(MAIN_MENU_NAME), nullptr);
    EXPECT_NE(WyvGetWindow("LOBBY"), nullptr);
    EXPECT_NE(m_app->m_server, nullptr);
}

TEST_F(MainMenuTest, UserManualOpensOrSaysItCannot)
{
    // Windowed at 1280 wide first: a working opener is called once, nothing else opens, and
    // neither the screen nor the window manager is touched.
    g_preferences->SetInt("ScreenWindowed", 1);
    g_preferences->SetInt("ScreenWidth", 1280);
    s_opened = 0;
    SetDocumentOpener(&OpenerWorks);
    Menu();
    Click(MAIN_MENU_NAME, "User Manual");
    EXPECT_EQ(s_opened, 1);
    EXPECT_EQ(CountWindows("User Manual Missing"), 0);
    EXPECT_NE(WyvGetWindow(MAIN_MENU_NAME), nullptr) << "the menu stays";
    EXPECT_EQ(g_preferences->GetInt("ScreenWidth", -1), 1280) << "windowed: the screen is left alone";
    EXPECT_EQ(m_windowManager->m_windowsCreated, 0);

    // A failing opener clicked twice still leaves only one User Manual Missing dialog.
    SetDocumentOpener(&OpenerFails);
    Click(MAIN_MENU_NAME, "User Manual");
    Click(MAIN_MENU_NAME, "User Manual");
    EXPECT_EQ(CountWindows("User Manual Missing"), 1);

    // Full screen: leaves it for a 1024 by 768 window first.
    g_preferences->SetInt("ScreenWindowed", 0);
    Click(MAIN_MENU_NAME, "User Manual");
    EXPECT_EQ(g_preferences->GetInt("ScreenWindowed", -1), 1);
    EXPECT_EQ(g_preferences->GetInt("ScreenWidth", -1), 1024);
    EXPECT_EQ(g_preferences->GetInt("ScreenHeight", -1), 768);
    // m_windowsCreated going from 0 to 1 shows the window was rebuilt with the new preferences,
    // even with the failing opener still installed.
    EXPECT_EQ(m_windowManager->m_windowsCreated, 1);
}

// With the manual in place but no program to show it (no xdg-open on the
// path), the message says so and gives the file's path, rather than calling
// the file missing.
TEST_F(MainMenuTest, AManualNoProgramCanShowIsNamedWithItsPath)
{
    TempDir emptyPath;
    // PATH points at an empty temporary directory and the opener is cleared, so the default way of
    // opening runs and finds no program.
    ScopedEnv path("PATH", emptyPath.Path().c_str());
    SetDocumentOpener(nullptr);
    Menu();
    Click(MAIN_MENU_NAME, "User Manual");
    EXPECT_EQ(CountWindows("User Manual Missing"), 1) << "not there: missing";
    EXPECT_EQ(WyvGetWindow(USER_MANUAL_NO_VIEWER), nullptr);
    WyvRemoveWindow("User Manual Missing");

    // A file that starts like a PDF is written where the manual is looked for. From then on the
    // viewer message appears instead, once for two clicks.
    const std::string manual = m_dir.File(USER_MANUAL_NAME ".pdf");
    WriteWholeFile(manual, "%PDF-1.4\n");
    Click(MAIN_MENU_NAME, "User Manual");
    Click(MAIN_MENU_NAME, "User Manual");
    EXPECT_EQ(CountWindows("User Manual Missing"), 0);
    EXPECT_EQ(CountWindows(USER_MANUAL_NO_VIEWER), 1);
    MessageDialog *dialog = dynamic_cast<MessageDialog *>(WyvGetWindow(USER_MANUAL_NO_VIEWER));
    ASSERT_NE(dialog, nullptr);
    const std::string message = dialog->m_message;
    EXPECT_NE(message.find("No program to open the user manual was found"), std::string::npos) << message;
    char real[PATH_MAX];
    // realpath gives the resolved absolute path, and the message must contain it.
    ASSERT_NE(realpath(manual.c_str(), real), nullptr);
    EXPECT_NE(message.find(real), std::string::npos) << message;
}

TEST_F(MainMenuTest, TheShippedManualIsThere)
{
    // Built beside the program's data when groff is present.
    const std::string manual = std::string(KORVEX_BINARY_DIR) + "/" USER_MANUAL_NAME ".pdf";
    if (!FileExists(manual)) {
        SKIP_OR_FAIL_IF_MISSING(std::string("no manual: the build needs groff with its PDF device (Debian package groff)"));
    }
    const std::string bytes = ReadWholeFile(manual);
    // Only the first five bytes are checked, against the PDF signature.
    EXPECT_EQ(bytes.compare(0, 5, "%PDF-"), 0);
}

}  // namespace
