#include "sound/sound_instance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/sample_cache.h"
#include "sound/sound_stream_decoder.h"
#include "sound_system_fixture.h"

// Envelopes, loops, re-triggers and the objects a sound follows, stepped by
// the test's clock. tone440_mono lasts 1 s at 44100 Hz, noise_mono 0.25 s at
// 22050 Hz; a pull of n samples reads n samples of the sample.

namespace {

bool AllSilent(const std::vector<signed short> &samples)
{
    for (signed short s : samples) {
        if (s != 0) return false;
    }
    return true;
}

} // namespace

// A negative sustain releases the sound that long before its sample ends,
// counted from where the mixer has read to.
TEST_F(SoundSystemTest, ANegativeSustainReleasesBeforeTheEnd)
{
    Start(ObjectBlock("Interface", EventBlock("Warn", "\t\tSOUNDNAME tone440_mono\n\t\tPOSITIONTYPE 0\n"
                                                      "\t\tSUSTAIN PARAMETER TypeFixedValue -0.5 UpdateConstantly\n"
                                                      "\t\tRELEASE PARAMETER TypeFixedValue 0.2 UpdateConstantly\n")));
    m_system->TriggerEvent("Interface", "Warn");
    Update();
    SoundInstance *warn = OnlyInstance();
    ASSERT_TRUE(warn && warn->IsPlaying());
    // ATTACK 0: full volume at once.
    EXPECT_EQ(warn->m_channelVolume, 7.0f);

    Pull(0, 22000);     // 0.5 s and a little less are left
    Update();
    EXPECT_EQ(warn->m_envelopeState, SoundInstance::StateSustain);
    Pull(0, 100);
    Update();
    EXPECT_EQ(warn->m_envelopeState, SoundInstance::StateRelease);
    Update(2);
    EXPECT_NEAR(warn->m_channelVolume, 7.0f * 0.5f, 1e-3f);
    Update(2);
    EXPECT_EQ(m_system->NumInstances(), 0);
}

// A one-shot that the mixer finds exhausted fades in zero time and goes.
TEST_F(SoundSystemTest, AnExhaustedOneShotFinishes)
{
    Start(ObjectBlock("Interface", EventBlock("Click", "\t\tSOUNDNAME noise_mono\n\t\tPOSITIONTYPE 0\n")));
    m_system->TriggerEvent("Interface", "Click");
    Update();
    ASSERT_EQ(PlayingCount(), 1);
    bool supplied = false;
    Pull(0, 6000, &supplied);
    EXPECT_TRUE(supplied);
    Update();
    EXPECT_EQ(m_system->NumInstances(), 1);
    // A call that reads nothing at all begins the release.
    EXPECT_TRUE(AllSilent(Pull(0, 512)));
    Update();
    EXPECT_EQ(m_system->NumInstances(), 0);
}

