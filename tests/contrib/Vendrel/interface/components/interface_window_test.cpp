/*
 * Tests of InterfaceWindow on the headless fixture. The Open helper builds a window, places it,
 * sizes it and registers it. Each test then drives the window through the window library or the
 * fixture's mouse and click helpers, and checks the buttons the window keeps. The cases cover the
 * title-bar close button after a resize or an edge drag, closing the window through that button,
 * renaming of a duplicate name, centring on the fixture's 1024 by 768 screen, and the value
 * controls CreateValueControl builds for a number and for a string.
 */
#include "interface/components/interface_window.h"

#include <gtest/gtest.h>

#include "interface/components/input_field.h"
#include "interface/components/interface_button.h"
#include "../interface_fixture.h"

namespace {

class InterfaceWindowTest : public InterfaceTest
{
protected:
    // Position and size are set before registration, so the window is registered at its final
    // rectangle. The tests never delete a window opened here; the window library holds it from
    // then on.
    InterfaceWindow *Open(const char *name, int x, int y, int w, int h)
    {
        InterfaceWindow *window = new InterfaceWindow(name);
        window->SetPosition(x, y);
        window->SetSize(w, h);
        WyvRegisterWindow(window);
        return window;
    }
};

TEST_F(InterfaceWindowTest, CloseButtonFollowsTheRightEdgeAfterAResize)
{
    InterfaceWindow *window = Open("Resized", 100, 100, 300, 200);
    ASSERT_NE(window->GetButton("Close"), nullptr);
    // 283 is 300 - 17: the close button sits 17 pixels left of the right edge. A width of 400
    // gives 383 and a width of 448 gives 431 below.
    EXPECT_EQ(window->GetButton("Close")->m_x, 283);

    WyvSetWindowSize("Resized", 400, 200);
    WyvButton *close = window->GetButton("Close");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->m_x, 383);
    EXPECT_EQ(close->m_y, 4);
    EXPECT_EQ(close->m_w, 13);
    EXPECT_EQ(close->m_h, 13);
    // Size counts every button, so 1 also shows that the close button is the window's only button.
    EXPECT_EQ(window->m_buttons.Size(), 1) << "a resize must not leave the old close button behind";

    // An edge drag rebuilds it the same way.
    Mouse(100 + 398, 150, false);
    // The press at offset 398 is two pixels inside the right edge of the 400-wide window and grabs
    // that edge. Moving 50 pixels while the button is held widens the window to 448, and the
    // release ends the drag.
    Mouse(100 + 398, 150, true);
    Mouse(100 + 448, 150, true);
    Mouse(100 + 448, 150, false);
    EXPECT_EQ(window->m_w, 448);
    EXPECT_EQ(window->GetButton("Close")->m_x, 431);
}

TEST_F(InterfaceWindowTest, CloseButtonRemovesItsWindow)
{
    Open("Closable", 100, 100, 300, 200);
    // Close is expected to unregister the window by name. Focus then reads as the name "None", not
    // as a null pointer.
    ClickButton(WyvGetWindow("Closable"), "Close");
    EXPECT_EQ(WyvGetWindow("Closable"), nullptr);
    EXPECT_STREQ(WyvGetCurrentFocus(), "None");
}

TEST_F(InterfaceWindowTest, NameInUseGetsANumberOnlyOnceRegistered)
{
    // Two windows that are not registered may share a name. Only a registered window makes a later
    // constructor append a number, which gives "Twin2" below.
    InterfaceWindow *first = new InterfaceWindow("Twin");
    InterfaceWindow *second = new InterfaceWindow("Twin");
    EXPECT_STREQ(first->m_name, "Twin");
    EXPECT_STREQ(second->m_name, "Twin");
    // Windows that were never registered stay with the test and are deleted here. first is handed
    // to the library instead.
    delete second;

    WyvRegisterWindow(first);
    InterfaceWindow *third = new InterfaceWindow("Twin", "title_phrase", true);
    EXPECT_STREQ(third->m_name, "Twin2");
    EXPECT_STREQ(third->m_title, "title_phrase");
    EXPECT_TRUE(third->m_titleIsPhrase);
    delete third;
}

