#include "sound/sound_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sound/sound_library_3d.h"
#include "sound_system_fixture.h"

// The ranking, the channel allocation, merging and stopping. Channels 0 to
// 5 take effects, 6 and 7 music.

namespace {

std::string OneShot(const std::string &event, const std::string &extra = "")
{
    return EventBlock(event, "\t\tSOUNDNAME tone440_mono\n\t\tPOSITIONTYPE 0\n\t\tLOOPTYPE 0\n" + extra);
}

} // namespace

// Four waiting sounds of one event rank by their volume with each further
// one counting three quarters of the one before; one starts per update, and
// the fourth one-shot, still waiting at its fourth update, is gone.
TEST_F(SoundSystemTest, RepeatsOfOneEventRankLowerAndStartOnePerUpdate)
{
    Start(ObjectBlock("Interface", OneShot("Click")));
    for (int i = 0; i < 4; ++i) m_system->TriggerEvent("Interface", "Click");
    ASSERT_EQ(m_system->NumInstances(), 4);

    Update();
    std::vector<float> priorities;
    for (SoundInstance *instance : Instances()) priorities.push_back(instance->m_priority);
    std::sort(priorities.begin(), priorities.end());
    const std::vector<float> expected = {4.21875f, 5.625f, 7.5f, 10.0f};
    EXPECT_EQ(priorities, expected);
    EXPECT_EQ(PlayingCount(), 1);

    Update();
    EXPECT_EQ(PlayingCount(), 2);
    Update();
    EXPECT_EQ(PlayingCount(), 3);
    EXPECT_EQ(m_system->NumInstances(), 4);
    Update();
    EXPECT_EQ(PlayingCount(), 3);
    EXPECT_EQ(m_system->NumInstances(), 3);
    EXPECT_EQ(m_system->NumDiscarded(), 0);
}

