#include "sound/sound_blueprint_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/sound_instance.h"
#include "sound_system_fixture.h"

// The blueprint files as the game and the sound editor read and write them.

namespace {

std::vector<std::string> SampleNames(const SampleGroup *group)
{
    std::vector<std::string> names;
    for (int i = 0; i < group->m_samples.Size(); ++i) names.push_back(group->m_samples.GetData(i));
    return names;
}

} // namespace

// Two blocks of one event under one object type both sound, in file order;
// object types match in any case; sample names are kept in lower case
// without their extension.
TEST_F(SoundSystemTest, EventsOfOneNameSoundInFileOrder)
{
    Start("OBJECT Object_carrier\n" +
          EventBlock("DepthCharge", "\t\tSOUNDNAME Splash.OGG\n\t\tPOSITIONTYPE 1\n") +
          EventBlock("depthcharge", "\t\tSOUNDNAME Data.Boom.wav\n\t\tPOSITIONTYPE 1\n") +
          EventBlock("SonarPing", "\t\tSOUNDNAME ping\n") + "END\n");
    m_system->TriggerEvent("Object_Carrier", "DepthCharge", Vector3f(4.0f, 5.0f, 0.0f));
    const std::vector<SoundInstance *> sounds = Instances();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_STREQ(sounds[0]->m_soundName, "splash");
    EXPECT_STREQ(sounds[1]->m_soundName, "data.boom");
    EXPECT_STREQ(sounds[0]->m_eventName, "Object_carrier DepthCharge");
    EXPECT_EQ(sounds[1]->m_position.y, 5.0f);
}

// What the sound editor saves reads back the same: groups with their
// samples in order, parameters rounded to two decimals, left-out defaults,
// effect values by position.
TEST_F(SoundSystemTest, SavedBlueprintsReadBackTheSame)
{
    Start("# a comment line\n"
          "OBJECT Interface\n"
          "\tEVENT Text\n"
          "\t\tSOUNDNAME tick\n\t\tSOURCETYPE 1\n\t\tPOSITIONTYPE 0\n\t\tINSTANCETYPE 2\n\t\tLOOPTYPE 2\n"
          "\t\tMINDISTANCE 12.345\n"
          "\t\tVOLUME PARAMETER TypeRangedRandom 6 8.004 0.25 UpdateOncePerLoop\n"
          "\t\tFREQUENCY PARAMETER TypeFixedValue 1 UpdateConstantly\n"
          "\t\tATTACK PARAMETER TypeFixedValue 0.5 UpdateConstantly\n"
          "\t\tEFFECT Switch\n"
          "\t\t\ton PARAMETER TypeFixedValue 1 UpdateConstantly\n"
          "\t\t\tdepth PARAMETER TypeFixedValue 30 UpdateConstantly\n"
          "\t\tEND\n"
          "\tEND\n"
          "END\n"
          "OBJECT Empty\nEND\n"
          "SAMPLEGROUP tick\n\tSAMPLE b.ogg\n\tSAMPLE A\n\tSAMPLE c.d.wav\nEND\n");
    SoundBlueprintManager &manager = m_system->m_blueprints;
    manager.GetEvents("Nothing");
    const std::string first = m_dir.File("first.txt");
    manager.SaveBlueprints(first.c_str());

    WriteWholeFile(m_dir.File("data/sounds.txt"), ReadWholeFile(first));
    manager.ClearBlueprints();
    manager.LoadEffects();
    manager.LoadBlueprints();
    const std::string second = m_dir.File("second.txt");
    manager.SaveBlueprints(second.c_str());
    EXPECT_EQ(ReadWholeFile(first), ReadWholeFile(second));

    const std::string text = ReadWholeFile(first);
    EXPECT_EQ(text.find("OBJECT Empty"), std::string::npos);
    EXPECT_EQ(text.find("OBJECT Nothing"), std::string::npos);
    EXPECT_EQ(text.find("FREQUENCY"), std::string::npos);
    EXPECT_NE(text.find("MINDISTANCE        12.35\n"), std::string::npos);

    LList<SoundEventBlueprint *> *events = manager.FindEvents("INTERFACE");
    ASSERT_TRUE(events && events->Size() == 1);
    const SoundInstance *text_ = events->GetData(0)->m_instance;
    EXPECT_EQ(text_->m_loopType, SoundInstance::LoopADSR);
    EXPECT_EQ(text_->m_volume.m_type, SoundParameter::TypeRangedRandom);
    EXPECT_EQ(text_->m_volume.m_outputUpper, 8.0f);
    EXPECT_EQ(text_->m_volume.m_updateType, SoundParameter::UpdateOncePerLoop);
    EXPECT_TRUE(text_->m_frequency.IsFixedAt(1.0f));
    ASSERT_EQ(text_->m_dspFx.Size(), 1);
    // By position: the first line sets the first value, whatever its name.
    EXPECT_EQ(text_->m_dspFx.GetData(0)->m_params[0].m_outputLower, 1.0f);
    EXPECT_EQ(text_->m_dspFx.GetData(0)->m_params[1].m_outputLower, 30.0f);
    EXPECT_EQ(SampleNames(manager.GetSampleGroup("TICK")), (std::vector<std::string>{"b", "a", "c.d"}));
}

