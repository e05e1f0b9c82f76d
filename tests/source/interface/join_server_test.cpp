/*
 * Tests JoinServer, which joins or refuses a server record, and the windows around it, on the
 * BrowserFixture's headless interface. Each test builds a record with Lobby and adds fields under
 * its short keys, or fills an address window. It then calls JoinServer or clicks a button, and
 * checks the window that appeared, the address JoinedServer reports and what GameHistory recorded.
 * A refused join leaves JoinedServer empty and the history without servers. JoinServerTest opens
 * the client's connections in SetUp, which joining needs; the own-server test uses the plain
 * fixture and gets them through HostLobby.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "interface/components/drop_down_menu.h"
#include "interface/components/input_field.h"
#include "interface/options_window.h"
#include "jorrel/key_ids.h"
#include "netlib/net_lib.h"
#include "network/server.h"
#include "source/interface/server_browser_fixture.h"

namespace {

class JoinServerTest : public BrowserFixture
{
protected:
    // Without opened connections JoinServer refuses with a network error, as the next test shows
    // with a client swapped in.
    void SetUp() override
    {
        BrowserFixture::SetUp();
        m_app->m_clientToServer->OpenConnections();
    }
};

TEST_F(JoinServerTest, WithoutAListenerNothingIsJoined)
{
    ClientToServer *fresh = new ClientToServer();   // never opened
    ClientToServer *opened = m_app->m_clientToServer;
    // The fixture's client is swapped for an unopened one for the call, then put back before the
    // unopened one is deleted, so teardown finds the client it made.
    m_app->m_clientToServer = fresh;
    std::unique_ptr<Directory> record(Lobby("1.0.0.1", "any"));
    EXPECT_FALSE(JoinServer(record.get(), nullptr));
    EXPECT_NE(WyvGetWindow("NETWORK ERROR"), nullptr);
    m_app->m_clientToServer = opened;
    delete fresh;
    EXPECT_EQ(GameHistory::NumServers(), 0);
}

TEST_F(JoinServerTest, RefusalsSayWhy)
{
    // Only alpha 1.0 is installed, so beta is reported as not installed.
    InstallMod("alpha", "1.0");
    struct Case { const char *name; const char *mods; bool incompatible; const char *expected; };
    // The mods go under "eb" as name;version; pairs, and a trailing name with no version is listed
    // with blanks where its version would be. "dp" set to 0 gives the refusal naming "1.63 LINUX"
    // instead of a mod list.
    const Case cases[] = {
        { "old", "alpha;1.0;", true, "1.63 LINUX" },
        { "mods", "alpha;1.0;beta;2.0;", false, "alpha 1.0\nbeta 2.0    (not installed)\n" },
        { "odd", "alpha;1.0;beta", false, "beta     (not installed)" },
    };
    for (const Case &c : cases) {
        std::unique_ptr<Directory> record(Lobby("1.0.0.1", c.name));
        record->CreateData("eb", c.mods);
        if (c.incompatible) record->CreateData("dp", 0);
        EXPECT_FALSE(JoinServer(record.get(), nullptr)) << c.name;
        const std::string message = MessageOf(CANNOT_JOIN_WINDOW_NAME);
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
        if (!c.incompatible) {
            // Where mods come from: the manual's section, named as a player reads it.
            EXPECT_NE(message.find("see the section \"Mods\" of the user manual"), std::string::npos) << message;
            EXPECT_EQ(message.find("manual:"), std::string::npos) << message;
        }
        // Each refusal's window is closed so the next case reads its own message.
        WyvRemoveWindow(CANNOT_JOIN_WINDOW_NAME);
    }
    EXPECT_EQ(JoinedServer(), "");
    EXPECT_EQ(GameHistory::NumServers(), 0);
}

TEST_F(BrowserFixture, OwnServerIsRefusedByEitherAddress)
{
    // Hosting through the main menu starts a local server and opens the client's connections.
    ASSERT_NE(HostLobby(), nullptr);
    Server *server = m_app->GetServer();
    ASSERT_NE(server, nullptr);
    char local[256];
    GetLocalHostIP(local, sizeof(local));
    strcpy(s_serverIdentity, "7.7.7.7");
    s_serverIdentityPort = 4000;

    struct Case { std::string ip; int port; };
    const Case cases[] = { { local, server->GetLocalPort() }, { "7.7.7.7", 4000 } };
    for (const Case &c : cases) {
        std::unique_ptr<Directory> record(Lobby(c.ip.c_str(), "mine"));
        record->CreateData("db", c.port);
        EXPECT_FALSE(JoinServer(record.get(), nullptr)) << c.ip;
        EXPECT_NE(MessageOf(CANNOT_JOIN_WINDOW_NAME).find("hosting"), std::string::npos);
        WyvRemoveWindow(CANNOT_JOIN_WINDOW_NAME);
    }
    // The same address on another port is not the own server.
    EXPECT_FALSE(IsOwnServer("7.7.7.7", 4001));
}

TEST_F(JoinServerTest, ServerBehindTheSameRouterIsJoinedAtItsLocalAddress)
{
    // With the client's public address equal to the record's, JoinServer takes the record's "de"
    // address and "df" port instead of the "db" port 6100. The history stores the server under the
    // address actually joined, with the record's name.
    strcpy(s_clientIdentity, "5.6.7.8");
    std::unique_ptr<Directory> record(Lobby("5.6.7.8", "next door"));
    record->CreateData("db", 6100);
    record->CreateData("de", "192.168.1.5");
    record->CreateData("df", 5010);
    EXPECT_TRUE(JoinServer(record.get(), nullptr));
    EXPECT_EQ(JoinedServer(), "192.168.1.5:5010");
    EXPECT_EQ(GameHistory::FindServer("192.168.1.5", 5010), 1);
    ASSERT_EQ(GameHistory::NumServers(), 1);
    EXPECT_STREQ(GameHistory::GetServer(0)->m_name, "next door");
    // Joining creates a world and opens the connecting window with its lobby flag set.
    EXPECT_NE(m_app->m_world, nullptr);
    ConnectingWindow *connecting = dynamic_cast<ConnectingWindow *>(WyvGetWindow(CONNECTING_WINDOW_NAME));
    ASSERT_NE(connecting, nullptr);
    EXPECT_TRUE(connecting->m_openLobby);
}

TEST_F(JoinServerTest, PasswordIsTypedMaskedAndSentOnlyInTheJoinLetter)
{
    // Runs once with a typed password and once with none. The record's "dt" set to "yes" makes
    // JoinServer succeed but show the password window instead of connecting.
    for (const char *typed : { "swordfish", "" }) {
        SCOPED_TRACE(typed);
        LogCapture log;
        std::unique_ptr<Directory> record(Lobby("1.0.0.9", "locked"));
        record->CreateData("dt", "yes");
        EXPECT_TRUE(JoinServer(record.get(), nullptr));
        EXPECT_EQ(WyvGetWindow(CONNECTING_WINDOW_NAME), nullptr);
        WyvWindow *window = WyvGetWindow(SERVER_PASSWORD_WINDOW_NAME);
        ASSERT_NE(window, nullptr);
        InputField *field = dynamic_cast<InputField *>(window->GetButton("Password"));
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->m_masked);
        // Each character is fed as a keypress, and the field shows one star per character.
        for (const char *c = typed; *c; ++c) field->Keypress(0, false, false, false, (unsigned char)*c);
        char shown[64];
        field->GetShownText(shown, sizeof(shown));
        EXPECT_EQ(std::string(shown), std::string(strlen(typed), '*'));

        // Apply closes the password window and completes the join.
        window->GetButton("Apply")->MouseUp();
        EXPECT_EQ(WyvGetWindow(SERVER_PASSWORD_WINDOW_NAME), nullptr);
        EXPECT_EQ(JoinedServer(), "1.0.0.9:5010");
        // Held by the client for its join letters only.
        EXPECT_STREQ(m_app->m_clientToServer->m_password, typed);
        // Only a non-empty password is searched for in the log, because find with an empty string
        // always succeeds at position 0.
        if (typed[0]) {
            EXPECT_EQ(log.Text().find(typed), std::string::npos);
        }
        // The connecting window is closed so the next pass starts without it.
        WyvRemoveWindow(CONNECTING_WINDOW_NAME);
    }
}

TEST_F(JoinServerTest, TypedAddressStartsWithThePromptAndJoins)
{
    // A new address window starts with the prompt text and port 5010. Connect joins whatever m_ip
    // and m_port hold, closes the window, and records the server under the name "unknown".
    EnterIPManuallyWindow *window = new EnterIPManuallyWindow();
    WyvRegisterWindow(window);
    EXPECT_STREQ(window->m_ip, "Enter IP");
    EXPECT_EQ(window->m_port, 5010);
    strcpy(window->m_ip, "10.1.2.3");
    window->m_port = 5020;
    window->GetButton("Connect")->MouseUp();
    EXPECT_EQ(JoinedServer(), "10.1.2.3:5020");
    EXPECT_EQ(WyvGetWindow(ENTER_IP_WINDOW_NAME), nullptr);
    ASSERT_EQ(GameHistory::NumServers(), 1);
    EXPECT_STREQ(GameHistory::GetServer(0)->m_name, "unknown");
}

// Host names that the resolver turns down without asking anybody (a name
// under ".invalid" would go to the name server first): the prompt left in
// front of a typed address, as a player leaves it, and a name with blanks.
TEST_F(JoinServerTest, AnAddressThatNamesNoHostFailsAtOnceAndSaysWhich)
{
    for (const char *typed : { "Enter IP 10.1.2.3", "no such host" }) {
        EnterIPManuallyWindow *window = new EnterIPManuallyWindow();
        WyvRegisterWindow(window);
        // snprintf writes the typed text into the fixed m_ip buffer, cut to its size.
        snprintf(window->m_ip, sizeof(window->m_ip), "%s", typed);
        window->m_port = 5020;
        window->GetButton("Connect")->MouseUp();
        WindowFrame();

        const std::string message = MessageOf(CANNOT_JOIN_WINDOW_NAME);
        // The refusal names the address and port exactly as typed.
        EXPECT_NE(message.find(std::string(typed) + ":5020"), std::string::npos) << message;
        EXPECT_EQ(WyvGetWindow(CONNECTING_WINDOW_NAME), nullptr) << typed;
        EXPECT_EQ(m_app->m_clientToServer->m_connectionState, 0) << typed;
        EXPECT_EQ(JoinedServer(), "") << typed;
        EXPECT_EQ(GameHistory::NumServers(), 0) << typed;
        // Left open, so the address can be put right.
        EXPECT_NE(WyvGetWindow(ENTER_IP_WINDOW_NAME), nullptr) << typed;
        // Both windows are closed and a frame is run, so the next name starts with a fresh address
        // window.
        WyvRemoveWindow(CANNOT_JOIN_WINDOW_NAME);
        WyvRemoveWindow(ENTER_IP_WINDOW_NAME);
        WindowFrame();
    }
}

// The browser's list menu, its option for typing an address, and the window
// that the browser opens for it on its next update.
WyvWindow *OpenAddressWindowFromTheBrowser(InputManager *input, ServerBrowserWindow *browser)
{
    // Every step that can fail returns null, so the caller's ASSERT_NE stops at a missing browser,
    // list menu or window.
    if (!browser) return nullptr;
    ClickWindowButton(input, browser, "List");
    if (!g_dropDownWindow) return nullptr;
    WyvWindow *popup = g_dropDownWindow;
    // The option is found by its value, SERVER_LIST_ENTER_IP, and clicked by its name.
    for (int i = 0; i < popup->m_buttons.Size(); ++i) {
        DropDownMenuOption *option = dynamic_cast<DropDownMenuOption *>(popup->m_buttons.GetData(i));
        if (option && option->m_optionValue == SERVER_LIST_ENTER_IP) {
            ClickWindowButton(input, popup, option->m_name);
            break;
        }
    }
    WyvUpdate();
    return WyvGetWindow(ENTER_IP_WINDOW_NAME);
}

// A player types a number into a window's field and clicks the window's
// button without pressing ENTER: the button acts on the number typed and
// shown, held to the field's range as ENTER would hold it.
TEST_F(JoinServerTest, TypedNumbersCountWhenTheWindowsButtonIsClickedWithoutEnter)
{
    // Each case opens a window, types text into named fields, clicks a button and reads back the
    // applied value as text.
    struct Case
    {
        const char *name;
        std::function<WyvWindow *()> open;
        std::vector<std::pair<const char *, const char *>> typed;   // field, text
        const char *button;
        std::function<std::string()> applied;
        std::string expected;
    };
    // The address window is reached through the browser's list menu, as a player reaches it.
    auto addressWindow = [this]() { return OpenAddressWindowFromTheBrowser(m_input, OpenBrowser()); };
    // Registers the control options window, then looks up the window named "Interface", which
    // holds the popup scale field.
    auto interfaceOptions = []() {
        WyvRegisterWindow(new ControlOptionsWindow());
        return WyvGetWindow("Interface");
    };
    auto joined = [this]() { return JoinedServer(); };
    // Formatted to three decimals so the float compares as text; -1 shows a missing preference.
    auto popupScale = []() {
        char text[32];
        snprintf(text, sizeof(text), "%.3f", (double)g_preferences->GetFloat("InterfacePopupScale", -1.0f));
        return std::string(text);
    };
    // The out-of-range cases show the clamping: port 99999 becomes 65535 and a popup scale of 12
    // becomes 9.
    const Case cases[] = {
        { "the address window's port", addressWindow, { { "IP", "127.0.0.1" }, { "port", "57541" } }, "Connect",
          joined, "127.0.0.1:57541" },
        { "a port beyond the last", addressWindow, { { "IP", "127.0.0.1" }, { "port", "99999" } }, "Connect", joined,
          "127.0.0.1:65535" },
        { "the interface options' popup scale", interfaceOptions, { { "Popup Scale", "2.5" } }, "Apply", popupScale,
          "2.500" },
        { "a popup scale above the largest", interfaceOptions, { { "Popup Scale", "12" } }, "Apply", popupScale,
          "9.000" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WyvRemoveAllWindows();
        WyvWindow *window = c.open();
        ASSERT_NE(window, nullptr);
        for (const auto &typed : c.typed) {
            ClickButton(window, typed.first);
            // Sixteen backspaces clear what the field held before, such as the eight-character
            // prompt; then each character is typed as a key event.
            for (int i = 0; i < 16; ++i) WyvUpdateKeyboard(KEY_BACKSPACE, false, false, false, 0);
            for (const char *ch = typed.second; *ch; ++ch) WyvUpdateKeyboard(0, false, false, false, (unsigned char)*ch);
        }
        // The button is clicked without ENTER, so it must read the typed text itself.
        ClickButton(window, c.button);
        EXPECT_EQ(c.applied(), c.expected);
    }
}

}  // namespace
