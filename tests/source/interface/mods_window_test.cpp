/*
 * Tests for the mods window. Each test installs mods into its own data home with Install, which
 * builds g_modSystem from those folders. Open then presses the main menu's Mods button and takes
 * the window that opens. Web addresses go to an OpenerRecorder, which records them without
 * launching anything. The tests cover row selection and scrolling, screenshot loading, refusal of
 * critical changes while in a game or lobby, reordering and Apply, and which mod websites reach
 * the opener.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/mod_system.h"
#include "interface/main_menu.h"
#include "interface/mods_window.h"
#include "resource/bitmap.h"
#include "resource/image.h"
#include "source/interface/interface_harness.h"

namespace {

// A 1024x768 headless window manager that records, in call order, every address passed to OpenURL
// and reports success.
class OpenerRecorder : public HeadlessWindowManager
{
public:
    OpenerRecorder() : HeadlessWindowManager(1024, 768) {}
    bool OpenURL(const char *address) override
    {
        m_opened.push_back(address);
        return true;
    }
    std::vector<std::string> m_opened;
};

// Installed mods in a home of their own: "Snow" (cosmetic, with a picture),
// "Rules" (critical: it carries the game options) and any extra plain ones.
class ModsWindowTest : public InterfaceHarness
{
protected:
    ModsWindowTest()
        : m_home("HOME", m_dir.File("home").c_str()), m_xdg("XDG_DATA_HOME", m_dir.File("share").c_str())
    {
    }

    // The recorder is installed after the harness set-up, so it replaces the harness's window
    // manager. Listing gameoptions.txt as a critical file is what makes a mod that ships
    // data/gameoptions.txt, such as Rules, critical.
    void SetUp() override
    {
        InterfaceHarness::SetUp();
        m_recorder = new OpenerRecorder();
        g_windowManager = m_recorder;
        WriteWholeFile(m_dir.File("data/critical_files.txt"), "gameoptions.txt\n");
    }

    // Windows are removed before the mod system is deleted. g_windowManager is pointed back at the
    // harness's manager before the recorder is freed, so the global never holds a deleted object.
    void TearDown() override
    {
        WyvRemoveAllWindows();
        delete g_modSystem;
        g_modSystem = nullptr;
        g_windowManager = m_windowManager;
        delete m_recorder;
        InterfaceHarness::TearDown();
    }

    // This lies under share, which m_xdg makes XDG_DATA_HOME, so the mod system finds these
    // folders as installed mods.
    std::string ModFolder(const std::string &folder) const { return m_dir.File("share/korvex/mods/" + folder); }

    // ASSERT_TRUE in a void helper only returns from the helper on failure; the calling test goes
    // on.
    void AddMod(const std::string &folder, const std::string &modText, bool critical)
    {
        ASSERT_TRUE(CreateDirectoryPath(ModFolder(folder) + "/data"));
        WriteWholeFile(ModFolder(folder) + "/mod.txt", modText);
        if (critical) WriteWholeFile(ModFolder(folder) + "/data/gameoptions.txt", "x 0 1 0 0\n");
    }

    // Snow's website is a file address and Rules' is https; the opener test relies on that
    // difference. Extra mods are named Extra0, Extra1 and so on. The mod system is built only
    // after every folder and the picture exist, so Initialise sees them all.
    void Install(int extra = 0)
    {
        AddMod("snow", "Name Snow\nVersion 1.0\nAuthor Someone\nWebsite file:///etc/passwd\nComment Snow on every coast\n",
               false);
        AddMod("rules", "Name Rules\nVersion 2\nWebsite https://korvex.example/rules\n", true);
        for (int i = 0; i < extra; ++i) {
            AddMod("extra" + std::to_string(i), "Name Extra" + std::to_string(i) + "\nVersion 1\n", false);
        }
        Bitmap picture(8, 4);
        picture.Clear(Colour(10, 200, 30, 255));
        ASSERT_TRUE(picture.SaveBmp((ModFolder("snow") + "/screenshot.bmp").c_str()));
        g_modSystem = new ModSystem();
        g_modSystem->Initialise();
    }

    // Null if no window of that name is open or if it is not a ModWindow.
    ModWindow *Open()
    {
        m_interface->OpenMainMenuWindow();
        WyvGetWindow(MAIN_MENU_NAME)->GetButton("Mods")->MouseUp();
        return dynamic_cast<ModWindow *>(WyvGetWindow(MODS_WINDOW_NAME));
    }

    void Press(WyvWindow *window, const char *button)
    {
        WyvButton *b = window->GetButton(button);
        ASSERT_NE(b, nullptr) << button;
        b->MouseUp();
    }

    // Matches by name across all installed mods and selects each match with its own version, so
    // with duplicate names the last one wins.
    void Select(ModWindow *window, const char *name)
    {
        for (int i = 0; i < g_modSystem->m_mods.Size(); ++i) {
            InstalledMod *mod = g_modSystem->m_mods.GetData(i);
            if (strcmp(mod->m_name, name) == 0) window->SelectMod(mod->m_name, mod->m_version);
        }
    }

    InstalledMod *Mod(const char *name, const char *version) { return g_modSystem->GetMod(name, version); }

    // Point HOME and XDG_DATA_HOME into the fixture's directory.
    ScopedEnv m_home;
    ScopedEnv m_xdg;
    OpenerRecorder *m_recorder = nullptr;
};

TEST_F(ModsWindowTest, TenModsFillThirteenRowsAndScroll)
{
    // Two named mods plus 8 extras make 10 mods, fewer than the 13 rows the window draws.
    Install(8);
    ModWindow *window = Open();
    ASSERT_NE(window, nullptr);
    // The menu stays; a second press opens nothing more.
    EXPECT_NE(WyvGetWindow(MAIN_MENU_NAME), nullptr);
    WyvGetWindow(MAIN_MENU_NAME)->GetButton("Mods")->MouseUp();
    EXPECT_EQ(CountWindows(MODS_WINDOW_NAME), 1);

    EXPECT_NE(window->GetButton("mod 12"), nullptr);
    EXPECT_EQ(window->GetButton("mod 13"), nullptr);
    EXPECT_EQ(window->m_scrollBar.m_numRows, 10);
    EXPECT_EQ(window->m_scrollBar.m_winSize, 13);

    // A row past the list clears the selection; a row in it selects its mod.
    Press(window, "mod 11");
    EXPECT_EQ(window->SelectedMod(), nullptr);
    Press(window, "mod 1");
    ASSERT_NE(window->SelectedMod(), nullptr);
    EXPECT_EQ(window->SelectedMod(), g_modSystem->m_mods.GetData(1));
    Press(window, "mod 10");
    EXPECT_EQ(window->SelectedMod(), nullptr);
}

TEST_F(ModsWindowTest, ScreenshotIsReadOrItsAbsenceShown)
{
    Install();
    ModWindow *window = Open();
    ASSERT_NE(window, nullptr);
    Select(window, "Snow");
    ASSERT_NE(window->m_screenshot, nullptr);
    EXPECT_EQ(window->m_screenshot->m_bitmap->m_width, 8);
    EXPECT_EQ(window->m_screenshot->m_bitmap->m_height, 4);

    // A broken picture and a missing one leave no screenshot.
    WriteWholeFile(ModFolder("rules") + "/screenshot.bmp", "BM not really a picture");
    Select(window, "Rules");
    EXPECT_EQ(window->m_screenshot, nullptr);
    // The name is kept even though the picture could not be read.
    EXPECT_STREQ(window->m_selectedName, "Rules");
    window->SelectMod(nullptr, nullptr);
    EXPECT_EQ(window->m_screenshot, nullptr);
    EXPECT_EQ(window->SelectedMod(), nullptr);
}

TEST_F(ModsWindowTest, CriticalChangesAreRefusedInAGameAndInALobby)
{
    Install();
    struct Case
    {
        const char *what;
        bool gameRunning;
        bool connected;
        bool refused;
    };
    const Case cases[] = { { "in a game", true, true, true },
                           { "in a lobby", false, true, true },
                           { "offline", false, false, false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Windows and activations are cleared on each pass, so an earlier case's active Rules
        // cannot hide a refusal.
        WyvRemoveAllWindows();
        g_modSystem->DeActivateAllMods();
        m_app->m_gameRunning = c.gameRunning;
        // A connection state of 3 counts as connected, and with no game running that is the lobby
        // case.
        m_app->m_clientToServer->m_connectionState = c.connected ? 3 : 0;
        ModWindow *window = Open();
        ASSERT_NE(window, nullptr);
        Select(window, "Rules");
        Press(window, "activate");
        // Rules is critical, so it runs only in the offline case.
        EXPECT_EQ(g_modSystem->IsCriticalModRunning(), !c.refused);
        EXPECT_EQ(WyvGetWindow("ERROR") != nullptr, c.refused);

        // A cosmetic mod may change wherever the player is.
        WyvRemoveWindow("ERROR");
        Select(window, "Snow");
        Press(window, "activate");
        EXPECT_TRUE(Mod("Snow", "1.0")->m_active);
        EXPECT_EQ(WyvGetWindow("ERROR"), nullptr);
    }
    // These are restored so later tests start offline and out of a game.
    m_app->m_gameRunning = false;
    m_app->m_clientToServer->m_connectionState = 0;
}

TEST_F(ModsWindowTest, MoveAndApplyCommitTheOrder)
{
    Install();
    ModWindow *window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(g_modSystem->CommitRequired());
    Select(window, "Snow");
    Press(window, "activate");
    Select(window, "Rules");
    Press(window, "activate");
    // Activation puts a mod at the front.
    EXPECT_STREQ(g_modSystem->m_mods.GetData(0)->m_name, "Rules");
    // Rules is still selected, so it moves from index 0 to index 1 and Snow comes to the front.
    Press(window, "Move Down");
    EXPECT_STREQ(g_modSystem->m_mods.GetData(0)->m_name, "Snow");
    EXPECT_STREQ(g_modSystem->m_mods.GetData(1)->m_name, "Rules");
    EXPECT_TRUE(g_modSystem->CommitRequired());
    Press(window, "Apply");
    EXPECT_FALSE(g_modSystem->CommitRequired());

    // No selection: the left button clears every mod.
    window->SelectMod(nullptr, nullptr);
    Press(window, "activate");
    EXPECT_FALSE(Mod("Snow", "1.0")->m_active);
    EXPECT_FALSE(Mod("Rules", "2")->m_active);
}

TEST_F(ModsWindowTest, OnlyWebAddressesOfModsReachTheOpener)
{
    Install();
    // 0 means full screen; the test checks whether opening a website leaves it.
    g_preferences->SetInt("ScreenWindowed", 0);
    ModWindow *window = Open();
    ASSERT_NE(window, nullptr);
    Select(window, "Snow");
    Press(window, "visiturl");
    // Snow's file address is refused, so it never reaches OpenURL.
    EXPECT_TRUE(m_recorder->m_opened.empty());
    // Refused: the game stays full screen.
    EXPECT_EQ(g_preferences->GetInt("ScreenWindowed", 1), 0);

    Select(window, "Rules");
    Press(window, "visiturl");
    ASSERT_EQ(m_recorder->m_opened.size(), 1u);
    EXPECT_EQ(m_recorder->m_opened[0], "https://korvex.example/rules");
    // Once an address opens, the preference switches to windowed.
    EXPECT_EQ(g_preferences->GetInt("ScreenWindowed", 0), 1);
}

}  // namespace
