/*
 * Tests of ScrollBar inside ListWindow, a test window that creates and removes the bar's buttons
 * along with its own. The bar keeps its first visible row, m_currentValue, within 0 to rows minus
 * visible rows. The cases check that every setter clamps that row, where Create places the up
 * arrow, the thumb track and the down arrow, and how held arrows, track clicks and thumb drags
 * move the row. The mouse input comes through the fixture's Mouse helper, and each sequence first
 * moves to the point unpressed.
 */
#include "interface/components/scroll_bar.h"

#include <gtest/gtest.h>

#include "interface/components/interface_window.h"
#include "../interface_fixture.h"

namespace {

// A window that owns a scroll bar the way list windows do.
class ListWindow : public InterfaceWindow
{
public:
    // The bar is built here but gets its buttons only when Create runs. height is the bar's pixel
    // height; its track is height - 37, which gives 193 for 230, 200 for 237 and 23 for 60.
    explicit ListWindow(int rows, int visible, int height = 230)
        : InterfaceWindow("List"), m_rows(rows), m_visible(visible), m_barHeight(height)
    {
        // The window owns the bar and deletes it in its destructor.
        m_scrollBar = new ScrollBar(this);
    }
    ~ListWindow() override { delete m_scrollBar; }

    void Create() override
    {
        InterfaceWindow::Create();
        // The bar's buttons go in after the window's own, at x 30 / y 30, 20 wide, for m_rows rows
        // with m_visible of them shown. The last argument is a step of 2 rows per arrow.
        m_scrollBar->Create("Scroll", 270, 30, 20, m_barHeight, m_rows, m_visible, 2);
    }
    void Remove() override
    {
        InterfaceWindow::Remove();
        m_scrollBar->Remove();
    }

    ScrollBar *m_scrollBar;
    int m_rows;
    int m_visible;
    int m_barHeight;
};

class ScrollBarTest : public InterfaceTest
{
protected:
    ListWindow *Open(int rows, int visible, int height = 230)
    {
        ListWindow *window = new ListWindow(rows, visible, height);
        window->SetPosition(100, 100);
        window->SetSize(300, 300);
        WyvRegisterWindow(window);
        return window;
    }

