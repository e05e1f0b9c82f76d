#include "wyvarn/wyvarn.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "math/random_number.h"
#include "misc/debug_utils.h"
#include "misc/hi_res_time.h"
#include "misc/profiler.h"
#include "wyvarn/wyv_local.h"

namespace {

const char NONE[] = "None";

// The edge band, in pixels, in which a press on a movable window resizes it.
const int RESIZE_EDGE = 6;

LList<WyvWindow *> s_windows;   // owned; index 0 is the front

// Windows already off the stack and buttons already out of their window,
// whose deletion waits for the end of the current pass.
LList<WyvWindow *> s_removedWindows;
LList<WyvButton *> s_discardedButtons;
int s_passDepth = 0;

int s_screenW = 0;
int s_screenH = 0;
int s_mouseX = 0;
int s_mouseY = 0;
bool s_mouseDown = false;
bool s_pressing = false;   // inside the handling of a new press
char s_currentButton[WYV_MAX_NAME_LENGTH + 1] = "None";
char s_focusedWindow[WYV_MAX_NAME_LENGTH + 1] = "None";
char s_pressedWindow[WYV_MAX_NAME_LENGTH + 1] = "None";
// Where the latest left press went down; unlike the pressed window, kept
// past the release and the window's removal.
char s_lastPressWindow[WYV_MAX_NAME_LENGTH + 1] = "None";
char s_lastPressButton[WYV_MAX_NAME_LENGTH + 1] = "None";
int s_dragOffsetX = -1;
int s_dragOffsetY = -1;
bool s_resizeRight = false;
bool s_resizeBottom = false;
bool s_buttonLock = false;
float s_tooltipStart = 0.0f;
WyvTooltipCallback s_tooltipCallback = nullptr;
char s_maximisedWindow[WYV_MAX_NAME_LENGTH + 1] = "None";
int s_maximisedX = 0;
int s_maximisedY = 0;
int s_maximisedW = 0;
int s_maximisedH = 0;
char s_uniqueName[WYV_MAX_NAME_LENGTH + 1] = "";

bool IsNone(const char *name)
{
    return strcmp(name, NONE) == 0;
}

void SetName(char *buffer, const char *name)
{
    WyvCopyName(buffer, name, "Window library name");
}

void FlushRemoved()
{
    // A destructor may remove further windows; they join the lists and are
    // taken here too.
    while (s_removedWindows.Size() > 0 || s_discardedButtons.Size() > 0) {
        if (s_removedWindows.Size() > 0) {
            WyvWindow *window = s_removedWindows.GetData(0);
            s_removedWindows.RemoveData(0);
            delete window;
        } else {
            WyvButton *button = s_discardedButtons.GetData(0);
            s_discardedButtons.RemoveData(0);
            delete button;
        }
    }
}

// Any call into windows and buttons happens inside a pass: what they remove
// stays allocated until the outermost pass ends, because the caller further
// up the stack may be running code of that very window or button.
class Pass
{
public:
    Pass() { ++s_passDepth; }
    ~Pass()
    {
        if (s_passDepth == 1) FlushRemoved();
        --s_passDepth;
    }
    Pass(const Pass &) = delete;
    Pass &operator=(const Pass &) = delete;
};

bool IsRegistered(WyvWindow *window)
{
    return s_windows.FindData(window) >= 0;
}

// The windows in stack order at the start of a pass. Removal during the pass
// does not free them, and registration does not shift the walk.
std::vector<WyvWindow *> SnapshotWindows()
{
    std::vector<WyvWindow *> windows;
    windows.reserve(s_windows.Size());
    for (int i = 0; i < s_windows.Size(); ++i) windows.push_back(s_windows.GetData(i));
    return windows;
}

bool InRectangle(int x, int y, int left, int top, int w, int h)
{
    return x >= left && x <= left + w && y >= top && y <= top + h;
}

// Uniform in [0, 1): the window placement is presentation, never the
// simulation's stream.
float UnitRandom()
{
    return (float)FreeRandom() / 32768.0f;
}

void PlaceBesideParent(WyvWindow *window, const WyvWindow *parent)
{
    const float u = UnitRandom();
    const float v = UnitRandom();

    if (s_screenW / 2 - parent->m_x > window->m_w / 2) {
        window->m_x = (int)((float)parent->m_x + (float)parent->m_w * u);
    } else {
        window->m_x = (int)((float)parent->m_x - (float)window->m_w * u);
    }

    if (s_screenH / 2 - parent->m_y > window->m_h / 2) {
        window->m_y = (int)((float)parent->m_y + (float)parent->m_h * v);
    } else {
        window->m_y = (int)((float)parent->m_y - (float)(window->m_h / 2) * v);
    }
}

void ClampToScreen(WyvWindow *window)
{
    if (window->m_x < 0) window->m_x = 0;
    if (window->m_y < 0) window->m_y = 0;
    if (window->m_x + window->m_w > s_screenW) window->m_x = s_screenW - window->m_w;
    if (window->m_y + window->m_h > s_screenH) window->m_y = s_screenH - window->m_h;
}

void ReleasePress()
{
    SetName(s_pressedWindow, NONE);
    s_dragOffsetX = -1;
    s_dragOffsetY = -1;
    s_resizeRight = false;
    s_resizeBottom = false;
    s_buttonLock = false;
    s_mouseDown = false;
}

void ResizeWindow(WyvWindow *window, int w, int h)
{
    window->Remove();
    window->m_w = w;
    window->m_h = h;
    window->Create();
}

void MousePressed(WyvWindow *window)
{
    if (!window) {
        SetName(s_lastPressWindow, NONE);
        SetName(s_lastPressButton, NONE);
        SetName(s_focusedWindow, NONE);
        return;
    }

    SetName(s_focusedWindow, window->m_name);
    WyvBringWindowToFront(window->m_name);
    SetName(s_pressedWindow, window->m_name);

    WyvButton *button = window->GetButton(s_mouseX - window->m_x, s_mouseY - window->m_y);
    // Noted before the button or the window hears of the press: either may
    // remove the window.
    SetName(s_lastPressWindow, window->m_name);
    SetName(s_lastPressButton, button ? button->m_name : NONE);
    if (button && !IsNone(window->m_currentTextEdit) &&
        strcmp(button->m_name, window->m_currentTextEdit) != 0) {
        // The edit ends before the pressed button acts: a button that reads
        // the edited value (Connect, Apply) must find what was typed there.
        window->EndTextEdit();
        // Ending it may have rebuilt or closed the window.
        if (!IsRegistered(window)) {
            SetName(s_currentButton, NONE);
            return;
        }
        button = window->GetButton(s_mouseX - window->m_x, s_mouseY - window->m_y);
        SetName(s_lastPressButton, button ? button->m_name : NONE);
    }
    if (button) {
        SetName(s_currentButton, button->m_name);
        button->MouseDown();
        return;
    }

    SetName(s_currentButton, NONE);
    window->MouseEvent(true, false, false, true);
    if (window->m_movable) {
        s_dragOffsetX = s_mouseX - window->m_x;
        s_dragOffsetY = s_mouseY - window->m_y;
        s_resizeBottom = s_mouseY > window->m_y + window->m_h - RESIZE_EDGE;
        s_resizeRight = s_mouseX > window->m_x + window->m_w - RESIZE_EDGE;
    }
}

void MouseHeld()
{
    if (IsNone(s_pressedWindow)) return;

    const bool dragging = s_dragOffsetX >= 0;
    WyvWindow *pressed = WyvGetWindow(s_pressedWindow);
    if (!pressed) {
        if (dragging && (s_resizeRight || s_resizeBottom)) {
            LogWrite("WyvSetWindowSize failed on window %s\n", s_pressedWindow);
        } else if (dragging) {
            LogWrite("WyvSetWindowPosition failed on window %s\n", s_pressedWindow);
        }
        return;
    }

    WyvButton *button = s_buttonLock
        ? pressed->GetButton(s_currentButton)
        : pressed->GetButton(s_mouseX - pressed->m_x, s_mouseY - pressed->m_y);

    if (!dragging) {
        // Press repeat: once per mouse update while held over a button.
        if (button) button->MouseDown();
        return;
    }

    if (s_resizeRight || s_resizeBottom) {
        int w = s_resizeRight ? s_mouseX - pressed->m_x : pressed->m_w;
        int h = s_resizeBottom ? s_mouseY - pressed->m_y : pressed->m_h;
        if (w < pressed->m_minW) w = pressed->m_minW;
        if (h < pressed->m_minH) h = pressed->m_minH;
        ResizeWindow(pressed, w, h);
        return;
    }

    pressed->m_x = s_mouseX - s_dragOffsetX;
    pressed->m_y = s_mouseY - s_dragOffsetY;
}

void MouseReleased(WyvWindow *window)
{
    ReleasePress();
    if (!window) return;

    // The release goes to whatever lies under the pointer now, which need not
    // be where the press began.
    WyvButton *button = window->GetButton(s_mouseX - window->m_x, s_mouseY - window->m_y);
    if (button) button->MouseUp();
    else        window->MouseEvent(true, false, true, false);
}

void MouseHover(WyvWindow *window)
{
    WyvButton *button =
        window ? window->GetButton(s_mouseX - window->m_x, s_mouseY - window->m_y) : nullptr;
    if (!button) {
        SetName(s_currentButton, NONE);
        s_tooltipStart = 0.0f;
        return;
    }
    if (strcmp(button->m_name, s_currentButton) != 0) {
        SetName(s_currentButton, button->m_name);
        s_tooltipStart = (float)HighResTime();
    }
}

// The pointer has not moved, but the windows under it have: a window came
// or went. Without this the current button would stay the one hovered
// before, and its tooltip would be looked up by name in whatever window now
// lies under the pointer (every window has a "Close"). A press in progress
// keeps its button until the release.
void RefreshHover()
{
    if (s_mouseDown || s_pressing) return;
    MouseHover(WyvGetWindowAtMouse());
}

void RenderWindow(WyvWindow *window, bool hasFocus)
{
    const bool profiled = g_profiler != nullptr;
    if (profiled) g_profiler->BeginSection(window->m_name);
    window->Render(hasFocus);
    // The window may have opened or closed the profiler while drawing.
    if (profiled && g_profiler) g_profiler->EndSection(window->m_name);
}

void RenderTooltip()
{
    if (s_tooltipStart <= 0.0f || !s_tooltipCallback) return;
    WyvWindow *window = WyvGetWindowAtMouse();
    if (!window) return;
    WyvButton *button = window->GetButton(s_currentButton);
    if (!button) return;
    s_tooltipCallback(window, button, (float)(HighResTime() - (double)s_tooltipStart));
}

}  // namespace

