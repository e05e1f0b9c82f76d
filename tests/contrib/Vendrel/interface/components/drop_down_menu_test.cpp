/*
 * Tests the drop-down menu's option list and its popup. Option lists are checked directly on menus
 * that belong to no window. Popup behaviour goes through a real window, the fixture's clicks and
 * mouse moves, and the global g_dropDownWindow, which holds the one open popup. The popup is a
 * window named after its menu, with one button per option named from the menu's name and the
 * option's index; choosing a button writes that option's value to the bound int.
 */
#include "interface/components/drop_down_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../interface_fixture.h"

namespace {

class DropDownMenuTest : public InterfaceTest
{
protected:
    // Each window is 300 x 200 at the given corner, and the expected popup positions are computed
    // from that corner.
    InterfaceWindow *OpenWindow(const char *name, int x = 100, int y = 100)
    {
        InterfaceWindow *window = new InterfaceWindow(name);
        window->SetPosition(x, y);
        window->SetSize(300, 200);
        WyvRegisterWindow(window);
        return window;
    }

    // The menu sits at (20, 40) in its window and is 100 wide; option i is captioned "option i"
    // and worth i * 10, so option 2 is worth 20.
    DropDownMenu *AddMenu(InterfaceWindow *window, const char *name, int count, int h = 20)
    {
        DropDownMenu *menu = new DropDownMenu();
        menu->SetProperties(name, 20, 40, 100, h, "menu_caption", " ", true);
        for (int i = 0; i < count; ++i) menu->AddOption(("option " + std::to_string(i)).c_str(), i * 10);
        window->RegisterButton(menu);
        return menu;
    }

    std::vector<std::string> Captions(DropDownMenu *menu)
    {
        std::vector<std::string> captions;
        for (int i = 0; i < menu->m_options.Size(); ++i) captions.push_back(menu->m_options.GetData(i)->m_caption);
        return captions;
    }

