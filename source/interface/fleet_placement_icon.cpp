/*
 * Shows the planned fleet's formation under the pointer and places it on click. The 128 px window
 * is moved each frame to 80 px up and left of the pointer, which puts its 32 px button at (64, 64)
 * centred on the pointer. Each frame the button checks that the side panel still plans this fleet,
 * then colours the ships with the team colour or grey depending on whether placement is valid,
 * adds help lines, and cancels on space. A click on a valid spot sends one placement request per
 * ship, then hands control back to the side panel.
 */
#include "interface/fleet_placement_icon.h"

#include "app/app.h"
#include "interface/placement_icon.h"
#include "interface/side_panel.h"
#include "jorrel/input_manager.h"
#include "jorrel/key_ids.h"
#include "network/client_to_server.h"
#include "render/renderer.h"
#include "renderer/map_renderer.h"
#include "resource/resource.h"
#include "world/fleet.h"
#include "world/team.h"
#include "world/world.h"
#include "world_seams/map_seam.h"
#include "world_seams/sound_seam.h"
#include "wyvarn/wyvarn.h"

namespace {

// One degree of formation offset on screen, whatever the zoom.
const float PIXELS_PER_DEGREE = 10.667f;

// This clears only the local team's territory highlight, and only when its team id is within the
// map renderer's range.
void HighlightOff()
{
    World *world = g_app ? g_app->m_world : nullptr;
    MapRenderer *map = g_app ? g_app->m_mapRenderer : nullptr;
    if (map && world && world->m_myTeamId >= 0 && world->m_myTeamId < MAP_RENDERER_MAX_TEAMS) {
        map->m_highlightTerritory[world->m_myTeamId] = false;
    }
}

}  // namespace

bool IsValidFormationPlacement(int teamId, const LList<int> &types, Fixed longitude, Fixed latitude)
{
    World *world = g_app ? g_app->m_world : nullptr;
    if (!world) return false;
    const int count = types.Size();
    for (int i = 0; i < count; ++i) {
        // GetFormationPosition moves the coordinates passed to it, so each slot starts again from
        // the centre. Any failing slot rejects the whole formation, and an empty list passes.
        Fixed slotLongitude = longitude;
        Fixed slotLatitude = latitude;
        Fleet::GetFormationPosition(count, i, slotLongitude, slotLatitude);
        if (!world->IsValidPlacement(teamId, slotLongitude, slotLatitude, types.GetData(i))) return false;
    }
    return true;
}

void FormationSlotPosition(int numShips, int slot, Fixed &longitude, Fixed &latitude)
{
    Fleet::GetFormationPosition(numShips, slot, longitude, latitude);
    // The longitude is wrapped once, so 190 becomes -170 and -200 becomes 160.
    if (longitude > Fixed(180)) {
        longitude -= Fixed(360);
    } else if (longitude < Fixed(-180)) {
        longitude += Fixed(360);
    }
}

FleetPlacementIconWindow::FleetPlacementIconWindow(const char *name, int fleetIndex)
    : InterfaceWindow(name, nullptr, false), m_fleetIndex(fleetIndex)
{
    SetSize(128, 128);
}

void FleetPlacementIconWindow::Create()
{
    FleetPlacementIconButton *button = new FleetPlacementIconButton();
    button->m_fleetIndex = m_fleetIndex;
    button->SetProperties("Icon", 64, 64, 32, 32, "Icon", " ", false, false);
    RegisterButton(button);
}

void FleetPlacementIconWindow::Render(bool hasFocus)
{
    if (g_inputManager) SetPosition(g_inputManager->m_mouseX - 80, g_inputManager->m_mouseY - 80);
    WyvWindow::Render(hasFocus);
}

