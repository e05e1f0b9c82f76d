/*
 * Checks the DSP effect editor and a failed blueprint save through the SoundEditorTest fixture.
 * The fixture starts from blueprint text, opens the editor, chooses a type and selects an event
 * before any window is driven.
 */
#include "interface/sound_effect_editor.h"

#include <gtest/gtest.h>

#include "interface/sound_parameter_editor.h"
#include "sound/sound_instance.h"
#include "sound_editor_fixture.h"

namespace {

const char *const ONE_EVENT =
    "OBJECT Interface\n"
    "\tEVENT Error\n"
    "\t\tSOUNDNAME tone440_mono\n"
    "\tEND\n"
    "END\n";

TEST_F(SoundEditorTest, EffectTypeChangeResetsTheValuesAndTheSameTypeKeepsThem)
{
    Start(ONE_EVENT);
    OpenEditor();
    ChooseType("Interface");
    m_editor->SelectEvent(0);
    // The event starts with no effects; after two presses on row 0, the effect editor is open on
    // the template's first effect.
    Press(m_editor, "Effect 0");
    Press(m_editor, "Effect 0");
    DspEffectEditor *editor = dynamic_cast<DspEffectEditor *>(WyvGetWindow("Effect Editor"));
    ASSERT_NE(editor, nullptr);
    DspEffectInstance *effect = Template()->m_dspFx.GetData(0);
    ASSERT_EQ(editor->m_effect, effect);

    // Opening shows the effect's own values, one button per value of its type.
    EXPECT_NE(editor->GetButton("param 1"), nullptr);
    EXPECT_EQ(editor->GetButton("param 2"), nullptr);
    SoundParameterButton *level = dynamic_cast<SoundParameterButton *>(editor->GetButton("param 0"));
    ASSERT_NE(level, nullptr);
    EXPECT_STREQ(level->m_caption, "level");
    EXPECT_FLOAT_EQ(level->m_low, 5.0f);
    EXPECT_FLOAT_EQ(level->m_high, 100.0f);
    EXPECT_FLOAT_EQ(effect->m_params[0].GetOutput(), 5.0f);

    // Reselecting the current type, 0, must leave a changed value alone.
    effect->m_params[0].m_outputLower = 42.0f;
    DropDownMenu *type = dynamic_cast<DropDownMenu *>(editor->GetButton("Effect Type"));
    type->SelectOption(0);
    EXPECT_FLOAT_EQ(effect->m_params[0].GetOutput(), 42.0f) << "the same type keeps the values";

    // Making the parameter ranged first shows that switching to type 1 also resets the parameter's
    // kind to a fixed value, not only its number.
    effect->m_params[0].m_type = SoundParameter::TypeRangedRandom;
    type->SelectOption(1);
    EXPECT_EQ(effect->m_type, 1);
    EXPECT_EQ(effect->m_params[0].m_type, SoundParameter::TypeFixedValue);
    EXPECT_FLOAT_EQ(effect->m_params[0].GetOutput(), 1.0f) << "another type starts at its defaults";
    EXPECT_EQ(editor->GetButton("param 1"), nullptr);
    EXPECT_STREQ(editor->GetButton("param 0")->m_caption, "on");
}

TEST_F(SoundEditorTest, FailedSaveIsLoggedAndLeavesTheOldFile)
{
    Start(ONE_EVENT);
    MakeDirs("locked");
    WriteWholeFile("locked/sounds.txt", "old");
    // A folder in the temporary file's place: the write cannot happen.
    MakeDirs("locked/sounds.txt.tmp");
    LogCapture log;
    // The save goes through the temporary name and must fail there, log the target path and leave
    // the old content.
    m_system->m_blueprints.SaveBlueprints("locked/sounds.txt");
    EXPECT_NE(log.Text().find("Failed to write locked/sounds.txt"), std::string::npos) << log.Text();
    EXPECT_EQ(ReadWholeFile("locked/sounds.txt"), "old");
}

} // namespace
