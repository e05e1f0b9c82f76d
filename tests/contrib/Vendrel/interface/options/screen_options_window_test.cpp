/*
 * Tests for the screen options window, run against the interface fixture's fake window manager,
 * which offers two modes: 1024 x 768 at 60 or 75 Hz, and 1280 x 1024 at 60 Hz.
 * RecordingScreenOptions replaces the display restart with a counter that also notes the stored
 * width, so a test can tell whether the preferences were written before the restart.
 * ReanchorWindow is checked on its own against a table of positions. The fixture tests open the
 * window through WyvRegisterWindow, drive its menus by button name and read the saved preferences
 * file back from the temporary home folder.
 */
#include "interface/options/screen_options_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "misc/preferences.h"
#include "test_support.h"
#include "../english_text_fixture.h"
#include "../interface_fixture.h"

namespace {

// Notes what the preferences hold when the display would be re-created.
class RecordingScreenOptions : public ScreenOptionsWindow
{
public:
    // Counts restarts in place of re-creating the display; the -1 fallback makes a missing
    // ScreenWidth key show as -1 rather than as a real width.
    void RestartWindowManager() override
    {
        ++m_restarts;
        m_widthAtRestart = g_preferences->GetInt("ScreenWidth", -1);
    }
    int m_restarts = 0;
    int m_widthAtRestart = 0;
};

// SetUp must store the starting mode before any test builds a window, because the window's fields
// are read from these preferences.
class ScreenOptionsTest : public InterfaceTest
{
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        // The working directory moves to the source folder for the whole test; TearDown releases
        // it last, after the interface and text are stopped.
        m_chdir.reset(new ScopedChdir(KORVEX_SOURCE_DIR));
        // Preferences are backed by a file in the temporary home folder, which the Apply tests
        // read back to see what was saved.
        StartEnglishText(m_home.File("preferences.txt"));
        // These values match the first listed mode, so a fresh window starts at resolution index 0
        // with 75 Hz selected.
        g_preferences->SetInt("ScreenWidth", 1024);
        g_preferences->SetInt("ScreenHeight", 768);
        g_preferences->SetInt("ScreenRefresh", 75);
        g_preferences->SetInt("ScreenWindowed", 0);

        // The order of AddResolution sets the indices: 1024 x 768 is index 0 and 1280 x 1024 is
        // index 1, which the "Resolution 1" button and the expected m_resolutionIndex of 1 depend
        // on.
        m_windowManager->AddResolution(1024, 768, {60, 75});
        m_windowManager->AddResolution(1280, 1024, {60});
    }

    void TearDown() override
    {
        InterfaceTest::TearDown();
        StopEnglishText();
        m_chdir.reset();
    }

    RecordingScreenOptions *Open()
    {
        RecordingScreenOptions *window = new RecordingScreenOptions();
        WyvRegisterWindow(window);
        return window;
    }

    // A plain window at a given rectangle, used to watch how Apply moves other windows.
    InterfaceWindow *OpenOther(const char *name, int x, int y, int w, int h)
    {
        InterfaceWindow *window = new InterfaceWindow(name);
        window->SetPosition(x, y);
        window->SetSize(w, h);
        WyvRegisterWindow(window);
        return window;
    }

    // The dynamic_cast yields null when the button is missing or is not a drop-down menu.
    DropDownMenu *Menu(WyvWindow *window, const char *name)
    {
        return dynamic_cast<DropDownMenu *>(window->GetButton(name));
    }

    TempDir m_home;
    std::unique_ptr<ScopedChdir> m_chdir;
};

