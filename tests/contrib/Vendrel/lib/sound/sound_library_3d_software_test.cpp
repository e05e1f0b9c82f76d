#include "sound/sound_library_3d_software.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "jorrel/input_manager.h"
#include "sound/sound_library_2d.h"
#include "test_support.h"

// The mixer on a fake output: the test asks for frames as the device would
// and feeds every channel samples it can recognise, then reads the exact
// 16-bit frames that come out.

namespace {

const int RATE = 44100;
const int FRAMES = 64;          // the fake output's buffer
const int CHANNELS = 8;
const int MUSIC_CHANNELS = 2;   // channels 6 and 7

class FakeOutput : public SoundLibrary2d
{
public:
    void SetMixCallback(SoundMixCallback callback, void *context) override
    {
        m_callback = callback;
        m_context = context;
    }
    void PumpCapture() override {}
    void BeginCapture(const char *) override {}
    void EndCapture() override {}
    int BufferFrames() override { return FRAMES; }
    int SampleRate() override { return RATE; }

    // Asks for frames as the device does; empty when no mix is installed.
    std::vector<signed short> Request(unsigned int frames)
    {
        std::vector<signed short> out(2 * frames, -1);
        if (m_callback) m_callback(m_context, out.data(), frames);
        return out;
    }

    SoundMixCallback m_callback = nullptr;
    void *m_context = nullptr;
};

// What each channel plays: a constant, or a running count (value k for the
// k-th sample handed out, times a scale), so every output frame shows which
// sample it came from.
struct Feed
{
    bool active = false;
    bool counting = false;
    int value = 0;
    int scale = 1;
    int next = 0;
    std::vector<unsigned int> counts;   // every fetch's sample count
};

Feed s_feeds[CHANNELS];

bool FeedChannel(int channel, signed short *buffer, unsigned int count, int *tail)
{
    EXPECT_EQ(*tail, -1);
    Feed &feed = s_feeds[channel];
    feed.counts.push_back(count);
    if (!feed.active) {
        SoundLibrary3d::WriteSilence(buffer, count);
        return false;
    }
    for (unsigned int i = 0; i < count; ++i) {
        buffer[i] = (signed short)(feed.counting ? feed.scale * feed.next++ : feed.value);
    }
    return true;
}

class FocusInput : public InputManager
{
public:
    void WaitEvent() override {}
    int EventHandler(unsigned int, const SDL_Event *) override { return -1; }
};

class MixerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (Feed &feed : s_feeds) feed = Feed();
        g_soundLibrary2d = &m_output;
        m_mixer = new SoundLibrary3dSoftware;
        m_mixer->Initialise(RATE, CHANNELS, MUSIC_CHANNELS, false);
        m_mixer->SetMixerCallback(FeedChannel);
        // Listener at the origin facing +z with +y up: its side is +x.
        m_mixer->SetListenerPosition(Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0),
                                     Vector3f(0, 0, 0));
    }

    void TearDown() override
    {
        delete m_mixer;
        m_mixer = nullptr;
        g_soundLibrary2d = nullptr;
        g_inputManager = nullptr;
    }

    // A fresh mixer for the next case of a table.
    void Restart()
    {
        TearDown();
        SetUp();
    }

    // A positional channel at full volume and the mix rate, playing value.
    void Play(int channel, int value, const Vector3f &position, int mode = 0)
    {
        s_feeds[channel].active = true;
        s_feeds[channel].value = value;
        m_mixer->SetChannelVolume(channel, 10.0f);
        m_mixer->SetChannelFrequency(channel, RATE);
        m_mixer->SetChannel3DMode(channel, mode);
        m_mixer->SetChannelPosition(channel, position, Vector3f(0, 0, 0));
    }

    // The first buffer of a fresh channel ramps up from silence; this mixes
    // it away so the next one shows the steady gains.
    std::vector<signed short> SteadyBuffer()
    {
        m_output.Request(FRAMES);
        return m_output.Request(FRAMES);
    }

    FakeOutput m_output;
    SoundLibrary3dSoftware *m_mixer = nullptr;
};

} // namespace

