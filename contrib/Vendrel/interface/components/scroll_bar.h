#ifndef _included_scroll_bar_h
#define _included_scroll_bar_h

// A vertical scroll bar for a list that a window draws itself. The window
// owns the ScrollBar, which holds the scroll state; the bar places three
// buttons in that window: an up arrow, the track with its thumb, and a down
// arrow. The window reads m_currentValue, the first visible row.

#include "interface/components/interface_button.h"
#include "wyvarn/wyv_button.h"

class WyvWindow;

class ScrollBar
{
public:
    explicit ScrollBar(WyvWindow *parent);

    ScrollBar(const ScrollBar &) = delete;
    ScrollBar &operator=(const ScrollBar &) = delete;

    // Registers "<name> up", "<name> bar" and "<name> down" in the parent
    // window, which must be registered. The current value is kept as it is.
    void Create(const char *name, int x, int y, int w, int h, int numRows, int winSize,
                int stepSize);
    // Takes the three buttons out of the parent window, when it still exists.
    void Remove();

    // Each keeps 0 <= m_currentValue <= m_numRows - m_winSize, or 0 when
    // every row is visible.
    void SetNumRows(int numRows);
    void SetWinSize(int winSize);
    void SetCurrentValue(int value);
    void ChangeValue(int delta);

    char m_parentWindowName[WYV_MAX_NAME_LENGTH + 1];
    char m_name[WYV_MAX_NAME_LENGTH + 1];
    int m_x;
    int m_y;
    int m_w;
    int m_h;
    int m_numRows;
    int m_winSize;
    int m_currentValue;

private:
    void Clamp();
};

class ScrollChangeButton : public InterfaceButton
{
public:
    ScrollChangeButton();

    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    // Steps once per mouse update while the press is held on the arrow.
    void MouseDown() override;

    ScrollBar *m_scrollBar;   // not owned
    int m_change;             // rows per step; negative on the up arrow
};

class ScrollBarButton : public WyvButton
{
public:
    ScrollBarButton();

    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    // A press on the thumb drags it; a release above or below it pages.
    void MouseDown() override;
    void MouseUp() override;

    // The thumb's top and bottom in screen pixels for a track whose top is
    // at trackTop. False when there is no list to scroll through.
    bool ThumbExtent(int trackTop, int *top, int *bottom) const;

    ScrollBar *m_scrollBar;   // not owned
    int m_grabPosition;       // row offset within the thumb; -1 when not dragging
};

#endif
