/*
 * Runs the local player's placement panel, which has two layouts. In the first, structure buttons
 * (radar, silo, air base) open a placement icon window. In the second, ships are planned into the
 * fleet under construction and then placed together through a fleet placement window. The panel
 * takes its own reservations (m_reserved, m_reservedCredits) and the client's pending fleet
 * placements off the team's counts and credits, so Available and Budget are the figures every
 * button checks before enabling itself. GetFleet, ChangeMode and Step call CheckWorld first, which
 * drops the plan and fleet index when the world is replaced or the client's sequence ids restart.
 * ChangeMode rebuilds every button, and Step, run at the start of each Render, can remove the
 * whole panel once nothing is left to place.
 */
#include "interface/side_panel.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "app/game.h"
#include "interface/fleet_placement_icon.h"
#include "interface/info_window.h"
#include "interface/placement_icon.h"
#include "jorrel/input_manager.h"
#include "jorrel/key_ids.h"
#include "jorrel/window_manager.h"
#include "misc/language_table.h"
#include "network/client_to_server.h"
#include "render/renderer.h"
#include "renderer/map_renderer.h"
#include "resource/resource.h"
#include "world/fleet.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"
#include "wyvarn/wyvarn.h"

namespace {

// Maps a unit type to the language key used in its button caption; any type not listed falls to
// the default case.
const char *UnitPhrase(int type)
{
    switch (type) {
        case TypeRadarStation: return "unit_radar";
        case TypeSilo: return "unit_silo";
        case TypeAirBase: return "unit_airbase";
        case TypeBattleShip: return "unit_battleship";
        case TypeSub: return "unit_sub";
        case TypeCarrier: return "unit_carrier";
        default: return "";
    }
}

// The most fleets a team may have and still ask for another.
const int NEW_FLEET_BUTTON_MAX_FLEETS = 8;

// Both of these return null until g_app exists.
World *CurrentWorld()
{
    return g_app ? g_app->m_world : nullptr;
}

MapRenderer *Map()
{
    return g_app ? g_app->m_mapRenderer : nullptr;
}

// True only when a game exists and its VariableUnitCounts option is exactly 1; then ship buttons
// show each unit's value and Render shows the remaining credits.
bool VariableUnitCounts()
{
    return g_app && g_app->GetGame() && g_app->GetGame()->GetOptionValue("VariableUnitCounts") == 1;
}

// With no team, icons and text fall back to opaque white.
Colour LocalColour(Team *team)
{
    return team ? team->GetTeamColour() : Colour(255, 255, 255, 255);
}

// The unit picture with a dark halo, then in the team's colour.
void DrawUnitIcon(Image *image, float x, float y, float w, float h, const Colour &colour)
{
    if (!g_renderer || !image) return;
    // Nine subtractive blits, offset by one pixel in every direction including the centre, darken
    // a 3x3 neighbourhood to form the halo; the additive blit then lays the coloured picture on
    // top of it.
    g_renderer->SetBlendMode(BLEND_MODE_SUBTRACTIVE);
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            g_renderer->Blit(image, x + (float)dx, y + (float)dy, w, h, Colour(30, 30, 30, 0));
        }
    }
    g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
    g_renderer->Blit(image, x, y, w, h, colour);
    // Restores normal blending so later draws in the frame are unaffected.
    g_renderer->SetNormalBlend();
}

// Disabled wins over everything. Highlight and click brighten additively and can apply together;
// for example a team colour of (100,50,0) both highlighted and clicked gives (220,170,120). Alpha
// is forced back to 255 afterwards.
Colour IconColour(Team *team, bool disabled, bool highlighted, bool clicked)
{
    if (disabled) return Colour(50, 50, 50, 255);
    Colour colour = LocalColour(team);
    if (highlighted) colour += Colour(40, 40, 40, 0);
    if (clicked) colour += Colour(80, 80, 80, 0);
    colour.m_a = 255;
    return colour;
}

// Looks the image up by the name the map seam gives for the type; null when there is no resource
// manager.
Image *UnitImage(int type)
{
    if (!g_resource) return nullptr;
    return g_resource->GetImage(GetMapSeam().GetUnitImageName(type));
}

// The unit information window, when open, describes the type the player
// points at here; it keeps it while the pointer stays on the panel.
void ShowInfo(int type)
{
    // No effect when the information window is not open.
    if (InfoWindow *info = dynamic_cast<InfoWindow *>(WyvGetWindow(INFO_WINDOW_NAME))) info->SetInfo(type, -1);
}

