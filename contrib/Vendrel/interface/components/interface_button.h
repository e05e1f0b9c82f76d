#ifndef _included_interface_button_h
#define _included_interface_button_h

// The standard push button of the styled interface, and the button that
// closes its window.

#include "render/colour.h"
#include "wyvarn/wyv_button.h"

class InterfaceButton : public WyvButton
{
public:
    // Leaves the caption colour of "FontButton" as the colour in which
    // subclasses draw their arrows (ButtonArrowColour).
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
};

class CloseButton : public InterfaceButton
{
public:
    // Removes the window; the button goes with it, so nothing may follow.
    void MouseUp() override;
};

// The colour of the arrows drawn over buttons: the caption colour.
Colour ButtonArrowColour();

#endif
