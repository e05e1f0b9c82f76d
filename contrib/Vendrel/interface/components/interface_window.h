#ifndef _included_interface_window_h
#define _included_interface_window_h

// The styled window that nearly every window of the program derives from:
// title bar, body, borders, resize grip, close button, drop shadow and focus
// frame.

#include "wyvarn/wyv_window.h"

class WyvButton;

class InterfaceWindow : public WyvWindow
{
public:
    // The name is made unique among the registered windows first, so a
    // second window opened under a name in use becomes name2, name3 ...
    InterfaceWindow(const char *name, const char *title = nullptr, bool titleIsPhrase = false);

    // The close button at the top-right corner; subclasses call this first.
    void Create() override;
    void Render(bool hasFocus) override;

    void CentreOnScreen();

    // An input field bound to value, with a decreasing and an increasing
    // arrow on either side for numbers (type one of INPUT_FIELD_TYPE_*).
    // The three parts fill (x, y, w, h) with 2-pixel gaps; a string field
    // takes the whole rectangle and has no arrows.
    void CreateValueControl(const char *name, int x, int y, int w, int h, int type, void *value,
                            float change, float minValue, float maxValue,
                            WyvButton *callback = nullptr, const char *tooltip = nullptr,
                            bool tooltipIsPhrase = false, bool asciiOnly = false);
    void RemoveValueControl(const char *name);
};

#endif