// Broken or cut-short lines load without harm: a missing value reads as 0
// or empty, an unknown effect is left out (and logged), an unknown keyword
// and a block without its END are passed over.
TEST_F(SoundSystemTest, MalformedLinesLoadCleanly)
{
    LogCapture log;
    Start("OBJECT\n"
          "\tEVENT\n"
          "\t\tSOUNDNAME\n\t\tPOSITIONTYPE\n\t\tLOOPTYPE 99999999999\n\t\tMINDISTANCE lots\n"
          "\t\tVOLUME\n\t\tATTACK PARAMETER TypeLinked 1 2\n\t\tSUSTAIN PARAMETER Wobbly 3 UpdateNever\n"
          "\t\tWHATEVER 1 2 3\n"
          "\t\tEFFECT Flanger\n\t\t\trate PARAMETER TypeFixedValue 3 UpdateConstantly\n\t\tEND\n"
          "\t\tEFFECT Quiet\n" +
          std::string(20, ' ') + "\n" + "\t\tEND\n"
          "\tEND\n"
          "END\n"
          "NONSENSE at the top\n"
          "SAMPLEGROUP g\n\tSAMPLE\n\tSAMPLE x\nEND\n"
          "OBJECT " + std::string(400, 'n') + "\n\tEVENT cut\n");
    SoundBlueprintManager &manager = m_system->m_blueprints;
    LList<SoundEventBlueprint *> *events = manager.FindEvents("");
    ASSERT_TRUE(events && events->Size() == 1);
    const SoundInstance *sound = events->GetData(0)->m_instance;
    EXPECT_STREQ(events->GetData(0)->m_eventName, "");
    EXPECT_STREQ(sound->m_soundName, "");
    EXPECT_EQ(sound->m_positionType, 0);
    EXPECT_EQ(sound->m_loopType, 2147483647);
    EXPECT_EQ(sound->m_minDistance, 0.0f);
    EXPECT_EQ(sound->m_volume.m_type, -1);
    EXPECT_EQ(sound->m_attack.m_type, SoundParameter::TypeLinked);
    EXPECT_EQ(sound->m_attack.m_inputUpper, 0.0f);
    EXPECT_EQ(sound->m_sustain.m_updateType, -1);
    ASSERT_EQ(sound->m_dspFx.Size(), 1);
    EXPECT_EQ(sound->m_dspFx.GetData(0)->m_type, 0);
    EXPECT_NE(log.Text().find("unknown effect Flanger"), std::string::npos);
    EXPECT_EQ(SampleNames(manager.GetSampleGroup("g")), (std::vector<std::string>{"x"}));
    ASSERT_EQ(manager.NumObjectTypes(), 2);
    EXPECT_EQ(strlen(manager.GetObjectType(1)), 255u);

    // Such a sound plays nothing and goes; a type the files did not name
    // plays as the first of its table.
    m_system->TriggerEvent("", "");
    Update(5);
    EXPECT_EQ(m_system->NumInstances(), 0);
}

