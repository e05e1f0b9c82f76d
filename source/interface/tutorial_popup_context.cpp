// The frame's context of the tutorial's popups, gathered from the
// application: its tutorial, world, map and windows.

#include "app/app.h"
#include "interface/fleet_placement_icon.h"
#include "interface/placement_icon.h"
#include "interface/side_panel.h"
#include "interface/tutorial_popup.h"
#include "renderer/map_renderer.h"
#include "world_seams/tutorial_seam.h"
#include "wyvarn/wyvarn.h"

namespace {

PopupContextSource s_source = nullptr;

void FillTutorial(PopupContext &context)
{
    context.m_mission = GetTutorialSeam().GetCurrentMission();
}

}   // namespace

void SetPopupContextSource(PopupContextSource source)
{
    s_source = source;
}

PopupContext CurrentPopupContext()
{
    if (s_source) return s_source();
    PopupContext context;
    if (!g_app) return context;
    context.m_world = g_app->m_world;
    FillTutorial(context);

    if (MapRenderer *map = g_app->m_mapRenderer) {
        context.m_selectedId = map->GetSelectedObjectId();
        context.m_territoryLayer = map->m_showTerritories;
    }
    if (SidePanel *panel = dynamic_cast<SidePanel *>(WyvGetWindow(SIDE_PANEL_NAME))) {
        context.m_sidePanelOpen = true;
        context.m_sidePanelMode = panel->m_mode;
    } else if (WyvGetWindow(SIDE_PANEL_NAME)) {
        context.m_sidePanelOpen = true;
    }
    if (WyvWindow *placement = WyvGetWindow(PLACEMENT_WINDOW_NAME)) {
        context.m_placementOpen = true;
        if (PlacementIconWindow *icon = dynamic_cast<PlacementIconWindow *>(placement)) {
            context.m_placementUnitType = icon->m_unitType;
        }
    }
    return context;
}
