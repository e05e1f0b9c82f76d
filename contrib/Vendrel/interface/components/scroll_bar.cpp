/*
 * Keeps a list's scroll position and drives it through three buttons registered in the owning
 * window. ScrollBar clamps the first visible row within the list after every change.
 * ScrollChangeButton steps it while an arrow is held, and ScrollBarButton drags the thumb or pages
 * on a release beside it. The buttons point back to the ScrollBar, which finds its window again by
 * name each time.
 */
#include "interface/components/scroll_bar.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "interface/components/button_names.h"
#include "interface/components/style_drawing.h"
#include "jorrel/input_manager.h"
#include "misc/debug_utils.h"
#include "render/renderer.h"
#include "render/style_table.h"
#include "wyvarn/wyv_local.h"
#include "wyvarn/wyvarn.h"

namespace {

// Taking the array by reference lets sizeof give the full name size.
void ButtonName(char (&buffer)[WYV_MAX_NAME_LENGTH + 1], const char *name, const char *suffix)
{
    MakeButtonName(buffer, sizeof(buffer), name, suffix);
}

bool NothingToScroll(const ScrollBar *bar)
{
    return bar->m_winSize >= bar->m_numRows;
}

}  // namespace

// --- ScrollBar ------------------------------------------------------------------

ScrollBar::ScrollBar(WyvWindow *parent)
    : m_x(0), m_y(0), m_w(0), m_h(0), m_numRows(0), m_winSize(0), m_currentValue(0)
{
    EngineAssert(parent);
    // The window is kept by name, not by pointer, so Remove can tell when it has gone.
    WyvCopyName(m_parentWindowName, parent->m_name, "Scroll bar window name");
    WyvCopyName(m_name, "New Scrollbar", "Scroll bar name");
}

void ScrollBar::Create(const char *name, int x, int y, int w, int h, int numRows, int winSize,
                       int stepSize)
{
    WyvCopyName(m_name, name, "Scroll bar name");
    m_x = x;
    m_y = y;
    m_w = w;
    m_h = h;
    m_numRows = numRows;
    m_winSize = winSize;

    WyvWindow *parent = WyvGetWindow(m_parentWindowName);
    EngineAssert(parent);

    char buttonName[WYV_MAX_NAME_LENGTH + 1];

    ScrollChangeButton *up = new ScrollChangeButton();
    ButtonName(buttonName, m_name, " up");
    // With h = 200: the up arrow covers 0 to 18, the track covers 19 to 182 and the down arrow
    // covers 182 to 200.
    up->SetProperties(buttonName, x, y, w, 18, " ", " ", false, false);
    up->m_scrollBar = this;
    up->m_change = -stepSize;
    parent->RegisterButton(up);

    ScrollBarButton *bar = new ScrollBarButton();
    ButtonName(buttonName, m_name, " bar");
    bar->SetProperties(buttonName, x, y + 19, w, h - 37, " ", " ", false, false);
    bar->m_scrollBar = this;
    parent->RegisterButton(bar);

    ScrollChangeButton *down = new ScrollChangeButton();
    ButtonName(buttonName, m_name, " down");
    down->SetProperties(buttonName, x, y + h - 18, w, 18, " ", " ", false, false);
    down->m_scrollBar = this;
    down->m_change = stepSize;
    parent->RegisterButton(down);
}

void ScrollBar::Remove()
{
    WyvWindow *parent = WyvGetWindow(m_parentWindowName);
    // If the window is gone, its buttons went with it.
    if (!parent) return;
    char buttonName[WYV_MAX_NAME_LENGTH + 1];
    ButtonName(buttonName, m_name, " bar");
    parent->RemoveButton(buttonName);
    ButtonName(buttonName, m_name, " up");
    parent->RemoveButton(buttonName);
    ButtonName(buttonName, m_name, " down");
    parent->RemoveButton(buttonName);
}

void ScrollBar::Clamp()
{
    // With 50 rows and 10 visible, the value stays within 0 to 40.
    if (m_winSize < m_numRows) {
        if (m_currentValue > m_numRows - m_winSize) m_currentValue = m_numRows - m_winSize;
        if (m_currentValue < 0) m_currentValue = 0;
    } else {
        m_currentValue = 0;
    }
}

void ScrollBar::SetNumRows(int numRows)
{
    m_numRows = numRows;
    Clamp();
}

void ScrollBar::SetWinSize(int winSize)
{
    m_winSize = winSize;
    Clamp();
}

void ScrollBar::SetCurrentValue(int value)
{
    m_currentValue = value;
    Clamp();
}

void ScrollBar::ChangeValue(int delta)
{
    // The sum is formed in 64 bits and saturated, so a huge delta cannot wrap around before the
    // clamp.
    long long value = (long long)m_currentValue + delta;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    m_currentValue = (int)value;
    Clamp();
}

// --- ScrollChangeButton ---------------------------------------------------------

ScrollChangeButton::ScrollChangeButton() : m_scrollBar(nullptr), m_change(0)
{
}

void ScrollChangeButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    // The arrows disappear when every row fits.
    if (!m_scrollBar || NothingToScroll(m_scrollBar)) return;
    InterfaceButton::Render(realX, realY, highlighted, clicked);

    const float cx = (float)realX + (float)m_w * 0.5f;
    const float cy = (float)realY + (float)m_h * 0.5f;
    if (m_change < 0) {
        // A negative change points the triangle up, and a positive one points it down.
        FillTriangle(cx, cy - 5.0f, cx + 4.0f, cy + 4.0f, cx - 4.0f, cy + 4.0f, ButtonArrowColour());
    } else {
        FillTriangle(cx, cy + 3.0f, cx - 4.0f, cy - 4.0f, cx + 4.0f, cy - 4.0f, ButtonArrowColour());
    }
}