    // The track is at window y 49, 193 pixels high for a bar of 230.
    int TrackY(ListWindow *window, int offset) { return window->m_y + 49 + offset; }
    // 280 is the middle of the 20-pixel bar at window x 270.
    int TrackX(ListWindow *window) { return window->m_x + 280; }
};

TEST_F(ScrollBarTest, EverySetterKeepsTheFirstRowInRange)
{
    // The expected row is the set value clamped to 0 through rows - visible. It is 0 whenever the
    // rows do not exceed the visible count, including when there are no rows.
    struct Case { int rows, visible, set, expected; };
    const Case cases[] = {
        {100, 10, 95, 90},
        {100, 10, -3, 0},
        {100, 10, 42, 42},
        {5, 10, 3, 0},
        {10, 10, 1, 0},
        {0, 10, 1, 0},
    };
    InterfaceWindow window("Owner");
    for (const Case &c : cases) {
        ScrollBar bar(&window);
        bar.m_winSize = c.visible;
        bar.m_currentValue = c.set;
        // m_currentValue is written directly first, so SetNumRows alone has to bring it back into
        // range. After that, SetCurrentValue, and ChangeValue starting from 0, must clamp in the
        // same way.
        bar.SetNumRows(c.rows);
        EXPECT_EQ(bar.m_currentValue, c.expected) << c.rows << " rows, " << c.set;
        bar.SetCurrentValue(c.set);
        EXPECT_EQ(bar.m_currentValue, c.expected);
        bar.SetCurrentValue(0);
        bar.ChangeValue(c.set);
        EXPECT_EQ(bar.m_currentValue, c.expected);
    }

    ScrollBar bar(&window);
    bar.SetNumRows(100);
    bar.SetWinSize(10);
    // The largest int as a change still lands on row 90, so adding it to the current row must not
    // wrap to a negative value.
    bar.ChangeValue(2147483647);
    EXPECT_EQ(bar.m_currentValue, 90);
}

TEST_F(ScrollBarTest, CreatePlacesTwoArrowsAroundTheTrack)
{
    ListWindow *window = Open(50, 10, 60);
    struct Place { const char *name; int y, h; };
    // For a bar 60 high, the up arrow covers 30 to 47, the track 49 to 71 and the down arrow 72 to
    // 89.
    const Place places[] = {{"Scroll up", 30, 18}, {"Scroll bar", 49, 23}, {"Scroll down", 72, 18}};
    for (const Place &place : places) {
        WyvButton *button = window->GetButton(place.name);
        ASSERT_NE(button, nullptr) << place.name;
        EXPECT_EQ(button->m_x, 270);
        EXPECT_EQ(button->m_w, 20);
        EXPECT_EQ(button->m_y, place.y) << place.name;
        EXPECT_EQ(button->m_h, place.h) << place.name;
    }
    EXPECT_EQ(dynamic_cast<ScrollChangeButton *>(window->GetButton("Scroll up"))->m_change, -2);
    EXPECT_EQ(dynamic_cast<ScrollChangeButton *>(window->GetButton("Scroll down"))->m_change, 2);

    // Removing only the bar takes its buttons away and leaves the window's Close button.
    window->m_scrollBar->Remove();
    EXPECT_EQ(window->GetButton("Scroll bar"), nullptr);
    EXPECT_NE(window->GetButton("Close"), nullptr);
}

TEST_F(ScrollBarTest, HeldArrowStepsOncePerMouseUpdate)
{
    ListWindow *window = Open(100, 10);
    const int x = TrackX(window);
    const int y = window->m_y + 30 + 240 - 10;   // on the down arrow
    Mouse(x, y, false);
    // Each update with the button held steps 2 rows. The press and two more held updates reach 6,
    // and the release adds nothing.
    Mouse(x, y, true);
    EXPECT_EQ(window->m_scrollBar->m_currentValue, 2);
    Mouse(x, y, true);
    Mouse(x, y, true);
    EXPECT_EQ(window->m_scrollBar->m_currentValue, 6);
    Mouse(x, y, false);
    EXPECT_EQ(window->m_scrollBar->m_currentValue, 6);
}

TEST_F(ScrollBarTest, EmptyListTakesClicksAndStaysAtTheTop)
{
    ListWindow *window = Open(0, 10);
    const int x = TrackX(window);
    // The offsets cover the top, the middle and the last pixel (192) of the 193-pixel track.
    // Presses and drags at any of them must leave the row at 0.
    for (int offset : {0, 5, 100, 192}) {
        Mouse(x, TrackY(window, offset), false);
        Mouse(x, TrackY(window, offset), true);
        Mouse(x, TrackY(window, offset) + 40, true);
        Mouse(x, TrackY(window, offset) + 40, false);
        EXPECT_EQ(window->m_scrollBar->m_currentValue, 0);
    }
    ClickButton(window, "Scroll down");
    ClickButton(window, "Scroll up");
    EXPECT_EQ(window->m_scrollBar->m_currentValue, 0);
}

TEST_F(ScrollBarTest, ClickOnTheTrackAboveOrBelowTheThumbMovesAPage)
{
    ListWindow *window = Open(100, 10);
    window->m_scrollBar->SetCurrentValue(50);
    // The thumb covers rows 50 to 60: pixels 96 to 115 of the track.
    Click(TrackX(window), TrackY(window, 150));
    // A click below the thumb pages forward by the 10 visible rows, and a click above it pages
    // back by 10.
    EXPECT_EQ(window->m_scrollBar->m_currentValue, 60);
    Click(TrackX(window), TrackY(window, 10));
    EXPECT_EQ(window->m_scrollBar->m_currentValue, 50);
    Click(TrackX(window), TrackY(window, 100));
    EXPECT_EQ(window->m_scrollBar->m_currentValue, 50) << "a click on the thumb does not page";
}

TEST_F(ScrollBarTest, DraggedThumbKeepsTheGrabbedRowUnderThePointer)
{
    ListWindow *window = Open(100, 10, 237);   // a track of 200 pixels: 2 per row
    window->m_scrollBar->SetCurrentValue(20);
    const int x = TrackX(window);
    // Rows 20 to 30 span pixels 40 to 60; grab at row 23.
    Mouse(x, TrackY(window, 46), false);
    // Pixel 46 is row 23, three rows into the thumb. The press alone does not move the thumb.
    Mouse(x, TrackY(window, 46), true);
    EXPECT_EQ(window->m_scrollBar->m_currentValue, 20);

    Mouse(x, TrackY(window, 86), true);   // row 43 under the pointer
    // Pixel 86 is row 43. Keeping the grabbed offset of 3 rows puts the first row at 40.
    EXPECT_EQ(window->m_scrollBar->m_currentValue, 40);

    // The lock keeps the drag going when the pointer leaves the track.
    Mouse(x + 100, TrackY(window, 126), true);
    // Pixel 126 is row 63, which gives 60, even with the pointer 100 pixels to the right of the
    // track.
    EXPECT_EQ(window->m_scrollBar->m_currentValue, 60);
    Mouse(x, TrackY(window, 126), false);
    EXPECT_EQ(window->m_scrollBar->m_currentValue, 60);
    // After the release, the thumb's m_grabPosition is back at -1.
    EXPECT_EQ(dynamic_cast<ScrollBarButton *>(window->GetButton("Scroll bar"))->m_grabPosition, -1);
}

TEST_F(ScrollBarTest, DragReleasedAwayFromTheTrackDoesNotCarryIntoTheNextPress)
{
    ListWindow *window = Open(100, 10, 237);
    const int x = TrackX(window);
    Mouse(x, TrackY(window, 4), false);
    Mouse(x, TrackY(window, 4), true);
    Mouse(x, TrackY(window, 24), true);
    // The press is at pixel 4, row 2, with the thumb on rows 0 to 10. Moving to pixel 24, row 12,
    // keeps the 2-row offset and gives 10.
    ASSERT_EQ(window->m_scrollBar->m_currentValue, 10);
    // Let go beside the window: the track never sees the release.
    Mouse(x + 100, TrackY(window, 24), true);
    Mouse(x + 100, TrackY(window, 24), false);

    Click(x, TrackY(window, 150));   // below the thumb (pixels 20 to 40)
    EXPECT_EQ(window->m_scrollBar->m_currentValue, 20) << "a page down, not a jump of the old drag";
}

}  // namespace
