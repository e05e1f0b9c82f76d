#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/korvex_sound_interface.h"
#include "filesys/file_system.h"
#include "misc/preferences.h"
#include "sound/sample_cache.h"
#include "sound/sound_blueprint_manager.h"
#include "sound/sound_instance.h"
#include "sound/sound_stream_decoder.h"
#include "sound/sound_system.h"
#include "source/world/world_harness.h"
#include "world/world_object.h"

// The built sounds.dat, read with the game's own loaders: every event the
// game triggers has a blueprint, every sample decodes, and the sounds play
// at the levels their blueprints give.

namespace {

std::string BuiltArchive(const char *name)
{
    return std::string(KORVEX_BINARY_DIR) + "/" + name;
}

// The sound data as the game sees it, with the sound interface in place for
// the linked parameters.
class ShippedSoundsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_h.reset(new WorldHarness());
        g_fileSystem->LoadArchive(BuiltArchive("sounds.dat").c_str());
        SetSoundSystemInterface(&m_game);
    }

    void TearDown() override
    {
        SetSoundSystemInterface(nullptr);
        m_h.reset();
    }

    std::unique_ptr<WorldHarness> m_h;
    KorvexSoundInterface m_game;
};

std::vector<const SoundEventBlueprint *> Blueprints(SoundBlueprintManager &manager, const char *type,
                                                    const char *event)
{
    std::vector<const SoundEventBlueprint *> found;
    LList<SoundEventBlueprint *> *events = manager.FindEvents(type);
    for (int i = 0; events && i < events->Size(); ++i) {
        if (strcasecmp(events->GetData(i)->m_eventName, event) == 0) found.push_back(events->GetData(i));
    }
    return found;
}

// The samples a blueprint may play.
std::vector<std::string> SamplesOf(SoundBlueprintManager &manager, const SoundInstance *blueprint)
{
    if (blueprint->m_sourceType == SoundInstance::Sample) return {blueprint->m_soundName};
    std::vector<std::string> samples;
    const SampleGroup *group = manager.GetSampleGroup(blueprint->m_soundName);
    for (int i = 0; group && i < group->m_samples.Size(); ++i) samples.push_back(group->m_samples.GetData(i));
    return samples;
}

} // namespace

// Every event the game triggers (the interface lists them) has a blueprint
// placed as its trigger needs: interface and ambience sounds in 2-D, music
// on the music channels and monophonic, object sounds where their object
// is; a detonation and a depth charge stay where they went off, as their
// objects are gone at once.
TEST_F(ShippedSoundsTest, EveryTriggeredEventHasABlueprint)
{
    SoundBlueprintManager manager;
    manager.LoadEffects();
    manager.LoadBlueprints();

    LList<const char *> types;
    m_game.ListObjectTypes(&types);
    int events = 0;
    for (int t = 0; t < types.Size(); ++t) {
        const char *type = types.GetData(t);
        LList<const char *> names;
        m_game.ListObjectEvents(&names, type);
        for (int e = 0; e < names.Size(); ++e) {
            const char *event = names.GetData(e);
            SCOPED_TRACE(std::string(type) + " " + event);
            ++events;
            const std::vector<const SoundEventBlueprint *> found = Blueprints(manager, type, event);
            ASSERT_FALSE(found.empty());
            for (const SoundEventBlueprint *blueprint : found) {
                const SoundInstance *sound = blueprint->m_instance;
                EXPECT_EQ(strstr(sound->m_soundName, "???"), nullptr);
                EXPECT_FALSE(SamplesOf(manager, sound).empty());
                const bool attachedToObject = strcasecmp(event, "SonarPing") == 0;
                const bool leftBehind = strcasecmp(event, "Detonate") == 0 || strcasecmp(event, "DepthCharge") == 0;
                int expected = SoundInstance::Type2D;
                if (strcasecmp(type, "Music") == 0) expected = SoundInstance::TypeMusic;
                else if (attachedToObject) expected = SoundInstance::Type3DAttachedToObject;
                else if (leftBehind) expected = SoundInstance::Type3DStationary;
                EXPECT_EQ(sound->m_positionType, expected);
                if (expected == SoundInstance::TypeMusic) {
                    EXPECT_NE(sound->m_instanceType, SoundInstance::Polyphonic);
                    EXPECT_EQ(sound->m_loopType, SoundInstance::Loop);
                }
            }
        }
    }
    // The events of the interface, the ambience, the music, the sonar pings of
    // submarine and carrier, the depth charge and the detonation.
    EXPECT_EQ(events, 14 + 1 + 1 + 2 + 1 + 1);
}