void ScrollChangeButton::MouseDown()
{
    EngineAssert(m_scrollBar);
    m_scrollBar->ChangeValue(m_change);
}

// --- ScrollBarButton ------------------------------------------------------------

ScrollBarButton::ScrollBarButton() : m_scrollBar(nullptr), m_grabPosition(-1)
{
}

bool ScrollBarButton::ThumbExtent(int trackTop, int *top, int *bottom) const
{
    // An empty list or a track without height has no thumb: the arithmetic
    // below would divide by zero.
    if (!m_scrollBar || m_scrollBar->m_numRows <= 0 || m_h <= 0) return false;
    const float rows = (float)m_scrollBar->m_numRows;
    const float height = (float)m_h;
    const float current = (float)m_scrollBar->m_currentValue;
    const float visible = (float)m_scrollBar->m_winSize;
    *top = (int)(current * height / rows + (float)trackTop);
    *bottom = (int)((current + visible) * height / rows + (float)trackTop);
    return true;
}

void ScrollBarButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    // A drag released away from the track never reaches its MouseUp.
    if (g_inputManager && !g_inputManager->m_lmb) m_grabPosition = -1;

    if (!m_scrollBar || NothingToScroll(m_scrollBar)) return;

    const float x = (float)realX;
    const float y = (float)realY;
    const float w = (float)m_w;
    const float h = (float)m_h;

    DrawInputBox(x, y, w, h);

    if (m_h <= 0) return;
    const float rows = (float)m_scrollBar->m_numRows;
    const float current = (float)m_scrollBar->m_currentValue;
    const float visible = (float)m_scrollBar->m_winSize;
    // These offsets are relative to the track, not to the screen as in ThumbExtent.
    float top = current * h / rows;
    float bottom = (current + visible) * h / rows;
    // The bottom is kept inside the track when the last rows are shown.
    if (bottom >= h) bottom = h - 1.0f;
    float height = bottom - top;
    if (height < 5.0f) {
        // Shifted up so that the lengthened thumb still ends in the track.
        top = top * (h - 5.0f + height) / h;
        height = 5.0f;
    }

    const char *styleName = clicked ? "ButtonClicked" : highlighted ? "ButtonHighlighted" : "ButtonBackground";
    const Colour primary = g_styleTable->GetPrimaryColour(styleName);
    const Colour secondary = g_styleTable->GetSecondaryColour(styleName);
    const float tx = x + 1.0f;
    const float ty = y + top;
    const float tw = w - 2.0f;
    g_renderer->RectFillCorners(tx, ty, tw, height, primary, primary, secondary, secondary);

    DrawButtonBorder(tx, ty, tw, height);
}

void ScrollBarButton::MouseDown()
{
    if (!m_scrollBar || !m_parent || !g_inputManager) return;

    // The window library marks a button as clicked only after the press's
    // own MouseDown: nothing clicked means a new press, and a drag left
    // over from a release away from the track is over.
    if (strcmp(WyvGetClickedButton(), "None") == 0) m_grabPosition = -1;

    const int pointerY = g_inputManager->m_mouseY;
    // The track's top in screen pixels is the window's position plus the button's offset within
    // it.
    const int trackTop = m_parent->m_y + m_y;
    int top, bottom;
    if (!ThumbExtent(trackTop, &top, &bottom)) return;

    if (m_grabPosition < 0) {
        // A press beside the thumb starts no drag; the page step waits for the release.
        if (pointerY < top || pointerY > bottom) return;
        // The grab point is recorded in rows. A 20-pixel thumb showing 10 rows, pressed 6 pixels
        // below its top, gives 6 * 10 / 20 = 3.
        m_grabPosition = bottom == top
            ? 0
            : (int)((float)(pointerY - top) * (float)m_scrollBar->m_winSize / (float)(bottom - top));
        return;
    }

    const float rows = (float)m_scrollBar->m_numRows;
    // The row under the pointer minus the grab offset becomes the first visible row. With 50 rows
    // in a 100-pixel track and the pointer 50 pixels down, 25 - 3 = 22, clamped as usual.
    m_scrollBar->SetCurrentValue((int)(rows * (float)(pointerY - trackTop) / (float)m_h) - m_grabPosition);
    // Locking the focus keeps the drag going while the pointer strays off the track.
    WyvLockButtonFocus();
}

void ScrollBarButton::MouseUp()
{
    EngineAssert(m_scrollBar);
    EngineAssert(m_parent);
    // Releasing after a drag pages nowhere.
    if (m_grabPosition >= 0) {
        m_grabPosition = -1;
        return;
    }

    if (!g_inputManager) return;
    const int pointerY = g_inputManager->m_mouseY;
    int top, bottom;
    if (!ThumbExtent(m_parent->m_y + m_y, &top, &bottom)) return;
    // A release above or below the thumb moves by one window's worth of rows.
    if (pointerY < top)         m_scrollBar->ChangeValue(-m_scrollBar->m_winSize);
    else if (pointerY > bottom) m_scrollBar->ChangeValue(m_scrollBar->m_winSize);
}
