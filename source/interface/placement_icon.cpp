/*
 * The icon that rides under the pointer while a unit is being placed. Each frame the window
 * centres itself on the pointer, and the button's Step checks the map point there against the
 * world. Step tints the icon in the team colour, or dark grey for an invalid spot, adds tooltip
 * lines, and closes the icon once no unit is left, the credits fall short or SPACE is held. Render
 * runs Step first, so a frame that closes the icon draws nothing. A release over the side panel
 * cancels; elsewhere a valid spot sends a placement request, and an invalid one plays an error
 * sound.
 */
#include "interface/placement_icon.h"

#include <cstring>

#include "app/app.h"
#include "interface/side_panel.h"
#include "jorrel/input_manager.h"
#include "jorrel/key_ids.h"
#include "misc/language_table.h"
#include "network/client_to_server.h"
#include "render/renderer.h"
#include "renderer/map_renderer.h"
#include "resource/resource.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world_seams/map_seam.h"
#include "world_seams/sound_seam.h"
#include "wyvarn/wyvarn.h"

// With no map or input manager the point stays at 0,0.
void PointerMapPosition(Fixed &longitude, Fixed &latitude)
{
    float lon = 0.0f;
    float lat = 0.0f;
    MapRenderer *map = g_app ? g_app->m_mapRenderer : nullptr;
    if (map && g_inputManager) {
        map->ScreenToLonLat(lon, lat, false, (float)g_inputManager->m_mouseX, (float)g_inputManager->m_mouseY);
    }
    while (lon > 180.0f) lon -= 360.0f;
    while (lon < -180.0f) lon += 360.0f;
    // The loops fold any longitude into -180..180 before it becomes Fixed, e.g. 200 becomes -160
    // and -190 becomes 170, so the placement check sees one range.
    longitude = Fixed(lon);
    latitude = Fixed(lat);
}

void AddMapHelpLine(const char *phraseId)
{
    MapRenderer *map = g_app ? g_app->m_mapRenderer : nullptr;
    // Without a map or its help-line list the line is simply dropped.
    if (!map || !map->m_helpLines) return;
    // With no language table the phrase id itself is shown.
    const char *text = g_languageTable ? LOOKUP_PHRASE(phraseId) : phraseId;
    // The text is copied onto the heap, and the list is handed that copy rather than the phrase
    // pointer.
    char *line = new char[strlen(text) + 1];
    strcpy(line, text);
    map->m_helpLines->PutDataAtEnd(line);
}

namespace {

// Clears the territory highlight of the player's team, and the radar overlay for radar stations;
// the team-id bound keeps the index inside the map's arrays. The window is removed in every case.
void CloseUnitIcon(int unitType)
{
    World *world = g_app ? g_app->m_world : nullptr;
    MapRenderer *map = g_app ? g_app->m_mapRenderer : nullptr;
    if (map && world && world->m_myTeamId >= 0 && world->m_myTeamId < MAP_RENDERER_MAX_TEAMS) {
        map->m_highlightTerritory[world->m_myTeamId] = false;
        if (unitType == TypeRadarStation) map->m_showRadar = false;
    }
    WyvRemoveWindow(PLACEMENT_WINDOW_NAME);
}

}  // namespace

// The 50 x 50 size matches the single button that Create fills it with.
PlacementIconWindow::PlacementIconWindow(const char *name, int unitType)
    : InterfaceWindow(name, nullptr, false), m_unitType(unitType)
{
    SetSize(50, 50);
}

void PlacementIconWindow::Create()
{
    PlacementIconButton *button = new PlacementIconButton();
    button->m_unitType = m_unitType;
    button->SetProperties("Icon", 0, 0, 50, 50, "Icon", " ", false, false);
    RegisterButton(button);
}

void PlacementIconWindow::Render(bool hasFocus)
{
    // Centres on the pointer: with the pointer at (300, 200) the 50 x 50 window's corner goes to
    // (275, 175).
    if (g_inputManager) SetPosition(g_inputManager->m_mouseX - m_w / 2, g_inputManager->m_mouseY - m_h / 2);
    WyvWindow::Render(hasFocus);
}

bool PlacementIconButton::Step(Colour *colour)
{
    World *world = g_app ? g_app->m_world : nullptr;
    Team *team = world ? world->GetTeam(world->m_myTeamId) : nullptr;
    // Without a local team Step returns false but leaves the window open.
    if (!team) return false;
    *colour = team->GetTeamColour();
    Fixed longitude, latitude;
    PointerMapPosition(longitude, latitude);
    if (world->IsValidPlacement(team->m_teamId, longitude, latitude, m_unitType)) {
        AddMapHelpLine("tooltip_placeobject");
    } else {
        *colour = Colour(10, 10, 10, 255);
        AddMapHelpLine("tooltip_invalidplacement");
    }
    AddMapHelpLine("tooltip_spacetocancel");

    SidePanel *panel = GetSidePanel();
    // Counts and credits come from the side panel when there is one, otherwise straight from the
    // team.
    const int left = panel ? panel->Available(m_unitType) : team->m_unitsAvailable[m_unitType];
    const int budget = panel ? panel->Budget() : team->m_unitCredits;
    // The icon stays while the count is non-zero, the budget covers the unit's value and SPACE is
    // up; e.g. with a value of 3, a budget of 5 keeps it, and a budget of 2 closes it.
    if (left != 0 && budget >= World::GetUnitValue(m_unitType) && !g_keys[KEY_SPACE]) return true;
    CloseUnitIcon(m_unitType);
    return false;
}

void PlacementIconButton::Render(int realX, int realY, bool, bool)
{
    Colour colour;
    // A false Step means the icon may have just closed, so nothing is drawn.
    if (!Step(&colour) || !g_renderer) return;
    Image *image = g_resource ? g_resource->GetImage(GetMapSeam().GetUnitImageName(m_unitType)) : nullptr;
    if (image) {
        g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
        g_renderer->Blit(image, (float)realX, (float)realY, (float)m_w, (float)m_w, colour);
        g_renderer->SetNormalBlend();
    }
    // g_app, the world and the team are known here because Step only returns true after finding
    // them.
    World *world = g_app->m_world;
    Team *team = world->GetTeam(world->m_myTeamId);
    SidePanel *panel = GetSidePanel();
    const int left = panel ? panel->Available(m_unitType) : team->m_unitsAvailable[m_unitType];
    g_renderer->SetFont("kremlin");
    g_renderer->Text((float)realX - 5.0f, (float)realY, Colour(255, 255, 255, 255), 20.0f, "%d", left);
    g_renderer->SetFont();
}

void PlacementIconButton::MouseUp()
{
    // A release over the side panel counts as cancelling the placement.
    WyvWindow *panel = WyvGetWindow(SIDE_PANEL_NAME);
    if (panel && WyvMouseInWindow(panel)) {
        CloseUnitIcon(m_unitType);
        return;
    }
    World *world = g_app ? g_app->m_world : nullptr;
    Team *team = world ? world->GetTeam(world->m_myTeamId) : nullptr;
    if (!team) return;
    Fixed longitude, latitude;
    PointerMapPosition(longitude, latitude);
    if (!world->IsValidPlacement(team->m_teamId, longitude, latitude, m_unitType)) {
        GetSoundSeam().TriggerEvent("Interface", "Error");
        return;
    }
    // The icon stays open after the request, so further units can be placed until Step closes it.
    g_app->GetClientToServer()->RequestPlacement(team->m_teamId, m_unitType, longitude, latitude, 255);
}
