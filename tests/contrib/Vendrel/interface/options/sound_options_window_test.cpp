/*
 * Tests for the sound options window on the sound window fixture, with LOOPS as the blueprints: a
 * Bunker object with a looping Hum that carries a Switch effect and a looping Drip that names the
 * four-sample group "pair", plus a looping StartMusic on Music. Each test sets preferences, opens
 * the window centred on the screen, changes its menus or fields, clicks Apply and then checks the
 * saved preferences file, the rebuilt mixer in m_system and the sample cache. Apply is expected to
 * rebuild the mixer from the newly written preferences while sounds that are already playing keep
 * their instances.
 */
#include "interface/options/sound_options_window.h"

#include <gtest/gtest.h>

#include <string>

#include "../sound_window_fixture.h"
#include "interface/components/input_field.h"

namespace {

// In "pair" the first sample differs from the other three; the memory test depends on that split
// when it cuts the group down to a quarter.
const std::string LOOPS =
    ObjectBlock("Bunker", EventBlock("Hum", "\t\tSOUNDNAME noise_mono\n\t\tPOSITIONTYPE 0\n\t\tLOOPTYPE 1\n"
                                            "\t\tEFFECT Switch\n\t\t\tdepth PARAMETER TypeFixedValue 40 "
                                            "UpdateConstantly\n\t\tEND\n") +
                              EventBlock("Drip", "\t\tSOUNDNAME pair\n\t\tSOURCETYPE 1\n\t\tPOSITIONTYPE 0\n"
                                                 "\t\tLOOPTYPE 1\n")) +
    ObjectBlock("Music", EventBlock("StartMusic", "\t\tSOUNDNAME chord_stereo\n\t\tPOSITIONTYPE 4\n"
                                                  "\t\tLOOPTYPE 1\n")) +
    "SAMPLEGROUP pair\n\tSAMPLE tone440_mono\n\tSAMPLE noise_mono\n\tSAMPLE noise_mono\n\tSAMPLE noise_mono\nEND\n";

class SoundOptionsTest : public SoundWindowTest
{
protected:
    SoundOptionsWindow *Open()
    {
        SoundOptionsWindow *window = new SoundOptionsWindow();
        WyvRegisterWindow(window);
        window->CentreOnScreen();
        return window;
    }

    DropDownMenu *Menu(WyvWindow *window, const char *name)
    {
        return dynamic_cast<DropDownMenu *>(window->GetButton(name));
    }