// Unnamed groups take the smallest free number; renaming to a name in use
// fails, and renaming moves the events that play the group along, also
// when the group was named with capitals.
TEST_F(SoundSystemTest, SampleGroupNamesAndUses)
{
    Start(ObjectBlock("Music", EventBlock("StartMusic", "\t\tSOUNDNAME loops\n\t\tSOURCETYPE 1\n") +
                                   EventBlock("Other", "\t\tSOUNDNAME Loops\n\t\tSOURCETYPE 1\n") +
                                   EventBlock("Single", "\t\tSOUNDNAME loops\n")) +
          "SAMPLEGROUP Loops\n\tSAMPLE one\n\tSAMPLE two\nEND\n"
          "SAMPLEGROUP newsamplegroup1\nEND\nSAMPLEGROUP NEWSAMPLEGROUP3\nEND\n");
    SoundBlueprintManager &manager = m_system->m_blueprints;
    EXPECT_STREQ(manager.NewSampleGroup(nullptr)->m_name, "newsamplegroup2");
    EXPECT_FALSE(manager.RenameSampleGroup("Loops", "NewSampleGroup3"));
    EXPECT_TRUE(manager.IsSampleUsed("TWO"));
    EXPECT_TRUE(manager.IsSampleUsed("loops"));
    EXPECT_FALSE(manager.IsSampleUsed("three"));

    EXPECT_TRUE(manager.RenameSampleGroup("Loops", "tunes"));
    LList<SoundEventBlueprint *> *events = manager.FindEvents("music");
    EXPECT_STREQ(events->GetData(0)->m_instance->m_soundName, "tunes");
    EXPECT_STREQ(events->GetData(1)->m_instance->m_soundName, "tunes");
    // A single sample of that name is no group's.
    EXPECT_STREQ(events->GetData(2)->m_instance->m_soundName, "loops");
    EXPECT_TRUE(manager.IsSampleUsed("one"));
}

// Reloading the sound data, as a change of mods does: live sounds take their
// event's new template or stop, and their old templates are freed.
TEST_F(SoundSystemTest, AfterAReloadLiveSoundsTakeTheirNewTemplateOrStop)
{
    Start(ObjectBlock("Bunker", EventBlock("StartAmbience", "\t\tSOUNDNAME tone440_mono\n\t\tPOSITIONTYPE 0\n"
                                                             "\t\tLOOPTYPE 1\n") +
                                    EventBlock("StartAmbience", "\t\tSOUNDNAME noise_mono\n\t\tPOSITIONTYPE 0\n"
                                                                "\t\tLOOPTYPE 1\n") +
                                    EventBlock("Gone", "\t\tSOUNDNAME noise_mono\n\t\tPOSITIONTYPE 0\n"
                                                       "\t\tLOOPTYPE 1\n")));
    m_system->TriggerEvent("Bunker", "StartAmbience");
    m_system->TriggerEvent("Bunker", "Gone");
    Update(3);
    ASSERT_EQ(PlayingCount(), 3);

    WriteWholeFile(m_dir.File("data/sounds.txt"),
                   ObjectBlock("bunker", EventBlock("StartAmbience", "\t\tSOUNDNAME chord_stereo\n\t\tPOSITIONTYPE 0\n"
                                                                     "\t\tLOOPTYPE 1\n\t\tVOLUME PARAMETER "
                                                                     "TypeFixedValue 9 UpdateConstantly\n")));
    m_system->EnableCallback(false);
    m_system->m_blueprints.ClearBlueprints();
    m_system->m_blueprints.LoadEffects();
    m_system->m_blueprints.LoadBlueprints();
    g_sampleCache->Clear();
    m_system->PropagateBlueprints(true);
    m_system->EnableCallback(true);

    // The first ambience had a successor; the second (the second blueprint
    // of its name) and the removed event have none.
    const std::vector<SoundInstance *> left = Instances();
    ASSERT_EQ(left.size(), 1u);
    SoundInstance *ambience = left[0];
    LList<SoundEventBlueprint *> *events = m_system->m_blueprints.FindEvents("Bunker");
    EXPECT_EQ(ambience->m_blueprint, events->GetData(0)->m_instance);
    EXPECT_STREQ(ambience->m_soundName, "chord_stereo");
    EXPECT_EQ(ambience->m_volume.GetOutput(), 9.0f);
    EXPECT_FALSE(ambience->IsPlaying());
    Update();
    EXPECT_TRUE(ambience->IsPlaying());
    EXPECT_STREQ(ambience->m_sampleName, "chord_stereo");
}