TEST_F(MixerTest, PlacesPositionalSoundsAlongTheListenersSide)
{
    struct Case
    {
        const char *what;
        Vector3f listener;
        Vector3f position;
        int mode;
        float minDistance;
        int left, right;
    };
    const Case cases[] = {
        {"along the side", {0, 0, 0}, {0.05f, 0, 0}, 0, 0.1f, 0, 1000},
        {"against the side", {0, 0, 0}, {-0.05f, 0, 0}, 0, 0.1f, 1000, 0},
        {"across the side", {0, 0, 0}, {0, 0, 0.05f}, 0, 0.1f, 500, 500},
        {"twice the minimum distance", {0, 0, 0}, {0, 0, 0.2f}, 0, 0.1f, 250, 250},
        {"relative to a moved listener", {50, 0, 0}, {50.05f, 0, 0}, 0, 0.1f, 0, 1000},
        {"at the listener", {50, 0, 0}, {50, 0, 0}, 0, 0.1f, 500, 500},
        // Mode 1 sits relative to the listener: an interface sound at the
        // origin stays centred and unattenuated wherever the camera is.
        {"mode 1 at the origin", {50, 20, 0}, {0, 0, 0}, 1, 0.1f, 500, 500},
        {"mode 1 to the side", {50, 20, 0}, {0.05f, 0, 0}, 1, 0.1f, 0, 1000},
    };
    for (const Case &c : cases) {
        Restart();
        m_mixer->SetListenerPosition(c.listener, Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(0, 0, 0));
        Play(0, 1000, c.position, c.mode);
        m_mixer->SetChannelMinDistance(0, c.minDistance);
        const std::vector<signed short> out = SteadyBuffer();
        EXPECT_EQ(out[0], c.left) << c.what;
        EXPECT_EQ(out[1], c.right) << c.what;
        EXPECT_EQ(out[2 * FRAMES - 2], c.left) << c.what;
        EXPECT_EQ(out[2 * FRAMES - 1], c.right) << c.what;
    }
}

TEST_F(MixerTest, ScalesALoudSumDownToItsPeakOnly)
{
    // Six positional channels at full scale, centred: each side sums to
    // 6 x 16383.5, far above 32766.
    for (int i = 0; i < CHANNELS - MUSIC_CHANNELS; ++i) Play(i, 32767, Vector3f(0, 0, 0));
    std::vector<signed short> out = SteadyBuffer();
    for (signed short s : out) ASSERT_EQ(s, 32766);

    // Two channels sum to 16383 a side: at or below the peak nothing scales.
    Restart();
    Play(0, 16383, Vector3f(0, 0, 0));
    Play(1, 16383, Vector3f(0, 0, 0));
    out = SteadyBuffer();
    for (signed short s : out) ASSERT_EQ(s, 16383);
}

TEST_F(MixerTest, RampsFromTheOldGainsOnlyAfterAReset)
{
    Play(0, 1000, Vector3f(0, 0, 0));
    SteadyBuffer();

    // Without a reset a new position takes effect at once.
    m_mixer->SetChannelPosition(0, Vector3f(0.05f, 0, 0), Vector3f(0, 0, 0));
    std::vector<signed short> out = m_output.Request(FRAMES);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 1000);

    // After a reset the next buffer glides from (1, 0) to (0.5, 0.5) over
    // its 64 frames; the one after is steady.
    m_mixer->SetChannelPosition(0, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    m_mixer->ResetChannel(0);
    out = m_output.Request(FRAMES);
    for (int j = 0; j < FRAMES; ++j) {
        const double left = j * (0.5 / FRAMES);
        const double right = 1.0 - j * (0.5 / FRAMES);
        ASSERT_EQ(out[2 * j], (int)(left * 1000)) << j;
        ASSERT_EQ(out[2 * j + 1], (int)(right * 1000)) << j;
    }
    out = m_output.Request(FRAMES);
    EXPECT_EQ(out[0], 500);
    EXPECT_EQ(out[1], 500);
}