bool FleetPlacementIconButton::Step(Colour *colour)
{
    World *world = g_app ? g_app->m_world : nullptr;
    Team *team = world ? world->GetTeam(world->m_myTeamId) : nullptr;
    SidePanel *panel = GetSidePanel();
    // If the panel has moved to another fleet or has none, nothing is drawn this frame, but the
    // icon window stays open.
    if (!team || !panel || panel->m_fleetIndex != m_fleetIndex || !panel->GetFleet()) return false;
    *colour = team->GetTeamColour();
    Fixed longitude, latitude;
    PointerMapPosition(longitude, latitude);
    if (IsValidFormationPlacement(team->m_teamId, panel->m_plannedTypes, longitude, latitude)) {
        AddMapHelpLine("tooltip_placefleet");
    } else {
        *colour = Colour(50, 50, 50, 200);
        AddMapHelpLine("tooltip_invalidplacement");
    }
    AddMapHelpLine("tooltip_spacetocancel");
    // Space removes the icon window only; the panel keeps its mode, fleet index and plan.
    if (g_keys[KEY_SPACE]) {
        // The plan stays in the side panel for the next try.
        HighlightOff();
        WyvRemoveWindow(PLACEMENT_WINDOW_NAME);
        return false;
    }
    return true;
}

void FleetPlacementIconButton::Render(int realX, int realY, bool, bool)
{
    Colour colour;
    if (!Step(&colour) || !g_renderer || !g_resource) return;
    SidePanel *panel = GetSidePanel();
    const int count = panel->m_plannedTypes.Size();
    g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
    for (int i = 0; i < count; ++i) {
        Fixed dx = 0, dy = 0;
        // Starting from 0, 0 gives each slot's offset in degrees; 1.5 degrees becomes 16 px. The
        // vertical offset is subtracted because latitude grows upward while screen y grows
        // downward.
        Fleet::GetFormationPosition(count, i, dx, dy);
        Image *image = g_resource->GetImage(GetMapSeam().GetUnitImageName(panel->m_plannedTypes.GetData(i)));
        if (!image) continue;
        g_renderer->Blit(image, (float)realX + dx.FloatValue() * PIXELS_PER_DEGREE,
                         (float)realY - dy.FloatValue() * PIXELS_PER_DEGREE, 32.0f, 32.0f, colour);
    }
    g_renderer->SetNormalBlend();
}

void FleetPlacementIconButton::MouseUp()
{
    World *world = g_app ? g_app->m_world : nullptr;
    Team *team = world ? world->GetTeam(world->m_myTeamId) : nullptr;
    SidePanel *panel = GetSidePanel();
    if (!team || !panel || panel->m_fleetIndex != m_fleetIndex || !panel->GetFleet()) return;
    // Nothing is sent for an empty plan or for a fleet the panel already counts as placed.
    if (panel->m_plannedTypes.Size() == 0 || panel->IsFleetPlaced(m_fleetIndex)) return;
    Fixed longitude, latitude;
    PointerMapPosition(longitude, latitude);
    if (!IsValidFormationPlacement(team->m_teamId, panel->m_plannedTypes, longitude, latitude)) {
        // On an invalid spot the error sound plays and the icon stays open, so the player can
        // click elsewhere.
        GetSoundSeam().TriggerEvent("Interface", "Error");
        return;
    }
    ClientToServer *client = g_app->GetClientToServer();
    const int count = panel->m_plannedTypes.Size();
    for (int i = 0; i < count; ++i) {
        Fixed slotLongitude = longitude;
        Fixed slotLatitude = latitude;
        // The validity check ran on unwrapped slot positions, but the requests carry longitudes
        // wrapped into -180..180.
        FormationSlotPosition(count, i, slotLongitude, slotLatitude);
        client->RequestPlacement(team->m_teamId, panel->m_plannedTypes.GetData(i), slotLongitude, slotLatitude,
                                 m_fleetIndex);
    }
    // The panel records the sent placement before the icon closes. The panel then returns to mode
    // 0 with no fleet selected.
    panel->FleetPlacementSent();
    HighlightOff();
    WyvRemoveWindow(PLACEMENT_WINDOW_NAME);
    panel->ChangeMode(0);
    panel->m_fleetIndex = -1;
}
