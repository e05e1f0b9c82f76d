/*
 * Runs the sound system on SDL's dummy driver for a set number of real seconds while one loop
 * keeps firing triggers, moving the camera, removing and restoring an object and stopping,
 * reloading and restarting parts of the engine. Each action fires on its own step period, so many
 * of them come together on some steps: step 0 runs every action whose period test is "% n == 0".
 * The only assertion on the mix itself is that some channel was in use at some step.
 */
#include "sound/sound_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "sound/sample_cache.h"
#include "sound/sound_library_3d.h"
#include "sound_system_fixture.h"

// The audio thread of SDL's dummy driver mixes looping, re-triggering and
// group sounds while the main thread does everything it may do to the
// engine. Run under ThreadSanitizer by tools/checks/tsan.sh, for the seconds
// that KORVEX_SOUND_STRESS_SECONDS gives (1 by default).

namespace {

class SoundSystemThreadsTest : public SoundSystemTest
{
protected:
    // The base SetUp has to run first, since it sets the test clock and the preferences that this
    // SetUp then overrides.
    void SetUp() override
    {
        SoundSystemTest::SetUp();
        // Real time: the audio thread mixes at the device's own pace.
        SetSoundClock(nullptr);
        m_preferences.SetInt("SoundMixFreq", 22050);
        m_preferences.SetInt("SoundBufferSize", 256);
        m_preferences.SetInt("SoundChannels", 16);
        // By the fixture's own split, 16 channels with 4 for music leave 12 for effects.
        m_preferences.SetInt("SoundMusicChannels", 4);
    }
};

// The events cover a plain loop, one with envelope, random loop delay and an effect, a sample
// group through "pair", a monophonic music event and sounds that follow objects.
const std::string STRESS_SOUNDS =
    ObjectBlock("Bunker", EventBlock("Hum", "\t\tSOUNDNAME noise_mono\n\t\tPOSITIONTYPE 0\n\t\tLOOPTYPE 1\n") +
                              EventBlock("Pulse", "\t\tSOUNDNAME noise_mono\n\t\tPOSITIONTYPE 5\n\t\tLOOPTYPE 2\n"
                                                  "\t\tSUSTAIN PARAMETER TypeFixedValue 0.1 UpdateConstantly\n"
                                                  "\t\tRELEASE PARAMETER TypeFixedValue 0.1 UpdateConstantly\n"
                                                  "\t\tLOOPDELAY PARAMETER TypeRangedRandom 0 0.05 0 "
                                                  "UpdateOncePerLoop\n"
                                                  "\t\tEFFECT Switch\n\t\t\tdepth PARAMETER TypeFixedValue 40 "
                                                  "UpdateConstantly\n\t\tEND\n") +
                              EventBlock("Drip", "\t\tSOUNDNAME pair\n\t\tSOURCETYPE 1\n\t\tPOSITIONTYPE 1\n"
                                                 "\t\tLOOPTYPE 1\n")) +
    ObjectBlock("Music", EventBlock("StartMusic", "\t\tSOUNDNAME chord_stereo\n\t\tPOSITIONTYPE 4\n"
                                                  "\t\tINSTANCETYPE 1\n\t\tLOOPTYPE 1\n")) +
    ObjectBlock("Object_sub", EventBlock("SonarPing", "\t\tSOUNDNAME tone440_mono\n\t\tPOSITIONTYPE 2\n"
                                                      "\t\tINSTANCETYPE 2\n\t\tLOOPTYPE 1\n") +
                                  EventBlock("Click", "\t\tSOUNDNAME noise_mono\n\t\tPOSITIONTYPE 2\n")) +
    "SAMPLEGROUP pair\n\tSAMPLE noise_mono\n\tSAMPLE tone440_mono\nEND\n";

double StressSeconds()
{
    const char *text = getenv("KORVEX_SOUND_STRESS_SECONDS");
    // A missing, zero, negative or unreadable value falls back to one second; "abc" gives atof
    // 0.0, so 1.0.
    const double seconds = text ? atof(text) : 1.0;
    return seconds > 0.0 ? seconds : 1.0;
}

} // namespace