// Shared by the structure and ship buttons. It draws the icon in the team colour (grey when
// disabled), then the caption with the panel's available count below it. A negative availability,
// possible when reservations or pending placements exceed the world's count, prints as 0. With
// variable unit counts, the unit's value is drawn in yellow 14 pixels lower.
void DrawShipButton(InterfaceButton *button, int type, bool disabled, int realX, int realY, bool highlighted,
                    bool clicked, SidePanel *panel)
{
    if (!g_renderer || !panel) return;
    Team *team = panel->GetTeam();
    DrawUnitIcon(UnitImage(type), (float)realX, (float)realY, (float)button->m_w, (float)button->m_h,
                 IconColour(team, disabled, highlighted, clicked));
    char caption[128];
    snprintf(caption, sizeof(caption), "%s(%u)", LOOKUP_PHRASE(UnitPhrase(type)),
             (unsigned)(panel->Available(type) > 0 ? panel->Available(type) : 0));
    const Colour textColour = disabled ? Colour(50, 50, 50, 255) : Colour(255, 255, 255, 255);
    g_renderer->TextCentreSimple((float)realX + (float)button->m_w / 2.0f, (float)(realY + button->m_h), textColour,
                                 panel->m_fontSize, caption);
    if (VariableUnitCounts()) {
        g_renderer->TextCentre((float)realX + (float)button->m_w / 2.0f, (float)(realY + button->m_h) + 14.0f,
                               Colour(255, 255, 0, 255), panel->m_fontSize, "%d", World::GetUnitValue(type));
    }
}

// With no tooltip a single space is passed and the last flag is false, so the button gets no
// tooltip phrase; the finished button is then registered with the panel.
void AddButton(SidePanel *panel, InterfaceButton *button, const char *name, int x, int y, int w, int h,
               const char *caption, bool captionIsPhrase, const char *tooltip)
{
    button->SetProperties(name, x, y, w, h, caption, tooltip ? tooltip : " ", captionIsPhrase, tooltip != nullptr);
    panel->RegisterButton(button);
}

}  // namespace

bool SidePanelPaused()
{
    World *world = CurrentWorld();
    // Without a world the panel counts as paused, so every button that checks this ignores clicks.
    if (!world) return true;
    // A time scale within 1e-8 of zero counts as stopped, so a value that is not exactly zero
    // after conversion still pauses.
    return std::fabs(world->GetTimeScaleFactor().DoubleValue()) < 1e-8;
}

SidePanel *GetSidePanel()
{
    // Whatever window holds the panel's name is cast to SidePanel without a check; null when none
    // is registered.
    return static_cast<SidePanel *>(WyvGetWindow(SIDE_PANEL_NAME));
}

void OpenSidePanel()
{
    World *world = CurrentWorld();
    // Opens at most one panel: it returns when there is no world or a window with the panel's name
    // already exists.
    if (!world || WyvGetWindow(SIDE_PANEL_NAME)) return;
    for (int i = 0; i < world->m_teams.Size(); ++i) {
        // The panel is created only if some team in the world is a local player; the first match
        // ends the search.
        if (world->m_teams.GetData(i)->m_type == TypeLocalPlayer) {
            WyvRegisterWindow(new SidePanel());
            return;
        }
    }
}

// --- the panel ---------------------------------------------------------------------------

SidePanel::SidePanel(const char *name)
    : FadingWindow(name), m_mode(0), m_fleetIndex(-1), m_unitsRemaining(0), m_fontSize(13.0f),
      m_reservedCredits(0), m_plannedWorld(CurrentWorld()), m_lastSeqId(-1)
{
    for (int &reserved : m_reserved) reserved = 0;
    // Default 100x400, moved down 100 pixels on screens taller than 480; without a window manager
    // the height counts as 0 and the panel sits at the top. LoadProperties runs after these
    // defaults.
    SetSize(100, 400);
    const int screenH = g_windowManager ? g_windowManager->m_screenH : 0;
    SetPosition(0, screenH > 480 ? 100 : 0);
    LoadProperties("WindowUnitCreation");
}

SidePanel::~SidePanel()
{
    // An abandoned fleet stays in the world, unplaced, as on every other
    // peer; only the plan goes, and the next fleet mode resumes the fleet.
    ForgetPlan();
    // Saved under the same key the constructor loads from.
    SaveProperties("WindowUnitCreation");
}