// LOOPDELAY 2: two silent seconds between repetitions. A single sample
// starts again on the audio thread; a group goes on with the sample the
// main thread opened ahead, and the next channel update lets the spent one
// go and opens the one after.
TEST_F(SoundSystemTest, ALoopDelayKeepsTheChannelSilentBetweenRepetitions)
{
    struct Case
    {
        const char *source;
        bool group;
    };
    const Case cases[] = {
        {"\t\tSOUNDNAME noise_mono\n", false},
        {"\t\tSOUNDNAME pair\n\t\tSOURCETYPE 1\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.group ? "group" : "sample");
        Start(ObjectBlock("Bunker", EventBlock("Drip", std::string(c.source) +
                                                           "\t\tPOSITIONTYPE 0\n\t\tLOOPTYPE 1\n"
                                                           "\t\tLOOPDELAY PARAMETER TypeFixedValue 2 UpdateConstantly\n")) +
              "SAMPLEGROUP pair\n\tSAMPLE noise_mono.ogg\n\tSAMPLE NOISE_MONO\nEND\n");
        m_system->TriggerEvent("Bunker", "Drip");
        Update();
        SoundInstance *drip = OnlyInstance();
        ASSERT_TRUE(drip && drip->IsPlaying());
        EXPECT_STREQ(drip->m_sampleName, "noise_mono");
        SampleCursor *first = drip->m_cursor;

        Pull(0, 5512);
        EXPECT_TRUE(AllSilent(Pull(0, 1000)));
        Update();
        TestSoundNow() += 1.9;
        EXPECT_TRUE(AllSilent(Pull(0, 1000)));
        TestSoundNow() += 0.1;
        const std::vector<signed short> after = Pull(0, 1000);
        EXPECT_FALSE(AllSilent(after));
        if (!c.group) {
            EXPECT_EQ(drip->m_cursor, first);
            continue;
        }
        EXPECT_FALSE(drip->m_wantsNewSample);
        EXPECT_NE(drip->m_cursor, first);
        EXPECT_EQ(drip->m_spentCursor, first);
        EXPECT_EQ(drip->m_nextCursor, nullptr);
        EXPECT_EQ(drip->m_cursor->m_position, 1000);
        Update();
        EXPECT_EQ(drip->m_spentCursor, nullptr);
        EXPECT_STREQ(drip->m_sampleName, "noise_mono");
        ASSERT_NE(drip->m_nextCursor, nullptr);
        EXPECT_EQ(drip->m_nextCursor->m_position, 0);
        EXPECT_FALSE(AllSilent(Pull(0, 1000)));
        delete m_system;
        m_system = nullptr;
    }
}

// A re-triggering sound makes its copy in a channel update, never on the
// audio thread, and none once it has been stopped.
TEST_F(SoundSystemTest, ReTriggeredCopiesComeFromTheChannelUpdate)
{
    const std::string sounds = ObjectBlock(
        "Bunker", EventBlock("Hum", "\t\tSOUNDNAME noise_mono\n\t\tPOSITIONTYPE 0\n\t\tLOOPTYPE 2\n"
                                    "\t\tSUSTAIN PARAMETER TypeFixedValue 0.5 UpdateConstantly\n"
                                    "\t\tRELEASE PARAMETER TypeFixedValue 1 UpdateConstantly\n"
                                    "\t\tLOOPDELAY PARAMETER TypeFixedValue 0.3 UpdateConstantly\n"));
    for (bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "running");
        Start(sounds);
        m_system->TriggerEvent("Bunker", "Hum");
        Update();
        SoundInstance *hum = OnlyInstance();
        ASSERT_TRUE(hum && hum->IsPlaying());
        Update(11);
        ASSERT_EQ(hum->m_envelopeState, SoundInstance::StateRelease);
        if (stopped) m_system->StopAllSounds(SoundObjectId(), "Bunker Hum");

        TestSoundNow() += 0.35;
        // The sample wraps in this pull, after the delay.
        Pull(0, 6000);
        EXPECT_EQ(hum->m_retriggerDue, !stopped);
        EXPECT_EQ(m_system->NumInstances(), 1);
        m_system->Advance();
        EXPECT_EQ(m_system->NumInstances(), stopped ? 1 : 2);
        const SoundInstanceId humId = hum->m_id;
        Update(30);
        // The old sound has faded out; only a running copy may be left.
        EXPECT_EQ(m_system->GetInstance(humId), nullptr);
        EXPECT_EQ(m_system->NumInstances(), stopped ? 0 : 1);
        delete m_system;
        m_system = nullptr;
    }
}

// With no loop delay a re-triggering sound starts its copy the moment its
// sustain ends: one new sound a second, each with its own envelope.
TEST_F(SoundSystemTest, WithoutADelayACopyStartsAtTheEndOfTheSustain)
{
    Start(ObjectBlock("Bunker", EventBlock("Hum", "\t\tSOUNDNAME noise_mono\n\t\tPOSITIONTYPE 0\n\t\tLOOPTYPE 2\n"
                                                  "\t\tSUSTAIN PARAMETER TypeFixedValue 1 UpdateConstantly\n"
                                                  "\t\tRELEASE PARAMETER TypeFixedValue 1 UpdateConstantly\n")));
    m_system->TriggerEvent("Bunker", "Hum");
    Update();
    Update(21);
    EXPECT_EQ(m_system->NumInstances(), 2);
    Update(23);
    // The first has faded out, the second made the third.
    EXPECT_EQ(m_system->NumInstances(), 2);
    EXPECT_EQ(PlayingCount(), 2);
}

