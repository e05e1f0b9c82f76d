#include "sound/sound_system.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "sound/sample_cache.h"
#include "sound/sound_library_2d_sdl.h"
#include "sound_system_fixture.h"

// The sound system on SDL's disk driver, which writes every frame the
// device plays (raw S16LE stereo) at the pace of real time; the clock is
// the real one, as the audio thread reads it too.

namespace {

const int BUFFER = 512;
const int RATE = 22050;

class OutputSoundSystemTest : public SoundSystemTest
{
protected:
    void SetUp() override
    {
        SoundSystemTest::SetUp();
        SetSoundClock(nullptr);
        m_preferences.SetInt("Sound", 1);
        m_preferences.SetInt("SoundMixFreq", RATE);
        m_preferences.SetInt("SoundBufferSize", BUFFER);
    }

    // One channel update now, whenever the last one was.
    void UpdateNow()
    {
        m_system->m_timeSync = 0.0;
        m_system->Advance();
    }
};

size_t FramesWritten(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? (size_t)info.st_size / 4 : 0;
}

// The device may start late on a busy machine: the test waits for the
// frames it needs rather than for a fixed time.
bool WaitForFrames(const std::string &path, size_t frames)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (FramesWritten(path) < frames) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

// Music that loops through a group changes track as its sample runs out.
// The main loop stalls across each change (no channel update from before
// the end of a track until well after it), so only what was opened ahead
// can go on at once: no run of silence longer than one mix buffer appears
// anywhere between the first sound and the last.
TEST_F(OutputSoundSystemTest, AGroupLoopChangesTrackWithoutAGap)
{
    const std::string path = m_dir.File("music.raw");
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", path.c_str());
    WriteWholeFile(m_dir.File("data/sounds.txt"),
                   ObjectBlock("Music", EventBlock("StartMusic", "\t\tSOUNDNAME tracks\n\t\tSOURCETYPE 1\n"
                                                                 "\t\tPOSITIONTYPE 4\n\t\tLOOPTYPE 1\n")) +
                       "SAMPLEGROUP tracks\n\tSAMPLE chord_stereo\n\tSAMPLE noise_mono\nEND\n");
    WriteWholeFile(m_dir.File("data/effects.txt"), TEST_EFFECTS);
    m_system = new SoundSystem();
    g_soundSystem = m_system;
    m_system->m_blueprints.LoadEffects();
    m_system->m_blueprints.LoadBlueprints();
    m_system->StartLibrary();
    SoundLibrary2dSDL *output = dynamic_cast<SoundLibrary2dSDL *>(g_soundLibrary2d);
    ASSERT_TRUE(output && output->IsDeviceOpen());
    ASSERT_EQ(output->BufferFrames(), BUFFER);

    m_system->TriggerEvent("Music", "StartMusic");
    UpdateNow();
    SoundInstance *music = OnlyInstance();
    ASSERT_TRUE(music && music->IsPlaying());

    const int CHANGES = 3;
    for (int change = 0; change < CHANGES; ++change) {
        // Every track of the group plays at the device's own rate: its time
        // left is the frames still to come.
        output->Lock().Lock();
        const size_t written = FramesWritten(path);
        const double left = music->m_cursor ? music->m_cursor->RemainingSeconds() : -1.0;
        output->Lock().Unlock();
        ASSERT_GE(left, 0.0) << change;
        ASSERT_TRUE(WaitForFrames(path, written + (size_t)(left * RATE) + 4 * BUFFER)) << change;
        UpdateNow();
        ASSERT_TRUE(music->IsPlaying()) << change;
    }
    // The device closes and its file is complete.
    delete m_system;
    m_system = nullptr;

    const std::string bytes = ReadWholeFile(path);
    const size_t frames = bytes.size() / 4;
    auto silent = [&](size_t frame) {
        for (size_t k = 4 * frame; k < 4 * frame + 4; ++k) {
            if (bytes[k] != 0) return false;
        }
        return true;
    };
    size_t first = 0;
    while (first < frames && silent(first)) ++first;
    size_t last = frames;
    while (last > first && silent(last - 1)) --last;
    ASSERT_GT(last, first + (size_t)RATE / 2) << "the music did not play";

    size_t longest = 0;
    size_t run = 0;
    for (size_t j = first; j < last; ++j) {
        run = silent(j) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_LE(longest, (size_t)BUFFER);
}
