/*
 * Tests the parameter plot: the mapping between values and screen points, and how mouse presses on
 * the graph change the fixed, ranged random and linked parameters of the selected event's
 * template. The fixture starts one Interface event, opens the editor and selects that event.
 * OpenParameter presses a parameter's button and keeps the graph of the window that opens, and
 * Drag then feeds that graph a single frame of pointer position and buttons. Describe reads back
 * the text of the parameter's button in the sound editor.
 */
#include "interface/sound_parameter_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "sound/sound_instance.h"
#include "sound/sound_parameter.h"
#include "sound_editor_fixture.h"

namespace {

const char *const ONE_EVENT =
    "OBJECT Interface\n"
    "\tEVENT Error\n"
    "\t\tSOUNDNAME tone440_mono\n"
    "\tEND\n"
    "END\n";

class SoundParameterEditorTest : public SoundEditorTest
{
protected:
    void SetUp() override
    {
        SoundEditorTest::SetUp();
        Start(ONE_EVENT);
        OpenEditor();
        ChooseType("Interface");
        m_editor->SelectEvent(0);
    }

    // Opens the editor of one of the template's parameters through its button.
    SoundParameterEditor *OpenParameter(const char *name)
    {
        Press(m_editor, name);
        SoundParameterEditor *editor = dynamic_cast<SoundParameterEditor *>(WyvGetWindow(name));
        EXPECT_NE(editor, nullptr) << name;
        // m_graph stays null when no editor opened.
        m_graph = editor ? dynamic_cast<SoundParameterGraph *>(editor->GetButton("graph")) : nullptr;
        return editor;
    }

    std::string Describe(const char *name)
    {
        char text[300];
        dynamic_cast<SoundParameterButton *>(m_editor->GetButton(name))->Describe(text, sizeof(text));
        return text;
    }

    // One frame of the plot with the pointer at a point of the graph.
    void Drag(float x, float y, bool left, bool right)
    {
        // The graph's coordinates are relative to its parent, so the pointer is placed from the
        // absolute origin. A parent at 100 with the graph at 10 and x 30 puts the pointer at 140;
        // x and y are cut to whole pixels.
        WyvWindow *window = m_graph->m_parent;
        const int realX = window->m_x + m_graph->m_x;
        const int realY = window->m_y + m_graph->m_y;
        m_input->m_mouseX = realX + (int)x;
        m_input->m_mouseY = realY + (int)y;
        m_input->m_lmb = left;
        m_input->m_rmb = right;
        // Ranges are refreshed before the mouse is handled, and the buttons are released
        // afterwards, so each Drag is one press.
        m_graph->UpdateRanges();
        m_graph->HandleMouse(realX, realY);
        m_input->m_lmb = false;
        m_input->m_rmb = false;
    }

