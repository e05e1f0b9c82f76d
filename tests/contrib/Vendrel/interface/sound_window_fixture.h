#ifndef _included_sound_window_fixture_h
#define _included_sound_window_fixture_h

// The sound windows over a running sound system: the interface without a
// display, the English phrases, a preferences file in a folder of the
// test's own, and a sound system on SDL's dummy audio driver (its audio
// thread mixes while the test runs) with blueprints written per test and
// the generator's samples.

#include <memory>
#include <string>

#include "../lib/sound/sound_system_fixture.h"
#include "english_text_fixture.h"
#include "interface_fixture.h"
#include "math/random_number.h"

class SoundWindowTest : public InterfaceTest
{
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        m_driver.reset(new ScopedEnv("SDL_AUDIODRIVER", "dummy"));
        m_chdir.reset(new ScopedChdir(KORVEX_SOURCE_DIR));
        StartEnglishText(m_home.File("preferences.txt"));
        g_preferences->SetInt("SoundChannels", 8);
        g_preferences->SetInt("SoundMusicChannels", 2);
        g_preferences->SetInt("SoundMemoryUsage", 1);
        MakeDirs(m_data.File("data").c_str());
        g_fileSystem->AddSearchPrefix((m_data.Path() + "/").c_str());
        g_fileSystem->AddSearchPrefix(SoundFixtureRoot().c_str());
        g_sampleCache = new SampleCache();
        SetSoundSystemInterface(&m_game);
        TestSoundNow() = 1000.0;
        SetSoundClock(TestSoundClock);
    }

    void TearDown() override
    {
        delete m_system;
        m_system = nullptr;
        delete g_sampleCache;
        g_sampleCache = nullptr;
        SetSoundClock(nullptr);
        SetSoundSystemInterface(nullptr);
        StopEnglishText();
        m_chdir.reset();
        m_driver.reset();
        InterfaceTest::TearDown();
    }

    // A sound system on these blueprints; with start, its library runs.
    void StartSound(const std::string &sounds, bool start = true)
    {
        WriteWholeFile(m_data.File("data/sounds.txt"), sounds);
        WriteWholeFile(m_data.File("data/effects.txt"), TEST_EFFECTS);
        m_system = new SoundSystem();
        g_soundSystem = m_system;
        // Group draws repeat from run to run.
        FreeRandomSeed(7);
        m_system->m_blueprints.LoadEffects();
        m_system->m_blueprints.LoadBlueprints();
        if (start) m_system->StartLibrary();
    }

    void Update(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            TestSoundNow() += 0.05;
            m_system->Advance();
        }
    }

    std::vector<SoundInstance *> Instances()
    {
        std::vector<SoundInstance *> out;
        for (int i = 0; i < m_system->m_instances.Size(); ++i) {
            if (m_system->m_instances.ValidIndex(i)) out.push_back(m_system->m_instances.GetData(i));
        }
        return out;
    }

    std::string SavedPreferences()
    {
        return ReadWholeFile(m_home.File("preferences.txt"));
    }

    TempDir m_home;
    TempDir m_data;
    std::unique_ptr<ScopedEnv> m_driver;
    std::unique_ptr<ScopedChdir> m_chdir;
    TestSoundInterface m_game;
    SoundSystem *m_system = nullptr;
};

#endif
