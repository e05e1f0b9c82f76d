/*
 * Tests for the sound editor window. ONE_EVENT gives the Interface type one looping Error event on
 * tone440_mono, plus a sample group "booms". SetUp starts the system and opens the editor. Each
 * test then chooses a type, selects or adds an event and presses buttons by name ("Event n",
 * "Effect n", "Delete n"). The checks cover the template, the copy played through m_system, and
 * the editor windows that belong to the event. Save is checked by a round trip through
 * SoundBlueprintManager, and ConvertVolume by a table.
 */
#include "interface/sound_editor_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "interface/components/file_dialog.h"
#include "interface/sound_effect_editor.h"
#include "interface/sound_parameter_editor.h"
#include "interface/sound_sample_group_editor.h"
#include "sound/sound_instance.h"
#include "sound/sound_library_3d.h"
#include "sound_editor_fixture.h"

namespace {

const char *const ONE_EVENT =
    "OBJECT Interface\n"
    "\tEVENT Error\n"
    "\t\tSOUNDNAME tone440_mono\n"
    "\t\tPOSITIONTYPE 0\n"
    "\t\tLOOPTYPE 1\n"
    "\tEND\n"
    "END\n"
    "SAMPLEGROUP booms\n"
    "\tSAMPLE noise_mono\n"
    "END\n";

class SoundEditorWindowTest : public SoundEditorTest
{
protected:
    void SetUp() override
    {
        SoundEditorTest::SetUp();
        Start(ONE_EVENT);
        OpenEditor();
    }