void SidePanel::ForgetPlan()
{
    // Dropping the planned ships, every type's reservation and the reserved credits returns
    // Available and Budget to the world's figures less pending placements only; m_sentFleets and
    // m_fleetIndex are left alone.
    m_plannedTypes.Empty();
    for (int &reserved : m_reserved) reserved = 0;
    m_reservedCredits = 0;
}

void SidePanel::CheckWorld()
{
    // After a resynchronise the fleet indices name another world's fleets:
    // the world is a new one, and the client's updates start again from 0.
    ClientToServer *client = g_app ? g_app->m_clientToServer : nullptr;
    const int seqId = client ? client->GetLastProcessedSeqId() : -1;
    // A sequence id lower than the last one seen means the client started counting again; for
    // example, last seen 420 and now 3 gives a restart. Losing the client (id -1) after any id
    // above -1 also counts as one.
    const bool restarted = seqId < m_lastSeqId;
    m_lastSeqId = seqId;
    // Same world pointer and no restart: the plan stays. Otherwise the plan, the sent fleets and
    // the fleet index are all dropped, because they refer to indices in the old world.
    if (CurrentWorld() == m_plannedWorld && !restarted) return;
    m_plannedWorld = CurrentWorld();
    ForgetPlan();
    m_sentFleets.Empty();
    m_fleetIndex = -1;
}

void SidePanel::Create()
{
    // Replaces the constructor's font size of 13 with 10, then builds the unit layout.
    m_fontSize = 10.0f;
    ChangeMode(0);
}

Team *SidePanel::GetTeam()
{
    World *world = CurrentWorld();
    // Null without a world; otherwise whatever the world gives for m_myTeamId.
    return world ? world->GetTeam(world->m_myTeamId) : nullptr;
}

int SidePanel::Available(int type)
{
    Team *team = GetTeam();
    // Types outside 0..13 or past the team's list give 0.
    if (!team || type < 0 || type >= SIDE_PANEL_NUM_TYPES || (unsigned)type >= team->m_unitsAvailable.Size()) {
        return 0;
    }
    // Example: the world counts 4 subs, 2 are planned here and 1 is in a pending placement, so 4 -
    // 2 - 1 = 1. The result can go negative if the world lowers its count while ships are
    // reserved.
    return team->m_unitsAvailable[type] - m_reserved[type] - InFlight(type);
}

int SidePanel::Budget()
{
    Team *team = GetTeam();
    if (!team) return 0;
    int inFlight = 0;
    // Only the three ship types are charged for pending placements, each at its unit value.
    // Example: 100 credits, 30 reserved here and one pending ship worth 20 leave 100 - 30 - 20 =
    // 50.
    for (int type : { TypeBattleShip, TypeSub, TypeCarrier }) inFlight += InFlight(type) * World::GetUnitValue(type);
    return team->m_unitCredits - m_reservedCredits - inFlight;
}

int SidePanel::InFlight(int type)
{
    Team *team = GetTeam();
    ClientToServer *client = g_app ? g_app->m_clientToServer : nullptr;
    // Counted by the client from its pending fleet placement requests for the local team; 0
    // without a team or client.
    return team && client ? client->CountPendingFleetPlacements(team->m_teamId, type) : 0;
}

Fleet *SidePanel::GetFleet()
{
    // CheckWorld runs first, so an index left from a replaced world is reset to -1 before use.
    CheckWorld();
    Team *team = GetTeam();
    // Null while the index is past the team's fleet list, for example just after RequestNewFleet
    // and before the world adds the fleet.
    if (!team || m_fleetIndex < 0 || m_fleetIndex >= team->m_fleets.Size()) return nullptr;
    return team->m_fleets.GetData(m_fleetIndex);
}

bool SidePanel::IsFleetPlaced(int fleetIndex)
{
    Team *team = GetTeam();
    if (!team || fleetIndex < 0 || fleetIndex >= team->m_fleets.Size()) return false;
    Fleet *fleet = team->m_fleets.GetData(fleetIndex);
    // Active or already holding members in the world counts as placed.
    if (fleet->m_active || fleet->m_fleetMembers.Size() > 0) return true;
    // The sent list covers the time between sending a placement and the world applying it.
    for (int i = 0; i < m_sentFleets.Size(); ++i) {
        if (m_sentFleets.GetData(i) == fleetIndex) return true;
    }
    return false;
}