    std::vector<int> Values(DropDownMenu *menu)
    {
        std::vector<int> values;
        for (int i = 0; i < menu->m_options.Size(); ++i) values.push_back(menu->m_options.GetData(i)->m_value);
        return values;
    }
};

TEST_F(DropDownMenuTest, SortingMenuInsertsByCaptionIgnoringCase)
{
    DropDownMenu menu(true);
    // An option added without a value takes the count of options added so far: "B" gets 0 and "a"
    // gets 1, even though "a" is listed first.
    menu.AddOption("B");
    menu.AddOption("a");
    menu.AddOption("C", 7);
    menu.AddOption("b", 9);   // after the equal "B"
    EXPECT_EQ(Captions(&menu), (std::vector<std::string>{"a", "B", "b", "C"}));
    EXPECT_EQ(Values(&menu), (std::vector<int>{1, 0, 9, 7}));

    // A menu made with false keeps the order in which options were added.
    DropDownMenu unsorted(false);
    unsorted.AddOption("B");
    unsorted.AddOption("a");
    EXPECT_EQ(Captions(&unsorted), (std::vector<std::string>{"B", "a"}));
}

TEST_F(DropDownMenuTest, SelectionKeepsItsIndexWhenAnOptionIsInsertedBeforeIt)
{
    DropDownMenu menu(true);
    menu.AddOption("m", 1);
    // The selection is held as an index. Option "m" (value 1) sits at index 0, and once "a" sorts
    // in before it, index 0 names "a", whose value is 2.
    menu.SelectOption(1);
    menu.AddOption("a", 2);
    EXPECT_EQ(menu.m_selected, 0);
    EXPECT_EQ(menu.GetSelectionValue(), 2);
}

TEST_F(DropDownMenuTest, SelectOptionShowsTheOptionOrTheDefaultAndWritesTheBoundValue)
{
    struct Case
    {
        const char *name;
        const char *defaultCaption;
        int value;
        int expectedSelected;
        const char *expectedCaption;
        bool expectedPhrase;
        int expectedBound;
    };
    // The bound int starts at 77. A value that no option has is still written (5), while -1 leaves
    // 77 in place. Without a match, the caption falls back to the default phrase, or to the menu's
    // name when there is no default.
    const Case cases[] = {
        {"found", "menu_caption", 20, 1, "second", false, 20},
        {"missing value still written", "menu_caption", 5, -1, "menu_caption", true, 5},
        {"minus one never written", "menu_caption", -1, -1, "menu_caption", true, 77},
        {"no default shows the name", nullptr, 5, -1, "Menu", false, 5},
    };
    for (const Case &c : cases) {
        DropDownMenu menu;
        menu.SetProperties("Menu", 0, 0, 100, 20, c.defaultCaption, nullptr, true);
        menu.AddOption("first", 10);
        menu.AddOption("second", 20);
        int bound = 77;
        menu.m_boundValue = &bound;
        menu.SelectOption(c.value);
        EXPECT_EQ(menu.m_selected, c.expectedSelected) << c.name;
        EXPECT_STREQ(menu.m_caption, c.expectedCaption) << c.name;
        EXPECT_EQ(menu.m_captionIsPhrase, c.expectedPhrase) << c.name;
        EXPECT_EQ(bound, c.expectedBound) << c.name;
    }
}

TEST_F(DropDownMenuTest, EmptyingRestartsTheValueCounterAndClearsTheSelection)
{
    DropDownMenu menu;
    menu.SetProperties("Menu", 0, 0, 100, 20, "caption");
    menu.AddOption("x");
    menu.AddOption("y");
    menu.SelectOption(1);
    // Emptying drops every option, sets the selection to value -1 and name null, and shows the
    // default caption again. It also restarts the counter, so "z" gets 0 and "Mixed Case" gets 1.
    menu.Empty();
    EXPECT_EQ(menu.m_options.Size(), 0);
    EXPECT_EQ(menu.GetSelectionValue(), -1);
    EXPECT_EQ(menu.GetSelectionName(), nullptr);
    EXPECT_STREQ(menu.m_caption, "caption");
    menu.AddOption("z");
    EXPECT_EQ(menu.m_options.GetData(0)->m_value, 0);

    menu.AddOption("Mixed Case");
    // Caption matching ignores case, and a caption that no option has returns false.
    EXPECT_TRUE(menu.SelectOptionByCaption("mixed CASE"));
    EXPECT_EQ(menu.GetSelectionValue(), 1);
    EXPECT_FALSE(menu.SelectOptionByCaption("absent"));
}

TEST_F(DropDownMenuTest, ChoosingAnOptionInThePopupWritesTheBoundValueAndClosesIt)
{
    InterfaceWindow *window = OpenWindow("Options");
    DropDownMenu *menu = AddMenu(window, "Speed", 3);
    int speed = 0;
    menu->RegisterInt(&speed);

    ClickButton(window, "Speed");
    ASSERT_TRUE(menu->IsPopupOpen());
    // The popup is named after its menu and is the window that g_dropDownWindow points to.
    WyvWindow *popup = WyvGetWindow("Speed");
    ASSERT_EQ(popup, g_dropDownWindow);
    // It opens beside the menu: window x 100 plus menu x 20 plus menu width 100 gives 220, and its
    // top is level with the menu at 100 + 40.
    EXPECT_EQ(popup->m_x, 100 + 20 + 100);
    EXPECT_EQ(popup->m_y, 100 + 40);
    EXPECT_STREQ(popup->m_title, "menu_caption");
    EXPECT_TRUE(popup->m_titleIsPhrase);

    // The button "Speed 2" is worth 20, and its caption becomes the menu's caption.
    ClickButton(popup, "Speed 2");
    EXPECT_EQ(speed, 20);
    EXPECT_STREQ(menu->m_caption, "option 2");
    EXPECT_FALSE(menu->IsPopupOpen());
    EXPECT_EQ(g_dropDownWindow, nullptr);
}

TEST_F(DropDownMenuTest, ClickingTheMenuAgainClosesThePopupWithoutASelection)
{
    InterfaceWindow *window = OpenWindow("Options");
    DropDownMenu *menu = AddMenu(window, "Speed", 3);
    int speed = 10;
    menu->RegisterInt(&speed);

    ClickButton(window, "Speed");
    ASSERT_TRUE(menu->IsPopupOpen());
    // A second click on the menu closes the open popup and leaves the bound value at 10.
    ClickButton(window, "Speed");
    EXPECT_FALSE(menu->IsPopupOpen());
    EXPECT_EQ(g_dropDownWindow, nullptr);
    EXPECT_EQ(speed, 10);
}

TEST_F(DropDownMenuTest, LongMenuFillsColumnsOneAfterAnother)
{
    // The screen is made 600 high so that thirty 20-pixel rows cannot fit in one column.
    m_windowManager->m_screenH = 600;
    WyvInitialise(1024, 600);
    InterfaceWindow *window = OpenWindow("Options", 10, 10);
    AddMenu(window, "Long", 30, 20);

    ClickButton(window, "Long");
    WyvWindow *popup = WyvGetWindow("Long");
    ASSERT_NE(popup, nullptr);
    // 20 x 30 / 480 + 1 = 2.25: two columns of fifteen rows.
    EXPECT_EQ(popup->m_w, 200);
    // The height is fifteen rows of 20 plus the 22 pixels above the first option; the width is two
    // columns of the menu's 100.
    EXPECT_EQ(popup->m_h, 20 * 15 + 22);

    struct Place { const char *name; int x, y; };
    // Options 0 to 14 fill the first column from y 22, and options 15 to 29 fill the second, 100
    // to the right; each button is 4 narrower than its column.
    const Place places[] = {{"Long 0", 2, 22}, {"Long 14", 2, 22 + 20 * 14}, {"Long 15", 102, 22},
                            {"Long 29", 102, 22 + 20 * 14}};
    for (const Place &place : places) {
        WyvButton *option = popup->GetButton(place.name);
        ASSERT_NE(option, nullptr) << place.name;
        EXPECT_EQ(option->m_x, place.x) << place.name;
        EXPECT_EQ(option->m_y, place.y) << place.name;
        EXPECT_EQ(option->m_w, 96) << place.name;
    }
    // Closing here keeps the popup from outlasting the test.
    DropDownMenu::ClosePopup();
}

TEST_F(DropDownMenuTest, MenuWithoutOptionsOpensAnEmptyPopup)
{
    InterfaceWindow *window = OpenWindow("Options");
    AddMenu(window, "Nothing", 0);
    ClickButton(window, "Nothing");
    WyvWindow *popup = WyvGetWindow("Nothing");
    ASSERT_NE(popup, nullptr);
    // With no options, the popup is one column wide and only as high as the 22 pixels above the
    // first row.
    EXPECT_EQ(popup->m_w, 100);
    EXPECT_EQ(popup->m_h, 22);
    DropDownMenu::ClosePopup();
}

TEST_F(DropDownMenuTest, PopupGoesWithTheWindowOfItsMenu)
{
    InterfaceWindow *window = OpenWindow("Options");
    DropDownMenu *menu = AddMenu(window, "Speed", 3);
    int speed = 0;
    menu->RegisterInt(&speed);
    ClickButton(window, "Speed");
    WyvWindow *popup = WyvGetWindow("Speed");
    ASSERT_NE(popup, nullptr);

    WyvRemoveWindow("Options");
    // Before the popup notices, its options find no menu and send nothing.
    ClickButton(popup, "Speed 1");
    EXPECT_EQ(speed, 0);
    EXPECT_EQ(WyvGetWindow("Speed"), nullptr) << "the click still closes the popup";

    // In the second case the menu's window goes away while its popup stays open, and the next
    // update closes the popup and clears g_dropDownWindow.
    window = OpenWindow("Options");
    menu = AddMenu(window, "Speed", 3);
    ClickButton(window, "Speed");
    ASSERT_NE(g_dropDownWindow, nullptr);
    WyvRemoveWindow("Options");
    WyvUpdate();
    EXPECT_EQ(WyvGetWindow("Speed"), nullptr);
    EXPECT_EQ(g_dropDownWindow, nullptr);
}

TEST_F(DropDownMenuTest, OpeningASecondMenuClosesTheFirstPopupAndKeepsTheNewOne)
{
    InterfaceWindow *window = OpenWindow("Options");
    AddMenu(window, "First", 2);
    DropDownMenu *second = new DropDownMenu();
    // A second menu lower in the same window, so that both menus can be clicked.
    second->SetProperties("Second", 20, 100, 100, 20, "second_caption", " ", true);
    second->AddOption("only");
    window->RegisterButton(second);

    ClickButton(window, "First");
    ASSERT_NE(WyvGetWindow("First"), nullptr);
    // Opening the second popup removes the first one.
    ClickButton(window, "Second");
    EXPECT_EQ(WyvGetWindow("First"), nullptr);
    ASSERT_NE(WyvGetWindow("Second"), nullptr);
    // The replaced popup is deleted only after the click's pass, by which
    // time the new one is the open popup.
    EXPECT_EQ(g_dropDownWindow, WyvGetWindow("Second"));

    DropDownMenu::ClosePopup();
    EXPECT_EQ(WyvGetWindow("Second"), nullptr);
}

TEST_F(DropDownMenuTest, LongMenuNamesKeepTheirOptionButtonsDistinct)
{
    // A 300-character menu name is longer than a button name may be.
    const std::string longName(300, 'm');
    InterfaceWindow *window = OpenWindow("Options");
    DropDownMenu *menu = AddMenu(window, longName.c_str(), 12);
    int value = 0;
    menu->RegisterInt(&value);
    ClickButton(window, menu->m_name);
    ASSERT_NE(g_dropDownWindow, nullptr);
    // Option names keep the first 252 characters of the menu's name and add " 11", which makes
    // 255. Because the suffix survives, options 1 and 11 stay apart. Option 11 is worth 110, and
    // the menu is clicked by the name it stores.
    const std::string option11 = std::string(menu->m_name).substr(0, 255 - 3) + " 11";
    WyvButton *option = g_dropDownWindow->GetButton(option11.c_str());
    ASSERT_NE(option, nullptr);
    ClickButton(g_dropDownWindow, option->m_name);
    EXPECT_EQ(value, 110);
}

TEST_F(DropDownMenuTest, DraggingThePopupsEdgeKeepsItsOptions)
{
    InterfaceWindow *window = OpenWindow("Options");
    DropDownMenu *menu = AddMenu(window, "Speed", 3);
    int speed = 0;
    menu->RegisterInt(&speed);
    ClickButton(window, "Speed");
    WyvWindow *popup = WyvGetWindow("Speed");
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->m_w, 100);
    // The height of 82 is three rows of 20 plus 22.
    ASSERT_EQ(popup->m_h, 82);

