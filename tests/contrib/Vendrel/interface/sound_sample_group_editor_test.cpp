/*
 * Tests the sample group editor, opened by pressing the SoundName button of the first of two
 * Interface events that both use the group booms. A second group, taken, exists only so that a
 * rename can clash with it. The fixture keeps the window in m_groups, and Group looks groups up by
 * name in the sound system's blueprints.
 */
#include "interface/sound_sample_group_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "interface/components/input_field.h"
#include "interface/components/scroll_bar.h"
#include "sound/sound_instance.h"
#include "sound_editor_fixture.h"

namespace {

const char *const GROUP_EVENTS =
    "OBJECT Interface\n"
    "\tEVENT Error\n"
    "\t\tSOUNDNAME booms\n"
    "\t\tSOURCETYPE 1\n"
    "\tEND\n"
    "\tEVENT Ping\n"
    "\t\tSOUNDNAME booms\n"
    "\t\tSOURCETYPE 1\n"
    "\tEND\n"
    "END\n"
    "SAMPLEGROUP booms\n"
    "\tSAMPLE noise_mono\n"
    "\tSAMPLE tone440_mono\n"
    "END\n"
    "SAMPLEGROUP taken\n"
    "END\n";

class SampleGroupEditorTest : public SoundEditorTest
{
protected:
    void SetUp() override
    {
        SoundEditorTest::SetUp();
        Start(GROUP_EVENTS);
        OpenEditor();
        ChooseType("Interface");
        m_editor->SelectEvent(0);
        Press(m_editor, "SoundName");
        m_groups = dynamic_cast<SampleGroupEditor *>(WyvGetWindow("SampleGroupEditor"));
    }

    SampleGroup *Group(const char *name) { return m_system->m_blueprints.GetSampleGroup(name); }

    SampleGroupEditor *m_groups = nullptr;
};

TEST_F(SampleGroupEditorTest, OpensOnTheEventsGroupWithTenRows)
{
    ASSERT_NE(m_groups, nullptr);
    EXPECT_EQ(m_groups->m_event, m_editor->GetSelectedEvent());
    EXPECT_EQ(m_groups->GetSelectedGroup(), Group("booms"));
    // Ten visible rows give delete buttons numbered 0 to 9 and none at 10.
    EXPECT_EQ(m_groups->VisibleRows(), 10);
    EXPECT_NE(m_groups->GetButton("SampleGroupSampleDelete 9"), nullptr);
    EXPECT_EQ(m_groups->GetButton("SampleGroupSampleDelete 10"), nullptr);
}

TEST_F(SampleGroupEditorTest, NewGroupTwiceNumbersThemAndTheEventEndsOnTheSecond)
{
    // Each new group takes the next number, and the selected event is switched to the latest one;
    // the second event keeps booms.
    Press(m_groups, "New Group");
    Press(m_groups, "New Group");
    EXPECT_NE(Group("newsamplegroup1"), nullptr);
    ASSERT_NE(Group("newsamplegroup2"), nullptr);
    EXPECT_EQ(m_groups->GetSelectedGroup(), Group("newsamplegroup2"));
    EXPECT_STREQ(Template()->m_soundName, "newsamplegroup2");
    EXPECT_STREQ(m_system->m_blueprints.FindEvents("Interface")->GetData(1)->m_instance->m_soundName, "booms");
}

TEST_F(SampleGroupEditorTest, RenameReachesEveryEventAndAClashKeepsTheWindow)
{
    // Opening the rename closes the group editor.
    Press(m_groups, "Rename Group");
    EXPECT_EQ(WyvGetWindow("SampleGroupEditor"), nullptr) << "the group editor makes way for the rename";
    RenameSampleGroupWindow *rename = dynamic_cast<RenameSampleGroupWindow *>(WyvGetWindow("Rename Sample Group"));
    ASSERT_NE(rename, nullptr);
    EXPECT_STREQ(rename->m_oldName, "booms");

    // Each rejected name keeps the rename window open and booms in place; Blasts is accepted and
    // stored as blasts.
    const struct { const char *typed; bool renamed; } CASES[] = {
        {"taken", false},        // another group's name
        {"two words", false},    // names that would not read back
        {"a:b", false},
        {"a#b", false},
        {"", false},
        {"Blasts", true},        // kept in the case event names read back in
    };
    for (const auto &c : CASES) {
        // The typed name is written straight into the window's buffer, cut to its size.
        snprintf(rename->m_newName, sizeof(rename->m_newName), "%s", c.typed);
        Press(rename, "OK");
        EXPECT_EQ(WyvGetWindow("Rename Sample Group") == nullptr, c.renamed) << c.typed;
        if (!c.renamed) {
            EXPECT_NE(Group("booms"), nullptr) << c.typed;
        }
    }
    EXPECT_EQ(Group("booms"), nullptr);
    ASSERT_NE(Group("blasts"), nullptr);
    // The rename reaches both events of Interface, not only the selected one.
    LList<SoundEventBlueprint *> *events = m_system->m_blueprints.FindEvents("Interface");
    for (int e = 0; e < events->Size(); ++e) EXPECT_STREQ(events->GetData(e)->m_instance->m_soundName, "blasts");
}

TEST_F(SampleGroupEditorTest, SamplesAreAddedAndDeletedByRow)
{
    Press(m_groups, "Add Samples");
    SampleGroupFileDialog *dialog = dynamic_cast<SampleGroupFileDialog *>(WyvGetWindow("SampleGroupSelectFile"));
    ASSERT_NE(dialog, nullptr);
    // chord_stereo.ogg is added without its extension as the third sample; bad name.ogg, with its
    // space, is not added.
    dialog->FileSelected("chord_stereo.ogg");
    dialog->FileSelected("bad name.ogg");
    SampleGroup *group = Group("booms");
    ASSERT_EQ(group->m_samples.Size(), 3);
    EXPECT_STREQ(group->m_samples.GetData(2), "chord_stereo");

    // With three rows of samples, row 3 has no sample: SampleIndex gives -1 and a press on it
    // deletes nothing.
    m_groups->m_scrollBar->SetNumRows(3);
    m_groups->m_scrollBar->SetCurrentValue(0);
    EXPECT_EQ(dynamic_cast<SampleGroupSampleDelete *>(m_groups->GetButton("SampleGroupSampleDelete 3"))->SampleIndex(),
              -1);
    Press(m_groups, "SampleGroupSampleDelete 3");
    EXPECT_EQ(group->m_samples.Size(), 3);
    // Row 0 deletes noise_mono, leaving tone440_mono first.
    Press(m_groups, "SampleGroupSampleDelete 0");
    ASSERT_EQ(group->m_samples.Size(), 2);
    EXPECT_STREQ(group->m_samples.GetData(0), "tone440_mono");
}

} // namespace