bool SidePanel::PlanShip(int type)
{
    // Refuses an unknown type, or a plan that already holds six ships.
    if (type < 0 || type >= SIDE_PANEL_NUM_TYPES || m_plannedTypes.Size() >= SIDE_PANEL_MAX_SHIPS) return false;
    const int cost = World::GetUnitValue(type);
    // Refuses when no unit of the type is left after reservations or when the credits do not cover
    // it. Example: Budget 25 and a type worth 20: one ship is planned, Budget drops to 5, and a
    // second is refused.
    if (Available(type) < 1 || Budget() < cost) return false;
    // Reserving both the count and the cost here lowers Available and Budget for every button
    // until UnplanShip or ForgetPlan gives them back.
    m_reserved[type] += 1;
    m_reservedCredits += cost;
    m_plannedTypes.PutDataAtEnd(type);
    return true;
}

void SidePanel::UnplanShip(int slot)
{
    // A remove button whose slot is past the end of the list does nothing.
    if (slot < 0 || slot >= m_plannedTypes.Size()) return;
    const int type = m_plannedTypes.GetData(slot);
    // The reservations are given back using the type stored in the slot, so they match what
    // PlanShip took.
    m_reserved[type] -= 1;
    m_reservedCredits -= World::GetUnitValue(type);
    m_plannedTypes.RemoveData(slot);
}

void SidePanel::FleetPlacementSent()
{
    // Recording the index keeps IsFleetPlaced true for this fleet while the command travels. The
    // reservations can then be dropped because InFlight now counts the same ships.
    if (m_fleetIndex >= 0) m_sentFleets.PutDataAtEnd(m_fleetIndex);
    ForgetPlan();
}

void SidePanel::ChangeMode(int mode)
{
    // Rebuilds the layout from scratch: stale fleet indices are reset first, then every button is
    // removed and the mode's buttons are created anew.
    CheckWorld();
    m_mode = mode;
    m_w = 100;
    while (m_buttons.Size() > 0) RemoveButton(m_buttons.GetData(0)->m_name);

    Team *team = GetTeam();
    // Counted before the layout changes, with reservations and pending placements already taken
    // off.
    const int ships = Available(TypeBattleShip) + Available(TypeCarrier) + Available(TypeSub);

    if (mode == 0) {
        UnitPlacementButton *radar = new UnitPlacementButton();
        radar->m_unitType = TypeRadarStation;
        AddButton(this, radar, "Radar", 26, 50, 48, 48, "", false, "tooltip_place_radar");
        UnitPlacementButton *silo = new UnitPlacementButton();
        silo->m_unitType = TypeSilo;
        AddButton(this, silo, "Silo", 26, 125, 48, 48, "", false, "tooltip_place_silo");
        UnitPlacementButton *airBase = new UnitPlacementButton();
        airBase->m_unitType = TypeAirBase;
        AddButton(this, airBase, "AirBase", 26, 200, 48, 48, "", false, "tooltip_place_airbase");
        PanelModeButton *fleetMode = new PanelModeButton();
        fleetMode->m_mode = 1;
        snprintf(fleetMode->m_bitmap, sizeof(fleetMode->m_bitmap), "%s", "graphics/fleet.bmp");
        // Here only ship availability decides; Step also lets credits and an unplaced fleet count.
        fleetMode->m_disabled = ships == 0;
        AddButton(this, fleetMode, "FleetMode", 26, 270, 48, 48, "dialog_fleets", true, "tooltip_fleet_button");
        return;
    }

    m_w = 160;
    AddToFleetButton *battleship = new AddToFleetButton();
    battleship->m_unitType = TypeBattleShip;
    AddButton(this, battleship, "BattleShip", 26, 50, 48, 48, "", false, "tooltip_place_battleship");
    AddToFleetButton *sub = new AddToFleetButton();
    sub->m_unitType = TypeSub;
    AddButton(this, sub, "Sub", 26, 125, 48, 48, "", false, "tooltip_place_sub");
    AddToFleetButton *carrier = new AddToFleetButton();
    carrier->m_unitType = TypeCarrier;
    AddButton(this, carrier, "Carrier", 26, 200, 48, 48, "", false, "tooltip_place_carrier");
    PanelModeButton *unitMode = new PanelModeButton();
    unitMode->m_mode = 0;
    snprintf(unitMode->m_bitmap, sizeof(unitMode->m_bitmap), "%s", "graphics/units.bmp");
    // A null tooltip makes AddButton pass a single space with no tooltip phrase.
    AddButton(this, unitMode, "UnitMode", 26, 270, 48, 48, "dialog_units", true, nullptr);
    // Six remove slots, 50 pixels apart from y 20 (slot 5 sits at 270), line up with the boxes
    // Render draws in fleet mode.
    for (int slot = 0; slot < SIDE_PANEL_MAX_SHIPS; ++slot) {
        RemoveUnitButton *remove = new RemoveUnitButton();
        remove->m_slot = slot;
        char name[32];
        snprintf(name, sizeof(name), "Remove Unit %d", slot);
        AddButton(this, remove, name, 120, 20 + 50 * slot, 40, 40, "", false, "tooltip_fleet_remove");
    }
    FleetPlacementButton *place = new FleetPlacementButton();
    AddButton(this, place, "PlaceFleet", 120, 320, 40, 40, "dialog_place_fleet", true, "tooltip_fleet_place");

    // Without a team no fleet is resumed or requested.
    if (!team) return;
    const int fleets = team->m_fleets.Size();
    // The last fleet, unplaced, is the one under construction: resumed,
    // also by a panel opened after another one abandoned it.
    if (fleets > 0 && !IsFleetPlaced(fleets - 1) &&
        (m_fleetIndex == fleets - 1 || m_fleetIndex == -1 || m_fleetIndex >= fleets)) {
        // The plan is kept only if it already belongs to this fleet. An index of -1 or one past
        // the list, for example 5 with 3 fleets, is treated as none, and the last fleet (index 2)
        // is resumed with an empty plan.
        if (m_fleetIndex != fleets - 1) ForgetPlan();
        m_fleetIndex = fleets - 1;
        return;
    }
    // Nothing is requested when no ship is left to place.
    if (ships > 0) {
        ForgetPlan();
        // The panel expects the requested fleet at the index equal to the current count; GetFleet
        // stays null until the world holds that many fleets.
        m_fleetIndex = fleets;
        g_app->GetClientToServer()->RequestNewFleet(team->m_teamId);
    }
}

