#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "interface/sound_parameter_editor.h"
#include "interface/sound_stats_window.h"
#include "sound/sound_library_2d.h"
#include "sound_window_fixture.h"

// What the sound tools' windows read of a sound while SDL's dummy driver
// mixes it: a looping group sound whose cursor moves, whose track changes
// and whose loops begin on the audio thread. Run under ThreadSanitizer by
// the thread check.

namespace {

const std::string SOUNDS =
    ObjectBlock("Bunker", EventBlock("Drip", "\t\tSOUNDNAME pair\n\t\tSOURCETYPE 1\n\t\tPOSITIONTYPE 0\n"
                                             "\t\tLOOPTYPE 1\n")) +
    "SAMPLEGROUP pair\n\tSAMPLE noise_mono\n\tSAMPLE chord_stereo\nEND\n";

class SoundWindowsThreadsTest : public SoundWindowTest
{
protected:
    void SetUp() override
    {
        SoundWindowTest::SetUp();
        // Real time: the audio thread reads the clock too.
        SetSoundClock(nullptr);
        g_preferences->SetInt("SoundMixFreq", 22050);
        g_preferences->SetInt("SoundBufferSize", 256);
    }

    // The sound, started on its channel.
    SoundInstance *StartDrip()
    {
        StartSound(SOUNDS);
        m_system->TriggerEvent("Bunker", "Drip");
        UpdateNow();
        const std::vector<SoundInstance *> all = Instances();
        EXPECT_EQ(all.size(), 1u);
        SoundInstance *drip = all.empty() ? nullptr : all[0];
        EXPECT_TRUE(drip && drip->IsPlaying());
        return drip;
    }

    void UpdateNow()
    {
        m_system->m_timeSync = 0.0;
        m_system->Advance();
    }

    // Runs the main loop with what a window does each frame until the sound
    // has looped a few times on the audio thread (seen under the output's
    // lock between two channel updates), with a generous limit.
    template <typename Frame>
    int RunUntilLooped(SoundInstance *sound, Frame frame)
    {
        int loops = 0;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (loops < 3 && std::chrono::steady_clock::now() < limit) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            g_soundLibrary2d->Lock().Lock();
            if (sound->m_newLoop) ++loops;
            g_soundLibrary2d->Lock().Unlock();
            UpdateNow();
        }
        return loops;
    }
};

} // namespace

// The statistics line shows the time left of the sample as it plays.
TEST_F(SoundWindowsThreadsTest, StatisticsLinesFollowTheSoundAsTheAudioThreadPlaysIt)
{
    SoundInstance *drip = StartDrip();
    ASSERT_NE(drip, nullptr);
    const int channel = drip->m_channelIndex;
    int described = 0;
    const int loops = RunUntilLooped(drip, [&] {
        for (int c = 0; c < m_system->m_numChannels; ++c) {
            char text[256] = "";
            float brightness = -1.0f;
            if (!SoundStatsWindow::DescribeChannel(c, text, sizeof(text), &brightness)) continue;
            EXPECT_EQ(c, channel);
            EXPECT_NE(strstr(text, "pair"), nullptr) << text;
            EXPECT_NE(strstr(text, "Loop"), nullptr) << text;
            EXPECT_GE(brightness, 0.0f);
            ++described;
        }
    });
    EXPECT_GE(loops, 3) << "the audio thread did not mix";
    EXPECT_GT(described, 0);
}

// The parameter editor's live plot evaluates a once-per-loop parameter for
// the editor's sound whenever the audio thread has begun a new loop.
TEST_F(SoundWindowsThreadsTest, LivePlotEvaluatesAsTheAudioThreadLoops)
{
    SoundInstance *drip = StartDrip();
    ASSERT_NE(drip, nullptr);
    m_system->m_editorInstanceId = drip->m_id;
    SoundParameter volume = drip->m_blueprint->m_volume;
    volume.m_type = SoundParameter::TypeRangedRandom;
    volume.m_updateType = SoundParameter::UpdateOncePerLoop;
    SoundParameterGraph graph;
    graph.SetParameter(&volume, 0.0f, 10.0f);
    const int loops = RunUntilLooped(drip, [&] { graph.EvaluateForEditorSound(); });
    EXPECT_GE(loops, 3) << "the audio thread did not mix";
    m_system->m_editorInstanceId = SoundInstanceId();
}
