#include "sound/sound_library_2d_sdl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "misc/preferences.h"
#include "sound/sound_library_3d_software.h"
#include "test_support.h"

// The real output on SDL's dummy driver.

namespace {

class OutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_preferences = &m_preferences;
        m_preferences.SetInt("Sound", 1);
        m_preferences.SetInt("SoundMixFreq", 44100);
        m_preferences.SetInt("SoundBufferSize", 1024);
    }

    void TearDown() override { g_preferences = nullptr; }

    PreferenceStore m_preferences;
    TempDir m_dir;
};

void CountingMix(void *, signed short *frames, unsigned int frameCount)
{
    for (unsigned int i = 0; i < 2 * frameCount; ++i) frames[i] = 1234;
}

void Wait(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace

TEST_F(OutputTest, OpensTheDeviceWithExactlyTheRequestedBuffer)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    m_preferences.SetInt("SoundMixFreq", 22050);
    m_preferences.SetInt("SoundBufferSize", 2000);
    LogCapture log;
    SoundLibrary2dSDL output;
    EXPECT_TRUE(output.IsDeviceOpen());
    EXPECT_EQ(output.SampleRate(), 22050);
    // Every request carries the frames the mixer was built for.
    EXPECT_EQ(output.BufferFrames(), 2000);
    EXPECT_NE(log.Text().find("Samples: 2000\n"), std::string::npos);
}

TEST_F(OutputTest, RunsSilentWithoutADevice)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
    m_preferences.SetInt("SoundMixFreq", 1000000);
    m_preferences.SetInt("SoundBufferSize", 0);
    LogCapture log;
    SoundLibrary2dSDL output;
    g_soundLibrary2d = &output;
    EXPECT_FALSE(output.IsDeviceOpen());
    EXPECT_EQ(output.SampleRate(), SoundLibrary2dSDL::MAX_FREQUENCY);
    EXPECT_EQ(output.BufferFrames(), SoundLibrary2dSDL::MIN_BUFFER_FRAMES);
    // The mixer runs on it as on any output.
    SoundLibrary3dSoftware mixer;
    mixer.Initialise(output.SampleRate(), 8, 2, false);
    const std::string text = log.Text();
    EXPECT_NE(text.find("Failed to open audio output device"), std::string::npos);
    EXPECT_NE(text.find("SoundMixFreq 1000000 is out of range"), std::string::npos);
}

TEST_F(OutputTest, CapturesBlocksOfAFiftiethOfASecond)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    m_preferences.SetInt("Sound", 0);
    m_preferences.SetInt("SoundMixFreq", 22050);
    SoundLibrary2dSDL output;
    output.SetMixCallback(CountingMix, nullptr);
    const std::string path = m_dir.File("capture.raw");
    output.EndCapture();   // nothing to end
    output.BeginCapture(path.c_str());
    output.Lock().Lock();
    output.PumpCapture();
    Wait(120);
    output.PumpCapture();
    output.PumpCapture();
    output.Lock().Unlock();
    output.EndCapture();
    // 1102 frames of 4 bytes a block, at most one block a call.
    const std::string bytes = ReadWholeFile(path);
    EXPECT_GE(bytes.size(), 4408u);
    EXPECT_LE(bytes.size(), 3 * 4408u);
    EXPECT_EQ(bytes.size() % 4408, 0u);
}

typedef FastDeathTest OutputDeathTest;

TEST_F(OutputDeathTest, ASecondOutputEndsTheProgram)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    EXPECT_DEATH(
        {
            ScopedChdir chdir(m_dir.Path());
            SoundLibrary2dSDL first;
            g_soundLibrary2d = &first;
            SoundLibrary2dSDL second;
        },
        "SoundLibrary2dSDL already exists");
}