bool SidePanel::Step()
{
    CheckWorld();
    Team *team = GetTeam();
    if (!team) return false;
    if (m_mode == 0) {
        if (PanelModeButton *fleetMode = static_cast<PanelModeButton *>(GetButton("FleetMode"))) {
            const int fleets = team->m_fleets.Size();
            const bool unplacedFleet = fleets > 0 && !IsFleetPlaced(fleets - 1);
            const int ships = Available(TypeBattleShip) + Available(TypeCarrier) + Available(TypeSub);
            // The toggle stays usable while an unplaced fleet exists, even without ships or
            // credits, so an abandoned fleet can be resumed. Otherwise it needs a ship and a
            // positive budget.
            fleetMode->m_disabled = !(unplacedFleet || (ships > 0 && Budget() > 0));
        }
    }
    // Sums the world's counts of all types without reservations, so ships planned here still count
    // as left.
    int total = 0;
    for (int type = 0; type < SIDE_PANEL_NUM_TYPES; ++type) {
        if ((unsigned)type < team->m_unitsAvailable.Size()) total += team->m_unitsAvailable[type];
    }
    // Closes only on the frame the total drops to 0 after being at least 1 the frame before, with
    // no fleet under construction and no tutorial running. While the total stays 0 from the start,
    // the panel does not close this way.
    if (total == 0 && m_unitsRemaining >= 1 && m_fleetIndex == -1 && !GetAppSeam().IsTutorialRunning()) {
        WyvRemoveWindow(m_name);
        // True makes Render return without drawing anything.
        return true;
    }
    m_unitsRemaining = total;
    return false;
}