void WyvCopyName(char *buffer, const char *text, const char *what)
{
    if (!text) text = "";
    size_t length = strnlen(text, WYV_MAX_NAME_LENGTH + 1);
    if (length > WYV_MAX_NAME_LENGTH) {
        length = WYV_MAX_NAME_LENGTH;
        LogWrite("%s too long, cut to %d characters : %.*s\n", what, WYV_MAX_NAME_LENGTH,
                 WYV_MAX_NAME_LENGTH, text);
    }
    memmove(buffer, text, length);
    buffer[length] = '\0';
}

void WyvDiscardButton(WyvButton *button)
{
    if (!button) return;
    if (s_passDepth > 0) s_discardedButtons.PutData(button);
    else                 delete button;
}

void WyvInitialise(int screenW, int screenH)
{
    s_screenW = screenW;
    s_screenH = screenH;
}

void WyvShutdown()
{
    s_windows.EmptyAndDelete();
    s_removedWindows.EmptyAndDelete();
    s_discardedButtons.EmptyAndDelete();

    s_screenW = 0;
    s_screenH = 0;
    s_mouseX = 0;
    s_mouseY = 0;
    ReleasePress();
    SetName(s_lastPressWindow, NONE);
    SetName(s_lastPressButton, NONE);
    SetName(s_currentButton, NONE);
    SetName(s_focusedWindow, NONE);
    SetName(s_maximisedWindow, NONE);
    s_tooltipStart = 0.0f;
    s_tooltipCallback = nullptr;
    s_uniqueName[0] = '\0';
}