TEST_F(MixerTest, FetchesWhatEachChannelRateNeedsAndResamples)
{
    struct Case
    {
        const char *what;
        unsigned int frequency;
        unsigned int fetched;
        int step;   // output frame j plays sample j * step / 2
    };
    const Case cases[] = {
        {"the mix rate", RATE, FRAMES, 2},
        // ceil(64 / 2 + 0.5): each sample plays twice.
        {"half the mix rate", RATE / 2, 33, 1},
        // FREQUENCY 10 would need 640 samples; the channel buffer holds 192,
        // so the channel plays at three times the mix rate.
        {"ten times the mix rate", 10 * RATE, 3 * FRAMES, 6},
    };
    for (const Case &c : cases) {
        Restart();
        Play(0, 0, Vector3f(0, 0, 0));
        s_feeds[0].counting = true;
        s_feeds[0].scale = 2;   // centred, each side gets exactly half
        m_mixer->SetChannelFrequency(0, c.frequency);
        m_output.Request(FRAMES);
        s_feeds[0].next = 0;
        const std::vector<signed short> out = m_output.Request(FRAMES);
        EXPECT_EQ(s_feeds[0].counts.back(), c.fetched) << c.what;
        for (int j = 0; j < FRAMES; ++j) {
            ASSERT_EQ(out[2 * j], j * c.step / 2) << c.what << " frame " << j;
            ASSERT_EQ(out[2 * j + 1], j * c.step / 2) << c.what << " frame " << j;
        }
    }
}

TEST_F(MixerTest, MusicChannelsPlayStereoPairsAtAFixedGain)
{
    struct Case
    {
        unsigned int frequency;
        unsigned int fetched;
        int pairs[4];   // the pair each of the first four frames plays
    };
    const Case cases[] = {
        {RATE, 2 * FRAMES, {0, 1, 2, 3}},
        // Half rate: even-aligned pairs, each twice.
        {RATE / 2, 2 * 33, {0, 1, 1, 2}},
    };
    const int music = CHANNELS - 1;
    for (const Case &c : cases) {
        Restart();
        s_feeds[music].active = true;
        s_feeds[music].counting = true;
        s_feeds[music].scale = 100;
        m_mixer->SetChannelVolume(music, 10.0f);
        m_mixer->SetChannelFrequency(music, c.frequency);
        // A position is ignored on a music channel.
        m_mixer->SetChannelPosition(music, Vector3f(500, 0, 0), Vector3f(0, 0, 0));
        const std::vector<signed short> out = m_output.Request(FRAMES);
        EXPECT_EQ(s_feeds[music].counts.back(), c.fetched);
        for (int j = 0; j < 4; ++j) {
            const int left = 100 * 2 * c.pairs[j];
            EXPECT_EQ(out[2 * j], (int)(0.9f * left)) << c.frequency << " frame " << j;
            EXPECT_EQ(out[2 * j + 1], (int)(0.9f * (left + 100))) << c.frequency << " frame " << j;
        }
    }
}

TEST_F(MixerTest, MixesALongRequestInPiecesOfItsBuffer)
{
    Play(0, 0, Vector3f(0, 0, 0));
    s_feeds[0].counting = true;
    s_feeds[0].scale = 2;
    SteadyBuffer();
    s_feeds[0].next = 0;
    s_feeds[0].counts.clear();
    const std::vector<signed short> out = m_output.Request(3 * FRAMES + 8);
    const std::vector<unsigned int> pieces = {FRAMES, FRAMES, FRAMES, 8};
    EXPECT_EQ(s_feeds[0].counts, pieces);
    for (int j = 0; j < 3 * FRAMES + 8; ++j) ASSERT_EQ(out[2 * j], j) << j;
}

TEST_F(MixerTest, RunsAChannelsEffectsBeforeMixing)
{
    Play(0, 1000, Vector3f(0, 0, 0));
    const int types[2] = {SoundLibrary3d::EffectEcho, SoundLibrary3d::EffectBitCrusher};
    m_mixer->EnableFilters(0, 2, types);
    const float depth[3] = {8.0f, 0.0f, 0.0f};
    m_mixer->UpdateFilter(0, SoundLibrary3d::EffectBitCrusher, depth);
    const float dry[3] = {0.0f, 100.0f, 0.0f};
    m_mixer->UpdateFilter(0, SoundLibrary3d::EffectEcho, dry);
    // A type without an effect object ignores its parameters.
    m_mixer->UpdateFilter(0, 3, depth);
    std::vector<signed short> out = SteadyBuffer();
    EXPECT_EQ(out[0], 384);   // 1000 crushed to 768, then halved by the pan

    m_mixer->DisableFilters(0);
    out = m_output.Request(FRAMES);
    EXPECT_EQ(out[0], 500);
}