// Every sample the blueprints name is in the archive and decodes whole:
// effects in mono, music in stereo; no sample lies there unused; and the
// blueprints are not in main.dat.
TEST_F(ShippedSoundsTest, EverySampleDecodes)
{
    SoundBlueprintManager manager;
    manager.LoadEffects();
    manager.LoadBlueprints();
    SampleCache cache;

    int checked = 0;
    for (int t = 0; t < manager.NumObjectTypes(); ++t) {
        const char *type = manager.GetObjectType(t);
        LList<SoundEventBlueprint *> *events = manager.FindEvents(type);
        for (int e = 0; e < events->Size(); ++e) {
            const SoundInstance *sound = events->GetData(e)->m_instance;
            const bool music = sound->m_positionType == SoundInstance::TypeMusic;
            for (const std::string &name : SamplesOf(manager, sound)) {
                SCOPED_TRACE(name);
                SampleCursor *cursor = cache.Acquire(name.c_str());
                const SoundStreamDecoder *sample = cursor->m_sample;
                ASSERT_TRUE(sample);
                EXPECT_EQ(sample->Result(), SoundDecodeOk);
                EXPECT_EQ(sample->m_channels, music ? 2 : 1);
                std::vector<signed short> all(sample->OutputSamples(music));
                EXPECT_EQ(cursor->Read(all.data(), (int)all.size(), music), (int)all.size());
                EXPECT_EQ(sample->Result(), SoundDecodeOk);
                int peak = 0;
                for (signed short s : all) peak = std::max(peak, std::abs((int)s));
                // Loud enough to hear, with headroom below full scale.
                EXPECT_GT(peak, 8000);
                EXPECT_LT(peak, 30000);
                delete cursor;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0);

    LList<char *> *files = g_fileSystem->ListFiles("data/sounds/", "*.ogg", false);
    ASSERT_TRUE(files);
    EXPECT_GT(files->Size(), 0);
    for (int i = 0; i < files->Size(); ++i) {
        char name[SOUND_NAME_SIZE];
        NormaliseSoundName(name, files->GetData(i));
        EXPECT_TRUE(manager.IsSampleUsed(name)) << name;
    }
    files->EmptyAndDeleteArray();
    delete files;

    FileSystem mainOnly;
    mainOnly.LoadArchive(BuiltArchive("main.dat").c_str());
    for (const char *file : {"data/sounds.txt", "data/effects.txt", "data/sounds/sonar.ogg"}) {
        TextReader *reader = mainOnly.OpenTextReader(file);
        EXPECT_TRUE(!reader || !reader->IsOpen()) << file;
        delete reader;
    }
}

// The effects: fifteen blocks, of which the mixer makes 9 to 13, with ranges
// its effects take and the square-wave switch the only whole number.
TEST_F(ShippedSoundsTest, TheEffectsFitTheMixer)
{
    SoundBlueprintManager manager;
    manager.LoadEffects();
    ASSERT_EQ(manager.m_dspBlueprints.NumUsed(), 15);
    const char *const mixed[] = {"ResLowPass", "BitCrusher", "Gargle", "Echo", "Reverb"};
    for (int type = 9; type <= 13; ++type) EXPECT_STREQ(manager.GetDspBlueprint(type)->m_name, mixed[type - 9]);
    for (int type = 0; type < 15; ++type) {
        DspBlueprint *effect = manager.GetDspBlueprint(type);
        ASSERT_TRUE(effect);
        for (int p = 0; p < effect->NumParameters(); ++p) {
            float minimum, maximum, defaultValue;
            int dataType;
            const DspBlueprintParameter *parameter = effect->GetParameter(p, &minimum, &maximum, &defaultValue, &dataType);
            SCOPED_TRACE(std::string(effect->m_name) + " " + parameter->m_name);
            EXPECT_LE(minimum, defaultValue);
            EXPECT_LE(defaultValue, maximum);
            EXPECT_EQ(dataType == 1, type == 11 && strcmp(parameter->m_name, "SquareWave") == 0);
        }
    }
    // The echo line holds three seconds; bit depths stop at 16; the low-pass
    // control maps 20000 to about 20 kHz.
    EXPECT_EQ(manager.GetDspBlueprint(12)->GetParameter(1, nullptr, nullptr, nullptr, nullptr)->m_max, 3000.0f);
    EXPECT_EQ(manager.GetDspBlueprint(10)->GetParameter(0, nullptr, nullptr, nullptr, nullptr)->m_max, 16.0f);
    EXPECT_NEAR(exp(manager.GetDspBlueprint(9)->GetParameter(0, nullptr, nullptr, nullptr, nullptr)->m_max / 3850.0 + 4.7),
                20000.0, 1000.0);
}

// The shipped blueprints are in the form the sound editor writes: saving
// them gives the file again, after its opening comment.
TEST_F(ShippedSoundsTest, TheBlueprintsAreInTheEditorsForm)
{
    SoundBlueprintManager manager;
    manager.LoadEffects();
    manager.LoadBlueprints();
    manager.SaveBlueprints("saved.txt");
    std::string shipped = ReadWholeFile(std::string(KORVEX_SOURCE_DIR) + "/data/sounds.txt");
    shipped = shipped.substr(shipped.find("# ===="));
    EXPECT_EQ(ReadWholeFile("saved.txt"), shipped);
}

namespace {

const int SCENE_RATE = 44100;
const int SCENE_BUFFER = 1024;

std::vector<signed short> ReadRawFrames(const std::string &path)
{
    const std::string bytes = ReadWholeFile(path);
    std::vector<signed short> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = (signed short)(uint16_t)((unsigned char)bytes[2 * i] | ((unsigned char)bytes[2 * i + 1] << 8));
    }
    return samples;
}

// The disk device plays in real time; on a busy machine it may lag, so the
// scene waits for the frames it needs.
void WaitForFrames(const std::string &path, size_t frames)
{
    for (int waited = 0; waited < 10000; waited += 20) {
        struct stat info;
        if (stat(path.c_str(), &info) == 0 && (size_t)info.st_size >= 4 * frames) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The loudest sample of the decoded sound that a stretch of the mix plays,
// frame by frame as the mixer steps through it: each buffer fetches its own
// count of samples and reads them at the channel's rate; the sound's first
// buffer glides in from silence.
double PlayedPeak(const std::vector<signed short> &decoded, unsigned int frequency, int from, int to)
{
    const float r = (float)SCENE_BUFFER / (float)SCENE_RATE;
    const float x = frequency * r;
    const int fetched = (int)(frequency < (unsigned int)SCENE_RATE ? ceilf(x + 0.5f) : ceilf(x - 0.5f));
    const float h = (float)frequency / (float)SCENE_RATE;
    double peak = 0.0;
    for (int k = from; k < to; ++k) {
        const int piece = k / SCENE_BUFFER;
        const int j = k % SCENE_BUFFER;
        const size_t index = (size_t)piece * fetched + (size_t)std::min((int)(j * h), fetched - 1);
        if (index >= decoded.size()) break;
        const double glide = piece == 0 ? (double)j / SCENE_BUFFER : 1.0;
        peak = std::max(peak, std::abs((double)decoded[index]) * glide);
    }
    return peak;
}

} // namespace

// Each sound alone through the whole engine to the disk device, the camera
// at 0, 0 above the map: a click, a nuke detonating 30 degrees east and the
// bunker's hum each sound at the level that their VOLUME (through the
// mixer's gain curve), their place and the decoded sample give, within
// 1 dB; the detonation is louder on the right.
TEST_F(ShippedSoundsTest, EachSoundPlaysAtItsLevel)
{
    struct Case
    {
        const char *what;
        const char *objectType;     // null: the nuke by its id
        const char *event;
        double seconds;             // played
        double measureFrom;         // after its start, past any attack
        bool east;
    };
    const Case cases[] = {
        {"click", "Interface", "SelectObject", 0.5, 0.0, false},
        {"detonation", nullptr, "Detonate", 1.0, 0.0, true},
        {"ambience", "Bunker", "StartAmbience", 3.2, 2.2, false},
    };

    PreferenceStore preferences;
    g_preferences = &preferences;
    preferences.SetInt("Sound", 1);
    preferences.SetInt("SoundMixFreq", SCENE_RATE);
    preferences.SetInt("SoundBufferSize", SCENE_BUFFER);
    m_h->m_app.m_gameRunning = true;
    WorldObject *nuke = new WorldObject();
    nuke->SetType(TypeNuke);
    nuke->SetPosition(Fixed(30), Fixed(0));
    const int nukeId = m_h->m_world->AddWorldObject(nuke);

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = m_h->m_dir.File(std::string(c.what) + ".raw");
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv file("SDL_DISKAUDIOFILE", path.c_str());
        SoundSystem *system = new SoundSystem();
        g_soundSystem = system;
        system->Initialise(&m_game);
        ASSERT_TRUE(system->m_channels);
        // The listener is in place, and mixes have run, before the sound.
        for (int i = 0; i < 10; ++i) {
            system->Advance();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (c.objectType) system->TriggerEvent(c.objectType, c.event);
        else system->TriggerEvent(SoundObjectId(nukeId), c.event);
        ASSERT_EQ(system->NumInstances(), 1);

        std::string sample;
        unsigned int frequency = 0;
        float volume = 0.0f;
        Vector3f position;
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < c.seconds + 0.3) {
            system->Advance();
            SoundInstance *sound = system->GetChannelInstance(0);
            if (sound && sample.empty()) {
                sample = sound->m_sampleName;
                frequency = (unsigned int)(sound->m_frequency.GetOutput() * sound->m_cursor->m_sample->m_frequency);
                volume = sound->m_volume.GetOutput();
                position = sound->m_position;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(sample.empty());
        WaitForFrames(path, (size_t)((c.seconds + 0.6) * SCENE_RATE));
        delete system;
        g_soundSystem = nullptr;

        std::vector<signed short> decoded;
        {
            SampleCursor *cursor = g_sampleCache->Acquire(sample.c_str());
            decoded.resize(cursor->m_sample->OutputSamples(false));
            cursor->Read(decoded.data(), (int)decoded.size(), false);
            delete cursor;
        }

        const std::vector<signed short> frames = ReadRawFrames(path);
        size_t first = 0;
        while (2 * first + 1 < frames.size() && frames[2 * first] == 0 && frames[2 * first + 1] == 0) ++first;
        ASSERT_LT(2 * first + 1, frames.size()) << "silent";
        const size_t begin = first / SCENE_BUFFER * SCENE_BUFFER;
        const int from = (int)(c.measureFrom * SCENE_RATE);
        const int to = (int)(c.seconds * SCENE_RATE);
        ASSERT_LE(2 * (begin + to), frames.size());
        int left = 0, right = 0;
        for (int k = from; k < to; ++k) {
            left = std::max(left, std::abs((int)frames[2 * (begin + k)]));
            right = std::max(right, std::abs((int)frames[2 * (begin + k) + 1]));
        }

        // The gain curve at master volume 255, then the placement: 2-D sounds
        // sit in the middle, the detonation to the right of the listener,
        // which hangs 100 above the camera's centre.
        const double gain = exp(-(5.0 - 0.5 * volume));
        double leftShare = 0.5, rightShare = 0.5;
        if (c.east) {
            EXPECT_EQ(position.x, 30.0f);
            const double distance = sqrt(30.0 * 30.0 + 100.0 * 100.0);
            rightShare = (30.0 / distance + 1.0) * 0.5;
            leftShare = 1.0 - rightShare;
        }
        const double peak = PlayedPeak(decoded, frequency, from, to);
        const double oneDb = pow(10.0, 1.0 / 20.0);
        for (const auto &side : {std::make_pair(left, leftShare), std::make_pair(right, rightShare)}) {
            const double expected = peak * gain * side.second;
            EXPECT_GT(side.first, 0);
            EXPECT_LE(side.first, expected * oneDb) << "expected " << expected;
            EXPECT_GE(side.first, expected / oneDb) << "expected " << expected;
        }
        if (c.east) EXPECT_GT(right, left * 1.5);
        else EXPECT_EQ(left, right);
    }
    delete g_sampleCache;
    g_sampleCache = nullptr;
    g_preferences = nullptr;
}
