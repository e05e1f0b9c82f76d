/*
 * Tests for the options menu and its windows. Each test gets its own home, a
 * RecordingWindowManager for web addresses, and known network preferences (client port 0, server
 * 4000, metaserver 0, no forwarding), so the effect of Apply can be compared with them. Open<W>
 * registers a new window of type W and looks it up by name. OpenerWorks and OpenerFails are
 * document openers passed to SetDocumentOpener. They record the opened name in s_opened, so the
 * help test can check which document was asked for and how a failure is shown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interface/help_address.h"
#include "interface/main_menu.h"
#include "interface/mods_window.h"
#include "interface/options_window.h"
#include "metaserver/metaserver.h"
#include "source/interface/interface_harness.h"

namespace {

// Records every address passed to OpenURL and reports success, so no browser starts.
class RecordingWindowManager : public HeadlessWindowManager
{
public:
    RecordingWindowManager() : HeadlessWindowManager(1024, 768) {}
    bool OpenURL(const char *address) override
    {
        m_opened.push_back(address);
        return true;
    }
    std::vector<std::string> m_opened;
};

// Global because the openers are plain function pointers with no state of their own; the help test
// clears it before each press.
std::vector<std::string> s_opened;
// Records "name.extension" and reports that the document opened.
bool OpenerWorks(const char *name, const char *extension)
{
    s_opened.push_back(std::string(name) + "." + extension);
    return true;
}
// Records the same way but reports that the document could not be opened.
bool OpenerFails(const char *name, const char *extension)
{
    s_opened.push_back(std::string(name) + "." + extension);
    return false;
}

// The options windows in a home of their own, with a window manager that
// records the web addresses it is handed.
class OptionsWindowTest : public InterfaceHarness
{
protected:
    OptionsWindowTest()
        : m_home("HOME", m_dir.File("home").c_str()), m_xdg("XDG_DATA_HOME", m_dir.File("share").c_str())
    {
    }

    // Fixed starting values: a refused Apply must leave the server port at 4000 and the metaserver
    // port at 0, and the client port 0 is what the lobby test expects to survive.
    void SetUp() override
    {
        InterfaceHarness::SetUp();
        m_recorder = new RecordingWindowManager();
        g_windowManager = m_recorder;
        g_preferences->SetInt("NetworkClientPort", 0);
        g_preferences->SetInt("NetworkServerPort", 4000);
        g_preferences->SetInt("NetworkMetaServerPort", 0);
        g_preferences->SetInt("NetworkUsePortForwarding", 0);
    }

    // Network Apply reconnects the metaserver, so it is disconnected before the recorder and
    // harness go.
    void TearDown() override
    {
        MetaServer_Disconnect();
        g_windowManager = m_windowManager;
        delete m_recorder;
        InterfaceHarness::TearDown();
    }

    // Null if the registered window's name differs from `name` or its type is not W.
    template <typename W>
    W *Open(const char *name)
    {
        WyvRegisterWindow(new W());
        return dynamic_cast<W *>(WyvGetWindow(name));
    }

    void Press(WyvWindow *window, const char *button)
    {
        WyvButton *b = window->GetButton(button);
        ASSERT_NE(b, nullptr) << button;
        b->MouseUp();
    }

    ScopedEnv m_home;
    ScopedEnv m_xdg;
    RecordingWindowManager *m_recorder = nullptr;
};

// Each row holds a button label and the name of the window it opens; the Screen button's window is
// named ScreenOptions.
TEST_F(OptionsWindowTest, MainMenuOpensTheOptionsMenuAndItsWindows)
{
    m_interface->OpenMainMenuWindow();
    WyvGetWindow(MAIN_MENU_NAME)->GetButton("Options")->MouseUp();
    EXPECT_EQ(WyvGetWindow(MAIN_MENU_NAME), nullptr);
    WyvWindow *menu = WyvGetWindow(OPTIONS_MENU_NAME);
    ASSERT_NE(menu, nullptr);
    const char *const opened[][2] = { { "Graphics", "Graphics" }, { "Network", "Network" }, { "Interface", "Interface" },
                                      { "Screen", "ScreenOptions" } };
    for (const auto &row : opened) {
        SCOPED_TRACE(row[0]);
        Press(menu, row[0]);
        EXPECT_NE(WyvGetWindow(row[1]), nullptr);
        // The menu stays under the windows it opens.
        EXPECT_NE(WyvGetWindow(OPTIONS_MENU_NAME), nullptr);
    }
}

TEST_F(OptionsWindowTest, PortTextsOutsideTheRangeOrNotNumbersAreRefused)
{
    struct Case
    {
        const char *text;
        bool accepted;
        int port;
    };
    // Accepted are 0 and 1025 to 65534. Refused are 1024, 65535, negative numbers, non-numbers,
    // trailing letters, empty text and a number too large for an int.
    const Case cases[] = { { "0", true, 0 },       { "1025", true, 1025 },  { "65534", true, 65534 },
                           { "1024", false, 0 },   { "65535", false, 0 },   { "-5", false, 0 },
                           { "abc", false, 0 },    { "12ab", false, 0 },    { "", false, 0 },
                           { "99999999999", false, 0 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at -7, so an accepted text that left the output unwritten would show.
        int port = -7;
        EXPECT_EQ(ParsePortText(c.text, &port), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(port, c.port);
        }

        // Through the window: the server and metaserver ports get the same test.
        WyvRemoveAllWindows();
        // Reset on each pass so a port accepted in one case does not become the expected value of
        // the next.
        g_preferences->SetInt("NetworkServerPort", 4000);
        g_preferences->SetInt("NetworkMetaServerPort", 0);
        NetworkOptionsWindow *window = Open<NetworkOptionsWindow>("Network");
        ASSERT_NE(window, nullptr);
        snprintf(window->m_serverPort, sizeof(window->m_serverPort), "%s", c.text);
        snprintf(window->m_metaServerPort, sizeof(window->m_metaServerPort), "%s", c.text);
        Press(window, "Apply");
        EXPECT_EQ(g_preferences->GetInt("NetworkServerPort", -1), c.accepted ? c.port : 4000);
        EXPECT_EQ(g_preferences->GetInt("NetworkMetaServerPort", -1), c.accepted ? c.port : 0);
        // A refused text is replaced by the stored value, e.g. "abc" becomes "4000" in the server
        // field.
        EXPECT_STREQ(window->m_serverPort, c.accepted ? c.text : "4000");
        EXPECT_STREQ(window->m_metaServerPort, c.accepted ? c.text : "0");
        // Success is shown even when both texts are refused.
        EXPECT_NE(WyvGetWindow("NetworkSuccess"), nullptr);
    }
}

TEST_F(OptionsWindowTest, ClientListenerRebindsOnlyOnAChangedPortWhileTheMetaserverAlwaysReconnects)
{
    ClientToServer *client = m_app->m_clientToServer;
    client->OpenConnections();
    const int first = client->GetLocalPort();
    ASSERT_GT(first, 0);

    NetworkOptionsWindow *window = Open<NetworkOptionsWindow>("Network");
    ASSERT_NE(window, nullptr);
    MetaServer_Disconnect();
    // The client port is unchanged, so the listener keeps its port while the metaserver still
    // reconnects.
    Press(window, "Apply");
    EXPECT_EQ(client->GetLocalPort(), first);
    EXPECT_TRUE(MetaServer_IsConnected());

    // Another free port: the listener moves there.
    snprintf(window->m_clientPort, sizeof(window->m_clientPort), "%d", first == 65534 ? 65533 : first + 1);
    const int wanted = atoi(window->m_clientPort);
    MetaServer_Disconnect();
    Press(window, "Apply");
    EXPECT_EQ(g_preferences->GetInt("NetworkClientPort", -1), wanted);
    EXPECT_NE(client->GetLocalPort(), first);
    EXPECT_GT(client->GetLocalPort(), 0);
    EXPECT_TRUE(MetaServer_IsConnected());
}

TEST_F(OptionsWindowTest, NetworkApplyWhileConnectedChangesNothingAndSaysSo)
{
    // 3 counts as connected; every network change is then refused.
    m_app->m_clientToServer->m_connectionState = 3;
    NetworkOptionsWindow *window = Open<NetworkOptionsWindow>("Network");
    ASSERT_NE(window, nullptr);
    snprintf(window->m_clientPort, sizeof(window->m_clientPort), "2000");
    snprintf(window->m_serverPort, sizeof(window->m_serverPort), "2001");
    window->m_portForwarding = 1;
    Press(window, "Apply");
    EXPECT_EQ(g_preferences->GetInt("NetworkClientPort", -1), 0);
    EXPECT_EQ(g_preferences->GetInt("NetworkServerPort", -1), 4000);
    EXPECT_EQ(g_preferences->GetInt("NetworkUsePortForwarding", -1), 0);
    // The fields show the stored values again, not the edits.
    EXPECT_STREQ(window->m_clientPort, "0");
    EXPECT_STREQ(window->m_serverPort, "4000");
    EXPECT_NE(WyvGetWindow("NetworkFailed"), nullptr);
    EXPECT_EQ(WyvGetWindow("NetworkSuccess"), nullptr);
    m_app->m_clientToServer->m_connectionState = 0;
}

TEST_F(OptionsWindowTest, ZoomSpeedShowsSlowBelowOneAndIsWrittenAsExactlyPointFourOrOne)
{
    struct Case
    {
        float stored;
        int slow;
        float written;
    };
    // Below 1 shows as slow and is written as 0.4, e.g. 0.9 is written as 0.4. From 1 up it is
    // written as 1.0, e.g. 2.5 is written as 1.0.
    const Case cases[] = { { 0.4f, 1, 0.4f }, { 0.9f, 1, 0.4f }, { 1.0f, 0, 1.0f }, { 2.5f, 0, 1.0f } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        WyvRemoveAllWindows();
        g_preferences->SetFloat("InterfaceZoomSpeed", c.stored);
        ControlOptionsWindow *window = Open<ControlOptionsWindow>("Interface");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->m_zoomSlow, c.slow);
        Press(window, "Apply");
        // Exact float equality holds because both values come from the same float literals.
        EXPECT_EQ(g_preferences->GetFloat("InterfaceZoomSpeed", -1.0f), c.written);
    }
}

TEST_F(OptionsWindowTest, ClosingDiscardsEditsAndApplyWritesThem)
{
    g_preferences->SetInt("RenderWater", 2);
    GraphicsOptionsWindow *window = Open<GraphicsOptionsWindow>("Graphics");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->m_water, 2);
    // Edits stay in the window until Apply, so Close leaves the preference at 2.
    window->m_water = 0;
    Press(window, "Close");
    EXPECT_EQ(g_preferences->GetInt("RenderWater", -1), 2);

    window = Open<GraphicsOptionsWindow>("Graphics");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->m_water, 2);
    window->m_water = 1;
    Press(window, "Apply");
    EXPECT_EQ(g_preferences->GetInt("RenderWater", -1), 1);
    // The window stays open after Apply.
    EXPECT_NE(WyvGetWindow("Graphics"), nullptr);
}

TEST_F(OptionsWindowTest, ALanguageChangeInAGameAsksForARestartAndLoadsNothing)
{
    // A second language file, so the table holds english and deutsch.
    WriteWholeFile(m_dir.File("data/language/deutsch.txt"), "lang Deutsch\ndialog_apply Anwenden\n");
    delete g_languageTable;
    g_languageTable = new LanguageTable();
    g_languageTable->ListLanguages();
    g_languageTable->LoadLanguage("english");

    // Connected with a world set up counts as being in a game.
    m_app->m_clientToServer->m_connectionState = 3;
    m_app->InitWorld();
    ControlOptionsWindow *window = Open<ControlOptionsWindow>("Interface");
    ASSERT_NE(window, nullptr);
    const int english = window->m_language;
    ASSERT_GE(english, 0);
    // The current language again: nothing beyond the preference.
    Press(window, "Apply");
    EXPECT_EQ(WyvGetWindow("Restart Required"), nullptr);

    // Picks whichever index is not english, which the test expects to be deutsch.
    window->m_language = english == 0 ? 1 : 0;
    Press(window, "Apply");
    EXPECT_NE(WyvGetWindow("Restart Required"), nullptr);
    // In a game the new language is not loaded: english stays current, and only the preference
    // records deutsch.
    EXPECT_STREQ(g_languageTable->GetCurrentLanguage()->m_name, "english");
    EXPECT_STREQ(g_preferences->GetString("InterfaceTextLanguage", ""), "deutsch");
    m_app->m_clientToServer->m_connectionState = 0;
}

TEST_F(OptionsWindowTest, OnlyWebAddressesReachTheOpener)
{
    const char *const addresses[] = { "https://korvex.example/a", "HTTP://korvex.example/b", "file:///etc/passwd",
                                      "javascript:alert(1)", "ftp://korvex.example", "" };
    // Only the two http addresses reach the opener, and the uppercase scheme shows the check
    // ignores case. File, javascript, ftp and empty addresses are dropped.
    for (const char *address : addresses) OpenCheckedWebAddress(address);
    ASSERT_EQ(m_recorder->m_opened.size(), 2u);
    EXPECT_EQ(m_recorder->m_opened[0], "https://korvex.example/a");
    EXPECT_EQ(m_recorder->m_opened[1], "HTTP://korvex.example/b");

}

// The help buttons lead to sections of the user manual the game ships (the
// phrases once named a host that never resolves). Full screen is left only
// when the manual opened; a manual that cannot be opened says so instead.
TEST_F(OptionsWindowTest, HelpButtonsOpenTheManualAndLeaveFullScreenOnlyWhenItOpens)
{
    // Each help phrase must give a manual address. The text after its first colon must name a
    // level-one section heading of the shipped manual. With no colon, find gives npos, and npos +
    // 1 is 0, so the whole address is taken as the section.
    const std::string manual = ReadWholeFile(std::string(KORVEX_SOURCE_DIR) + "/docs/user_manual.ms");
    for (const char *phrase : { "website_support_macosx", "website_mods" }) {
        const std::string address = LOOKUP_PHRASE(phrase);
        ASSERT_TRUE(IsManualAddress(address.c_str())) << phrase << ": " << address;
        const std::string section = address.substr(address.find(':') + 1);
        EXPECT_NE(manual.find(".NH 1\n" + section + "\n"), std::string::npos) << "no section " << section;
    }

    struct Case { bool opens; int windowed; const char *message; };
    // An opener that works leaves full screen (windowed 1) with no message. One that fails keeps
    // full screen (0) and shows the User Manual Missing window.
    const Case cases[] = { { true, 1, nullptr }, { false, 0, "User Manual Missing" } };
    for (const Case &c : cases) {
        SetDocumentOpener(c.opens ? &OpenerWorks : &OpenerFails);
        for (int button = 0; button < 2; ++button) {
            SCOPED_TRACE(std::to_string(button) + (c.opens ? " opens" : " fails"));
            s_opened.clear();
            g_preferences->SetInt("ScreenWindowed", 0);
            WyvWindow *window = nullptr;
            // Button 0 is the network window's troubleshooting help; button 1 is the mods window's
            // MoreMods.
            if (button == 0) window = new NetworkOptionsWindow();
            else             window = new ModWindow();
            WyvRegisterWindow(window);
            Press(window, button == 0 ? "Troubleshooting help" : "MoreMods");
            // Each press asks the document opener once, for the manual's PDF, and never the web
            // opener.
            EXPECT_EQ(s_opened, std::vector<std::string>{ USER_MANUAL_NAME ".pdf" });
            EXPECT_TRUE(m_recorder->m_opened.empty());
            EXPECT_EQ(g_preferences->GetInt("ScreenWindowed", -1), c.windowed);
            if (c.message) {
                EXPECT_NE(WyvGetWindow(c.message), nullptr);
                WyvRemoveWindow(c.message);
            }
            // The window is removed by name so the next pass registers a new one.
            WyvRemoveWindow(window->m_name);
        }
    }
    // Clearing the opener keeps later tests off the recording functions.
    SetDocumentOpener(nullptr);
}

}  // namespace