// A monophonic "nearest" sound follows whichever of its objects is nearest
// the camera at each update.
TEST_F(SoundSystemTest, ANearestSoundFollowsTheNearestObject)
{
    Start(ObjectBlock("Object_Sub", EventBlock("SonarPing", "\t\tSOUNDNAME tone440_mono\n\t\tPOSITIONTYPE 2\n"
                                                              "\t\tINSTANCETYPE 2\n\t\tLOOPTYPE 1\n")));
    m_game.m_objects[1] = Vector3f(-100.0f, 0.0f, 0.0f);
    m_game.m_objects[2] = Vector3f(0.0f, 0.0f, 0.0f);
    m_game.m_objects[3] = Vector3f(100.0f, 0.0f, 0.0f);
    for (int id : {1, 2, 3}) m_system->TriggerEvent(SoundObjectId(id), "SonarPing");
    SoundInstance *ping = OnlyInstance();
    ASSERT_TRUE(ping);

    const struct
    {
        float cameraX;
        int followed;
    } steps[] = {{-90.0f, 1}, {10.0f, 2}, {80.0f, 3}, {-60.0f, 1}};
    for (const auto &step : steps) {
        m_game.m_camera = Vector3f(step.cameraX, 0.0f, 0.0f);
        Update();
        EXPECT_EQ(ping->m_objectId.m_id, step.followed) << step.cameraX;
        EXPECT_EQ(ping->m_position.x, m_game.m_objects[step.followed].x);
    }
}

// Objects that vanish: the next update removes every sound that has none of
// its objects left, waiting or playing. An empty group plays silence and
// ends.
TEST_F(SoundSystemTest, SoundsOfVanishedObjectsAndEmptyGroups)
{
    Start(ObjectBlock("Object_Sub", EventBlock("SonarPing", "\t\tSOUNDNAME tone440_mono\n\t\tPOSITIONTYPE 2\n"
                                                              "\t\tLOOPTYPE 1\n")) +
          ObjectBlock("Interface", EventBlock("Nothing", "\t\tSOUNDNAME empty\n\t\tSOURCETYPE 1\n\t\tPOSITIONTYPE 0\n")) +
          "SAMPLEGROUP empty\n\tSAMPLE\nEND\n");
    m_game.m_objects[5] = Vector3f(20.0f, 10.0f, 0.0f);
    m_game.m_objects[6] = Vector3f(0.0f, 0.0f, 0.0f);
    m_system->TriggerEvent(SoundObjectId(5), "SonarPing");
    Update();
    ASSERT_EQ(PlayingCount(), 1);
    m_system->TriggerEvent(SoundObjectId(6), "SonarPing");
    m_game.m_objects.erase(6);
    Update();
    EXPECT_EQ(m_system->NumInstances(), 1);
    m_game.m_objects.clear();
    Update();
    EXPECT_EQ(m_system->NumInstances(), 0);

    m_system->TriggerEvent("Interface", "Nothing");
    Update();
    ASSERT_EQ(PlayingCount(), 1);
    bool supplied = false;
    EXPECT_TRUE(AllSilent(Pull(0, 256, &supplied)));
    EXPECT_TRUE(supplied);
    Update();
    EXPECT_EQ(m_system->NumInstances(), 0);
}