    // Null when no event row of that index exists.
    SoundEventButton *EventButton(int i)
    {
        return dynamic_cast<SoundEventButton *>(m_editor->GetButton(("Event " + std::to_string(i)).c_str()));
    }
    DspEffectButton *EffectRow(int i)
    {
        return dynamic_cast<DspEffectButton *>(m_editor->GetButton(("Effect " + std::to_string(i)).c_str()));
    }
};

TEST_F(SoundEditorWindowTest, EventControlsExistOnlyForASelectedEvent)
{
    EXPECT_TRUE(m_system->m_propagateBlueprints);
    EXPECT_EQ(m_editor->GetButton("Play"), nullptr);
    // UpdateCaption returns false for a row that has nothing to show.
    EXPECT_FALSE(EventButton(0)->UpdateCaption()) << "no object type, no event buttons";

    ChooseType("Object_sub");
    EXPECT_FALSE(EventButton(0)->UpdateCaption()) << "a type without blueprints shows no events";
    EXPECT_EQ(m_editor->m_selectedEvent, -1);

    AddEvent("Ping");
    EXPECT_EQ(m_editor->m_selectedEvent, 0);
    ASSERT_NE(m_editor->GetButton("Play"), nullptr);
    ASSERT_TRUE(EventButton(0)->UpdateCaption());
    EXPECT_STREQ(EventButton(0)->m_caption, "Ping");
    EXPECT_STREQ(Template()->m_eventName, "Object_sub Ping");
    EXPECT_STREQ(m_editor->GetButton("New Event")->m_caption, "New Event") << "the menu returns to none";

    // Adding a name that already exists makes a second event and selects it.
    AddEvent("Ping");
    EXPECT_EQ(m_editor->m_selectedEvent, 1) << "a second event of the same name is added and selected";
    EXPECT_EQ(m_system->m_blueprints.FindEvents("Object_sub")->Size(), 2);
    EXPECT_EQ(m_editor->GetButton("Play")->m_parent, m_editor);

    // Choosing the type again drops the selection and its controls.
    ChooseType("Interface");
    EXPECT_EQ(m_editor->m_selectedEvent, -1);
    EXPECT_EQ(m_editor->GetButton("Play"), nullptr);
    EXPECT_EQ(m_editor->GetButton("MinDistance left"), nullptr);

    // Opening and closing a second editor leaves propagation on while the first is still open; it
    // turns off only when the last editor is removed.
    SoundEditorWindow *second = new SoundEditorWindow();
    WyvRegisterWindow(second);
    WyvRemoveWindow(second->m_name);
    EXPECT_TRUE(m_system->m_propagateBlueprints) << "one editor is still open";
    WyvRemoveWindow(m_editor->m_name);
    EXPECT_FALSE(m_system->m_propagateBlueprints);
}

TEST_F(SoundEditorWindowTest, TypeMenusWriteTheTemplate)
{
    ChooseType("Interface");
    Press(m_editor, "Event 0");
    ASSERT_EQ(m_editor->m_selectedEvent, 0);
    DropDownMenu *loop = dynamic_cast<DropDownMenu *>(m_editor->GetButton("LoopType"));
    // ONE_EVENT's LOOPTYPE 1 shows as "Loop" in the menu.
    EXPECT_STREQ(loop->GetSelectionName(), "Loop");
    loop->SelectOption(SoundInstance::LoopADSR);
    EXPECT_EQ(Template()->m_loopType, SoundInstance::LoopADSR);
}

// The played copy is always built from the template: a music template stays music, and any other
// position type plays as TypeInEditor.
TEST_F(SoundEditorWindowTest, PlayedCopyKeepsMusicAndOtherwisePlaysInTheEditor)
{
    const struct { int template_; int played; } CASES[] = {
        {SoundInstance::TypeMusic, SoundInstance::TypeMusic},
        {SoundInstance::Type2D, SoundInstance::TypeInEditor},
        {SoundInstance::Type3DAttachedToObject, SoundInstance::TypeInEditor},
    };
    ChooseType("Interface");
    m_editor->SelectEvent(0);
    for (const auto &c : CASES) {
        Template()->m_positionType = c.template_;
        m_editor->PlayEvent(false);
        SoundInstance *played = m_system->GetInstance(m_system->m_editorInstanceId);
        ASSERT_NE(played, nullptr);
        EXPECT_EQ(played->m_positionType, c.played) << c.template_;
        EXPECT_EQ(played->m_blueprint, Template());
    }
}

TEST_F(SoundEditorWindowTest, PlayTwiceReleasesTheFirstAndEditsAreHeardAtTheNextUpdate)
{
    ChooseType("Interface");
    m_editor->SelectEvent(0);
    m_editor->PlayEvent(true);
    const SoundInstanceId first = m_system->m_editorInstanceId;
    Update();
    SoundInstance *sound = m_system->GetInstance(first);
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(sound->IsPlaying());
    const int channel = sound->m_channelIndex;
    Update(3);
    const float loud = g_soundLibrary3d->GetChannelVolume(channel);

    // A fixed volume of 1.0 is set on the template, and Evaluate computes its output now, so the
    // next Update can carry it to the playing copy.
    Template()->m_volume = SoundParameter(1.0f);
    Template()->m_volume.Evaluate(0.0f);
    Update();
    EXPECT_LT(g_soundLibrary3d->GetChannelVolume(channel), loud) << "the template's volume reached the channel";
    EXPECT_TRUE(sound->IsPlaying()) << "a looping template keeps sounding";

    // A second Play starts a new copy and puts the first one into release.
    Press(m_editor, "Play");
    EXPECT_NE(m_system->m_editorInstanceId, first);
    EXPECT_EQ(sound->m_envelopeState, SoundInstance::StateRelease) << "the first sound was released";

    // The second Stop comes after an Update and puts the newer copy into release.
    Press(m_editor, "Stop");
    SoundInstance *second = m_system->GetInstance(m_system->m_editorInstanceId);
    Update();
    ASSERT_NE(second, nullptr);
    Press(m_editor, "Stop");
    EXPECT_EQ(second->m_envelopeState, SoundInstance::StateRelease);
}

// Pixels from the pad's centre map at 5 units each: dx 10 gives x = 50, and dy 6 gives z = 30. At
// the exact centre, z becomes 0.01 instead of 0, and y is always 0.01, so the position is never
// the origin. With the button up, the last point is kept.
TEST_F(SoundEditorWindowTest, PadMapsTenPixelsToFiftyUnitsAndNeverTheOrigin)
{
    ChooseType("Interface");
    m_editor->SelectEvent(0);
    SoundPositionButton *pad = dynamic_cast<SoundPositionButton *>(m_editor->GetButton("SoundPosition"));
    ASSERT_NE(pad, nullptr);
    const int left = m_editor->m_x + pad->m_x;
    const int top = m_editor->m_y + pad->m_y;
    const int cx = left + pad->m_w / 2;
    const int cy = top + pad->m_h / 2;

    const struct { int dx; int dy; bool held; float x; float z; } CASES[] = {
        {0, 0, true, 0.0f, 0.01f},
        {10, 0, true, 50.0f, 0.0f},
        {-4, 6, true, -20.0f, 30.0f},
        {40, 40, false, -20.0f, 30.0f},   // not held: the pad keeps its point
    };
    for (const auto &c : CASES) {
        m_input->m_mouseX = cx + c.dx;
        m_input->m_mouseY = cy + c.dy;
        m_input->m_lmb = c.held;
        pad->UpdatePosition(left, top);
        EXPECT_FLOAT_EQ(m_system->m_editorPosition.x, c.x) << c.dx;
        EXPECT_FLOAT_EQ(m_system->m_editorPosition.y, 0.01f);
        EXPECT_FLOAT_EQ(m_system->m_editorPosition.z, c.z) << c.dy;
    }
}

TEST_F(SoundEditorWindowTest, EffectRowsOfferOneNewEffectAfterTheList)
{
    ChooseType("Interface");
    m_editor->SelectEvent(0);
    // The row after the list always offers a new effect, so pressing rows 0, 1 and 2 in turn adds
    // three effects.
    for (int i = 0; i < 3; ++i) Press(m_editor, ("Effect " + std::to_string(i)).c_str());
    ASSERT_EQ(Template()->m_dspFx.Size(), 3);

    // A new effect is of the first type, fixed at each value's lower bound;
    // values the type lacks repeat the last one.
    const DspEffectInstance *effect = Template()->m_dspFx.GetData(0);
    EXPECT_EQ(effect->m_type, 0);
    EXPECT_EQ(effect->m_parent, Template());
    // Quiet defines only level and depth, so every parameter from index 2 onward repeats depth's
    // lower bound of 2, as far as index 12.
    const float EXPECTED[] = {5.0f, 2.0f, 2.0f, 2.0f};
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(effect->m_params[p].m_type, SoundParameter::TypeFixedValue);
        EXPECT_FLOAT_EQ(effect->m_params[p].GetOutput(), EXPECTED[p]) << p;
    }
    EXPECT_FLOAT_EQ(effect->m_params[12].GetOutput(), 2.0f);