TEST_F(MixerTest, MutesWhileTheWindowLacksFocus)
{
    FocusInput input;
    g_inputManager = &input;
    Play(0, 20000, Vector3f(0, 0, 0));
    EXPECT_EQ(SteadyBuffer()[0], 10000);

    input.m_windowHasFocus = false;
    m_mixer->Advance();
    EXPECT_EQ(m_mixer->GetMasterVolume(), 0);
    // Every gain is at most e^-8.16 of full scale.
    EXPECT_EQ(m_output.Request(FRAMES)[0], (int)(10000 * expf(-8.16f)));

    // A volume set meanwhile is the one that comes back.
    m_mixer->SetMasterVolume(100);
    m_mixer->Advance();
    EXPECT_EQ(m_mixer->GetMasterVolume(), 0);
    input.m_windowHasFocus = true;
    m_mixer->Advance();
    EXPECT_EQ(m_mixer->GetMasterVolume(), 100);
    m_mixer->SetMasterVolume(255);
    EXPECT_EQ(m_output.Request(FRAMES)[0], 10000);
}

TEST_F(MixerTest, KeepsAtMostHalfTheChannelsForMusic)
{
    delete m_mixer;
    {
        LogCapture log;
        m_mixer = new SoundLibrary3dSoftware;
        m_mixer->Initialise(RATE, 8, 12, false);
        EXPECT_EQ(m_mixer->GetNumChannels(), 8);
        EXPECT_EQ(m_mixer->GetNumMusicChannels(), 4);
        EXPECT_NE(log.Text().find("SoundMusicChannels 12 held to 4"), std::string::npos);
    }
    delete m_mixer;
    m_mixer = new SoundLibrary3dSoftware;
    m_mixer->Initialise(RATE, 64, -3, false);
    EXPECT_EQ(m_mixer->GetNumChannels(), 64);
    EXPECT_EQ(m_mixer->GetNumMusicChannels(), 0);
}

TEST_F(MixerTest, MasterVolumeReadsBackAsSet)
{
    for (int v : {0, 1, 100, 254, 255}) {
        m_mixer->SetMasterVolume(v);
        EXPECT_EQ(m_mixer->GetMasterVolume(), v);
    }
}

typedef FastDeathTest MixerDeathTest;

TEST_F(MixerDeathTest, RefusesWhatTheCallerGotWrong)
{
    FakeOutput output;
    g_soundLibrary2d = &output;
    SoundLibrary3dSoftware mixer;
    mixer.Initialise(RATE, 8, 2, false);
    EXPECT_DEATH(
        {
            ScopedChdir chdir(m_dir.Path());
            SoundLibrary3dSoftware other;
            other.Initialise(RATE, 24, 2, false);
        },
        "Num channels must be a power of 2");
    EXPECT_DEATH(
        {
            ScopedChdir chdir(m_dir.Path());
            mixer.SetMasterVolume(300);
        },
        "Invalid value passed to SoundLibrary3d::SetMasterVolume");
    EXPECT_DEATH(
        {
            ScopedChdir chdir(m_dir.Path());
            mixer.SetChannelVolume(-1, 5.0f);
        },
        "_channel >= 0");
    EXPECT_DEATH(
        {
            ScopedChdir chdir(m_dir.Path());
            mixer.SetChannelFrequency(8, 22050);
        },
        "Assertion failed");
    EXPECT_DEATH(
        {
            ScopedChdir chdir(m_dir.Path());
            const int none[1] = {9};
            mixer.EnableFilters(0, 0, none);
        },
        "Bad argument passed to EnableFilters");
    g_soundLibrary2d = nullptr;
    EXPECT_DEATH(
        {
            ScopedChdir chdir(m_dir.Path());
            SoundLibrary3dSoftware orphan;
        },
        "SoundLibrary2d must be initialised before SoundLibrary3d");
    g_soundLibrary2d = &output;
}
