/*
 * Builds the bottom-right toolbar, a fading window whose Create lays out one row of square buttons
 * for the placement panel, alliances, chat, scores, five map layers, the whiteboard and info.
 * Window buttons close their named window if it is open, else build it through a name-to-factory
 * map that SetToolbarWindowFactory fills. Layer buttons flip a bool owned by the map renderer and
 * turn it on while hovered. Each button's Render runs every frame and also refreshes its disabled,
 * active and blink state from the world and the open windows.
 */
#include "interface/toolbar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "app/app.h"
#include "app/game.h"
#include "interface/alliances_window.h"
#include "interface/side_panel.h"
#include "interface/whiteboard_panel.h"
#include "jorrel/input_manager.h"
#include "jorrel/window_manager.h"
#include "misc/language_table.h"
#include "network/client_to_server.h"
#include "network/letters.h"
#include "render/renderer.h"
#include "renderer/map_renderer.h"
#include "resource/resource.h"
#include "world/chat_message.h"
#include "world/team.h"
#include "world/world.h"
#include "wyvarn/wyvarn.h"

namespace {

WyvWindow *NewAlliancesWindow()
{
    return new AlliancesWindow();
}

// A function-local static, so it is built on first use and SetToolbarWindowFactory works from any
// caller. Keys are window names.
std::map<std::string, ToolbarWindowFactory> &Factories()
{
    // The alliances window is the toolbar's own: nothing else opens it
    // without a vote.
    static std::map<std::string, ToolbarWindowFactory> factories = {
        { ALLIANCES_WINDOW_NAME, &NewAlliancesWindow },
    };
    return factories;
}

// These helpers return null or false when there is no app or world, so callers below need no
// checks of their own.
World *CurrentWorld()
{
    return g_app ? g_app->m_world : nullptr;
}

MapRenderer *Map()
{
    return g_app ? g_app->m_mapRenderer : nullptr;
}

bool Spectating()
{
    World *world = CurrentWorld();
    return world && world->AmISpectating();
}

// Chat exists if any team is a remote player or the game allows at least one spectator.
bool GameHasChat()
{
    World *world = CurrentWorld();
    if (world) {
        for (int i = 0; i < world->m_teams.Size(); ++i) {
            if (world->m_teams.GetData(i)->m_type == TypeRemotePlayer) return true;
        }
    }
    return g_app && g_app->GetGame() && g_app->GetGame()->GetOptionValue("MaxSpectators") > 0;
}

// Casts the parent to FadingWindow to read its fade. With no parent the alpha is 1, fully opaque.
float ToolbarAlpha(WyvWindow *window)
{
    return window ? static_cast<FadingWindow *>(window)->m_alpha : 1.0f;
}

}  // namespace

// Replaces any factory already stored under this name. A null factory makes that window's button
// do nothing while the window is closed.
void SetToolbarWindowFactory(const char *windowName, ToolbarWindowFactory factory)
{
    Factories()[windowName] = factory;
}

int CountChatLinesAdded()
{
    World *world = CurrentWorld();
    return world ? world->m_chatLinesAdded : 0;
}

// Example: with 12 lines added, 9 seen and 50 stored, it checks messages 0 to 2. If seen exceeds
// added, the count is negative and the result is 0. Only messages this player may see, as a
// spectator or not, are counted.
int CountUnseenChatMessages(int seenLines)
{
    World *world = CurrentWorld();
    if (!world) return 0;
    const bool spectator = world->AmISpectating();
    // The newest lines come first.
    const int newLines = std::min(world->m_chatLinesAdded - seenLines, world->m_chat.Size());
    int count = 0;
    for (int i = 0; i < newLines; ++i) {
        ChatMessage *message = world->m_chat.GetData(i);
        if (world->IsChatMessageVisible(message->m_fromTeamId, message->m_channel, spectator)) ++count;
    }
    return count;
}

// --- the window --------------------------------------------------------------------------

Toolbar::Toolbar() : FadingWindow(TOOLBAR_NAME), m_numButtons(GameHasChat() ? 11 : 10)
{
    // Each button slot is 57 wide, plus 5 on each side: 637 with chat, 580 without.
    const int width = 57 * m_numButtons + 10;
    SetSize(width, 65);
    // Without a window manager, the toolbar's own size stands in for the screen, putting it at
    // 0,0.
    const int screenW = g_windowManager ? g_windowManager->m_screenW : width;
    const int screenH = g_windowManager ? g_windowManager->m_screenH : 65;
    SetPosition(screenW - width, screenH - 65);
    LoadProperties("WindowToolbar");
}

Toolbar::~Toolbar()
{
    // Saves under the same key that the constructor loaded.
    SaveProperties("WindowToolbar");
}

