/*
 * Tests the tools window and the windows it opens. The tests press buttons with MouseUp and then
 * read the registered window list. The fixture's helpers open the tools window from the main menu,
 * press a named button, count windows by their dynamic type, and check which window sits at index
 * 0, which these tests treat as the front. The cases cover tool windows that open only once
 * against style editors that open each time, the "Network" name clash, the network window's height
 * rule, the client status table, the profiler living as long as its window, and the font state
 * left after drawing.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/game.h"
#include "interface/main_menu.h"
#include "interface/options_window.h"
#include "interface/tools_window.h"
#include "misc/profiler.h"
#include "network/server.h"
#include "render/renderer.h"
#include "render/style_table.h"
#include "source/interface/interface_harness.h"

namespace {

class ToolsWindowTest : public InterfaceHarness
{
protected:
    // Windows go first, while the server still exists. Some cases install a server, so TearDown
    // deletes it and nulls the pointer before the harness's own TearDown runs.
    void TearDown() override
    {
        WyvRemoveAllWindows();
        delete m_app->m_server;
        m_app->m_server = nullptr;
        InterfaceHarness::TearDown();
    }

    WyvWindow *OpenTools()
    {
        // Pressing "Tools" replaces the main menu, so the menu must be opened first. The result is
        // null if the tools window did not open.
        m_interface->OpenMainMenuWindow();
        WyvGetWindow(MAIN_MENU_NAME)->GetButton("Tools")->MouseUp();
        return WyvGetWindow(TOOLS_WINDOW_NAME);
    }

    void Press(const char *window, const char *button)
    {
        WyvWindow *w = WyvGetWindow(window);
        // An ASSERT in a void helper only returns from the helper. The calling test keeps running
        // with the failure recorded.
        ASSERT_NE(w, nullptr) << window;
        WyvButton *b = w->GetButton(button);
        ASSERT_NE(b, nullptr) << button;
        b->MouseUp();
    }

    template <typename W>
    static int CountKind()
    {
        int count = 0;
        LList<WyvWindow *> *windows = WyvGetWindows();
        // dynamic_cast also matches subclasses of W. Each window counts once, whatever its name,
        // which is how the "Network" name clash is told apart.
        for (int i = 0; i < windows->Size(); ++i) count += dynamic_cast<W *>(windows->GetData(i)) != nullptr;
        return count;
    }

    bool IsFront(const char *name)
    {
        LList<WyvWindow *> *windows = WyvGetWindows();
        // An empty list is never "front", so the check returns false instead of reading element 0.
        return windows->Size() > 0 && strcmp(windows->GetData(0)->m_name, name) == 0;
    }
};

TEST_F(ToolsWindowTest, ToolsReplaceTheMenuAndOpenEachSingleWindowOnce)
{
    WyvWindow *tools = OpenTools();
    ASSERT_NE(tools, nullptr);
    // Opening the tools window closes the main menu.
    EXPECT_EQ(WyvGetWindow(MAIN_MENU_NAME), nullptr);
    EXPECT_EQ(tools->m_w, 200);
    EXPECT_EQ(tools->m_h, 250);

    // Each row pairs a button caption with the name of the window it opens.
    const char *const single[][2] = { { "Network Data", "Network" }, { "Profiler", "Profile" },
                                      { "Sound Editor", "Sound Editor" }, { "Sound Stats", "Sound Stats" } };
    for (const auto &row : single) {
        SCOPED_TRACE(row[0]);
        Press(TOOLS_WINDOW_NAME, row[0]);
        // The count is by name, so a second press must focus the existing window instead of adding
        // one.
        EXPECT_EQ(CountWindows(row[1]), 1);
        // Something else in front, then a second press: still one, now in front.
        WyvBringWindowToFront(TOOLS_WINDOW_NAME);
        Press(TOOLS_WINDOW_NAME, row[0]);
        EXPECT_EQ(CountWindows(row[1]), 1);
        // The second press is proven to focus the window, because the tools window was just moved
        // in front of it.
        EXPECT_TRUE(IsFront(row[1]));
    }
    // Style editors are not single.
    const int before = WyvGetWindows()->Size();
    Press(TOOLS_WINDOW_NAME, "Style Editor");
    Press(TOOLS_WINDOW_NAME, "Style Editor");
    // Style editors open a new window on each press, so two presses add two windows.
    EXPECT_EQ(WyvGetWindows()->Size(), before + 2);
}

// The network options window is also named "Network": whether it opened
// before or after the statistics, "Network Data" opens the statistics once
// and a second press brings them, not the options, to the front.
TEST_F(ToolsWindowTest, NetworkDataIsNotTheNetworkOptions)
{
    // Both orders run, because a lookup by name would find whichever "Network" window was
    // registered first.
    for (const bool optionsFirst : { true, false }) {
        SCOPED_TRACE(optionsFirst ? "options first" : "statistics first");
        // Each pass starts from an empty window list, so the counts below hold per order.
        WyvRemoveAllWindows();
        OpenTools();
        if (optionsFirst) WyvRegisterWindow(new NetworkOptionsWindow());
        Press(TOOLS_WINDOW_NAME, "Network Data");
        if (!optionsFirst) WyvRegisterWindow(new NetworkOptionsWindow());
        EXPECT_EQ(CountKind<NetworkWindow>(), 1);
        EXPECT_EQ(CountKind<NetworkOptionsWindow>(), 1);

        WyvBringWindowToFront(TOOLS_WINDOW_NAME);
        Press(TOOLS_WINDOW_NAME, "Network Data");
        EXPECT_EQ(CountKind<NetworkWindow>(), 1);
        EXPECT_EQ(CountKind<NetworkOptionsWindow>(), 1);
        // Index 0 is the front window. The statistics, not the options window of the same name,
        // must be there.
        EXPECT_NE(dynamic_cast<NetworkWindow *>(WyvGetWindows()->GetData(0)), nullptr) << "the statistics in front";
    }
}

TEST_F(ToolsWindowTest, NetworkWindowGrowsWithTheSlotsOnlyWhenHosting)
{
    struct Case
    {
        bool hosting;
        int teams;
        int spectators;
        int height;
    };
    // Without a server the height stays 200 whatever the slots are. When hosting, each slot adds
    // 20 px to 185: six slots give 185 + 120 = 305.
    const Case cases[] = { { false, 4, 2, 200 }, { true, 0, 0, 185 }, { true, 4, 2, 305 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.hosting) + " " + std::to_string(c.teams + c.spectators));
        WyvRemoveAllWindows();
        delete m_app->m_server;
        // The window reads the server pointer when it is built, so the server is swapped before
        // the window is created.
        m_app->m_server = c.hosting ? new Server() : nullptr;
        m_app->m_game->SetOptionValue("MaxTeams", c.teams);
        m_app->m_game->SetOptionValue("MaxSpectators", c.spectators);
        WyvRegisterWindow(new NetworkWindow());
        WyvWindow *window = WyvGetWindow("Network");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->m_w, 600);
        EXPECT_EQ(window->m_h, c.height);
        WyvButton *box = window->GetButton("invert");
        // The "invert" button exists only when hosting. Its height is 20 px per slot plus 15, so
        // six slots give 135.
        ASSERT_EQ(box != nullptr, c.hosting);
        if (box) {
            EXPECT_EQ(box->m_h, 20 * (c.teams + c.spectators) + 15);
        }
    }
}

TEST_F(ToolsWindowTest, ClientStatusColoursAndCatchingUpBeforeTheFirstUpdate)
{
    struct Case
    {
        double silent;
        bool upToDate;
        int serverSeqId;
        int acked;
        const char *phrase;
        int value;
        Colour colour;
    };
    // In the ping rows the value follows the gap between the server's id and the acked id: gaps of
    // 3, 0 and 13 give 300, 0 and 1300. The colour moves from green towards red as the gap grows.
    const Case cases[] = {
        { 0.5, true, 10, 7, "dialog_network_ping", 300, Colour(60, 195, 0, 255) },
        { 0.5, true, 10, 10, "dialog_network_ping", 0, Colour(0, 255, 0, 255) },
        { 0.5, true, 20, 7, "dialog_network_ping", 1300, Colour(255, 0, 0, 255) },
        { 0.5, false, 200, 50, "dialog_network_synching", 25, Colour(200, 200, 30, 255) },
        // The server has not sent its first update yet.
        { 0.5, false, 0, 0, "dialog_network_synching", 0, Colour(200, 200, 30, 255) },
        { 0.5, false, 0, 5, "dialog_network_synching", 0, Colour(200, 200, 30, 255) },
        { 3.7, true, 10, 10, "dialog_network_lost_con", 3, Colour(255, 0, 0, 255) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.phrase) + " " + std::to_string(c.serverSeqId) + " " + std::to_string(c.acked));
        // The status is a pure function of four inputs, so this test needs no windows.
        const NetworkClientStatus status = NetworkClientStatusOf(c.silent, c.upToDate, c.serverSeqId, c.acked);
        EXPECT_STREQ(status.m_phrase, c.phrase);
        EXPECT_EQ(status.m_value, c.value);
        EXPECT_EQ(status.m_colour.m_r, c.colour.m_r);
        EXPECT_EQ(status.m_colour.m_g, c.colour.m_g);
        EXPECT_EQ(status.m_colour.m_b, c.colour.m_b);
    }
}

TEST_F(ToolsWindowTest, TheProfilerLivesExactlyAsLongAsAProfileWindow)
{
    // The profiler exists only while a ProfileWindow does, so it must be null before the first
    // one.
    ASSERT_EQ(g_profiler, nullptr);
    ProfileWindow *first = new ProfileWindow();
    // The constructor creates the profiler, before the window is ever registered.
    ASSERT_NE(g_profiler, nullptr);
    WyvRegisterWindow(first);
    EXPECT_TRUE(g_profiler->m_doGlFinish);
    Profiler *profiler = g_profiler;
    ProfileWindow *second = new ProfileWindow();
    EXPECT_EQ(g_profiler, profiler);
    // Deleting a second, unregistered window leaves the shared profiler in place.
    delete second;
    EXPECT_EQ(g_profiler, profiler);

    Press("Profile", "Toggle glFinish");
    // The toggle acts on the global profiler, which starts with glFinish on.
    EXPECT_FALSE(g_profiler->m_doGlFinish);

    // Avg, Max, Min and back.
    WyvButton *avg = first->GetButton("Avg");
    ASSERT_NE(avg, nullptr);
    // Each press moves the caption one step round Avg, Max, Min and back to Avg.
    const char *const captions[] = { "dialog_profile_max", "dialog_profile_min", "dialog_profile_avg" };
    for (const char *caption : captions) {
        avg->MouseUp();
        EXPECT_STREQ(avg->m_caption, caption);
    }

    WyvRemoveWindow("Profile");
    // Removing the last registered profile window frees the profiler and nulls the global.
    EXPECT_EQ(g_profiler, nullptr);
    // Reopened: a new profiler with glFinish on.
    WyvRegisterWindow(new ProfileWindow());
    ASSERT_NE(g_profiler, nullptr);
    EXPECT_TRUE(g_profiler->m_doGlFinish);
    WyvRemoveWindow("Profile");
    EXPECT_EQ(g_profiler, nullptr);
}

// The profiler draws its tree in a fixed-width font; what comes after it in
// the frame (the menu's background title and version text) must not inherit
// that.
TEST_F(ToolsWindowTest, DrawingTheProfilerLeavesNoFontSettingBehind)
{
    // The style table loads from the test's own data directory, so the default style file is
    // copied there from the source tree.
    CreateDirectoryPath(m_dir.File("data/styles"));
    WriteWholeFile(m_dir.File("data/styles/default.txt"),
                   ReadWholeFile(std::string(KORVEX_SOURCE_DIR) + "/data/styles/default.txt"));
    g_renderer = new Renderer();
    g_styleTable = new StyleTable();
    ASSERT_TRUE(g_styleTable->Load("default.txt"));

    WyvRegisterWindow(new ProfileWindow());
    // The profiler is advanced once so that it has a frame to draw.
    g_profiler->Advance();
    WyvRender();
    EXPECT_FALSE(g_renderer->m_fontFixedWidth);
    EXPECT_FALSE(g_renderer->m_fontVFlip);
    EXPECT_FALSE(g_renderer->m_negative);

    // Windows are removed before the style table and renderer they may use during teardown.
    WyvRemoveAllWindows();
    delete g_styleTable;
    g_styleTable = nullptr;
    delete g_renderer;
    g_renderer = nullptr;
}

}  // namespace
