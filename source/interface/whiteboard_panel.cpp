/*
 * Builds the three-button whiteboard tool column at the right edge of the screen. The pen and
 * show-all buttons read their lit state from the MapRenderer on every frame, so they always match
 * the renderer's flags; a click flips the matching flag. The erase button sends a whiteboard
 * request naming the local team. The panel's placement is stored under "WindowWhiteBoardPanel",
 * loaded over the default position when it is built and saved when it is destroyed.
 */
#include "interface/whiteboard_panel.h"

#include <algorithm>

#include "app/app.h"
#include "jorrel/window_manager.h"
#include "network/client_to_server.h"
#include "renderer/map_renderer.h"
#include "world/team.h"
#include "world/world.h"

namespace {

MapRenderer *Map()
{
    return g_app ? g_app->m_mapRenderer : nullptr;
}

}  // namespace

WhiteBoardPanel::WhiteBoardPanel(float buttonSize, float spacing)
    : FadingWindow(WHITE_BOARD_PANEL_NAME), m_buttonSize(buttonSize), m_buttonSpacing(spacing + 10.0f)
{
    // The height fits three rows plus margins: a spacing of 20 becomes 30 and gives a height of
    // 100.
    const int height = (int)(3.0f * m_buttonSpacing + 10.0f);
    SetSize(80, height);
    const int screenW = g_windowManager ? g_windowManager->m_screenW : 80;
    const int screenH = g_windowManager ? g_windowManager->m_screenH : height;
    // The panel hugs the right edge and is vertically centred, but never higher than 155 pixels
    // from the top. Without a window manager the fallbacks give x 0 and y 155.
    SetPosition(screenW - 80, std::max(155, (screenH - height) / 2));
    // Loaded after the defaults so that a saved placement overrides them.
    LoadProperties("WindowWhiteBoardPanel");
}

WhiteBoardPanel::~WhiteBoardPanel()
{
    SaveProperties("WindowWhiteBoardPanel");
}

void WhiteBoardPanel::Create()
{
    const int side = (int)m_buttonSize;
    // Centres the button in the 80-pixel panel; a 40-pixel button gets x 20.
    const int x = (int)((float)(m_w / 2) - m_buttonSize / 2.0f);
    const struct
    {
        ToolbarButton *button;
        const char *name;
        const char *bitmap;
        const char *caption;
        const char *tooltip;
    } buttons[] = {
        { new PlanningButton(), "whiteBoardPlanning", "gui/tb_planning.bmp", "dialog_white_board_draw_erase",
          "tooltip_whiteboard_planning" },
        { new EraseAllButton(), "whiteBoardEraseAll", "gui/tb_eraseall.bmp", "dialog_white_board_clear_all",
          "tooltip_whiteboard_eraseall" },
        { new ToggleShowAllWhiteBoardsButton(), "whiteBoardShowAll", "gui/tb_showall.bmp",
          "dialog_white_board_show_all", "tooltip_whiteboard_showall" },
    };
    for (int i = 0; i < 3; ++i) {
        buttons[i].button->SetBitmap(buttons[i].bitmap);
        // Row i sits 5 plus i times the spacing from the top: 5, 35 and 65 for a spacing of 30.
        buttons[i].button->SetProperties(buttons[i].name, x, (int)(5.0f + (float)i * m_buttonSpacing), side, side,
                                         buttons[i].caption, buttons[i].tooltip, true, true);
        RegisterButton(buttons[i].button);
    }
}

void PlanningButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    MapRenderer *map = Map();
    // m_active is recomputed on every frame and is false when there is no map renderer.
    m_active = map && map->IsWhiteBoardDrawing();
    ToolbarButton::Render(realX, realY, highlighted, clicked);
}

void PlanningButton::MouseUp()
{
    if (MapRenderer *map = Map()) map->SetWhiteBoardDrawing(!map->IsWhiteBoardDrawing());
}

void EraseAllButton::MouseUp()
{
    World *world = g_app ? g_app->m_world : nullptr;
    Team *team = world ? world->GetTeam(world->m_myTeamId) : nullptr;
    // A spectator has no board of its own.
    if (!team) return;
    // g_app is known to be non-null here, because the team was reached through g_app->m_world.
    g_app->GetClientToServer()->RequestWhiteBoard(team->m_teamId, 3, -1, Fixed(0), Fixed(0), Fixed(0), Fixed(0));
}

void ToggleShowAllWhiteBoardsButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    MapRenderer *map = Map();
    // m_active is taken from the renderer on each frame, as the pen button does.
    m_active = map && map->GetShowAllWhiteBoards();
    ToolbarButton::Render(realX, realY, highlighted, clicked);
}

void ToggleShowAllWhiteBoardsButton::MouseUp()
{
    if (MapRenderer *map = Map()) map->SetShowAllWhiteBoards(!map->GetShowAllWhiteBoards());
}