// Worked example for the centred case: 412 = (1024 - 200) / 2 and 334 = (768 - 100) / 2 become 540
// = (1280 - 200) / 2 and 462 = (1024 - 100) / 2. An offset of 29 still counts as centred, while 30
// does not. A window near the left and the bottom keeps its 68-pixel bottom gap, so y = 1024 - 100
// - 68 = 856.
TEST(ReanchorWindowTest, CentredWindowsStayCentredOthersKeepTheirNearestEdges)
{
    struct Case
    {
        const char *name;
        int x, y, w, h;
        int expectedX, expectedY;
    };
    // From 1024 x 768 to 1280 x 1024.
    const Case cases[] = {
        {"centred", 412, 334, 200, 100, 540, 462},
        {"nearly centred", 412 + 29, 334 - 29, 200, 100, 540, 462},
        // Top and bottom tie at 334: both lie on one axis, and the second,
        // bottom, decides it.
        {"just off centre", 412 + 30, 334, 200, 100, 442, 590},
        {"left and bottom", 10, 600, 200, 100, 10, 856},
        {"right and top", 800, 20, 200, 100, 1056, 20},
        {"right and bottom", 814, 658, 200, 100, 1070, 914},
        // Both nearest edges across: left 2, right 2; the second decides x.
        {"left and right", 2, 150, 1020, 100, 258, 150},
        // A tie between left and top: left comes first, top second.
        {"tie goes to the earlier edge", 5, 5, 100, 100, 5, 5},
    };
    // ReanchorWindow changes x and y in place through the pointers, so each case starts again from
    // its own old position.
    for (const Case &c : cases) {
        int x = c.x;
        int y = c.y;
        ReanchorWindow(&x, &y, c.w, c.h, 1024, 768, 1280, 1024);
        EXPECT_EQ(x, c.expectedX) << c.name;
        EXPECT_EQ(y, c.expectedY) << c.name;
    }
}

TEST_F(ScreenOptionsTest, FieldsComeFromThePreferences)
{
    g_preferences->SetInt("ScreenWidth", 1280);
    g_preferences->SetInt("ScreenHeight", 1024);
    g_preferences->SetInt("ScreenZDepth", 16);
    ScreenOptionsWindow window;
    // 1280 x 1024 is the second listed mode, so the index is 1; the refresh rate stays at the 75
    // set in SetUp, even though that mode lists only 60.
    EXPECT_EQ(window.m_resolutionIndex, 1);
    EXPECT_EQ(window.m_refreshRate, 75);
    EXPECT_EQ(window.m_zDepth, 16);
    EXPECT_EQ(window.m_colourDepth, 16) << "the default when the key is missing";
    EXPECT_EQ(window.m_w, 390);
    EXPECT_EQ(window.m_minH, 330);

    g_preferences->SetInt("ScreenWidth", 800);
    // ReadPreferences refills the live window; 800 x 1024 matches no listed mode, so the index
    // falls to -1.
    window.ReadPreferences();
    EXPECT_EQ(window.m_resolutionIndex, -1);
}

