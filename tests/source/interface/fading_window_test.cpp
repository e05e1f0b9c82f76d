/*
 * Checks how a fading window takes its saved geometry from the preferences, writes it back when
 * destroyed, and fades its alpha over time. PanelWindow sets a default size and position, then
 * loads the saved one over it, so the defaults are both the fallback and the minimum size. The
 * fixture replaces the global preference store around each test; the cases swap in a fresh store
 * per case so that no saved string carries over.
 */
#include <gtest/gtest.h>

#include <string>

#include "contrib/Vendrel/interface/interface_fixture.h"
#include "interface/fading_window.h"
#include "misc/preferences.h"
#include "test_support.h"

namespace {

// A panel as the status windows make one: default geometry first, then the
// saved one.
class PanelWindow : public FadingWindow
{
public:
    PanelWindow() : FadingWindow("Panel")
    {
        // The default geometry must be set before LoadProperties, which clamps the saved size
        // against it.
        SetSize(200, 100);
        SetPosition(300, 40);
        LoadProperties("WindowPanel");
    }
    // Saving in the destructor is what the round-trip test relies on: the geometry reaches the
    // store when the window goes out of scope.
    ~PanelWindow() override { SaveProperties("WindowPanel"); }
};

class FadingWindowTest : public InterfaceTest
{
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        g_preferences = new PreferenceStore();
        g_preferences->Load(m_dir.File("preferences.txt").c_str());
    }

    void TearDown() override
    {
        delete g_preferences;
        g_preferences = nullptr;
        InterfaceTest::TearDown();
    }

    TempDir m_dir;
};

struct GeometryCase
{
    const char *saved;   // null: no key
    int x, y, w, h;
};

TEST_F(FadingWindowTest, SavedGeometryIsTakenWithinTheScreenAndTheMinimumSize)
{
    // Off-screen positions are pulled back so the whole window fits: 1024 - 200 = 824 and 768 -
    // 100 = 668.
    const GeometryCase cases[] = {
        { nullptr, 300, 40, 200, 100 },                 // nothing saved: the default
        { "10.20.400.300", 10, 20, 400, 300 },          // larger: as saved
        { "10.20.50.30", 10, 20, 200, 100 },            // smaller: raised to the default
        { "5000.4000.200.100", 824, 668, 200, 100 },    // off the screen: pulled back
        { "-50.-10.200.100", 0, 0, 200, 100 },
        { "0.0.3000.2000", 0, 0, 1024, 768 },           // wider than the screen
        { "1.2.3", 300, 40, 200, 100 },                 // malformed: the default
        { "a.b.c.d", 300, 40, 200, 100 },
        { "1.2.300.400.5", 300, 40, 200, 100 },
        { "1.2.300.400x", 300, 40, 200, 100 },
        { "", 300, 40, 200, 100 },
    };
    for (const GeometryCase &c : cases) {
        SCOPED_TRACE(c.saved ? c.saved : "(none)");
        // A fresh store per case, so a key set for one case cannot leak into the next.
        delete g_preferences;
        g_preferences = new PreferenceStore();
        if (c.saved) g_preferences->SetString("WindowPanel", c.saved);
        PanelWindow window;
        EXPECT_EQ(window.m_x, c.x);
        EXPECT_EQ(window.m_y, c.y);
        EXPECT_EQ(window.m_w, c.w);
        EXPECT_EQ(window.m_h, c.h);
    }
}

TEST_F(FadingWindowTest, GeometrySurvivesTheWindowAndThePreferencesFile)
{
    {
        PanelWindow window;
        window.m_x = 300;
        window.m_y = 0;
        window.m_w = 420;
        window.m_h = 125;
    }
    // The string is the four numbers joined by dots, as x.y.w.h.
    EXPECT_STREQ(g_preferences->GetString("WindowPanel", ""), "300.0.420.125");
    // Writing the file and loading it into a new store proves the value survives more than the
    // in-memory store.
    ASSERT_TRUE(g_preferences->Save());

    delete g_preferences;
    g_preferences = new PreferenceStore();
    g_preferences->Load(m_dir.File("preferences.txt").c_str());
    PanelWindow again;
    EXPECT_EQ(again.m_x, 300);
    EXPECT_EQ(again.m_y, 0);
    EXPECT_EQ(again.m_w, 420);
    EXPECT_EQ(again.m_h, 125);
}

TEST_F(FadingWindowTest, FadesOutInOneSecondInOverFiveAndAtOnceWhenClicked)
{
    PanelWindow window;
    EXPECT_FLOAT_EQ(window.m_alpha, 1.0f);

    // Ten steps of 0.1 s make one second, which is a full fade from opaque to transparent.
    for (int i = 0; i < 10; ++i) window.UpdateAlpha(false, false, 0.1f);
    EXPECT_NEAR(window.m_alpha, 0.0f, 1e-6f);
    window.UpdateAlpha(false, false, 0.1f);
    EXPECT_FLOAT_EQ(window.m_alpha, 0.0f) << "never below transparent";

    // Twenty-five steps of 0.1 s give 2.5 s of a five-second fade-in, so alpha reaches 0.5.
    for (int i = 0; i < 25; ++i) window.UpdateAlpha(true, false, 0.1f);
    EXPECT_NEAR(window.m_alpha, 0.5f, 1e-5f);

    // A press while the pointer is over the window makes it opaque at once.
    window.UpdateAlpha(true, true, 0.1f);
    EXPECT_FLOAT_EQ(window.m_alpha, 1.0f);
    window.UpdateAlpha(true, false, 0.1f);
    EXPECT_FLOAT_EQ(window.m_alpha, 1.0f) << "never above opaque";

    // A press outside the window does not bring it back.
    window.UpdateAlpha(false, true, 0.25f);
    // A quarter second of fading out at one unit per second takes 1.0 down to 0.75.
    EXPECT_FLOAT_EQ(window.m_alpha, 0.75f);
}

}  // namespace
