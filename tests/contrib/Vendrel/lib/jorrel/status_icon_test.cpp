#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_display.h"
#include "filesys/disk_files.h"
#include "filesys/file_system.h"
#include "resource/bitmap.h"
#include "test_support.h"
#include "jorrel/window_manager_sdl.h"
#include "status_icon_fake.h"

namespace {

class StatusIconTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_fake = FakeDisplay::Single(1024, 768);
        m_windows = new WindowManagerSDL(m_fake);
        ASSERT_TRUE(m_windows->CreateWin(800, 600, true, 32, 60, 24, false, "KORVEX"));
        g_windowManager = m_windows;
        StatusIconNow() = 0.0;
    }
    void TearDown() override
    {
        g_windowManager = nullptr;
        delete m_windows;
    }

    // The first pixel of the window's icon as "r,g,b".
    std::string Shown() const
    {
        if (m_fake->m_icon.size() < 4) return "none";
        return std::to_string(m_fake->m_icon[0]) + "," + std::to_string(m_fake->m_icon[1]) + "," +
               std::to_string(m_fake->m_icon[2]);
    }

    FakeDisplay *m_fake = nullptr;
    WindowManagerSDL *m_windows = nullptr;
};

} // namespace

// The base picture is "Korvex" (100 grey), the overlays red (nuke) and blue
// (sub). The overlay starts fully shown and fades out and in every 2 s.
TEST_F(StatusIconTest, OverlaysFadeOverTheBaseForEightSecondsAfterTheirLastRequest)
{
    struct Step {
        double time;
        const char *subIcon;   // asked for at that time first, "" for nothing
        const char *shown;     // the icon after the update
    };
    struct Case {
        const char *what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        { "the fade of one overlay",
          { { 0.0, "StatusIconNuke", "200,0,0" }, { 0.5, "", "150,50,50" }, { 1.0, "", "100,100,100" },
            { 2.0, "", "200,0,0" }, { 7.9, "", "198,2,2" }, { 8.0, "", "100,100,100" } } },
        { "a renewal lasts eight seconds more in the same phase",
          { { 0.0, "StatusIconNuke", "200,0,0" }, { 7.5, "StatusIconNuke", "150,50,50" }, { 8.5, "", "150,50,50" },
            { 15.4, "", "135,65,65" }, { 15.5, "", "100,100,100" } } },
        { "another overlay restarts the fade and the timers",
          { { 0.0, "StatusIconNuke", "200,0,0" }, { 0.5, "StatusIconSub", "0,0,200" }, { 1.0, "", "50,50,150" },
            { 8.4, "", "2,2,198" }, { 8.5, "", "100,100,100" } } },
        { "an overlay without a picture shows the base",
          { { 0.0, "StatusIconTimer", "100,100,100" }, { 1.0, "", "100,100,100" } } },
    };
    for (const Case &c : cases) {
        ColourStatusIcon icon;
        icon.SetIcon("Korvex");
        for (const Step &step : c.steps) {
            StatusIconNow() = step.time;
            if (step.subIcon[0]) icon.SetSubIcon(step.subIcon);
            icon.Update();
            EXPECT_EQ(Shown(), step.shown) << c.what << " at " << step.time;
        }
    }
}

TEST_F(StatusIconTest, TheBaseIsSetOnceAndEveryRequestAsksForAttention)
{
    ColourStatusIcon icon;
    icon.SetIcon("Korvex");
    icon.Update();
    icon.Update();
    EXPECT_EQ(m_fake->m_iconsSet, 1);

    icon.SetSubIcon("StatusIconNuke");
    icon.SetSubIcon("StatusIconNuke");
    icon.SetSubIcon("StatusIconSub");
    EXPECT_EQ(m_fake->m_flashes, 3);
    icon.Update();
    icon.Update();
    EXPECT_EQ(m_fake->m_iconsSet, 3) << "a new picture every frame of the fade";

    // Stopping the overlay shows the base once, and returning to the
    // application's own icon needs one more change.
    icon.SetSubIcon(nullptr);
    icon.Update();
    icon.Update();
    EXPECT_EQ(m_fake->m_iconsSet, 4);
    EXPECT_EQ(Shown(), "100,100,100");
    icon.RemoveIcon();
    icon.Update();
    EXPECT_EQ(m_fake->m_iconsSet, 5);
    EXPECT_EQ(m_fake->m_flashes, 3);
}

TEST_F(StatusIconTest, TheCaptionIsPartOfTheWindowTitle)
{
    ColourStatusIcon icon;
    icon.SetCaption("");
    EXPECT_TRUE(m_fake->m_titles.empty()) << "an empty caption on no caption changes nothing";
    icon.SetCaption("Nuke launches detected");
    icon.SetCaption("Nuke launches detected");
    icon.SetCaption("Enemy submarines detected");
    icon.SetCaption("");
    EXPECT_EQ(m_fake->m_titles, (std::vector<std::string>{ "KORVEX - Nuke launches detected",
                                                           "KORVEX - Enemy submarines detected", "KORVEX" }));
}

// The pictures are the game's BMP files, turned the right way up: a
// bitmap's first row is its bottom one, an icon's its top one.
TEST_F(StatusIconTest, PicturesComeFromTheGraphicsFolderTopRowFirst)
{
    TempDir dir;
    ScopedChdir chdir(dir.Path());
    ASSERT_TRUE(MakeDirs("data/graphics"));
    Bitmap picture(1, 2);
    picture.PutPixel(0, 1, Colour(250, 0, 0));   // the top row
    picture.PutPixel(0, 0, Colour(0, 0, 250));
    ASSERT_TRUE(picture.SaveBmp("data/graphics/Korvex.bmp"));
    g_fileSystem = new FileSystem();

    WindowStatusIcon icon;
    icon.SetIcon("Korvex");
    icon.Update();
    EXPECT_EQ(m_fake->m_iconWidth, 1);
    EXPECT_EQ(m_fake->m_iconHeight, 2);
    EXPECT_EQ(Shown(), "250,0,0");

    // A name is never a path, and a missing picture shows nothing.
    for (const char *name : { "../graphics/Korvex", "Missing", "" }) {
        WindowStatusIcon other;
        other.SetIcon(name);
        other.Update();
        EXPECT_EQ(m_fake->m_iconsSet, 1) << name;
    }
    delete g_fileSystem;
    g_fileSystem = nullptr;
}