void SidePanel::Render(bool hasFocus)
{
    if (Step()) return;
    if (!g_renderer) return;

    const int width = m_w;
    // The frame is drawn 100 wide even in fleet mode, whose width of 160 makes room for the slot
    // buttons; m_w is restored right after.
    m_w = 100;
    FadingWindow::Render(hasFocus);
    m_w = width;

    const Colour white(255, 255, 255, 255);
    g_renderer->TextCentreSimple((float)m_x + 50.0f, (float)m_y + 10.0f, white, m_fontSize,
                                 LOOKUP_PHRASE(m_mode == 0 ? "dialog_placeunit" : "dialog_createfleet"));
    Team *team = GetTeam();
    // Slot boxes and planned icons appear only in fleet mode, once the fleet exists in the world.
    Fleet *fleet = m_mode == 1 ? GetFleet() : nullptr;
    if (fleet) {
        for (int k = 0; k < SIDE_PANEL_MAX_SHIPS; ++k) {
            const float x = (float)m_x + 120.0f;
            const float y = (float)m_y + 20.0f + 50.0f * (float)k;
            g_renderer->RectFill(x, y, 40.0f, 40.0f, Colour(90, 90, 170, 200));
            g_renderer->Rect(x, y, 40.0f, 40.0f, white, 1.0f);
        }
        g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
        // Planned ship i goes into box i, inset 3 pixels and 35 pixels wide inside the 40-pixel
        // box.
        for (int i = 0; i < m_plannedTypes.Size(); ++i) {
            Image *image = UnitImage(m_plannedTypes.GetData(i));
            if (image) {
                g_renderer->Blit(image, (float)m_x + 123.0f, (float)m_y + 20.0f + 50.0f * (float)i, 35.0f, 35.0f,
                                 LocalColour(team));
            }
        }
        g_renderer->SetNormalBlend();
    }
    if (VariableUnitCounts() && team) {
        char text[256];
        snprintf(text, sizeof(text), "%s", LOOKUP_PHRASE("dialog_credits_1"));
        // The phrase is copied into a buffer so ReplaceFlagNumber can put the budget, reservations
        // included, in place of its 'C' flag.
        g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, 'C', Budget(), text);
        g_renderer->TextCentreSimple((float)m_x + 50.0f, (float)(m_y + m_h) - 28.0f, Colour(255, 255, 0, 255),
                                     m_fontSize, text);
        g_renderer->TextCentreSimple((float)m_x + 50.0f, (float)(m_y + m_h) - 15.0f, white, m_fontSize,
                                     LOOKUP_PHRASE("dialog_credits_2"));
    }
}

// --- buttons ------------------------------------------------------------------------------

void UnitPlacementButton::Refresh()
{
    SidePanel *panel = static_cast<SidePanel *>(m_parent);
    if (!panel || !panel->GetTeam()) {
        m_disabled = true;
        return;
    }
    // The same availability and budget test as PlanShip, so the button is enabled only when one
    // more unit could be reserved.
    m_disabled = panel->Available(m_unitType) < 1 || panel->Budget() < World::GetUnitValue(m_unitType);
}

void UnitPlacementButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    Refresh();
    // Nothing is drawn when the button is disabled for want of a team; with a team, a disabled
    // button is drawn grey.
    if (m_disabled && !static_cast<SidePanel *>(m_parent)->GetTeam()) return;
    DrawShipButton(this, m_unitType, m_disabled, realX, realY, highlighted, clicked,
                   static_cast<SidePanel *>(m_parent));
    // Hovering or pressing points the information window at this unit type.
    if (highlighted || clicked) ShowInfo(m_unitType);
}

void UnitPlacementButton::MouseUp()
{
    Refresh();
    if (SidePanelPaused() || m_disabled) return;
    // A click while any placement window is open closes that window instead of opening another,
    // because every placement uses the same window name.
    if (WyvGetWindow(PLACEMENT_WINDOW_NAME)) {
        WyvRemoveWindow(PLACEMENT_WINDOW_NAME);
        return;
    }
    SidePanel *panel = static_cast<SidePanel *>(m_parent);
    // Sets unit mode directly; ChangeMode is not called, so the buttons are left as they are.
    panel->m_mode = 0;
    WyvRegisterWindow(new PlacementIconWindow(PLACEMENT_WINDOW_NAME, m_unitType), panel);
    World *world = CurrentWorld();
    if (MapRenderer *map = Map()) {
        // The team id indexes the map renderer's fixed array, hence the bounds test against
        // MAP_RENDERER_MAX_TEAMS.
        if (world->m_myTeamId >= 0 && world->m_myTeamId < MAP_RENDERER_MAX_TEAMS) {
            map->m_highlightTerritory[world->m_myTeamId] = true;
        }
        // Radar coverage is shown only while a radar station is being placed.
        if (m_unitType == TypeRadarStation) map->m_showRadar = true;
    }
    ShowInfo(m_unitType);
}