// A looping sound on a sample that gave nothing (a file that would not
// decode) must not keep the audio thread restarting it.
TEST_F(SoundSystemTest, ALoopOnAnEmptySampleDoesNotSpin)
{
    WriteWholeFile(m_dir.File("data/sounds/broken.ogg"), "no Ogg Vorbis here");
    for (const char *loop : {"1", "2"}) {
        SCOPED_TRACE(loop);
        Start(ObjectBlock("Bunker", EventBlock("Hum", std::string("\t\tSOUNDNAME broken\n\t\tPOSITIONTYPE 0\n"
                                                                  "\t\tLOOPTYPE ") + loop + "\n")));
        m_system->TriggerEvent("Bunker", "Hum");
        Update();
        ASSERT_EQ(PlayingCount(), 1);
        EXPECT_TRUE(AllSilent(Pull(0, 4096)));
        EXPECT_TRUE(AllSilent(Mix(1024)));
        delete m_system;
        m_system = nullptr;
    }
}

// An instance removed while the audio thread reads it waits for the next
// update that finds it let go; its sample outlives it, also when the cache
// lets every sample go meanwhile.
TEST_F(SoundSystemTest, ARemovedInstanceTheMixerReadsWaitsAndKeepsItsSample)
{
    Start(ObjectBlock("Bunker", EventBlock("Hum", "\t\tSOUNDNAME tone440_mono\n\t\tPOSITIONTYPE 0\n\t\tLOOPTYPE 1\n")));
    m_system->TriggerEvent("Bunker", "Hum");
    Update();
    SoundInstance *hum = OnlyInstance();
    ASSERT_TRUE(hum);
    SoundStreamDecoder *sample = hum->m_cursor->m_sample;

    m_system->m_mutex.Lock();
    hum->SetMixerLock();
    m_system->m_mutex.Unlock();
    m_system->StopAllSounds(SoundObjectId(), nullptr);
    m_system->RemoveInstance(hum);
    g_sampleCache->Clear();
    ASSERT_EQ(m_system->m_pendingDeletes.Size(), 1);
    EXPECT_EQ(g_sampleCache->Find("tone440_mono"), nullptr);
    // Still readable: the cursor keeps its sample.
    signed short out[64];
    EXPECT_EQ(hum->m_cursor->Read(out, 64, false), 64);
    EXPECT_EQ(sample->m_cursors, 1);

    LogCapture log;
    m_system->Advance();
    EXPECT_EQ(m_system->m_pendingDeletes.Size(), 1);
    m_system->m_mutex.Lock();
    hum->ClearMixerLock();
    m_system->m_mutex.Unlock();
    m_system->Advance();
    EXPECT_EQ(m_system->m_pendingDeletes.Size(), 0);
    const std::string text = log.Text();
    EXPECT_NE(text.find("Failed to remove pending audio instance.\n"), std::string::npos);
    EXPECT_NE(text.find("Removed pending audio instance.\n"), std::string::npos);
}

// A stereo sample (music, which is large) leaves the cache with the last
// sound that plays or holds it; mono samples stay cached.
TEST_F(SoundSystemTest, AStereoSampleLeavesTheCacheWithItsLastSound)
{
    Start(ObjectBlock("Music", EventBlock("StartMusic", "\t\tSOUNDNAME chord_stereo\n\t\tPOSITIONTYPE 4\n"
                                                         "\t\tLOOPTYPE 1\n")) +
          ObjectBlock("Bunker", EventBlock("StartAmbience", "\t\tSOUNDNAME noise_mono\n\t\tPOSITIONTYPE 0\n"
                                                             "\t\tLOOPTYPE 1\n")));
    m_system->TriggerEvent("Music", "StartMusic");
    m_system->TriggerEvent("Music", "StartMusic");
    m_system->TriggerEvent("Bunker", "StartAmbience");
    Update(3);
    ASSERT_EQ(PlayingCount(), 3);
    ASSERT_TRUE(g_sampleCache->Find("chord_stereo"));

    // One of the two music sounds goes: the other still holds the sample.
    m_system->RemoveInstance(FindByEvent("Music StartMusic"));
    EXPECT_TRUE(g_sampleCache->Find("chord_stereo"));
    m_system->StopAllSounds(SoundObjectId(), nullptr);
    Update();
    EXPECT_EQ(m_system->NumInstances(), 0);
    EXPECT_EQ(g_sampleCache->Find("chord_stereo"), nullptr);
    EXPECT_TRUE(g_sampleCache->Find("noise_mono"));
}