// With every effect channel busy, the waiting sound takes the channel of the
// weakest playing one although its own priority is lower still. A one-shot
// cut off is gone; a looping sound waits and takes a channel back.
TEST_F(SoundSystemTest, TheWeakestPlayingSoundGivesWay)
{
    struct Case
    {
        const char *what;
        int weakLoopType;
        bool weakStaysRegistered;
    };
    const Case cases[] = {
        {"one-shot", 0, false},
        {"looping", 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string events;
        const std::string stationary = "\t\tSOUNDNAME tone440_mono\n\t\tPOSITIONTYPE 1\n";
        events += EventBlock("Weak", stationary + "\t\tLOOPTYPE " + std::to_string(c.weakLoopType) +
                                         "\n\t\tVOLUME PARAMETER TypeFixedValue 3 UpdateConstantly\n");
        for (int i = 0; i < 5; ++i) {
            events += EventBlock("Loud" + std::to_string(i),
                                 stationary + "\t\tLOOPTYPE 1\n\t\tVOLUME PARAMETER TypeFixedValue 8 UpdateConstantly\n");
        }
        events += EventBlock("Faint", stationary + "\t\tLOOPTYPE 0\n\t\tVOLUME PARAMETER TypeFixedValue 1 UpdateConstantly\n");
        Start(ObjectBlock("Test", events));

        m_system->TriggerEvent("Test", "Weak");
        Update();
        SoundInstance *weak = OnlyInstance();
        ASSERT_TRUE(weak && weak->IsPlaying());
        const SoundInstanceId weakId = weak->m_id;
        for (int i = 0; i < 5; ++i) m_system->TriggerEvent("Test", ("Loud" + std::to_string(i)).c_str());
        Update(5);
        ASSERT_EQ(PlayingCount(), 6);

        m_system->TriggerEvent("Test", "Faint");
        Update();
        EXPECT_EQ(PlayingCount(), 6);
        SoundInstance *stillWeak = m_system->GetInstance(weakId);
        EXPECT_EQ(stillWeak != nullptr, c.weakStaysRegistered);
        if (stillWeak) {
            EXPECT_FALSE(stillWeak->IsPlaying());
            // It competes again and now the faint one-shot is the weakest.
            Update();
            EXPECT_TRUE(stillWeak->IsPlaying());
            EXPECT_EQ(m_system->NumInstances(), 6);
        }
        delete m_system;
        m_system = nullptr;
    }
}

// Music plays only on the music channels, effects only on the others; with
// no music channel music waits for good, while a one-shot would expire.
TEST_F(SoundSystemTest, MusicAndEffectsKeepToTheirChannels)
{
    struct Case
    {
        int musicChannels;
        bool musicPlays;
    };
    const Case cases[] = {{2, true}, {0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.musicChannels);
        m_preferences.SetInt("SoundMusicChannels", c.musicChannels);
        Start(ObjectBlock("Music", EventBlock("StartMusic", "\t\tSOUNDNAME chord_stereo\n\t\tPOSITIONTYPE 4\n"
                                                             "\t\tINSTANCETYPE 1\n\t\tLOOPTYPE 1\n")) +
              ObjectBlock("Interface", OneShot("Click")));
        m_system->TriggerEvent("Music", "StartMusic");
        m_system->TriggerEvent("Interface", "Click");
        Update(10);

        for (SoundInstance *instance : Instances()) {
            const int channel = m_system->FindChannel(instance->m_id);
            const bool music = instance->m_positionType == SoundInstance::TypeMusic;
            if (music && !c.musicPlays) {
                EXPECT_EQ(channel, -1);
                continue;
            }
            ASSERT_NE(channel, -1);
            EXPECT_EQ(m_system->IsMusicChannel(channel), music) << channel;
        }
        EXPECT_EQ(m_system->NumInstancesOfEvent(SoundObjectId(), "Music StartMusic"), 1);
        delete m_system;
        m_system = nullptr;
    }
}

// A monophonic event triggered for three objects is one sound that follows
// all three.
TEST_F(SoundSystemTest, AMonophonicEventForThreeObjectsIsOneSound)
{
    Start(ObjectBlock("Object_Sub", EventBlock("SonarPing", "\t\tSOUNDNAME tone440_mono\n\t\tPOSITIONTYPE 2\n"
                                                              "\t\tINSTANCETYPE 1\n")));
    for (int id : {4, 9, 100012}) m_game.m_objects[id] = Vector3f((float)id, 0.0f, 0.0f);
    for (int id : {4, 9, 100012, 9}) m_system->TriggerEvent(SoundObjectId(id), "SonarPing");

    SoundInstance *sound = OnlyInstance();
    ASSERT_TRUE(sound);
    std::vector<int> followed;
    for (int i = 0; i < sound->m_objectIds.Size(); ++i) followed.push_back(sound->m_objectIds.GetData(i).m_id);
    EXPECT_EQ(followed, (std::vector<int>{4, 9, 100012}));
    // An object type without blueprints, an unknown object: no sound.
    m_system->TriggerEvent(SoundObjectId(77), "SonarPing");
    m_system->TriggerEvent("Object_Nuke", "SonarPing");
    EXPECT_EQ(m_system->NumInstances(), 1);
}

// Game over stops the music by the name it is registered under: playing
// instances fade, waiting ones go, other events and sounds that follow an
// object stay.
TEST_F(SoundSystemTest, StopAllSoundsByFullEventName)
{
    const std::string sounds =
        ObjectBlock("Music", EventBlock("StartMusic", "\t\tSOUNDNAME chord_stereo\n\t\tPOSITIONTYPE 4\n"
                                                      "\t\tLOOPTYPE 1\n\t\tRELEASE PARAMETER TypeFixedValue 2 "
                                                      "UpdateConstantly\n")) +
        ObjectBlock("Bunker", EventBlock("StartAmbience", "\t\tSOUNDNAME noise_mono\n\t\tPOSITIONTYPE 0\n"
                                                          "\t\tLOOPTYPE 1\n")) +
        ObjectBlock("Object_Sub", EventBlock("SonarPing", "\t\tSOUNDNAME tone440_mono\n\t\tLOOPTYPE 1\n"));

    struct Case
    {
        const char *name;
        int musicPlaying;       // music sounds still playing, not fading
        int musicWaiting;
        bool ambienceFades;
    };
    const Case cases[] = {
        {"StartMusic StartMusic", 1, 1, false},   // no blueprint makes that name
        {"music startmusic", 0, 0, false},
        {nullptr, 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(any)");
        Start(sounds);
        m_game.m_objects[3] = Vector3f(0.0f, 0.0f, 0.0f);
        m_system->TriggerEvent("Music", "StartMusic");
        m_system->TriggerEvent("Bunker", "StartAmbience");
        m_system->TriggerEvent(SoundObjectId(3), "SonarPing");
        Update(4);
        // A second music sound, still waiting for its update.
        m_system->TriggerEvent("Music", "StartMusic");
        ASSERT_EQ(m_system->NumInstancesOfEvent(SoundObjectId(), "Music StartMusic"), 2);

        m_system->StopAllSounds(SoundObjectId(), c.name);
        int playing = 0, waiting = 0;
        for (SoundInstance *instance : Instances()) {
            if (strcasecmp(instance->m_eventName, "Music StartMusic") != 0) continue;
            if (!instance->IsPlaying()) ++waiting;
            else if (instance->m_envelopeState != SoundInstance::StateRelease) ++playing;
        }
        EXPECT_EQ(playing, c.musicPlaying);
        EXPECT_EQ(waiting, c.musicWaiting);
        SoundInstance *ambience = FindByEvent("Bunker StartAmbience");
        ASSERT_TRUE(ambience && ambience->IsPlaying());
        EXPECT_EQ(ambience->m_envelopeState == SoundInstance::StateRelease, c.ambienceFades);
        // The invalid id never matches a sound that follows an object.
        SoundInstance *ping = FindByEvent("Object_Sub SonarPing");
        ASSERT_TRUE(ping && ping->IsPlaying());
        EXPECT_NE(ping->m_envelopeState, SoundInstance::StateRelease);
        delete m_system;
        m_system = nullptr;
    }
}

// Until the library has started, triggers make nothing and the update does
// nothing.
TEST_F(SoundSystemTest, NothingHappensBeforeTheLibraryStarts)
{
    WriteWholeFile(m_dir.File("data/sounds.txt"), ObjectBlock("Interface", OneShot("Click")));
    WriteWholeFile(m_dir.File("data/effects.txt"), TEST_EFFECTS);
    m_system = new SoundSystem();
    g_soundSystem = m_system;
    m_system->m_blueprints.LoadEffects();
    m_system->m_blueprints.LoadBlueprints();
    m_system->TriggerEvent("Interface", "Click");
    m_system->Advance();
    EXPECT_EQ(m_system->NumInstances(), 0);
    EXPECT_EQ(m_system->NumChannelsUsed(), 0);
}

// Restarting the library keeps the registered sounds: a looping sound that
// was playing starts again from the beginning of its sample.
TEST_F(SoundSystemTest, ARestartedLibraryStartsTheLoopsAgain)
{
    Start(ObjectBlock("Bunker", EventBlock("StartAmbience", "\t\tSOUNDNAME tone440_mono\n\t\tPOSITIONTYPE 0\n"
                                                             "\t\tLOOPTYPE 1\n")));
    m_system->TriggerEvent("Bunker", "StartAmbience");
    Update();
    SoundInstance *ambience = OnlyInstance();
    ASSERT_TRUE(ambience && ambience->IsPlaying());
    Pull(0, 1000);
    EXPECT_EQ(ambience->m_cursor->m_position, 1000);

    m_system->StartLibrary(new DeviceFreeOutput());
    EXPECT_FALSE(ambience->IsPlaying());
    Update();
    EXPECT_TRUE(ambience->IsPlaying());
    EXPECT_EQ(ambience->m_cursor->m_position, 0);
    EXPECT_EQ(m_system->NumChannelsUsed(), 1);
}

// The listener hangs where the game's camera is; unless SoundSwapStereo is
// set the up vector is turned over, which puts east on the right.
TEST_F(SoundSystemTest, SwapStereoMirrorsLeftAndRight)
{
    for (int swap : {0, 1}) {
        SCOPED_TRACE(swap);
        m_preferences.SetInt("SoundSwapStereo", swap);
        Start(ObjectBlock("Test", EventBlock("East", "\t\tSOUNDNAME tone440_mono\n\t\tPOSITIONTYPE 1\n"
                                                     "\t\tLOOPTYPE 1\n\t\tVOLUME PARAMETER TypeFixedValue 10 "
                                                     "UpdateConstantly\n")));
        m_game.m_camera = Vector3f(0.0f, 0.0f, 100.0f);
        m_system->TriggerEvent("Test", "East", Vector3f(30.0f, 0.0f, 0.0f));
        Update();
        ASSERT_EQ(PlayingCount(), 1);
        const std::vector<signed short> frames = Mix(1024);
        int left = 0, right = 0;
        for (size_t i = 0; i < frames.size(); i += 2) {
            left = std::max(left, std::abs((int)frames[i]));
            right = std::max(right, std::abs((int)frames[i + 1]));
        }
        ASSERT_GT(left + right, 0);
        if (swap == 0) EXPECT_GT(right, left);
        else EXPECT_GT(left, right);
        delete m_system;
        m_system = nullptr;
    }
}
