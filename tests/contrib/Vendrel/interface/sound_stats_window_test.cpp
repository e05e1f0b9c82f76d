/*
 * Checks how the sound statistics window lays out its channel rows, colours each channel's status
 * box, names the mixer's hardware 3-D state and sizes its scroll bar. The first two tests call
 * static helpers with plain numbers. The others run on the sound window fixture, with its global
 * sound libraries and preferences. They set those libraries by hand or start a real sound system,
 * then read the window's answers.
 */
#include "interface/sound_stats_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "interface/components/scroll_bar.h"
#include "sound/sound_library_3d_software.h"
#include "sound_window_fixture.h"

namespace {

TEST(SoundStatsLayoutTest, RowsFollowTheHeightAndTheSeparatorFollowsTheLastEffectChannel)
{
    // Each case gives the window height, the first channel shown, the channel count and how many
    // of those are music channels. It then gives the row count expected and the channel whose row
    // carries the separator.
    struct Case
    {
        const char *name;
        int h, first, channels, music;
        int rows;
        int separatorChannel;   // -1: none among the rows
    };
    // The separator falls after the last effect channel. With 32 channels and 12 music ones that
    // is channel 32 - 12 - 1 = 19. With no music channels it is the last channel, 15. Scrolling to
    // channel 20 leaves it above the rows, and 8 music channels out of 8 leave no effect channel
    // to mark.
    const Case cases[] = {
        {"height 200 draws no rows", 200, 0, 32, 12, 0, -1},
        {"one row once twelve pixels fit", 202, 0, 32, 12, 1, -1},
        {"the window's own height", 600, 0, 32, 12, 34, 19},
        {"scrolled past the separator", 600, 20, 32, 12, 34, -1},
        {"no music channels: after the last channel", 600, 0, 16, 0, 34, 15},
        {"only music channels: none", 600, 0, 8, 8, 34, -1},
    };
    for (const Case &c : cases) {
        const std::vector<SoundStatsRow> rows = SoundStatsWindow::LayoutRows(c.h, c.first, c.channels, c.music);
        ASSERT_EQ((int)rows.size(), c.rows) << c.name;
        int separator = -1;
        // The first row sits at y 135. Each row steps 12 down, or 36 after the separator's row.
        // With 34 rows from channel 0, the row after channel 19 therefore sits at 135 + 20 * 12 +
        // 24.
        int y = 135;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].channel, c.first + (int)i) << c.name;
            EXPECT_EQ(rows[i].y, y) << c.name << " row " << i;
            if (rows[i].separator) separator = rows[i].channel;
            y += rows[i].separator ? 36 : 12;
        }
        EXPECT_EQ(separator, c.separatorChannel) << c.name;
    }
}

TEST(SoundStatsLayoutTest, StatusRunsFromRedToGreen)
{
    struct Case
    {
        float status;
        int red, green;
    };
    // Status 0 gives full red and 1 full green, and 0.5 splits to 127 each. Values outside 0..1
    // clamp to the nearer end, and NaN is treated like 0.
    const Case cases[] = {{0.0f, 255, 0}, {1.0f, 0, 255}, {0.5f, 127, 127}, {-3.0f, 255, 0}, {7.0f, 0, 255},
                          {std::nanf(""), 255, 0}};
    for (const Case &c : cases) {
        const Colour colour = SoundStatsWindow::StatusColour(c.status);
        EXPECT_EQ(colour.m_r, c.red) << c.status;
        EXPECT_EQ(colour.m_g, c.green) << c.status;
        EXPECT_EQ(colour.m_b, 5);
        EXPECT_EQ(colour.m_a, 255);
    }
}

// A mixer that claims hardware 3-D sound, on or off.
class Hw3dMixer : public SoundLibrary3dSoftware
{
public:
    // The mixer only sets the active flag and claims support, so the window's text depends on that
    // flag alone.
    explicit Hw3dMixer(bool active) { m_hw3dActive = active; }
    bool Hw3dSupported() override { return true; }
};

class SoundStatsTest : public SoundWindowTest
{
};

TEST_F(SoundStatsTest, HardwareLineNamesWhatTheMixerOffers)
{
    EXPECT_STREQ(SoundStatsWindow::Hardware3dText(), "Unavailable") << "without a mixer";
    {
        // Mixers hook into an output of their own, not a device.
        DeviceFreeOutput output;
        g_soundLibrary2d = &output;
        Hw3dMixer on(true);
        g_soundLibrary3d = &on;
        EXPECT_STREQ(SoundStatsWindow::Hardware3dText(), "Enabled");
        Hw3dMixer off(false);
        g_soundLibrary3d = &off;
        EXPECT_STREQ(SoundStatsWindow::Hardware3dText(), "Disabled");
        // Both globals point at locals of this block, so they are cleared before the block ends.
        g_soundLibrary3d = nullptr;
        g_soundLibrary2d = nullptr;
    }
    StartSound(ObjectBlock("Bunker", EventBlock("Hum", "\t\tSOUNDNAME noise_mono\n\t\tLOOPTYPE 1\n")));
    // Once a real sound system starts, its own mixer is asked, and it reports no hardware 3-D
    // sound.
    EXPECT_STREQ(SoundStatsWindow::Hardware3dText(), "Unavailable");
    for (int channel = 0; channel < m_system->m_numChannels; ++channel) {
        const Colour colour = SoundStatsWindow::StatusColour(g_soundLibrary3d->GetChannelStatus(channel));
        EXPECT_EQ(colour.m_g, 255) << "the software mixer's boxes are green";
        EXPECT_EQ(colour.m_r, 0);
    }
}

TEST_F(SoundStatsTest, ScrollBarCoversTheChannelsAndFollowsARestart)
{
    g_preferences->SetInt("SoundChannels", 32);
    g_preferences->SetInt("SoundMusicChannels", 12);
    StartSound(ObjectBlock("Bunker", EventBlock("Hum", "\t\tSOUNDNAME noise_mono\n\t\tLOOPTYPE 1\n")));
    SoundStatsWindow *window = new SoundStatsWindow();
    WyvRegisterWindow(window);
    EXPECT_STREQ(window->m_name, "Sound Stats");
    EXPECT_EQ(window->m_x, SCREEN_W - 570);
    EXPECT_EQ(window->m_y, 30);
    // 32 channels give 32 scroll rows, and the bar's window spans 40 rows.
    EXPECT_EQ(window->m_scrollBar->m_numRows, 32);
    EXPECT_EQ(window->m_scrollBar->m_winSize, 40);
    for (const char *name : {"box", "ScrollBar up", "ScrollBar bar", "ScrollBar down", "Close"}) {
        EXPECT_NE(window->GetButton(name), nullptr) << name;
    }

    g_preferences->SetInt("SoundChannels", 64);
    // After a library restart with 64 channels, one interface update is enough for the bar to
    // count the new channels.
    m_system->StartLibrary();
    WyvUpdate();
    EXPECT_EQ(window->m_scrollBar->m_numRows, 64);

    WyvRemoveWindow("Sound Stats");
    EXPECT_EQ(WyvGetWindow("Sound Stats"), nullptr);
}

}  // namespace
