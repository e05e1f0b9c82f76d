#ifndef _included_placement_icon_h
#define _included_placement_icon_h

// The icon that follows the pointer while the player places radar stations,
// silos or air bases: a click on a valid spot asks the server for the unit.

#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"
#include "math/fixed.h"

class PlacementIconWindow : public InterfaceWindow
{
public:
    PlacementIconWindow(const char *name, int unitType);
    void Create() override;
    void Render(bool hasFocus) override;

    int m_unitType;
};

class PlacementIconButton : public InterfaceButton
{
public:
    PlacementIconButton() : m_unitType(0) {}
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
    // The frame's checks without drawing: help lines, and closing when no
    // unit is left, the credits fall short or SPACE is held. False when the
    // icon closed; colour gets the icon's colour otherwise.
    bool Step(Colour *colour);

    int m_unitType;
};

// The map point under the pointer, longitude wrapped into -180..180.
void PointerMapPosition(Fixed &longitude, Fixed &latitude);
// A line for the map's tooltip, once the map keeps such lines.
void AddMapHelpLine(const char *phraseId);

#endif
