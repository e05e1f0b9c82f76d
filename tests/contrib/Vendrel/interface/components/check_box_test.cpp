/*
 * Tests a check box registered on a window. Clicks go through the fixture's ClickButton, and the
 * box flips the byte that RegisterBool bound it to.
 */
#include "interface/components/check_box.h"

#include <gtest/gtest.h>

#include "interface/components/interface_window.h"
#include "../interface_fixture.h"

namespace {

class CheckBoxTest : public InterfaceTest
{
protected:
    CheckBox *AddBox(InterfaceWindow *window)
    {
        CheckBox *box = new CheckBox();
        box->SetProperties("Box", 20, 40, 20, 20);
        window->RegisterButton(box);
        return box;
    }

    InterfaceWindow *OpenWindow()
    {
        InterfaceWindow *window = new InterfaceWindow("Boxes");
        window->SetPosition(100, 100);
        window->SetSize(200, 200);
        WyvRegisterWindow(window);
        return window;
    }
};

TEST_F(CheckBoxTest, ClickInvertsOnlyTheLowestBitOfTheBoundByte)
{
    struct Case { unsigned char before, after; };
    // Only bit 0 flips: 2 becomes 3 and 255 becomes 254, so the byte's other bits survive the
    // click.
    const Case cases[] = {{0, 1}, {1, 0}, {2, 3}, {3, 2}, {255, 254}};
    // Each case opens its own "Boxes" window and removes it at the end, so the next case can
    // register a fresh window under the same name.
    for (const Case &c : cases) {
        InterfaceWindow *window = OpenWindow();
        CheckBox *box = AddBox(window);
        unsigned char value = c.before;
        box->RegisterBool(&value);
        ClickButton(window, "Box");
        EXPECT_EQ(value, c.after) << "from " << (int)c.before;
        WyvRemoveWindow("Boxes");
    }
}

TEST_F(CheckBoxTest, BoundBoolStaysAValidBool)
{
    InterfaceWindow *window = OpenWindow();
    CheckBox *box = AddBox(window);
    // A bool bound as a byte goes from 1 to 0 and back to 1, never to any other value.
    bool flag = true;
    box->RegisterBool(&flag);
    ClickButton(window, "Box");
    EXPECT_FALSE(flag);
    ClickButton(window, "Box");
    EXPECT_TRUE(flag);
}

TEST_F(CheckBoxTest, UnboundBoxIgnoresClicks)
{
    InterfaceWindow *window = OpenWindow();
    CheckBox *box = AddBox(window);
    ClickButton(window, "Box");
    // With nothing bound, the click has nowhere to write and the box stays unbound.
    EXPECT_EQ(box->m_value, nullptr);
}

}  // namespace