void Toolbar::Create()
{
    // g is the slot pitch and b the square side, shrunk by 1.2 to leave a margin. Example: m_w
    // 637, m_h 65, 11 slots gives g 57, b 50/1.2 ≈ 41.7, side 41, first x ≈ 12.7, y 11.
    const float g = (float)(m_w - 10) / (float)m_numButtons;
    const float b = std::min((float)(m_h - 15), g) / 1.2f;
    const int side = (int)b;
    float x = (g - b) / 2.0f + 5.0f;
    const int y = (int)((float)(m_h / 2) - b / 2.0f);
    const bool spectator = Spectating();
    const bool chat = GameHasChat();

    // x is captured by reference, so each placed button moves the next one slot to the right.
    auto place = [&](ToolbarButton *button, const char *name, const char *caption, const char *tooltip) {
        button->SetProperties(name, (int)x, y, side, side, caption, tooltip, true, true);
        RegisterButton(button);
        x += g;
    };
    // A spectator's first slot stays empty.
    if (spectator) {
        // A spectator gets no placement, alliances or whiteboard buttons, so the right end of the
        // slots counted in the constructor stays empty.
        x += g;
    } else {
        place(new PlacementWindowButton(), "Placement", "dialog_toolbar_units", "tooltip_toolbar_units");
        place(new ShowAlliancesButton(), "Alliances", "dialog_toolbar_allies", "tooltip_toolbar_alliances");
    }
    if (chat) place(new ChatWindowButton(), "Chat", "dialog_toolbar_comms", "tooltip_toolbar_comms");
    place(new ScoresWindowButton(), "Scores", "dialog_toolbar_scores", "tooltip_toolbar_score");

    MapRenderer *map = Map();
    // Without a map renderer, each layer button points at its own static flag, so m_value is never
    // null.
    static bool s_noMap[5] = {};
    const struct
    {
        const char *name;
        const char *bitmap;
        const char *caption;
        const char *tooltip;
        bool *value;
    } layers[] = {
        { "Radar", "gui/tb_radar.bmp", "dialog_toolbar_radar", "tooltip_toolbar_radar",
          map ? &map->m_showRadar : &s_noMap[0] },
        { "Population", "gui/tb_population.bmp", "dialog_toolbar_people", "tooltip_toolbar_pop",
          map ? &map->m_showPopulation : &s_noMap[1] },
        { "Orders", "gui/tb_orders.bmp", "dialog_toolbar_orders", "tooltip_toolbar_orders",
          map ? &map->m_showOrders : &s_noMap[2] },
        { "Territory", "gui/tb_territory.bmp", "dialog_toolbar_territory", "tooltip_toolbar_territory",
          map ? &map->m_showTerritories : &s_noMap[3] },
        { "Nukes", "gui/tb_nukes.bmp", "dialog_toolbar_nukes", "tooltip_toolbar_nukes",
          map ? &map->m_showNukes : &s_noMap[4] },
    };
    // Five layers in this order, each a ToggleBoolButton bound to one renderer flag.
    for (const auto &layer : layers) {
        ToggleBoolButton *button = new ToggleBoolButton();
        button->SetBitmap(layer.bitmap);
        button->m_value = layer.value;
        place(button, layer.name, layer.caption, layer.tooltip);
    }
    if (!spectator) {
        // The tooltip depends on m_disabled, which the constructor has already set.
        WhiteBoardButton *board = new WhiteBoardButton();
        place(board, "WhiteBoard", "dialog_toolbar_white_board",
              board->m_disabled ? "tooltip_toolbar_whiteboard_disabled" : "tooltip_toolbar_whiteboard");
    }
    place(new InfoWindowButton(), "Info", "dialog_toolbar_info", "tooltip_toolbar_info");
}

// --- buttons -----------------------------------------------------------------------------

ToolbarButton::ToolbarButton() : m_disabled(false), m_active(false)
{
    m_bitmap[0] = '\0';
}

void ToolbarButton::SetBitmap(const char *bitmap)
{
    snprintf(m_bitmap, sizeof(m_bitmap), "%s", bitmap);
}

void ToolbarButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    if (!g_renderer) return;
    const float x = (float)realX, y = (float)realY, w = (float)m_w, h = (float)m_h;
    // A missing image falls back to a translucent rectangle. The caption is drawn either way.
    Image *image = g_resource ? g_resource->GetImage(m_bitmap) : nullptr;
    if (image) {
        g_renderer->SetBlendMode(BLEND_MODE_SUBTRACTIVE);
        // Eight one-pixel-offset subtractive copies darken an outline around the icon.
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (dx || dy) g_renderer->Blit(image, x + (float)dx, y + (float)dy, w, h, Colour(100, 100, 100, 0));
            }
        }
        g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
        if (!m_disabled) {
            if (highlighted || clicked || m_active) {
                // Hover gives a 3×3 blue glow, while clicked or active gives 5×5. A disabled
                // button gets neither.
                const int r = (clicked || m_active) ? 2 : 1;
                for (int dx = -r; dx <= r; ++dx) {
                    for (int dy = -r; dy <= r; ++dy) {
                        g_renderer->Blit(image, x + (float)dx, y + (float)dy, w, h, Colour(0, 0, 255, 255));
                    }
                }
            }
            if (m_active) {
                // The active frame fades with the toolbar. For example, alpha 0.5 gives fill 25
                // and rim 100.
                const float a = ToolbarAlpha(m_parent);
                g_renderer->RectFill(x - 2.0f, y - 2.0f, w + 4.0f, h + 4.0f,
                                     Colour(255, 255, 255, (unsigned char)(50.0f * a)));
                g_renderer->Rect(x - 2.0f, y - 2.0f, w + 4.0f, h + 4.0f, Colour(200, 200, 255, (unsigned char)(200.0f * a)),
                                 1.0f);
            }
        }
        g_renderer->Blit(image, x, y, w, h, Colour(200, 200, 255, m_disabled ? 200 : 255));
        g_renderer->SetNormalBlend();
    } else {
        g_renderer->RectFill(x, y, w, h, Colour(50, 50, 100, 100));
    }
    // The caption size is a quarter of the width and is skipped at widths of 20 or less. A 41-wide
    // button gets size 10.25, drawn below it.
    const float size = w / 4.0f;
    if (size > 5.0f && m_caption) {
        g_renderer->TextCentreSimple(x + w / 2.0f, y + h + 2.0f,
                                     m_disabled ? Colour(100, 100, 100, 255) : Colour(255, 255, 255, 255), size,
                                     m_captionIsPhrase ? LOOKUP_PHRASE(m_caption) : m_caption);
    }
}

WindowToggleButton::WindowToggleButton(const char *windowName)
{
    snprintf(m_windowName, sizeof(m_windowName), "%s", windowName);
}

void WindowToggleButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    // Recomputed every frame, so the highlight follows the window however it was opened or closed.
    m_active = WyvGetWindow(m_windowName) != nullptr;
    ToolbarButton::Render(realX, realY, highlighted, clicked);
}

void WindowToggleButton::MouseUp()
{
    if (m_disabled) return;
    // A click on an open window closes it. Otherwise the window is built only if a non-null
    // factory is registered under its name.
    if (WyvGetWindow(m_windowName)) {
        WyvRemoveWindow(m_windowName);
        return;
    }
    std::map<std::string, ToolbarWindowFactory>::iterator found = Factories().find(m_windowName);
    if (found == Factories().end() || !found->second) return;
    if (WyvWindow *window = found->second()) WyvRegisterWindow(window);
}

PlacementWindowButton::PlacementWindowButton() : WindowToggleButton(SIDE_PANEL_NAME)
{
    SetBitmap("gui/tb_units.bmp");
}

void PlacementWindowButton::Refresh()
{
    World *world = CurrentWorld();
    // The button is disabled when the local team has no units left to place, or when there is no
    // world or team.
    Team *team = world ? world->GetTeam(world->m_myTeamId) : nullptr;
    int total = 0;
    if (team) {
        for (unsigned int i = 0; i < team->m_unitsAvailable.Size(); ++i) total += team->m_unitsAvailable[i];
    }
    m_disabled = total == 0;
    // Without a world the level counts as 5. The button shows active only at levels 5 or 4, with
    // the side panel open.
    const int level = world ? world->GetAlertLevel() : 5;
    m_active = (level == 5 || level == 4) && WyvGetWindow(SIDE_PANEL_NAME) != nullptr;
}

void PlacementWindowButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    Refresh();
    // A disabled placement button is not drawn at all.
    if (m_disabled) return;
    ToolbarButton::Render(realX, realY, highlighted, clicked);
}

void PlacementWindowButton::MouseUp()
{
    // Refreshes again so the click acts on the current state. It builds SidePanel directly rather
    // than through the factory map.
    Refresh();
    if (m_disabled) return;
    if (WyvGetWindow(SIDE_PANEL_NAME)) {
        WyvRemoveWindow(SIDE_PANEL_NAME);
    } else {
        WyvRegisterWindow(new SidePanel());
    }
}

ShowAlliancesButton::ShowAlliancesButton() : WindowToggleButton(ALLIANCES_WINDOW_NAME)
{
    SetBitmap("gui/tb_alliances.bmp");
}

// Starts from the current total so chat that came before the toolbar existed does not blink.
ChatWindowButton::ChatWindowButton()
    : WindowToggleButton("Comms Window"), m_seenMessages(CountChatLinesAdded()), m_blinkTimer(0.0f)
{
    SetBitmap("gui/tb_comms.bmp");
}

void ChatWindowButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    // An open chat window marks every line as seen and stops the blink.
    if (WyvGetWindow(m_windowName)) {
        m_seenMessages = CountChatLinesAdded();
        m_blinkTimer = 0.0f;
        m_active = true;
        ToolbarButton::Render(realX, realY, highlighted, clicked);
        return;
    }
    m_active = false;
    bool lit = clicked;
    if (CountUnseenChatMessages(m_seenMessages) > 0) {
        // Advances 0.1 per rendered frame, giving about 20 frames lit, then a jump to -2 and about
        // 20 dark. The blink speed follows the frame rate. The lit state is passed as clicked, so
        // it uses the wider glow.
        m_blinkTimer += 0.1f;
        lit = m_blinkTimer > 0.0f;
        if (m_blinkTimer > 2.0f) m_blinkTimer = -2.0f;
    }
    ToolbarButton::Render(realX, realY, highlighted, lit);
}

ScoresWindowButton::ScoresWindowButton() : WindowToggleButton("Scores")
{
    SetBitmap("gui/tb_scores.bmp");
}

InfoWindowButton::InfoWindowButton() : WindowToggleButton("Info")
{
    SetBitmap("gui/tb_info.bmp");
}

bool ToggleBoolButton::PointerInside() const
{
    if (!g_inputManager || !m_parent) return false;
    // The mouse is made relative to the button inside its parent. The edges count as inside.
    const int x = g_inputManager->m_mouseX - m_parent->m_x - m_x;
    const int y = g_inputManager->m_mouseY - m_parent->m_y - m_y;
    return x >= 0 && y >= 0 && x <= m_w && y <= m_h;
}

void ToggleBoolButton::Preview(bool pointerInside)
{
    // Hovering turns an off flag on and marks it as a preview. Leaving undoes only a preview and
    // lifts the suppression set by a switch-off click.
    if (!m_value) return;
    if (pointerInside) {
        if (!*m_value && !m_suppressPreview) {
            *m_value = true;
            m_previewing = true;
        }
        return;
    }
    m_suppressPreview = false;
    if (m_previewing) {
        *m_value = false;
        m_previewing = false;
    }
}

void ToggleBoolButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    // A previewed flag is not shown as active.
    m_active = m_value && *m_value && !m_previewing;
    ToolbarButton::Render(realX, realY, highlighted, clicked);
    // Runs after drawing, so hover changes appear on the next frame.
    Preview(PointerInside());
}

void ToggleBoolButton::MouseUp()
{
    if (!m_value) return;
    // A click during a preview first clears it. The flag is then false and gets set to true, so
    // the click keeps the layer on.
    if (m_previewing) {
        *m_value = false;
        m_previewing = false;
    }
    // Switching off while still hovering must not start a new preview. The suppression lasts until
    // the pointer leaves.
    if (*m_value) {
        *m_value = false;
        m_suppressPreview = true;
    } else {
        *m_value = true;
    }
}

WhiteBoardButton::WhiteBoardButton() : m_showWhiteBoard(false)
{
    SetBitmap("gui/tb_board.bmp");
    m_value = &m_showWhiteBoard;
    // Disabled without a client link, or when the server version lacks whiteboard support.
    ClientToServer *client = g_app ? g_app->m_clientToServer : nullptr;
    m_disabled = !client || !VersionSupportsWhiteBoard(client->m_serverVersion);
}

void WhiteBoardButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    MapRenderer *map = Map();
    if (m_disabled || !map) {
        ToggleBoolButton::Render(realX, realY, highlighted, clicked);
        return;
    }
    // Copies the map's flag in, runs the toggle and preview logic, then writes it back, so
    // hovering shows the whiteboard on the map.
    m_showWhiteBoard = map->GetShowWhiteBoard();
    ToggleBoolButton::Render(realX, realY, highlighted, clicked);
    map->SetShowWhiteBoard(m_showWhiteBoard);
}

void WhiteBoardButton::MouseUp()
{
    MapRenderer *map = Map();
    if (m_disabled || !map) return;
    m_showWhiteBoard = map->GetShowWhiteBoard();
    ToggleBoolButton::MouseUp();
    map->SetShowWhiteBoard(m_showWhiteBoard);
    // Editing flips on every accepted click, independent of the shown flag. The panel opens when
    // editing starts and closes when it stops.
    map->SetWhiteBoardEditing(!map->IsWhiteBoardEditing());
    if (map->IsWhiteBoardEditing()) {
        if (!WyvGetWindow(WHITE_BOARD_PANEL_NAME)) {
            // The toolbar's own side, truncated as its buttons are.
            WyvRegisterWindow(new WhiteBoardPanel((float)m_w, 1.2f * (float)m_w));
        }
    } else if (WyvGetWindow(WHITE_BOARD_PANEL_NAME)) {
        WyvRemoveWindow(WHITE_BOARD_PANEL_NAME);
    }
}