TEST_F(InterfaceWindowTest, CentreOnScreenUsesTheWindowManagersSize)
{
    InterfaceWindow window("Centred");
    // The fixture's screen is 1024 by 768, so its centre is 512, 384. Odd sizes make half the size
    // fractional, and the expected corner shows that fraction truncated.
    window.SetSize(301, 101);
    window.CentreOnScreen();
    EXPECT_EQ(window.m_x, 361);   // 512 - 150.5, truncated
    EXPECT_EQ(window.m_y, 333);   // 384 - 50.5
}

TEST_F(InterfaceWindowTest, NumericValueControlFillsItsRectangle)
{
    InterfaceWindow *window = Open("Values", 0, 0, 400, 300);
    int value = 5;
    // The step of 2.0 shows up as the arrows' m_change of -2 and 2. The 50.0 shows up as the
    // field's m_maxValue.
    window->CreateValueControl("Amount", 10, 20, 200, 20, INPUT_FIELD_TYPE_INT, &value, 2.0f,
                               0.0f, 50.0f, nullptr, "tooltip_amount", true);

    struct Part { const char *name; int x, w; float change; };
    // A 200-wide control splits into a 20-pixel arrow at each end and a field between them, with
    // 2-pixel gaps: 10 + 20 + 2 = 32, 200 - 2 * (20 + 2) = 156, and 10 + 200 - 20 = 190.
    const Part parts[] = {
        {"Amount left", 10, 20, -2.0f},
        {"Amount", 32, 156, 0.0f},
        {"Amount right", 190, 20, 2.0f},
    };
    for (const Part &part : parts) {
        WyvButton *button = window->GetButton(part.name);
        ASSERT_NE(button, nullptr) << part.name;
        EXPECT_EQ(button->m_x, part.x) << part.name;
        EXPECT_EQ(button->m_y, 20) << part.name;
        EXPECT_EQ(button->m_w, part.w) << part.name;
        EXPECT_EQ(button->m_h, 20) << part.name;
        // Only the arrows are InputScrollers, and each is expected to point at the "Amount" field
        // it steps.
        if (InputScroller *scroller = dynamic_cast<InputScroller *>(button)) {
            EXPECT_EQ(scroller->m_change, part.change);
            EXPECT_EQ(scroller->m_inputField, window->GetButton("Amount"));
        }
    }
    InputField *field = dynamic_cast<InputField *>(window->GetButton("Amount"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->m_intValue, &value);
    EXPECT_EQ(field->m_maxValue, 50.0f);
    EXPECT_STREQ(field->m_tooltip, "tooltip_amount");

    // Removal takes the field and both arrows, found by the control's name plus " left" and "
    // right". Other buttons, such as Close, stay in place.
    window->RemoveValueControl("Amount");
    EXPECT_EQ(window->GetButton("Amount"), nullptr);
    EXPECT_EQ(window->GetButton("Amount left"), nullptr);
    EXPECT_EQ(window->GetButton("Amount right"), nullptr);
    EXPECT_NE(window->GetButton("Close"), nullptr);
}

TEST_F(InterfaceWindowTest, StringValueControlIsOneFieldOfAtMost32Characters)
{
    InterfaceWindow *window = Open("Values", 0, 0, 400, 300);
    char name[64] = "abc\xe9";
    // A string control gets no arrows and takes the whole 200-pixel rectangle. Its m_maxValue is
    // 32 whatever maximum is passed, here 100. The final true is expected to set m_asciiOnly.
    window->CreateValueControl("Name", 10, 20, 200, 20, INPUT_FIELD_TYPE_STRING, name, 0.0f, 0.0f,
                               100.0f, nullptr, nullptr, false, true);

    InputField *field = dynamic_cast<InputField *>(window->GetButton("Name"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->m_x, 10);
    EXPECT_EQ(field->m_w, 200);
    EXPECT_EQ(field->m_maxValue, 32.0f);
    EXPECT_EQ(window->GetButton("Name left"), nullptr);
    EXPECT_TRUE(field->m_asciiOnly);
}

}  // namespace