    ASSERT_TRUE(EffectRow(0)->UpdateCaption());
    EXPECT_STREQ(EffectRow(0)->m_caption, "Quiet");
    ASSERT_TRUE(EffectRow(3)->UpdateCaption());
    EXPECT_STREQ(EffectRow(3)->m_caption, "New DSP Effect");
    EXPECT_FALSE(EffectRow(4)->UpdateCaption());

    // A delete row without an effect does nothing; a delete moves the rows up.
    Press(m_editor, "Delete 4");
    EXPECT_EQ(Template()->m_dspFx.Size(), 3);
    // Marking the third effect lets the test see it move up to index 1 after row 0 is deleted.
    Template()->m_dspFx.GetData(2)->m_type = 1;
    Press(m_editor, "Delete 0");
    ASSERT_EQ(Template()->m_dspFx.Size(), 2);
    EXPECT_EQ(Template()->m_dspFx.GetData(1)->m_type, 1);
}

TEST_F(SoundEditorWindowTest, DeletingTheEventClosesTheWindowsOnItInTheSamePass)
{
    ChooseType("Interface");
    m_editor->SelectEvent(0);
    // The first press adds an effect and the second opens its editor.
    Press(m_editor, "Effect 0");
    Press(m_editor, "Effect 0");   // opens the effect's editor
    Press(m_editor, "Volume");
    Template()->m_sourceType = SoundInstance::SampleGroupRandom;
    snprintf(Template()->m_soundName, sizeof(Template()->m_soundName), "booms");
    Press(m_editor, "SoundName");
    ASSERT_NE(WyvGetWindow("SampleGroupEditor"), nullptr);
    ASSERT_NE(WyvGetWindow("Effect Editor"), nullptr);
    ASSERT_NE(WyvGetWindow("Volume"), nullptr);
    EXPECT_STREQ(dynamic_cast<SampleGroupEditor *>(WyvGetWindow("SampleGroupEditor"))->GetSelectedGroup()->m_name,
                 "booms");

    WyvWindow *effects = WyvGetWindow("Effect Editor");
    // The point is taken before the delete, while the effect editor still exists; the click there
    // afterwards and the WyvUpdate must find no closed window still in use.
    const int ex = effects->m_x + 20;
    const int ey = effects->m_y + 35;
    // Deleting the event closes the sample group, effect and parameter windows at once, but the
    // editor itself stays open.
    Press(m_editor, "Delete Event");
    EXPECT_EQ(m_system->m_blueprints.FindEvents("Interface")->Size(), 0);
    EXPECT_EQ(WyvGetWindow("SampleGroupEditor"), nullptr);
    EXPECT_EQ(WyvGetWindow("Effect Editor"), nullptr);
    EXPECT_EQ(WyvGetWindow("Volume"), nullptr);
    EXPECT_NE(WyvGetWindow(m_editor->m_name), nullptr);
    Click(ex, ey);   // where the effect editor was
    WyvUpdate();
}

