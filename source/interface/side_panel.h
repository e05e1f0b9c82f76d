#ifndef _included_side_panel_h
#define _included_side_panel_h

// The panel through which the local player places the units the game hands
// out at the start: structures on land (unit mode) and fleets of up to six
// ships at sea (fleet mode).
//
// The ships of a fleet under construction are planned here only: the panel
// keeps them, and the counts and credits they reserve, to itself and shows
// the world's figures less its reservations. The world is never written:
// the same commands reach every peer, so a peer still planning must see the
// same counts, credits and fleets as one that is not.

#include "interface/components/interface_button.h"
#include "interface/fading_window.h"
#include "zorbin/llist.h"

class Fleet;
class Team;
class World;

#define SIDE_PANEL_NAME "Side Panel"
#define PLACEMENT_WINDOW_NAME "Placement"
#define SIDE_PANEL_NUM_TYPES 14
#define SIDE_PANEL_MAX_SHIPS 6

class SidePanel : public FadingWindow
{
public:
    SidePanel(const char *name = SIDE_PANEL_NAME);
    ~SidePanel() override;

    void Create() override;
    void Render(bool hasFocus) override;

    void ChangeMode(int mode);

    // The panel's own bookkeeping each frame: forgets plans made for a world
    // since replaced, disables "FleetMode" when nothing can go to sea, and
    // removes the panel once nothing is left to place. True when the panel
    // removed itself.
    bool Step();

    // --- the local team as the panel sees it ------------------------------------------
    Team *GetTeam();
    // The world's count of the type to place less the ships planned here
    // and those whose placement is on its way.
    int Available(int type);
    // The world's credits less the cost of the same ships.
    int Budget();
    // Ships of the type placed into a fleet whose placement the world has
    // neither applied nor refused yet: the world still counts them, and
    // offering them again would plan ships that the world then refuses.
    int InFlight(int type);
    // The local team's fleet at m_fleetIndex, or null (not yet created).
    Fleet *GetFleet();
    // Placed on the map, or its placement already asked for by this panel.
    bool IsFleetPlaced(int fleetIndex);
    // Adds one ship to the plan when its count and the credits allow.
    bool PlanShip(int type);
    // Drops the planned ship of a slot; later slots move up.
    void UnplanShip(int slot);
    // The ships' placement went to the server: the plan is over; the ships
    // stay spoken for (InFlight) until the world applies or refuses it.
    void FleetPlacementSent();

    int m_mode;                        // 0 units, 1 fleets
    int m_fleetIndex;                  // the fleet under construction; -1 none
    int m_unitsRemaining;              // total still to place at the previous frame
    float m_fontSize;
    LList<int> m_plannedTypes;         // ships of the fleet under construction, in order
    int m_reserved[SIDE_PANEL_NUM_TYPES];
    int m_reservedCredits;
    LList<int> m_sentFleets;           // fleets whose placement this panel sent
    World *m_plannedWorld;             // the world the plan belongs to; never dereferenced
    int m_lastSeqId;                   // the client's last update seen; lower again after a resynchronise

private:
    void ForgetPlan();
    void CheckWorld();
};

// The panel's buttons do nothing while the game is paused or over.
bool SidePanelPaused();
SidePanel *GetSidePanel();
// At the start of a game when a team is played on this machine.
void OpenSidePanel();

class UnitPlacementButton : public InterfaceButton
{
public:
    UnitPlacementButton() : m_unitType(0), m_disabled(false) {}
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
    // Disabled unless a unit of the type is left and affordable.
    void Refresh();

    int m_unitType;
    bool m_disabled;
};

class AddToFleetButton : public InterfaceButton
{
public:
    AddToFleetButton() : m_unitType(0), m_disabled(false) {}
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
    void Refresh();

    int m_unitType;
    bool m_disabled;
};

class PanelModeButton : public InterfaceButton
{
public:
    PanelModeButton();
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;

    bool m_disabled;
    bool m_drawBitmap;
    int m_mode;
    char m_bitmap[128];
};

class RemoveUnitButton : public InterfaceButton
{
public:
    RemoveUnitButton() : m_slot(0), m_disabled(false) {}
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;

    int m_slot;
    bool m_disabled;
};

class FleetPlacementButton : public InterfaceButton
{
public:
    FleetPlacementButton() : m_disabled(true) {}
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
    void Refresh();

    bool m_disabled;
};

// Asks the server for one more fleet of the local team, up to a ninth; a
// filled box with its caption, greyed beyond that. Neither of the panel's
// layouts holds it.
class NewFleetButton : public InterfaceButton
{
public:
    NewFleetButton() : m_disabled(true) {}
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
    // Disabled without a local team or once it has more than 8 fleets.
    void Refresh();

    bool m_disabled;
};

#endif