void AddToFleetButton::Refresh()
{
    SidePanel *panel = static_cast<SidePanel *>(m_parent);
    if (!panel || !panel->GetTeam()) {
        m_disabled = true;
        return;
    }
    // Same rule as the structure buttons; PlanShip repeats it on each click.
    m_disabled = panel->Available(m_unitType) < 1 || panel->Budget() < World::GetUnitValue(m_unitType);
}

void AddToFleetButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    Refresh();
    SidePanel *panel = static_cast<SidePanel *>(m_parent);
    // A ship button draws nothing outside fleet mode.
    if (panel->m_mode != 1 || !panel->GetTeam()) return;
    DrawShipButton(this, m_unitType, m_disabled, realX, realY, highlighted, clicked, panel);
    if (highlighted || clicked) ShowInfo(m_unitType);
}

void AddToFleetButton::MouseUp()
{
    Refresh();
    if (SidePanelPaused() || m_disabled) return;
    SidePanel *panel = static_cast<SidePanel *>(m_parent);
    // No ships are added before the fleet exists in the world or once the plan holds six.
    if (!panel->GetFleet() || panel->m_plannedTypes.Size() >= SIDE_PANEL_MAX_SHIPS) return;
    if (g_keys[KEY_SHIFT]) {
        // With shift held it tries to fill every free slot with this type; PlanShip refuses once
        // units or credits run out, so 4 free slots with 2 subs left plans 2.
        const int free = SIDE_PANEL_MAX_SHIPS - panel->m_plannedTypes.Size();
        for (int i = 0; i < free; ++i) panel->PlanShip(m_unitType);
    } else {
        panel->PlanShip(m_unitType);
    }
    // A full plan is placed at once by clicking the place button on the player's behalf. That
    // click opens the fleet placement window, or closes the placement window if one is already
    // open.
    if (panel->m_plannedTypes.Size() == SIDE_PANEL_MAX_SHIPS) {
        if (FleetPlacementButton *place = static_cast<FleetPlacementButton *>(panel->GetButton("PlaceFleet"))) {
            place->m_disabled = false;
            place->MouseUp();
        }
    }
}

PanelModeButton::PanelModeButton() : m_disabled(false), m_drawBitmap(true), m_mode(0)
{
    // No bitmap path until ChangeMode writes one.
    m_bitmap[0] = '\0';
}

void PanelModeButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    // Without m_drawBitmap the button draws as a plain interface button.
    if (!m_drawBitmap) {
        InterfaceButton::Render(realX, realY, highlighted, clicked);
        return;
    }
    SidePanel *panel = static_cast<SidePanel *>(m_parent);
    Team *team = panel->GetTeam();
    if (!team || !g_renderer) return;
    Image *image = g_resource ? g_resource->GetImage(m_bitmap) : nullptr;
    DrawUnitIcon(image, (float)realX, (float)realY, (float)m_w, (float)m_h,
                 IconColour(team, m_disabled, highlighted, clicked));
    const Colour textColour = m_disabled ? Colour(50, 50, 50, 255) : Colour(255, 255, 255, 255);
    // The caption is always looked up as a phrase here.
    g_renderer->TextCentreSimple((float)realX + (float)m_w / 2.0f, (float)(realY + m_h), textColour,
                                 panel->m_fontSize, LOOKUP_PHRASE(m_caption));
}

void PanelModeButton::MouseUp()
{
    // m_disabled is set by ChangeMode and, in unit mode, by each Step.
    if (SidePanelPaused() || m_disabled) return;
    // Deletes this button with the others (kept until the pass ends); nothing
    // of it is touched afterwards.
    static_cast<SidePanel *>(m_parent)->ChangeMode(m_mode);
}

void RemoveUnitButton::Render(int, int, bool, bool)
{
    // Draws nothing itself; the boxes and icons come from SidePanel::Render.
    m_disabled = static_cast<SidePanel *>(m_parent)->m_mode != 1;
}

void RemoveUnitButton::MouseUp()
{
    SidePanel *panel = static_cast<SidePanel *>(m_parent);
    m_disabled = panel->m_mode != 1;
    if (SidePanelPaused() || m_disabled) return;
    // Once the fleet counts as placed, its plan can no longer be edited.
    if (!panel->GetFleet() || panel->IsFleetPlaced(panel->m_fleetIndex)) return;
    panel->UnplanShip(m_slot);
}