void WyvRegisterWindow(WyvWindow *window, WyvWindow *parent)
{
    EngineAssert(window);
    if (WyvGetWindow(window->m_name)) {
        FatalError("Window %s already exists", window->m_name);
    }

    if (parent && window->m_x == 0 && window->m_y == 0) PlaceBesideParent(window, parent);
    ClampToScreen(window);

    s_windows.PutDataAtStart(window);
    window->Create();
    SetName(s_focusedWindow, window->m_name);
    RefreshHover();
}

void WyvRemoveWindow(const char *name)
{
    // The name often lives inside the window that is about to go.
    char target[WYV_MAX_NAME_LENGTH + 1];
    SetName(target, name);

    WyvWindow *window = WyvGetWindow(target);
    if (!window) {
        LogWrite("WyvRemoveWindow failed on window %s\n", target);
        return;
    }

    // The edit in progress ends while the window's buttons and the values
    // they are bound to are still there.
    if (!IsNone(window->m_currentTextEdit)) {
        window->EndTextEdit();
        if (WyvGetWindow(target) != window) return;   // its ending removed it already
    }

    if (strcmp(s_pressedWindow, target) == 0) SetName(s_pressedWindow, NONE);
    if (strcmp(s_focusedWindow, target) == 0) SetName(s_focusedWindow, NONE);

    window->Remove();
    const int index = s_windows.FindData(window);
    if (index < 0) return;   // its own Remove() already took it away
    s_windows.RemoveData(index);

    // Inside a pass the caller may still be running code of this window or
    // of one of its buttons: the memory goes when the pass ends.
    if (s_passDepth > 0) s_removedWindows.PutData(window);
    else                 delete window;
    RefreshHover();
}