TEST_F(SoundEditorWindowTest, DeletingAnEffectClosesItsEditors)
{
    ChooseType("Interface");
    m_editor->SelectEvent(0);
    Press(m_editor, "Effect 0");
    Press(m_editor, "Effect 1");
    // This editor takes the name "Effect Editor", so the first effect's editor, opened later,
    // becomes "Effect Editor2".
    Press(m_editor, "Effect 1");   // the second effect's editor
    DspEffectEditor *effects = dynamic_cast<DspEffectEditor *>(WyvGetWindow("Effect Editor"));
    ASSERT_NE(effects, nullptr);
    // The param 0 button opens a window named after Quiet's first value, "level".
    Press(effects, "param 0");
    ASSERT_NE(WyvGetWindow("level"), nullptr);
    Press(m_editor, "Effect 0");   // the first effect's editor stays
    ASSERT_NE(WyvGetWindow("Effect Editor2"), nullptr);

    // Deleting the second effect closes its editor and that editor's parameter window, but leaves
    // the first effect's editor open, even after a full WyvUpdate.
    Press(m_editor, "Delete 1");
    EXPECT_EQ(WyvGetWindow("Effect Editor"), nullptr);
    EXPECT_EQ(WyvGetWindow("level"), nullptr);
    EXPECT_NE(WyvGetWindow("Effect Editor2"), nullptr);
    WyvUpdate();
    EXPECT_NE(WyvGetWindow("Effect Editor2"), nullptr);
}