TEST_F(ScreenOptionsTest, ApplyWritesAndSavesThePreferencesAndReanchorsEveryWindow)
{
    InterfaceWindow *corner = OpenOther("Corner", 10, 600, 200, 100);
    InterfaceWindow *centred = OpenOther("Centred", 412, 334, 200, 100);
    RecordingScreenOptions *options = Open();

    ClickButton(options, "Resolution");
    ASSERT_NE(g_dropDownWindow, nullptr);
    // Picking "Resolution 1" in the drop-down window chooses the 1280 x 1024 mode.
    ClickButton(g_dropDownWindow, "Resolution 1");
    EXPECT_EQ(options->m_resolutionIndex, 1);
    Menu(options, "Z Buffer Depth")->SelectOption(16);

    ClickButton(options, "Apply");
    EXPECT_EQ(options->m_restarts, 1);
    EXPECT_EQ(options->m_widthAtRestart, 1280) << "the new mode is stored before the restart";
    // The same move as the "left and bottom" and "centred" reanchor cases: 10, 600 becomes 10,
    // 856, and 412, 334 becomes 540, 462.
    EXPECT_EQ(corner->m_x, 10);
    EXPECT_EQ(corner->m_y, 856);
    EXPECT_EQ(centred->m_x, 540);
    EXPECT_EQ(centred->m_y, 462);

    const std::string saved = ReadWholeFile(m_home.File("preferences.txt"));
    EXPECT_NE(saved.find("ScreenWidth = 1280"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ScreenHeight = 1024"), std::string::npos);
    EXPECT_NE(saved.find("ScreenZDepth = 16"), std::string::npos);
    // The kept rate of 75 is saved even though the new mode offers only 60.
    EXPECT_NE(saved.find("ScreenRefresh = 75"), std::string::npos);

    // Rebuilt from the saved preferences, with the window library at the new size.
    EXPECT_NE(options->GetButton("Apply"), nullptr);
    EXPECT_EQ(options->m_resolutionIndex, 1);
    EXPECT_STREQ(Menu(options, "Resolution")->m_caption, "1280 x 1024");
    // A window placed at x = 1200 with width 100 ends at 1180 = 1280 - 100, which shows that the
    // window library now works with the new screen width.
    InterfaceWindow *wide = OpenOther("Wide", 1200, 0, 100, 50);
    EXPECT_EQ(wide->m_x, 1180);
}

TEST_F(ScreenOptionsTest, ApplyWithTheSameResolutionStillRestartsAndSaves)
{
    InterfaceWindow *corner = OpenOther("Corner", 10, 600, 200, 100);
    RecordingScreenOptions *options = Open();
    ClickButton(options, "Apply");
    EXPECT_EQ(options->m_restarts, 1);
    EXPECT_NE(ReadWholeFile(m_home.File("preferences.txt")).find("ScreenWidth = 1024"), std::string::npos);
    // Reanchoring from 1024 x 768 to the same size leaves every window where it was.
    EXPECT_EQ(corner->m_y, 600);
    EXPECT_NE(options->GetButton("Resolution"), nullptr);
}

// The first mode lists 60 and 75 Hz with plain captions. After the second mode is chosen, only 60
// remains, so 75 has no option: the selection is -1 and the menu falls back to its own caption,
// which is a phrase key.
TEST_F(ScreenOptionsTest, ResolutionChoiceRefillsTheRefreshRates)
{
    RecordingScreenOptions *options = Open();
    DropDownMenu *refresh = Menu(options, "Refresh Rate");
    ASSERT_NE(refresh, nullptr);
    ASSERT_EQ(refresh->m_options.Size(), 2);
    EXPECT_STREQ(refresh->m_options.GetData(0)->m_caption, "60 Hz");
    EXPECT_FALSE(refresh->m_options.GetData(0)->m_captionIsPhrase);
    EXPECT_EQ(refresh->GetSelectionValue(), 75);

    Menu(options, "Resolution")->SelectOption(1);
    ASSERT_EQ(refresh->m_options.Size(), 1);
    EXPECT_EQ(refresh->GetSelectionValue(), -1);
    EXPECT_STREQ(refresh->m_caption, "dialog_refreshrate");
    EXPECT_TRUE(refresh->m_captionIsPhrase);
    EXPECT_EQ(options->m_refreshRate, 75) << "the saved rate is kept";
}

// In windowed mode, a click on the refresh or colour menu opens no popup; once full screen is
// chosen again, the colour menu opens.
TEST_F(ScreenOptionsTest, WindowedModeShutsTheFullScreenMenus)
{
    RecordingScreenOptions *options = Open();
    Menu(options, "Windowed")->SelectOption(1);
    EXPECT_EQ(options->m_windowed, 1);
    for (const char *name : {"Refresh Rate", "Colour Depth"}) {
        ClickButton(options, name);
        EXPECT_FALSE(Menu(options, name)->IsPopupOpen()) << name;
    }

    Menu(options, "Windowed")->SelectOption(0);
    ClickButton(options, "Colour Depth");
    EXPECT_TRUE(Menu(options, "Colour Depth")->IsPopupOpen());
    // Closes, through the static call, the popup that the last click left open.
    DropDownMenu::ClosePopup();
}

TEST_F(ScreenOptionsTest, AntiAliasMenuIsNamedByItsTranslatedLabel)
{
    // 5 is not one of the menu's options, so nothing is selected and the menu shows its translated
    // label as its caption.
    g_preferences->SetInt("ScreenAntiAliasing", 5);
    RecordingScreenOptions *options = Open();
    DropDownMenu *antiAlias = Menu(options, "Anti-aliasing");
    ASSERT_NE(antiAlias, nullptr);
    EXPECT_EQ(antiAlias->m_selected, -1);
    EXPECT_STREQ(antiAlias->m_caption, "Anti-aliasing");
    antiAlias->SelectOption(1);
    EXPECT_EQ(options->m_antiAlias, 1);
}

// With the saving flag false, the switch is reported but ScreenWindowed goes back to 0 and no file
// is written. With it true, the value 1 stays and the file is written; a null out-pointer is
// accepted.
TEST_F(ScreenOptionsTest, WindowedPreferenceIsPutBackUnlessSaved)
{
    m_windowManager->m_windowed = false;
    bool switched = false;
    SetWindowedPreference(true, false, &switched);
    EXPECT_TRUE(switched);
    EXPECT_EQ(g_preferences->GetInt("ScreenWindowed", -1), 0);
    EXPECT_FALSE(FileExists(m_home.File("preferences.txt")));

    SetWindowedPreference(true, true, nullptr);
    EXPECT_EQ(g_preferences->GetInt("ScreenWindowed", -1), 1);
    EXPECT_TRUE(FileExists(m_home.File("preferences.txt")));
}

}  // namespace
