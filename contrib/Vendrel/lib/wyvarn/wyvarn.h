#ifndef _included_wyvarn_h
#define _included_wyvarn_h

// The window library: one stack of named windows, front (index 0) to back,
// fed with the mouse and keys by the input manager. Main thread only.
//
// Windows are found by name, never kept by pointer across frames; "None"
// stands for no window and no button.
//
// Removing a window calls its Remove() and takes it off the stack at once,
// so no lookup finds it again; inside one of the library's passes
// (WyvUpdateMouse, WyvUpdateKeyboard, WyvUpdate, WyvRender) the window and
// the buttons its Remove() dropped stay allocated until the pass ends. A
// window or button may therefore remove its own window from its Update,
// Render, MouseUp, MouseDown, MouseEvent or Keypress.

#include "wyvarn/wyv_button.h"
#include "wyvarn/wyv_window.h"
#include "zorbin/llist.h"

// Shows the tooltip of the button under the pointer; placement, delay and
// look are the callback's.
typedef void (*WyvTooltipCallback)(WyvWindow *window, WyvButton *button, float secondsHovered);

// Cursor shapes given by WyvGetMouseCursorType.
enum
{
    WYV_CURSOR_NONE = 0,          // outside every window
    WYV_CURSOR_BUTTON = 1,
    WYV_CURSOR_WINDOW = 2,
    WYV_CURSOR_RESIZE_RIGHT = 3,
    WYV_CURSOR_RESIZE_BOTTOM = 4,
    WYV_CURSOR_RESIZE_CORNER = 5
};

void WyvInitialise(int screenW, int screenH);
// Deletes every window without calling Remove() and returns the library to
// its starting state.
void WyvShutdown();

// Takes ownership; places the window beside parent (when given and the
// window is at 0, 0), clamps it to the screen, puts it in front, calls
// Create() and gives it the focus.
void WyvRegisterWindow(WyvWindow *window, WyvWindow *parent = nullptr);
void WyvRemoveWindow(const char *name);
void WyvRemoveAllWindows();
void WyvBringWindowToFront(const char *name);

WyvWindow *WyvGetWindow(const char *name);
int WyvGetWindowIndex(const char *name);
WyvWindow *WyvGetWindowAt(int x, int y);
WyvWindow *WyvGetWindowAtMouse();
bool WyvMouseInWindow(WyvWindow *window);
bool WyvMouseInButton(WyvWindow *window, WyvButton *button);

void WyvSetWindowSize(const char *name, int w, int h);
void WyvSetWindowPosition(const char *name, int x, int y);
void WyvMaximiseWindow(const char *name);
void WyvUnMaximiseWindow();

LList<WyvWindow *> *WyvGetWindows();

void WyvSetCurrentFocus(const char *name);
const char *WyvGetCurrentFocus();
const char *WyvGetHighlightedButton();
const char *WyvGetClickedButton();
// The window and the button that the latest left press went down on: "None"
// for a press outside every window, and for the button of a press on a
// window outside its buttons. Both stay from the press through its release
// until the next press, even once that window is gone, so that code which
// reads the mouse buttons by itself (the maps under the windows) can tell
// that a release ends a press a window took.
const char *WyvGetLastPressWindow();
const char *WyvGetLastPressButton();

// The name itself when free, else name2, name3 ... cut so the result stays
// within WYV_MAX_NAME_LENGTH. The buffer is shared: valid until the next call.
const char *WyvGenerateUniqueWindowName(const char *name);

// While locked, a held press goes to the current button by name, wherever
// the pointer is. The release unlocks.
void WyvLockButtonFocus();
void WyvUnlockButtonFocus();

void WyvRegisterTooltipCallback(WyvTooltipCallback callback);

void WyvUpdateMouse(int x, int y, bool lmb, bool rmb);
void WyvUpdateKeyboard(int keyCode, bool shift, bool ctrl, bool alt, unsigned char ascii);
int WyvGetMouseCursorType();

void WyvUpdate();
void WyvRender();

#endif
