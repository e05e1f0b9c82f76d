#ifndef _included_fleet_placement_icon_h
#define _included_fleet_placement_icon_h

// The formation of the fleet planned in the side panel, following the
// pointer over the sea: a click where every ship may stand asks the server
// for each ship of the fleet.

#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"
#include "math/fixed.h"
#include "zorbin/llist.h"

class FleetPlacementIconWindow : public InterfaceWindow
{
public:
    FleetPlacementIconWindow(const char *name, int fleetIndex);
    void Create() override;
    void Render(bool hasFocus) override;

    int m_fleetIndex;
};

class FleetPlacementIconButton : public InterfaceButton
{
public:
    FleetPlacementIconButton() : m_fleetIndex(-1) {}
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
    // The frame's checks without drawing; false when the icon closed or
    // has nothing to show.
    bool Step(Colour *colour);

    int m_fleetIndex;
};

// Every ship of the planned formation around the point may be placed by
// the team: the world's own test, on the panel's planned types.
bool IsValidFormationPlacement(int teamId, const LList<int> &types, Fixed longitude, Fixed latitude);
// The formation slot's position around the point, longitude brought back
// into -180..180.
void FormationSlotPosition(int numShips, int slot, Fixed &longitude, Fixed &latitude);

#endif