TEST_F(SoundSystemThreadsTest, MixingWhileTheMainThreadChangesEverything)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    WriteWholeFile(m_dir.File("data/sounds.txt"), STRESS_SOUNDS);
    WriteWholeFile(m_dir.File("data/effects.txt"), TEST_EFFECTS);
    m_system = new SoundSystem();
    g_soundSystem = m_system;
    // Initialise is used instead of the fixture's Start, so no DeviceFreeOutput is handed in; the
    // assert ends the test if no channels were set up.
    m_system->Initialise(&m_game);
    ASSERT_TRUE(m_system->m_channels);
    // Objects sit at x = 10, 20, 30 and 40; object 4 is the one the loop removes and restores.
    for (int id = 1; id <= 4; ++id) m_game.m_objects[id] = Vector3f((float)(id * 10), 0.0f, 0.0f);

    const auto start = std::chrono::steady_clock::now();
    const double seconds = StressSeconds();
    int maxPlaying = 0;
    for (int step = 0;; ++step) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed >= seconds) break;

        m_system->TriggerEvent("Bunker", "Hum");
        m_system->TriggerEvent("Bunker", "Pulse");
        m_system->TriggerEvent("Bunker", "Drip", Vector3f(5.0f, 5.0f, 0.0f));
        // The id cycles through 1 to 4, so every fourth step targets object 4, which may be absent
        // then.
        m_system->TriggerEvent(SoundObjectId(1 + step % 4), "SonarPing");
        m_system->TriggerEvent(SoundObjectId(1 + step % 4), "Click");
        if (step % 3 == 0) m_system->TriggerEvent("Music", "StartMusic");
        m_game.m_camera = Vector3f((float)(step % 50), 0.0f, 100.0f);
        // An object comes and goes.
        if (step % 7 == 0) m_game.m_objects.erase(4);
        // Object 4 is absent on steps where step % 7 is 0 to 2 and present where it is 3 to 6.
        if (step % 7 == 3) m_game.m_objects[4] = Vector3f(40.0f, 0.0f, 0.0f);

        m_system->Advance();
        // Read after Advance, once this step's triggers have had their chance at a channel.
        maxPlaying = std::max(maxPlaying, m_system->NumChannelsUsed());

        if (step % 50 == 0) m_system->StopAllSounds(SoundObjectId(), "Bunker Hum");
        if (step % 190 == 0) m_system->StopAllSounds(SoundObjectId(), nullptr);
        // Only sounds of object 2 stop, unlike the default id used just above.
        if (step % 130 == 0) m_system->StopAllSounds(SoundObjectId(2), nullptr);
        if (step % 70 == 0) g_sampleCache->Clear();
        if (step % 230 == 115) {
            // A change of mods: the sound data is read again.
            m_system->EnableCallback(false);
            m_system->m_blueprints.ClearBlueprints();
            m_system->m_blueprints.LoadEffects();
            m_system->m_blueprints.LoadBlueprints();
            g_sampleCache->Clear();
            m_system->PropagateBlueprints(true);
            m_system->EnableCallback(true);
        }
        if (step % 29 == 0) m_system->PropagateBlueprints(false);
        if (step % 310 == 0) m_system->RemoveAllDspEffects();
        // The first library restart comes at step 200, then every 370 steps.
        if (step % 370 == 200) m_system->StartLibrary();
        if (step % 110 == 0) {
            m_system->EnableCallback(false);
            m_system->EnableCallback(true);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Sounds did play: the mix had something to read all along.
    EXPECT_GT(maxPlaying, 0);
    // Set to null so that TearDown's delete does nothing.
    delete m_system;
    m_system = nullptr;
}
