/*
 * Tests the status icon while the window is hidden, on a fake display whose minimising, flashes,
 * icon values and titles can be read back. SetUp opens an 800 by 600 window on a 1024 by 768 fake
 * and installs it as g_windowManager, sets the icon clock to 0 and gives the App a
 * ColourStatusIcon.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contrib/Vendrel/lib/jorrel/fake_display.h"
#include "contrib/Vendrel/lib/jorrel/status_icon_fake.h"
#include "jorrel/window_manager_sdl.h"
#include "source/app/app_fixture.h"

namespace {

class AppStatusIcon : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        m_fake = FakeDisplay::Single(1024, 768);
        m_windows = new WindowManagerSDL(m_fake);
        ASSERT_TRUE(m_windows->CreateWin(800, 600, true, 32, 60, 24, false, "KORVEX"));
        g_windowManager = m_windows;
        StatusIconNow() = 0.0;
        m_app->m_statusIcon = new ColourStatusIcon();
    }
    void TearDown() override
    {
        // The fixture's teardown frees the App while the window manager is still installed; only
        // then is the manager removed and deleted.
        AppFixture::TearDown();
        g_windowManager = nullptr;
        delete m_windows;
    }

    FakeDisplay *m_fake = nullptr;
    WindowManagerSDL *m_windows = nullptr;
};

} // namespace

// Hidden with the panic key, the game's events reach the window's icon and
// title; the player's return gives the window its own icon and title back at
// once.
TEST_F(AppStatusIcon, HidingFlashesEventsAndReturningClearsThem)
{
    m_app->HideWindow();
    EXPECT_TRUE(m_fake->m_minimised);
    ASSERT_TRUE(m_app->HasDockAttention());

    AppSeam &seam = GetAppSeam();
    seam.SetStatusSubIcon("StatusIconNuke");
    seam.SetStatusCaption("Nuke launches detected");
    // Update is what carries the sub-icon and caption set through the seam to the display, giving
    // one flash and one title.
    m_app->m_statusIcon->Update();
    EXPECT_EQ(m_fake->m_flashes, 1);
    ASSERT_EQ(m_fake->m_icon.size(), 8u);
    EXPECT_EQ(m_fake->m_icon[0], 200);
    EXPECT_EQ(m_fake->m_titles, (std::vector<std::string>{ "KORVEX - Nuke launches detected" }));

    // The clock moves on before the return, and the icon checked after it must be the
    // application's own.
    StatusIconNow() = 0.5;
    m_app->ApplicationBecameActive();
    EXPECT_FALSE(m_app->HasDockAttention());
    EXPECT_EQ(m_fake->m_titles.back(), "KORVEX");
    EXPECT_EQ(m_fake->m_icon[0], 100) << "the application's own icon, not the fading overlay";
}