    SoundParameterGraph *m_graph = nullptr;
};

TEST(SoundParameterGraphMapping, ValuesAndScreenPointsMapBothWays)
{
    SoundParameterGraph graph;
    // At x 10, y 70, width 370 and height 320, output 0 to 10 spans x 50 to 350, and input 0 to
    // 100 spans y 280 up to 30.
    graph.SetProperties("graph", 10, 70, 370, 320, "  ");
    graph.SetParameter(nullptr, 0.0f, 10.0f);
    graph.m_inputLow = 0.0f;
    graph.m_inputHigh = 100.0f;
    // w - 70 = 300 pixels of output, the input from y 280 (low) to 30 (high).
    const struct { bool linear; float output; float input; float x; float y; } CASES[] = {
        {true, 0.0f, 0.0f, 50.0f, 280.0f},
        {true, 10.0f, 100.0f, 350.0f, 30.0f},
        {true, 2.5f, 50.0f, 125.0f, 155.0f},
        {false, 2.5f, 20.0f, 200.0f, 230.0f},   // square root of a quarter: half way
        {false, 10.0f, 0.0f, 350.0f, 280.0f},
    };
    // Worked case: linear output 2.5 is a quarter of 300 pixels, so x = 50 + 75 = 125, and input
    // 50 is half of 250, so y = 280 - 125 = 155. With m_linear false, output 2.5 takes the square
    // root of 0.25, giving 50 + 150 = 200, while input 20 stays linear at 280 - 50 = 230. Each
    // point must also map back to its values.
    for (const auto &c : CASES) {
        graph.m_linear = c.linear;
        float x = 0.0f, y = 0.0f, output = 0.0f, input = 0.0f;
        graph.ValueToScreen(c.output, c.input, &x, &y);
        EXPECT_FLOAT_EQ(x, c.x) << c.linear << " " << c.output;
        EXPECT_FLOAT_EQ(y, c.y) << c.input;
        graph.ScreenToValue(c.x, c.y, &output, &input);
        EXPECT_NEAR(output, c.output, 1e-5) << c.linear << " " << c.x;
        EXPECT_NEAR(input, c.input, 1e-4) << c.y;
    }
}

TEST_F(SoundParameterEditorTest, FixedVolumeFollowsALeftPressToTheRightEnd)
{
    // The template's volume is a fixed 7, evaluated once before it is described.
    Template()->m_volume = SoundParameter(7.0f);
    Template()->m_volume.Evaluate(0.0f);
    EXPECT_EQ(Describe("Volume"), "Fixed at 7.00");
    ASSERT_NE(OpenParameter("Volume"), nullptr);

    Drag(m_graph->m_w - 20, 100, false, true);
    EXPECT_EQ(Describe("Volume"), "Fixed at 7.00") << "the right button does nothing to a fixed value";
    Drag(30, 100, true, false);
    EXPECT_EQ(Describe("Volume"), "Fixed at 7.00") << "the first 50 pixels are the axis labels'";
    // 20 pixels from the graph's right edge is the end of the output axis, which reads 10 here, so
    // the fixed value becomes 10.
    Drag(m_graph->m_w - 20, 100, true, false);
    EXPECT_EQ(Describe("Volume"), "Fixed at 10.00");
    // A pointer past the end of the axis is held to the top of the range.
    Drag(m_graph->m_w, 100, true, false);
    EXPECT_FLOAT_EQ(Template()->m_volume.GetOutput(), 10.0f) << "held to the range";
}

TEST_F(SoundParameterEditorTest, RangedRandomKeepsItsFirstValueBelowItsSecond)
{
    SoundParameter &volume = Template()->m_volume;
    volume.m_type = SoundParameter::TypeRangedRandom;
    volume.m_outputLower = 4.0f;
    volume.m_outputUpper = 6.0f;
    OpenParameter("Volume");
    // Screen x of outputs 2 and 1; only the x is asked for.
    float x2 = 0.0f, x1 = 0.0f;
    m_graph->ValueToScreen(2.0f, 0.0f, &x2, nullptr);
    m_graph->ValueToScreen(1.0f, 0.0f, &x1, nullptr);
    // The left press sets the first value to 2. The right press then sets the second to 1, below
    // the first, which pulls the first down to 1 as well.
    Drag(x2, 100, true, false);
    Drag(x1, 100, false, true);
    EXPECT_FLOAT_EQ(volume.m_outputLower, 1.0f);
    EXPECT_FLOAT_EQ(volume.m_outputUpper, 1.0f);
    EXPECT_EQ(Describe("Volume"), "From 1.00 to 1.00");
}

TEST_F(SoundParameterEditorTest, LinkedPointsComeFromBothButtonsOnThePropertysRange)
{
    SoundParameter &volume = Template()->m_volume;
    volume.m_type = SoundParameter::TypeLinked;
    volume.m_link = 0;
    EXPECT_EQ(Describe("Volume"), "Linked To Health");
    OpenParameter("Volume");
    m_graph->UpdateRanges();
    EXPECT_FLOAT_EQ(m_graph->m_inputHigh, 100.0f);

    // The right press sets the second point (input 80, output 8) and the left press sets the first
    // (input 20, output 2). The tolerances cover the whole pixels Drag cuts to.
    float x, y;
    m_graph->ValueToScreen(8.0f, 80.0f, &x, &y);
    Drag(x, y, false, true);
    m_graph->ValueToScreen(2.0f, 20.0f, &x, &y);
    Drag(x, y, true, false);
    EXPECT_NEAR(volume.m_inputLower, 20.0f, 0.5f);
    EXPECT_NEAR(volume.m_outputLower, 2.0f, 0.05f);
    EXPECT_NEAR(volume.m_inputUpper, 80.0f, 0.5f);
    EXPECT_NEAR(volume.m_outputUpper, 8.0f, 0.05f);

    // A second point set below the first pulls the first down with it.
    m_graph->ValueToScreen(1.0f, 90.0f, &x, &y);
    // The second point moves to output 1 at input 90, under the first point's output 2, so the
    // first drops to 1.
    Drag(x, y, false, true);
    EXPECT_NEAR(volume.m_outputLower, 1.0f, 0.05f);
}

TEST_F(SoundParameterEditorTest, SustainSitsOnItsOwnRange)
{
    SoundParameter &sustain = Template()->m_sustain;
    sustain.m_type = SoundParameter::TypeLinked;
    sustain.m_link = 1;
    sustain.m_outputLower = -500.0f;   // pulled into the button's range on opening
    OpenParameter("Sustain");
    m_graph->UpdateRanges();
    // Output -60 maps to x 50, the left end of the axis, and output 0 lies one fifth of w - 70
    // further along.
    EXPECT_FLOAT_EQ(sustain.m_outputLower, -60.0f);
    float left = 0.0f, axis = 0.0f;
    m_graph->ValueToScreen(-60.0f, 0.0f, &left, nullptr);
    m_graph->ValueToScreen(0.0f, 0.0f, &axis, nullptr);
    EXPECT_FLOAT_EQ(left, 50.0f);
    EXPECT_FLOAT_EQ(axis, 50.0f + (m_graph->m_w - 70) / 5.0f);
}

TEST_F(SoundParameterEditorTest, LinkMenuIsInertUnlessLinked)
{
    SoundParameterEditor *editor = OpenParameter("Attack");
    ASSERT_NE(editor, nullptr);
    LinkTypeMenu *link = dynamic_cast<LinkTypeMenu *>(editor->GetButton("LinkType"));
    ASSERT_NE(link, nullptr);
    // Attack is not linked, so the menu is inactive and a press opens no drop-down.
    EXPECT_FALSE(link->IsActive());
    Press(editor, "LinkType");
    EXPECT_EQ(g_dropDownWindow, nullptr);

    // Choosing linked through the type menu makes the link menu active, and option 1 links the
    // attack to property 1.
    dynamic_cast<DropDownMenu *>(editor->GetButton("ParameterType"))->SelectOption(SoundParameter::TypeLinked);
    EXPECT_EQ(Template()->m_attack.m_type, SoundParameter::TypeLinked);
    EXPECT_TRUE(link->IsActive());
    link->SelectOption(1);
    EXPECT_EQ(Template()->m_attack.m_link, 1);
}

TEST_F(SoundParameterEditorTest, EachPressOpensAnotherEditorAndAllCloseWithTheirParameter)
{
    // The first press opens Release and the second a window named Release2; deleting the event
    // closes both.
    OpenParameter("Release");
    Press(m_editor, "Release");
    ASSERT_NE(WyvGetWindow("Release2"), nullptr);
    Press(m_editor, "Delete Event");
    EXPECT_EQ(WyvGetWindow("Release"), nullptr);
    EXPECT_EQ(WyvGetWindow("Release2"), nullptr);
}

} // namespace