void WyvRemoveAllWindows()
{
    while (s_windows.Size() > 0) {
        WyvWindow *front = s_windows.GetData(0);
        WyvRemoveWindow(front->m_name);
    }
}

void WyvBringWindowToFront(const char *name)
{
    WyvWindow *window = WyvGetWindow(name);
    if (!window) {
        LogWrite("WyvBringWindowToFront failed on window %s\n", name ? name : "");
        return;
    }
    s_windows.RemoveData(s_windows.FindData(window));
    s_windows.PutDataAtStart(window);
}

WyvWindow *WyvGetWindow(const char *name)
{
    const int index = WyvGetWindowIndex(name);
    return index >= 0 ? s_windows.GetData(index) : nullptr;
}

int WyvGetWindowIndex(const char *name)
{
    if (!name) return -1;
    for (int i = 0; i < s_windows.Size(); ++i) {
        if (strcmp(s_windows.GetData(i)->m_name, name) == 0) return i;
    }
    return -1;
}

WyvWindow *WyvGetWindowAt(int x, int y)
{
    for (int i = 0; i < s_windows.Size(); ++i) {
        WyvWindow *window = s_windows.GetData(i);
        if (InRectangle(x, y, window->m_x, window->m_y, window->m_w, window->m_h)) return window;
    }
    return nullptr;
}

WyvWindow *WyvGetWindowAtMouse()
{
    return WyvGetWindowAt(s_mouseX, s_mouseY);
}

bool WyvMouseInWindow(WyvWindow *window)
{
    EngineAssert(window);
    return InRectangle(s_mouseX, s_mouseY, window->m_x, window->m_y, window->m_w, window->m_h);
}

bool WyvMouseInButton(WyvWindow *window, WyvButton *button)
{
    EngineAssert(window);
    EngineAssert(button);
    return InRectangle(s_mouseX, s_mouseY, window->m_x + button->m_x, window->m_y + button->m_y,
                       button->m_w, button->m_h);
}

void WyvSetWindowSize(const char *name, int w, int h)
{
    WyvWindow *window = WyvGetWindow(name);
    if (!window) {
        LogWrite("WyvSetWindowSize failed on window %s\n", name ? name : "");
        return;
    }
    ResizeWindow(window, w, h);
}

void WyvSetWindowPosition(const char *name, int x, int y)
{
    WyvWindow *window = WyvGetWindow(name);
    if (!window) {
        LogWrite("WyvSetWindowPosition failed on window %s\n", name ? name : "");
        return;
    }
    window->m_x = x;
    window->m_y = y;
}

void WyvMaximiseWindow(const char *name)
{
    WyvUnMaximiseWindow();

    WyvWindow *window = WyvGetWindow(name);
    if (!window) return;

    SetName(s_maximisedWindow, window->m_name);
    SetName(s_pressedWindow, window->m_name);
    SetName(s_focusedWindow, window->m_name);
    s_maximisedX = window->m_x;
    s_maximisedY = window->m_y;
    s_maximisedW = window->m_w;
    s_maximisedH = window->m_h;
    window->SetPosition(0, 0);
    window->SetSize(s_screenW, s_screenH);
}

void WyvUnMaximiseWindow()
{
    WyvWindow *window = IsNone(s_maximisedWindow) ? nullptr : WyvGetWindow(s_maximisedWindow);
    SetName(s_maximisedWindow, NONE);
    if (!window) return;
    window->SetPosition(s_maximisedX, s_maximisedY);
    window->SetSize(s_maximisedW, s_maximisedH);
}

LList<WyvWindow *> *WyvGetWindows()
{
    return &s_windows;
}

void WyvSetCurrentFocus(const char *name)
{
    if (!name || strnlen(name, WYV_MAX_NAME_LENGTH + 1) > WYV_MAX_NAME_LENGTH) return;
    SetName(s_focusedWindow, name);
}

const char *WyvGetCurrentFocus()
{
    return s_focusedWindow;
}

