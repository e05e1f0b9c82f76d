#ifndef _included_fading_window_h
#define _included_fading_window_h

// The panels that stay over the map during a game: no title bar, and the
// whole window fades out while the pointer is elsewhere so that it hides
// little of the map. Each subclass keeps its place and size from one run to
// the next under a preference key of its own.

#include "interface/components/interface_window.h"

class FadingWindow : public InterfaceWindow
{
public:
    explicit FadingWindow(const char *name);

    void Render(bool hasFocus) override;

    // "x.y.w.h" in screen pixels under the key.
    void SaveProperties(const char *key);
    // Takes the saved geometry when the key holds four integers, never
    // smaller than the window's minimum size and never off the screen;
    // otherwise the window keeps what it has. Call after setting the
    // default size and position.
    void LoadProperties(const char *key);

    // One frame of the fade: in over 5 s while the pointer rests on the
    // window, at once while it is clicked, out over 1 s otherwise.
    void UpdateAlpha(bool pointerOver, bool buttonHeld, float frameTime);

    float m_alpha;
};

#endif