TEST_F(SoundEditorWindowTest, ChosenSampleNamesThatDoNotReadBackAreRefused)
{
    ChooseType("Interface");
    m_editor->SelectEvent(0);
    // Names with a space, colon, comma, hash, tab or capital letter are refused, so the template
    // keeps "blast"; a dotted name is accepted, with only the ".ogg" removed.
    const struct { const char *file; const char *expected; } CASES[] = {
        {"blast.ogg", "blast"},       {"two words.ogg", "blast"}, {"a:b.ogg", "blast"},
        {"a,b.ogg", "blast"},         {"a#b.ogg", "blast"},       {"tab\there.ogg", "blast"},
        {"Capital.ogg", "blast"},     {"dotted.name.ogg", "dotted.name"},
    };
    for (const auto &c : CASES) {
        SoundSelector selector("SoundName");
        selector.SetParentWindowName(m_editor->m_name);
        selector.FileSelected(c.file);
        EXPECT_STREQ(Template()->m_soundName, c.expected) << c.file;
    }
    // A choice made after the event was deselected is dropped.
    m_editor->SelectEvent(-1);
    SoundSelector late("SoundName");
    late.SetParentWindowName(m_editor->m_name);
    late.FileSelected("other.ogg");
    m_editor->SelectEvent(0);
    EXPECT_STREQ(Template()->m_soundName, "dotted.name");
}

// Save writes data/sounds.txt in the working folder and leaves no .tmp file behind. Loading that
// file again and saving it gives identical text, including the second effect's type and the linked
// sustain.
TEST_F(SoundEditorWindowTest, SaveWritesTheWorkingDirectoryFileThatReadsBackTheSame)
{
    ChooseType("Object_sub");
    AddEvent("Ping");
    snprintf(Template()->m_soundName, sizeof(Template()->m_soundName), "dotted.name");
    Press(m_editor, "Effect 0");
    Press(m_editor, "Effect 1");
    Template()->m_dspFx.GetData(1)->m_type = 1;
    Template()->m_sustain.m_type = SoundParameter::TypeLinked;
    Template()->m_sustain.m_link = 1;
    Template()->m_sustain.m_outputUpper = 30.0f;
    Press(m_editor, "Save");
    const std::string first = ReadWholeFile("data/sounds.txt");
    EXPECT_NE(first.find("OBJECT Object_sub"), std::string::npos);
    EXPECT_FALSE(FileExists(std::string("data/sounds.txt.tmp")));

    SoundBlueprintManager reread;
    reread.LoadEffects();
    reread.LoadBlueprints();
    reread.SaveBlueprints("again.txt");
    EXPECT_EQ(ReadWholeFile("again.txt"), first);
}

// The shipped files are read and saved once, then reread and saved again; the second output must
// match the first.
TEST_F(SoundEditorWindowTest, ShippedBlueprintsSaveAsTheyRead)
{
    const std::string source = KORVEX_SOURCE_DIR;
    WriteWholeFile("data/effects.txt", ReadWholeFile(source + "/data/effects.txt"));
    WriteWholeFile("data/sounds.txt", ReadWholeFile(source + "/data/sounds.txt"));
    SoundBlueprintManager shipped;
    shipped.LoadEffects();
    shipped.LoadBlueprints();
    shipped.SaveBlueprints("first.txt");
    WriteWholeFile("data/sounds.txt", ReadWholeFile("first.txt"));
    SoundBlueprintManager reread;
    reread.LoadEffects();
    reread.LoadBlueprints();
    reread.SaveBlueprints("second.txt");
    EXPECT_EQ(ReadWholeFile("second.txt"), ReadWholeFile("first.txt"));
}

// At or below 1.0 the result is 0, 3.0 gives 8.5, and anything just above 3.0 jumps to 10.
TEST(SoundEditorVolume, OldScaleConvertsByTable)
{
    const struct { float old; float converted; } CASES[] = {
        {0.5f, 0.0f}, {1.0f, 0.0f},  {1.1f, 0.5f},  {1.5f, 1.8f},  {1.6f, 3.6f},  {2.0f, 5.0f},
        {2.2f, 6.1f}, {2.5f, 7.0f},  {2.7f, 7.65f}, {3.0f, 8.5f},  {3.01f, 10.0f},
    };
    for (const auto &c : CASES) EXPECT_FLOAT_EQ(ConvertVolume(c.old), c.converted) << c.old;
}

} // namespace