void FleetPlacementButton::Refresh()
{
    SidePanel *panel = static_cast<SidePanel *>(m_parent);
    // Enabled only when the fleet exists, at least one ship is planned, and no placement has been
    // sent or applied for that fleet.
    m_disabled = !(panel->GetFleet() && panel->m_plannedTypes.Size() > 0 && !panel->IsFleetPlaced(panel->m_fleetIndex));
}

void FleetPlacementButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    Refresh();
    // A disabled place button is not drawn at all.
    if (m_disabled || !g_renderer || !g_resource) return;
    Image *image = g_resource->GetImage("graphics/cursor_target.bmp");
    if (!image) return;
    Colour colour = LocalColour(static_cast<SidePanel *>(m_parent)->GetTeam());
    // Highlight and click each add 60 to every channel.
    if (highlighted) colour += Colour(60, 60, 60, 0);
    if (clicked) colour += Colour(60, 60, 60, 0);
    // Clipped to the button so the cursor picture stays inside it.
    g_renderer->SetClip(realX, realY, m_w, m_h);
    g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
    g_renderer->Blit(image, (float)realX, (float)realY, (float)m_w, (float)m_h, colour);
    g_renderer->SetNormalBlend();
    g_renderer->ResetClip();
}

void FleetPlacementButton::MouseUp()
{
    if (SidePanelPaused()) return;
    // The open-window check comes before Refresh, so even a disabled place button closes an open
    // placement window.
    if (WyvGetWindow(PLACEMENT_WINDOW_NAME)) {
        WyvRemoveWindow(PLACEMENT_WINDOW_NAME);
        return;
    }
    Refresh();
    if (m_disabled) return;
    SidePanel *panel = static_cast<SidePanel *>(m_parent);
    World *world = CurrentWorld();
    if (MapRenderer *map = Map()) {
        if (world->m_myTeamId >= 0 && world->m_myTeamId < MAP_RENDERER_MAX_TEAMS) {
            map->m_highlightTerritory[world->m_myTeamId] = true;
        }
    }
    // The fleet window receives only the fleet index; the planned ships stay with the panel until
    // FleetPlacementSent clears them.
    WyvRegisterWindow(new FleetPlacementIconWindow(PLACEMENT_WINDOW_NAME, panel->m_fleetIndex), panel);
}

void NewFleetButton::Refresh()
{
    World *world = CurrentWorld();
    Team *team = world ? world->GetTeam(world->m_myTeamId) : nullptr;
    m_disabled = !team || team->m_fleets.Size() > NEW_FLEET_BUTTON_MAX_FLEETS;
}

void NewFleetButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    Refresh();
    if (!g_renderer) return;
    Colour fill(90, 90, 170, 200);
    if (highlighted) fill += Colour(40, 40, 40, 0);
    if (clicked) fill += Colour(80, 80, 80, 0);
    // Disabled overrides any highlight or click tint.
    if (m_disabled) fill = Colour(50, 50, 50, 200);
    g_renderer->RectFill((float)realX, (float)realY, (float)m_w, (float)m_h, fill);
    // The caption can be a phrase key or literal text; a null caption draws no text.
    const char *caption = m_captionIsPhrase ? LOOKUP_PHRASE(m_caption) : m_caption;
    const Colour textColour = m_disabled ? Colour(128, 128, 128, 255) : Colour(255, 255, 255, 255);
    // Any window may hold it; in the panel it takes the panel's text size.
    const SidePanel *panel = dynamic_cast<const SidePanel *>(m_parent);
    const float size = panel ? panel->m_fontSize : 10.0f;
    // Centred vertically by taking the font size off the height: a 20-pixel button with size 10
    // puts the text 5 pixels down.
    g_renderer->TextCentreSimple((float)realX + (float)m_w / 2.0f, (float)realY + ((float)m_h - size) / 2.0f,
                                 textColour, size, caption ? caption : "");
}

void NewFleetButton::MouseUp()
{
    Refresh();
    if (SidePanelPaused() || m_disabled) return;
    World *world = CurrentWorld();
    ClientToServer *client = g_app ? g_app->GetClientToServer() : nullptr;
    // Only a request is sent; the fleet list grows when the world applies it, and Refresh counts
    // it then.
    if (client) client->RequestNewFleet(world->m_myTeamId);
}
