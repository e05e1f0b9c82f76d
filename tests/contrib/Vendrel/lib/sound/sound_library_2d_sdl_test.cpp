#include "sound/sound_library_2d_sdl.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "filesys/file_system.h"
#include "misc/preferences.h"
#include "sound/sample_cache.h"
#include "sound/sound_library_3d_software.h"
#include "sound_test_support.h"
#include "test_support.h"

// The real output on SDL's dummy and disk drivers. The disk driver writes
// every frame the device plays, raw S16LE stereo without a header, at the
// pace of real time.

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

// The channel source of the disk test: the generator's 440 Hz tone on
// channel 0, nothing elsewhere.
SampleCursor *s_tone = nullptr;
std::atomic<int> s_channelCalls{0};

bool ToneChannel(int channel, signed short *buffer, unsigned int count, int *)
{
    ++s_channelCalls;
    const int got = channel == 0 && s_tone ? s_tone->Read(buffer, (int)count, false) : 0;
    SoundLibrary3d::WriteSilence(buffer + got, count - got);
    return got > 0;
}

std::vector<signed short> ReadFrames(const std::string &path)
{
    const std::string bytes = ReadWholeFile(path);
    std::vector<signed short> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = (signed short)(uint16_t)((unsigned char)bytes[2 * i] | ((unsigned char)bytes[2 * i + 1] << 8));
    }
    return samples;
}

void Wait(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The disk device writes in real time; on a busy machine it may start late,
// so the test waits for the frames it needs rather than for a fixed time.
void WaitForFrames(const std::string &path, size_t frames)
{
    for (int waited = 0; waited < 10000; waited += 20) {
        struct stat info;
        if (stat(path.c_str(), &info) == 0 && (size_t)info.st_size >= 4 * frames) return;
        Wait(20);
    }
}

// The first frame that is not silence, or the number of frames when all are.
size_t FirstSoundingFrame(const std::vector<signed short> &frames)
{
    size_t first = 0;
    while (first < frames.size() / 2 && frames[2 * first] == 0 && frames[2 * first + 1] == 0) ++first;
    return first;
}

// Waits until the device has played `frames` frames counted from the start
// of the buffer in which the sound begins: the device may have played any
// amount of silence before the mixer was added.
void WaitForFramesOfSound(const std::string &path, size_t buffer, size_t frames)
{
    for (int waited = 0; waited < 20000; waited += 20) {
        const std::vector<signed short> played = ReadFrames(path);
        const size_t first = FirstSoundingFrame(played);
        if (first < played.size() / 2 && played.size() / 2 >= first / buffer * buffer + frames) return;
        Wait(20);
    }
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

// The whole path from a decoded sample through the mixer to the device: a
// 2-D sound at full volume is centred, so each side carries exactly half of
// it.
TEST_F(OutputTest, PlaysAToneThroughTheMixerToTheDevice)
{
    const int BUFFER = 1024;
    // What the tone is checked on: played while the mixer is still in, since
    // the device goes on with silence once the mixer is gone.
    const size_t TONE_FRAMES = 16 * BUFFER;
    struct Case
    {
        const char *what;
        int sound;
        bool mixer;
    };
    const Case cases[] = {
        {"playing", 1, true},
        {"Sound 0", 0, true},
        {"no mixer", 1, false},
    };

    FileSystem fileSystem;
    fileSystem.AddSearchPrefix(SoundFixtureRoot().c_str());
    g_fileSystem = &fileSystem;
    SampleCache cache;
    std::vector<signed short> decoded(44100);
    {
        SampleCursor *cursor = cache.Acquire("tone440_mono");
        ASSERT_EQ(cursor->Read(decoded.data(), 44100, false), 44100);
        delete cursor;
    }

    for (const Case &c : cases) {
        const std::string path = m_dir.File(std::string("disk_") + (c.mixer ? "mix" : "none") +
                                            std::to_string(c.sound) + ".raw");
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv file("SDL_DISKAUDIOFILE", path.c_str());
        m_preferences.SetInt("Sound", c.sound);
        s_channelCalls = 0;
        s_tone = cache.Acquire("tone440_mono");

        SoundLibrary2dSDL *output = new SoundLibrary2dSDL;
        g_soundLibrary2d = output;
        ASSERT_TRUE(output->IsDeviceOpen()) << c.what;
        ASSERT_EQ(output->BufferFrames(), BUFFER);
        SoundLibrary3dSoftware *mixer = nullptr;
        if (c.mixer) {
            mixer = new SoundLibrary3dSoftware;
            mixer->Initialise(44100, 8, 2, false);
            // Channel changes happen under the output's lock, as the sound
            // system makes them.
            output->Lock().Lock();
            mixer->SetChannel3DMode(0, 1);
            mixer->SetChannelVolume(0, 10.0f);
            mixer->SetChannelFrequency(0, 44100);
            mixer->SetMixerCallback(ToneChannel);
            output->Lock().Unlock();
        }
        if (c.sound != 0 && c.mixer) {
            WaitForFramesOfSound(path, BUFFER, TONE_FRAMES);
        } else {
            WaitForFrames(path, 24 * BUFFER);
        }
        delete mixer;
        delete output;
        delete s_tone;
        s_tone = nullptr;

        const std::vector<signed short> frames = ReadFrames(path);
        ASSERT_GE(frames.size(), 2u * 8 * BUFFER) << c.what;
        if (c.sound == 0 || !c.mixer) {
            for (signed short s : frames) ASSERT_EQ(s, 0) << c.what;
            EXPECT_EQ(s_channelCalls, 0) << c.what;
            continue;
        }

        // The device played silence until the mixer was in; the tone starts
        // with a buffer of its own, which ramps up from silence.
        const size_t first = FirstSoundingFrame(frames);
        const size_t start = first / BUFFER * BUFFER;
        const size_t end = std::min(frames.size() / 2, start + std::min(decoded.size(), TONE_FRAMES));
        ASSERT_GT(end, start + 8 * BUFFER) << "the tone did not play long enough";

        int peak = 0;
        int decodedPeak = 0;
        int crossings = 0;
        for (size_t j = start + BUFFER; j < end; ++j) {
            const signed short left = frames[2 * j];
            ASSERT_EQ(left, frames[2 * j + 1]) << "frame " << j;
            peak = std::max(peak, std::abs((int)left));
            decodedPeak = std::max(decodedPeak, std::abs((int)decoded[j - start]));
            if (frames[2 * (j - 1)] < 0 && left >= 0) ++crossings;
        }
        EXPECT_EQ(peak, (int)(decodedPeak * 0.5f));
        const double hertz = crossings * 44100.0 / (double)(end - start - BUFFER);
        EXPECT_NEAR(hertz, 440.0, 5.0);
    }
    g_soundLibrary2d = nullptr;
    g_fileSystem = nullptr;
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
