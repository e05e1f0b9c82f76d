#ifndef _included_sound_system_fixture_h
#define _included_sound_system_fixture_h

// A sound system on an output without a device, with the real software
// mixer, a clock the test steps by hand and a game interface of the test's
// own. The blueprint files are written per test into a data folder of their
// own; samples come from the generator's fixtures. The test pulls a
// channel's samples through the system's mixer callback as the audio thread
// would, so every step can be checked between two pulls.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "filesys/disk_files.h"
#include "filesys/file_system.h"
#include "misc/preferences.h"
#include "sound/sample_cache.h"
#include "sound/sound_clock.h"
#include "sound/sound_library_2d.h"
#include "sound/sound_library_3d.h"
#include "sound/sound_system.h"
#include "sound/sound_system_interface.h"
#include "sound_test_support.h"
#include "test_support.h"

class DeviceFreeOutput : public SoundLibrary2d
{
public:
    void SetMixCallback(SoundMixCallback callback, void *context) override
    {
        m_lock.Lock();
        m_callback = callback;
        m_context = context;
        m_lock.Unlock();
    }
    void PumpCapture() override {}
    void BeginCapture(const char *) override {}
    void EndCapture() override {}
    int BufferFrames() override { return 1024; }
    int SampleRate() override { return 22050; }

    SoundMixCallback m_callback = nullptr;
    void *m_context = nullptr;
};

// The world as the sound engine asks about it: objects by id with a
// position, and the camera.
class TestSoundInterface : public SoundSystemInterface
{
public:
    bool GetCameraPosition(Vector3f &position, Vector3f &front, Vector3f &up, Vector3f &velocity) override
    {
        position = m_camera;
        front = Vector3f(0.0f, 0.0f, 1.0f);
        up = Vector3f(0.0f, -1.0f, 0.0f);
        velocity = Vector3f(0.0f, 0.0f, 0.0f);
        return true;
    }
    bool DoesObjectExist(SoundObjectId id) override { return m_objects.count(id.m_id) != 0; }
    const char *GetObjectType(SoundObjectId id) override
    {
        return DoesObjectExist(id) ? m_objectType.c_str() : nullptr;
    }
    bool GetObjectPosition(SoundObjectId id, Vector3f &position, Vector3f &velocity) override
    {
        if (!DoesObjectExist(id)) return false;
        position = m_objects[id.m_id];
        velocity = Vector3f(0.0f, 0.0f, 0.0f);
        return true;
    }

    Vector3f m_camera;
    std::map<int, Vector3f> m_objects;
    std::string m_objectType = "Object_sub";
};

inline double &TestSoundNow()
{
    static double s_now = 1000.0;
    return s_now;
}

inline double TestSoundClock()
{
    return TestSoundNow();
}

// Two effects, so that the blueprints can name some; most tests need none.
inline const char *const TEST_EFFECTS =
    "EFFECT Quiet\n"
    "\tlevel 0 100 50 0\n"
    "END\n"
    "EFFECT Switch\n"
    "\tdepth 0 100 50 0\n"
    "\ton 0 1 0 1\n"
    "END\n";

class SoundSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestSoundNow() = 1000.0;
        SetSoundClock(TestSoundClock);
        g_preferences = &m_preferences;
        m_preferences.SetInt("SoundChannels", 8);
        m_preferences.SetInt("SoundMusicChannels", 2);
        MakeDirs((m_dir.Path() + "/data/sounds").c_str());
        m_fileSystem.AddSearchPrefix((m_dir.Path() + "/").c_str());
        m_fileSystem.AddSearchPrefix(SoundFixtureRoot().c_str());
        g_fileSystem = &m_fileSystem;
        g_sampleCache = new SampleCache();
        SetSoundSystemInterface(&m_game);
    }

    void TearDown() override
    {
        delete m_system;
        m_system = nullptr;
        delete g_sampleCache;
        g_sampleCache = nullptr;
        SetSoundSystemInterface(nullptr);
        g_fileSystem = nullptr;
        g_preferences = nullptr;
        SetSoundClock(nullptr);
    }

    // A system on the blueprints given (an "OBJECT" and "SAMPLEGROUP" text),
    // started on an output without a device, in place of any earlier one.
    void Start(const std::string &sounds, const std::string &effects = TEST_EFFECTS)
    {
        delete m_system;
        WriteWholeFile(m_dir.File("data/sounds.txt"), sounds);
        WriteWholeFile(m_dir.File("data/effects.txt"), effects);
        m_system = new SoundSystem();
        g_soundSystem = m_system;
        m_system->m_blueprints.LoadEffects();
        m_system->m_blueprints.LoadBlueprints();
        m_system->StartLibrary(new DeviceFreeOutput());
    }

    // One channel update: the clock moves on by an update's length first.
    void Update(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            TestSoundNow() += 0.05;
            m_system->Advance();
        }
    }

    // What the audio thread does for a channel in one mix.
    std::vector<signed short> Pull(int channel, unsigned int count, bool *supplied = nullptr)
    {
        std::vector<signed short> samples(count, 12345);
        int tail = -1;
        const bool result = SoundSystem::MixerCallback(channel, samples.data(), count, &tail);
        if (supplied) *supplied = result;
        return samples;
    }

    // Interleaved stereo frames as the device asks the mixer for them.
    std::vector<signed short> Mix(unsigned int frames)
    {
        DeviceFreeOutput *output = static_cast<DeviceFreeOutput *>(g_soundLibrary2d);
        std::vector<signed short> out(2 * frames);
        output->Lock().Lock();
        if (output->m_callback) output->m_callback(output->m_context, out.data(), frames);
        output->Lock().Unlock();
        return out;
    }

    // The instances of the registry, in slot order.
    std::vector<SoundInstance *> Instances()
    {
        std::vector<SoundInstance *> out;
        for (int i = 0; i < m_system->m_instances.Size(); ++i) {
            if (m_system->m_instances.ValidIndex(i)) out.push_back(m_system->m_instances.GetData(i));
        }
        return out;
    }

    int PlayingCount()
    {
        int count = 0;
        for (SoundInstance *instance : Instances()) count += instance->IsPlaying() ? 1 : 0;
        return count;
    }

    SoundInstance *FindByEvent(const char *fullEventName)
    {
        for (SoundInstance *instance : Instances()) {
            if (instance->m_eventName && strcmp(instance->m_eventName, fullEventName) == 0) return instance;
        }
        return nullptr;
    }

    SoundInstance *OnlyInstance()
    {
        const std::vector<SoundInstance *> all = Instances();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? nullptr : all[0];
    }

    PreferenceStore m_preferences;
    TempDir m_dir;
    FileSystem m_fileSystem;
    TestSoundInterface m_game;
    SoundSystem *m_system = nullptr;
};

// One event block of "data/sounds.txt".
inline std::string EventBlock(const std::string &event, const std::string &lines)
{
    return "\tEVENT " + event + "\n" + lines + "\tEND\n";
}

inline std::string ObjectBlock(const std::string &objectType, const std::string &events)
{
    return "OBJECT " + objectType + "\n" + events + "END\n";
}

#endif