const char *WyvGetHighlightedButton()
{
    return s_currentButton;
}

const char *WyvGetClickedButton()
{
    return s_mouseDown ? s_currentButton : NONE;
}

const char *WyvGetLastPressWindow()
{
    return s_lastPressWindow;
}

const char *WyvGetLastPressButton()
{
    return s_lastPressButton;
}

const char *WyvGenerateUniqueWindowName(const char *name)
{
    char base[WYV_MAX_NAME_LENGTH + 1];
    WyvCopyName(base, name, "Window name");

    if (!WyvGetWindow(base)) {
        memcpy(s_uniqueName, base, sizeof(base));
        return s_uniqueName;
    }

    // The number always survives: the base is shortened to make room, so a
    // long name still yields a distinct name within the limit.
    const int baseLength = (int)strlen(base);
    for (int number = 2;; ++number) {
        char suffix[16];
        const int suffixLength = snprintf(suffix, sizeof(suffix), "%d", number);
        int keep = WYV_MAX_NAME_LENGTH - suffixLength;
        if (keep > baseLength) keep = baseLength;
        snprintf(s_uniqueName, sizeof(s_uniqueName), "%.*s%s", keep, base, suffix);
        if (!WyvGetWindow(s_uniqueName)) return s_uniqueName;
    }
}

void WyvLockButtonFocus()
{
    s_buttonLock = true;
}

void WyvUnlockButtonFocus()
{
    s_buttonLock = false;
}

void WyvRegisterTooltipCallback(WyvTooltipCallback callback)
{
    s_tooltipCallback = callback;
}

void WyvUpdateMouse(int x, int y, bool lmb, bool rmb)
{
    Pass pass;
    s_mouseX = x;
    s_mouseY = y;
    WyvWindow *window = WyvGetWindowAtMouse();

    if (lmb && !s_mouseDown) {
        // A window the press opens or closes must not take the pressed
        // button away; the button counts as clicked only after its own
        // MouseDown, so the down flag itself comes after.
        s_pressing = true;
        MousePressed(window);
        s_pressing = false;
        s_mouseDown = true;
    } else if (lmb) {
        MouseHeld();
    } else if (s_mouseDown) {
        MouseReleased(window);
        // The release may have landed away from the pressed button, or
        // closed the window it was on.
        RefreshHover();
    } else if (rmb) {
        // The right button alone is never passed on, and it holds the hover
        // state as it is.
    } else {
        MouseHover(window);
    }
}

void WyvUpdateKeyboard(int keyCode, bool shift, bool ctrl, bool alt, unsigned char ascii)
{
    Pass pass;
    if (IsNone(s_focusedWindow)) return;
    WyvWindow *window = WyvGetWindow(s_focusedWindow);
    if (window) window->Keypress(keyCode, shift, ctrl, alt, ascii);
}

int WyvGetMouseCursorType()
{
    WyvWindow *window = WyvGetWindowAtMouse();
    const bool bottom =
        s_resizeBottom || (window && s_mouseY > window->m_y + window->m_h - RESIZE_EDGE);
    const bool right =
        s_resizeRight || (window && s_mouseX > window->m_x + window->m_w - RESIZE_EDGE);

    if (right && bottom) return WYV_CURSOR_RESIZE_CORNER;
    if (right) return WYV_CURSOR_RESIZE_RIGHT;
    if (bottom) return WYV_CURSOR_RESIZE_BOTTOM;
    if (!window) return WYV_CURSOR_NONE;
    if (window->GetButton(s_mouseX - window->m_x, s_mouseY - window->m_y)) return WYV_CURSOR_BUTTON;
    return WYV_CURSOR_WINDOW;
}

void WyvUpdate()
{
    Pass pass;
    for (WyvWindow *window : SnapshotWindows()) {
        if (IsRegistered(window)) window->Update();
    }
}

void WyvRender()
{
    Pass pass;

    if (!IsNone(s_maximisedWindow)) {
        WyvWindow *maximised = WyvGetWindow(s_maximisedWindow);
        if (maximised) {
            RenderWindow(maximised, true);
            RenderTooltip();
            return;
        }
        SetName(s_maximisedWindow, NONE);
    }

    // Back to front, so the front window is drawn last, on top.
    const std::vector<WyvWindow *> windows = SnapshotWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        WyvWindow *window = *it;
        if (!IsRegistered(window)) continue;
        RenderWindow(window, strcmp(window->m_name, s_focusedWindow) == 0);
    }
    RenderTooltip();
}
