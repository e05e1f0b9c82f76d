// The frame's context of the tutorial's popups, gathered from the
// application: its tutorial, world, map and windows.

#include "app/app.h"
#include "app/tutorial.h"
#include "interface/fleet_placement_icon.h"
#include "interface/placement_icon.h"
#include "interface/side_panel.h"
#include "interface/tutorial_popup.h"
#include "interface/tutorial_window.h"
#include "renderer/map_renderer.h"
#include "wyvarn/wyvarn.h"

namespace {

// When set, CurrentPopupContext returns whatever this function builds and gathers nothing from the
// application.
PopupContextSource s_source = nullptr;

void FillTutorial(PopupContext &context)
{
    // The cast fails for a window of another class under the same name, which leaves both
    // tutorial-window flags at their defaults.
    if (TutorialWindow *window = dynamic_cast<TutorialWindow *>(WyvGetWindow(TUTORIAL_WINDOW_NAME))) {
        context.m_tutorialWindowOpen = true;
        context.m_tutorialRevealing = window->m_revealing;
    }
    Tutorial *tutorial = g_app->GetTutorial();
    if (!tutorial) return;
    context.m_mission = tutorial->GetCurrentMission();
    context.m_chapterIndex = tutorial->GetCurrentChapter();
    if (const TutorialChapter *chapter = tutorial->GetChapter(context.m_chapterIndex)) {
        context.SetChapter(chapter->m_name);
    }
    context.m_nextClickable = tutorial->IsNextClickable();
    context.m_restartClickable = tutorial->IsRestartClickable();
    // The popup rules read all three ids as m_objectIds[0] to [2], so each slot is copied even
    // when an id is -1.
    for (int i = 0; i < 3; ++i) context.m_objectIds[i] = tutorial->m_objectIds[i];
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
    // Without the application the context stays default-constructed, with no world set.
    if (!g_app) return context;
    context.m_world = g_app->m_world;
    FillTutorial(context);

    if (MapRenderer *map = g_app->m_mapRenderer) {
        context.m_selectedId = map->GetSelectedObjectId();
        context.m_territoryLayer = map->m_showTerritories;
    }
    // A side panel of another class still counts as open, but its mode keeps the default.
    if (SidePanel *panel = dynamic_cast<SidePanel *>(WyvGetWindow(SIDE_PANEL_NAME))) {
        context.m_sidePanelOpen = true;
        context.m_sidePanelMode = panel->m_mode;
    } else if (WyvGetWindow(SIDE_PANEL_NAME)) {
        context.m_sidePanelOpen = true;
    }
    if (WyvWindow *placement = WyvGetWindow(PLACEMENT_WINDOW_NAME)) {
        context.m_placementOpen = true;
        // Only a PlacementIconWindow supplies the unit type; any other window under that name
        // marks placement open and leaves the type at its default.
        if (PlacementIconWindow *icon = dynamic_cast<PlacementIconWindow *>(placement)) {
            context.m_placementUnitType = icon->m_unitType;
        }
    }
    return context;
}