    // Requiring the newline keeps "SoundChannels = 16" from matching a saved "SoundChannels =
    // 160".
    bool Saved(const std::string &line)
    {
        return SavedPreferences().find(line + "\n") != std::string::npos;
    }
};

// The alias gives the suite a name ending in DeathTest, which googletest runs before the other
// suites.
typedef SoundOptionsTest SoundOptionsDeathTest;

TEST_F(SoundOptionsTest, ValuesComeFromThePreferencesWithTheirDefaults)
{
    {
        // An empty store stands in for g_preferences only while the window is constructed, so
        // every field takes its default; the real store is restored at once for the rest of the
        // test.
        PreferenceStore empty;
        PreferenceStore *kept = g_preferences;
        g_preferences = &empty;
        SoundOptionsWindow window;
        g_preferences = kept;
        EXPECT_EQ(window.m_library, 0);
        EXPECT_EQ(window.m_mixFrequency, 22050);
        EXPECT_EQ(window.m_numChannels, 16);
        EXPECT_EQ(window.m_hw3d, 0);
        EXPECT_EQ(window.m_swapStereo, 0);
        EXPECT_EQ(window.m_dspEffects, 1);
        EXPECT_EQ(window.m_memoryUsage, 1);
        EXPECT_EQ(window.m_masterVolume, 255);
        EXPECT_STREQ(window.m_name, "Sound");
        EXPECT_EQ(window.m_w, 390);
        EXPECT_EQ(window.m_h, 350);
    }

    struct Case
    {
        const char *library;
        int expected;
    };
    // "DSound" matches in any letter case, but "dsound2" does not, so the whole string is
    // compared.
    const Case cases[] = {{"dsound", 1}, {"DSound", 1}, {"software", 0}, {"dsound2", 0}};
    for (const Case &c : cases) {
        g_preferences->SetString("SoundLibrary", c.library);
        SoundOptionsWindow window;
        EXPECT_EQ(window.m_library, c.expected) << c.library;
    }
}

TEST_F(SoundOptionsTest, ControlsAreBoundToTheValues)
{
    g_preferences->SetInt("SoundMixFreq", 44100);
    g_preferences->SetInt("SoundChannels", 24);
    g_preferences->SetString("SoundLibrary", "dsound");
    StartSound(LOOPS, false);
    SoundOptionsWindow *window = Open();

    EXPECT_EQ(Menu(window, "Mix Frequency")->GetSelectionValue(), 44100);
    // Values no option offers show the menu's own caption.
    EXPECT_EQ(Menu(window, "Num Channels")->GetSelectionValue(), -1);
    EXPECT_STREQ(Menu(window, "Num Channels")->m_caption, "dialog_numchannels");
    // The library menu's only option stands for the software mixer, so the dsound value shows no
    // selection even though m_library is 1.
    EXPECT_EQ(Menu(window, "Sound Library")->GetSelectionValue(), -1);
    EXPECT_EQ(window->m_library, 1);

    Menu(window, "Swap Stereo")->SelectOption(1);
    EXPECT_EQ(window->m_swapStereo, 1);

    InputField *volume = dynamic_cast<InputField *>(window->GetButton("Master Volume"));
    ASSERT_NE(volume, nullptr);
    InputScroller *down = dynamic_cast<InputScroller *>(window->GetButton("Master Volume left"));
    InputScroller *up = dynamic_cast<InputScroller *>(window->GetButton("Master Volume right"));
    ASSERT_NE(down, nullptr);
    ASSERT_NE(up, nullptr);
    // Each arrow beside the volume field moves it by 10.
    EXPECT_EQ(down->m_change, -10.0f);
    EXPECT_EQ(up->m_change, 10.0f);
    // Refresh copies the bound value into the field's text before it is read.
    volume->Refresh();
    EXPECT_STREQ(volume->m_text, "255");
    ASSERT_NE(window->GetButton("Close"), nullptr);
    ASSERT_NE(window->GetButton("Apply"), nullptr);
}

// With the software mixer, a click on the hardware 3D menu opens no drop-down window, while the
// Swap Stereo menu beside it does.
TEST_F(SoundOptionsTest, HardwareMenuIsInertWithTheSoftwareMixer)
{
    StartSound(LOOPS);
    SoundOptionsWindow *window = Open();
    ClickButton(window, "Hardware3d Sound");
    EXPECT_EQ(g_dropDownWindow, nullptr);
    ClickButton(window, "Swap Stereo");
    EXPECT_NE(g_dropDownWindow, nullptr) << "an ordinary menu opens";
    DropDownMenu::ClosePopup();
}

// SoundHW3D, SoundDSP and SoundMemoryUsage keep their starting values, so the eight keys are all
// written even when unchanged; the master volume is set on the field directly, bypassing the input
// box.
TEST_F(SoundOptionsTest, ApplyWritesTheEightKeysRestartsTheMixerAndSaves)
{
    g_preferences->SetString("SoundLibrary", "dsound");
    g_preferences->SetInt("SoundDSP", 1);
    StartSound(LOOPS);
    SoundOptionsWindow *window = Open();
    Menu(window, "Num Channels")->SelectOption(16);
    Menu(window, "Mix Frequency")->SelectOption(11025);
    Menu(window, "Swap Stereo")->SelectOption(1);
    window->m_masterVolume = 200;

    ClickButton(window, "Apply");
    EXPECT_TRUE(Saved("SoundLibrary = dsound")) << SavedPreferences();
    EXPECT_TRUE(Saved("SoundMixFreq = 11025"));
    EXPECT_TRUE(Saved("SoundChannels = 16"));
    EXPECT_TRUE(Saved("SoundHW3D = 0"));
    EXPECT_TRUE(Saved("SoundSwapStereo = 1"));
    EXPECT_TRUE(Saved("SoundDSP = 1"));
    EXPECT_TRUE(Saved("SoundMemoryUsage = 1"));
    EXPECT_TRUE(Saved("SoundMasterVolume = 200"));
    EXPECT_EQ(m_system->m_numChannels, 16) << "the mixer was rebuilt from the new preferences";
    ASSERT_NE(g_soundLibrary3d, nullptr);
    EXPECT_EQ(g_soundLibrary3d->GetMasterVolume(), 200);
    EXPECT_EQ(WyvGetWindow("Sound"), window) << "the window stays open";

    // The only option of the library menu stands for the software mixer.
    ClickButton(window, "Sound Library");
    ASSERT_NE(g_dropDownWindow, nullptr);
    // Option 0 of the library menu sets m_library to 0, which Apply saves as "software".
    ClickButton(g_dropDownWindow, "Sound Library 0");
    EXPECT_EQ(window->m_library, 0);
    ClickButton(window, "Apply");
    EXPECT_TRUE(Saved("SoundLibrary = software"));
}

// Going down from 32 to 8 channels with 12 music channels requested: the mixer caps music at half
// of the channels. Three music sounds and six drips then play only on channels below 8, and music
// takes only music channels.
TEST_F(SoundOptionsTest, MusicChannelsBeyondTheChannelCountStayInRange)
{
    g_preferences->SetInt("SoundChannels", 32);
    g_preferences->SetInt("SoundMusicChannels", 12);
    StartSound(LOOPS);
    SoundOptionsWindow *window = Open();
    Menu(window, "Num Channels")->SelectOption(8);
    ClickButton(window, "Apply");

    EXPECT_EQ(m_system->m_numChannels, 8);
    EXPECT_LE(m_system->m_numMusicChannels, 4) << "the mixer keeps half of the channels for effects";
    for (int i = 0; i < 3; ++i) m_system->TriggerEvent("Music", "StartMusic");
    for (int i = 0; i < 6; ++i) m_system->TriggerEvent("Bunker", "Drip");
    Update(10);
    for (SoundInstance *instance : Instances()) {
        if (!instance->IsPlaying()) continue;
        EXPECT_LT(instance->m_channelIndex, 8);
        EXPECT_EQ(m_system->IsMusicChannel(instance->m_channelIndex),
                  instance->m_positionType == SoundInstance::TypeMusic);
    }
    // More than four channels in use shows that the effect half is used as well as the music half.
    EXPECT_GT(m_system->NumChannelsUsed(), 4);
}

// An unchanged Apply still rebuilds the channel table, so Hum loses its channel for now. It keeps
// its cursor and the cache keeps its memory, and the next updates give it a channel again.
TEST_F(SoundOptionsTest, UnchangedApplyRestartsAndKeepsTheCache)
{
    StartSound(LOOPS);
    m_system->TriggerEvent("Bunker", "Hum");
    Update(2);
    SoundInstance *hum = Instances().at(0);
    ASSERT_TRUE(hum->IsPlaying());
    SampleCursor *cursor = hum->m_cursor;
    const int memory = g_sampleCache->MemoryUsage();
    ASSERT_GT(memory, 0);

    SoundOptionsWindow *window = Open();
    ClickButton(window, "Apply");
    EXPECT_FALSE(hum->IsPlaying()) << "the new channel table names no sound";
    EXPECT_EQ(hum->m_cursor, cursor);
    EXPECT_EQ(g_sampleCache->MemoryUsage(), memory);
    EXPECT_NE(g_sampleCache->Find("noise_mono"), nullptr);
    EXPECT_TRUE(Saved("SoundMemoryUsage = 1")) << "saved even when nothing changed";
    Update(2);
    EXPECT_TRUE(hum->IsPlaying()) << "the sound gets a channel again";
}

TEST_F(SoundOptionsTest, MemoryChangeClearsTheCacheAndReopensEveryStream)
{
    StartSound(LOOPS);
    // Six drips draw from "pair"; the check below needs at least one to have drawn noise_mono, one
    // of the group's last three samples.
    for (int i = 0; i < 6; ++i) m_system->TriggerEvent("Bunker", "Drip");
    Update(8);
    bool drewNoise = false;
    for (SoundInstance *instance : Instances()) {
        ASSERT_TRUE(instance->IsPlaying());
        drewNoise = drewNoise || std::string(instance->m_sampleName) == "noise_mono";
    }
    ASSERT_TRUE(drewNoise) << "the group's second half was drawn before";

    SoundOptionsWindow *window = Open();
    // A quarter of a four-sample group is its first sample alone.
    window->m_memoryUsage = 3;
    ClickButton(window, "Apply");
    EXPECT_TRUE(Saved("SoundMemoryUsage = 3"));
    // Once every instance has been drawn again from tone440_mono, nothing refers to noise_mono, so
    // the cache drops it.
    EXPECT_EQ(g_sampleCache->Find("noise_mono"), nullptr) << "nothing holds the old draw any more";
    for (SoundInstance *instance : Instances()) {
        EXPECT_STREQ(instance->m_sampleName, "tone440_mono");
        ASSERT_NE(instance->m_cursor, nullptr);
        EXPECT_EQ(instance->m_cursor->m_sample, g_sampleCache->Find("tone440_mono"));
    }
    Update(8);
    // All six drips play again after the switch.
    EXPECT_EQ(m_system->NumChannelsUsed(), 6);
}

// With DSP on, Apply leaves Hum's one effect in place; with it off, Apply strips the effect, saves
// SoundDSP = 0 and Hum keeps playing.
TEST_F(SoundOptionsTest, DspOffRemovesEveryEffectAndOnKeepsThem)
{
    StartSound(LOOPS);
    m_system->TriggerEvent("Bunker", "Hum");
    Update(2);
    SoundInstance *hum = Instances().at(0);
    ASSERT_EQ(hum->m_dspFx.Size(), 1);

    SoundOptionsWindow *window = Open();
    ClickButton(window, "Apply");
    EXPECT_EQ(hum->m_dspFx.Size(), 1);

    window->m_dspEffects = 0;
    ClickButton(window, "Apply");
    EXPECT_EQ(hum->m_dspFx.Size(), 0);
    EXPECT_TRUE(Saved("SoundDSP = 0"));
    Update(2);
    EXPECT_TRUE(hum->IsPlaying());
}

TEST_F(SoundOptionsDeathTest, ChannelCountThatIsNoPowerOfTwoEndsTheProgram)
{
    // The child runs the test from the start: the audio thread it stops is its own.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // The threadsafe style re-runs the test binary in the child, so the audio thread started below
    // belongs to the child; the old style is put back at the end.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    g_preferences->SetInt("SoundChannels", 24);
    StartSound(LOOPS, false);
    SoundOptionsWindow *window = Open();
    // 24 is not one of the menu's options, so the selection is -1.
    EXPECT_EQ(Menu(window, "Num Channels")->GetSelectionValue(), -1);
    TempDir reports;
    // Apply ends the program with this message, because 24 is not a power of two; the child's
    // working directory is moved to the temporary folder first, so anything written as it ends
    // goes there.
    EXPECT_DEATH(
        {
            ScopedChdir chdir(reports.Path());
            window->Apply();
        },
        "Num channels must be a power of 2");
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