    // Pressed inside both resize edges, clear of the last option's button.
    const int left = popup->m_x;
    const int top = popup->m_y;
    // Point (99, 81) lies on both the right and the bottom edge; pressing there and dragging 51
    // across and 39 down leaves the popup 150 by 120.
    Mouse(left + 99, top + 81, false);
    Mouse(left + 99, top + 81, true);
    Mouse(left + 150, top + 120, true);
    Mouse(left + 150, top + 120, false);
    ASSERT_EQ(WyvGetWindow("Speed"), popup);
    EXPECT_EQ(popup->m_w, 150);
    EXPECT_EQ(popup->m_h, 120);

    // The resize rebuilds the buttons: the three options and Close, with no copies of the old ones
    // left.
    for (const char *name : {"Speed 0", "Speed 1", "Speed 2", "Close"}) {
        EXPECT_NE(popup->GetButton(name), nullptr) << name;
    }
    EXPECT_EQ(popup->m_buttons.Size(), 4) << "the old buttons must not stay behind";
    WyvButton *last = popup->GetButton("Speed 2");
    ASSERT_NE(last, nullptr);
    // The last option keeps its row at 22 + 2 x 20, and clicking it still writes its value and
    // closes the popup.
    EXPECT_EQ(last->m_y, 22 + 40);
    ClickButton(popup, "Speed 2");
    EXPECT_EQ(speed, 20);
    EXPECT_EQ(g_dropDownWindow, nullptr);
}

}  // namespace
