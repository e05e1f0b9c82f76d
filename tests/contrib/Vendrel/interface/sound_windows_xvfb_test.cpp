/*
 * Draws the sound options and statistics windows on a real window and checks chosen pixels of the
 * finished frame. A sound system with 32 channels, 12 of them music, mixes on SDL's dummy driver,
 * and blueprint files are written into a temporary home folder. SetUp builds the display, text,
 * resources, renderer, style table, interface and sound system in that order, and TearDown takes
 * them down again. The test triggers five sounds and works the channels until each has one. It
 * draws two frames, then reads status boxes, the separator lines and bright text by their computed
 * row positions. Two environment variables can save a screenshot copy or keep the picture up.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../lib/sound/sound_system_fixture.h"
#include "display_fixture.h"
#include "english_text_fixture.h"
#include "interface/components/drop_down_menu.h"
#include "interface/options/sound_options_window.h"
#include "interface/sound_stats_window.h"
#include "jorrel/input_manager.h"
#include "jorrel/window_manager.h"
#include "misc/debug_utils.h"
#include "render/renderer.h"
#include "render/style_table.h"
#include "resource/resource.h"
#include "wyvarn/wyvarn.h"

// The sound options and statistics windows drawn on a real window of the
// virtual display over a sound system that mixes on SDL's dummy driver.
// KORVEX_SOUND_WINDOWS_SECONDS keeps the picture on the screen that long,
// for a look at it from outside.

namespace {

// Light grey to white pixels (text) in a rectangle given from the top left.
int CountBright(int x, int y, int w, int h)
{
    // The block holds three bytes per pixel, read in red, green, blue order. A pixel counts only
    // when all three exceed 150.
    const std::vector<unsigned char> block = ReadBlock(x, y, w, h);
    int bright = 0;
    for (size_t i = 0; i < block.size(); i += 3) {
        if (block[i] > 150 && block[i + 1] > 150 && block[i + 2] > 150) ++bright;
    }
    return bright;
}

// Two looping effect events and one looping music event. Three Hum triggers, one Ping and the
// music give five channels in use.
const std::string SOUNDS =
    ObjectBlock("Bunker", EventBlock("Hum", "\t\tSOUNDNAME noise_mono\n\t\tPOSITIONTYPE 0\n\t\tLOOPTYPE 1\n") +
                              EventBlock("Ping", "\t\tSOUNDNAME tone440_mono\n\t\tPOSITIONTYPE 0\n"
                                                 "\t\tLOOPTYPE 1\n")) +
    ObjectBlock("Music", EventBlock("StartMusic", "\t\tSOUNDNAME chord_stereo\n\t\tPOSITIONTYPE 4\n"
                                                  "\t\tLOOPTYPE 1\n"));

class SoundWindowsDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The display comes first, because the window manager's screen size feeds WyvInitialise
        // further down.
        ASSERT_TRUE(OpenDisplay("sound windows test"));
        m_driver.reset(new ScopedEnv("SDL_AUDIODRIVER", "dummy"));
        m_homeEnv.reset(new ScopedEnv("HOME", m_home.Path().c_str()));
        m_chdir.reset(new ScopedChdir(m_home.Path()));
        SetLogFile(m_home.File("debug.txt").c_str());

        StartEnglishText(m_home.File("preferences.txt"), KORVEX_BINARY_DIR "/main.dat");
        // 32 channels with 12 for music puts the statistics window's separator under channel 19.
        g_preferences->SetInt("SoundChannels", 32);
        g_preferences->SetInt("SoundMusicChannels", 12);
        MakeDirs(m_home.File("data").c_str());
        WriteWholeFile(m_home.File("data/sounds.txt"), SOUNDS);
        WriteWholeFile(m_home.File("data/effects.txt"), TEST_EFFECTS);
        g_fileSystem->AddSearchPrefix(SoundFixtureRoot().c_str());

        g_resource = new Resource();
        g_renderer = new Renderer();
        g_renderer->SetDefaultFont("zerothre");
        g_renderer->SetFontSpacing("zerothre", 0.1f);
        g_styleTable = new StyleTable();
        ASSERT_TRUE(g_styleTable->Load("default.txt"));
        WyvInitialise(g_windowManager->m_screenW, g_windowManager->m_screenH);
        g_windowManager->PollForMessages();

        g_soundSystem = new SoundSystem();
        g_soundSystem->Initialise(&m_game);
    }

    void TearDown() override
    {
        // The interface goes first, while the sound system its windows read still exists. The
        // drop-down pointer is cleared as well, since it could outlive the interface.
        WyvShutdown();
        g_dropDownWindow = nullptr;
        delete g_soundSystem;
        delete g_sampleCache;
        g_sampleCache = nullptr;
        SetSoundSystemInterface(nullptr);
        delete g_styleTable;
        g_styleTable = nullptr;
        // Resources are flushed while the renderer still exists, and only deleted after it.
        if (g_resource) g_resource->Flush();
        delete g_renderer;
        g_renderer = nullptr;
        delete g_resource;
        g_resource = nullptr;
        StopEnglishText();
        SetLogFile("");
        m_chdir.reset();
        m_homeEnv.reset();
        m_driver.reset();
    }

    // One full frame: input and window updates, then a black clear and every window rendered.
    // glFinish makes the pixels readable before the test samples them.
    void DrawFrame()
    {
        g_inputManager->Advance();
        WyvUpdate();
        g_renderer->SetupFor2D();
        g_renderer->ResetClip();
        g_renderer->SetNormalBlend();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        g_renderer->ClearScreen(true, true);
        g_renderer->SetNormalBlend();
        WyvRender();
        glFinish();
    }

    // Channel work until every waiting sound has a channel.
    void StartSounds()
    {
        // 40 passes is a fixed bound. The test afterwards asserts that five channels are in use.
        // m_timeSync is cleared before each Advance.
        for (int i = 0; i < 40; ++i) {
            g_soundSystem->m_timeSync = 0.0;
            g_soundSystem->Advance();
        }
    }

    TempDir m_home;
    std::unique_ptr<ScopedEnv> m_driver;
    std::unique_ptr<ScopedEnv> m_homeEnv;
    std::unique_ptr<ScopedChdir> m_chdir;
    TestSoundInterface m_game;
};

TEST_F(SoundWindowsDisplayTest, OptionsAndStatisticsDrawTheMixerAsItIs)
{
    SoundOptionsWindow *options = new SoundOptionsWindow();
    WyvRegisterWindow(options);
    options->SetPosition(20, 200);
    SoundStatsWindow *stats = new SoundStatsWindow();
    WyvRegisterWindow(stats);

    for (int i = 0; i < 3; ++i) g_soundSystem->TriggerEvent("Bunker", "Hum");
    g_soundSystem->TriggerEvent("Bunker", "Ping");
    g_soundSystem->TriggerEvent("Music", "StartMusic");
    StartSounds();
    // If fewer channels started, the pixel checks below would read rows in the wrong state, so the
    // test stops here.
    ASSERT_EQ(g_soundSystem->NumChannelsUsed(), 5);

    DrawFrame();
    g_windowManager->Flip();
    // The checks read the frame drawn after one flip, with both windows having been updated twice.
    DrawFrame();

    // Every channel's status box is green with the software mixer.
    for (int channel : {0, 5, 19}) {
        // Row y follows the layout rule of 135 plus 12 per channel. Channel 19 is the last row
        // before the separator, so the formula holds for all three channels checked.
        const int rowY = stats->m_y + 135 + channel * 12;
        const Pixel box = ReadPixel(stats->m_x + 22, rowY + 5);
        // A playing channel's row lays a faint grey bar over its box.
        EXPECT_LT(box.r, 60) << "channel " << channel;
        EXPECT_GT(box.g, 240) << "channel " << channel;
    }
    // The separator's two lines under channel 19, and the music channels'
    // boxes 36 pixels further on.
    const int separatorY = stats->m_y + 135 + 19 * 12;
    // The separator's 36 pixels hold two near-white lines, 15 and 30 below the top of channel 19's
    // row. A sum over 600 needs each component to be bright.
    for (int offset : {15, 30}) {
        const Pixel line = ReadPixel(stats->m_x + 60, separatorY + offset);
        EXPECT_GT(line.r + line.g + line.b, 600) << "separator line at +" << offset;
    }
    // The first music channel's box sits one separator step, 36 pixels, below channel 19's row.
    const Pixel music = ReadPixel(stats->m_x + 22, separatorY + 36 + 5);
    EXPECT_GT(music.g, 240);
    // The playing sounds' descriptions are light rows of text.
    EXPECT_GT(CountBright(stats->m_x + 50, stats->m_y + 135, 300, 12), 20);
    // Only five channels are busy, so channel 10's row has no description to draw.
    EXPECT_EQ(CountBright(stats->m_x + 50, stats->m_y + 135 + 10 * 12, 300, 12), 0) << "channel 10 is free";

    // The options window: its frame, labels and the unavailable hardware line.
    EXPECT_GT(CountBright(options->m_x + 20, options->m_y + 60, 170, 170), 200);
    EXPECT_GT(CountBright(options->m_x + 200, options->m_y + 180, 170, 20), 20);

    // The copy is taken from the renderer's own screenshot file before the frame is flipped away.
    if (const char *copy = getenv("KORVEX_SOUND_WINDOWS_SCREENSHOT")) {
        ASSERT_TRUE(g_renderer->SaveScreenshot());
        WriteWholeFile(copy, ReadWholeFile(g_renderer->LastScreenshotPath()));
    }
    g_windowManager->Flip();
    if (const char *hold = getenv("KORVEX_SOUND_WINDOWS_SECONDS")) {
        // The hold is given in seconds and converted to SDL ticks. Each pass draws, flips and
        // advances the sound system so the mixer keeps running.
        const Uint32 end = SDL_GetTicks() + (Uint32)(atof(hold) * 1000.0);
        while (SDL_GetTicks() < end) {
            DrawFrame();
            g_windowManager->Flip();
            g_soundSystem->Advance();
        }
    }
    // Any GL error raised by the drawing above fails the test.
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

}  // namespace
