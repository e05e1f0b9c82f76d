/*
 * Draws and handles the lobby's team slots, its small world map for choosing territories, the team
 * options popup and the rename dialog. TeamButton takes the team of its slot from the lobby
 * window. On the hosting machine it opens or closes slots through the MaxTeams option; otherwise
 * it selects the team, and a click on its arrow opens a TeamOptionsWindow. The map button tints
 * each team's territories, finds the territory under the pointer from the map renderer's territory
 * masks, and asks for it on behalf of the selected team. The options window builds its rows from
 * the team's type and the hosting state and closes itself once it loses focus. Its rename row
 * opens RenameTeamWindow, whose Apply button sends the name to the server or, when offline, stores
 * the player name in the preferences.
 */
#include "interface/team_slot.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "app/game.h"
#include "interface/components/input_field.h"
#include "interface/components/interface_clock.h"
#include "interface/lobby_window.h"
#include "jorrel/input_manager.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "misc/string_utils.h"
#include "network/client_to_server.h"
#include "network/letters.h"
#include "network/server.h"
#include "network/server_to_client.h"
#include "render/renderer.h"
#include "renderer/map_renderer.h"
#include "resource/image.h"
#include "resource/resource.h"
#include "world/team.h"
#include "world/world.h"
#include "wyvarn/wyvarn.h"

namespace {

const Colour WHITE_TEXT(255, 255, 255, 255);

// True during the first half of every second of interface time, giving a blink once a second.
bool FirstHalfOfSecond()
{
    const double now = InterfaceTime();
    return now - floor(now) < 0.5;
}

Colour WithAlpha(Colour colour, int alpha)
{
    // Works on a copy passed by value, so the caller's colour is unchanged.
    colour.m_a = (unsigned char)alpha;
    return colour;
}

// The local player's team or, on the hosting machine, a computer team: the
// teams this machine may pick territories for and open options of.
bool IsOwnOrHostedAI(const Team *team)
{
    if (!team) return false;
    World *world = LobbyWorld();
    if (world && team->m_teamId == world->m_myTeamId) return true;
    // Only the host may act for computer teams.
    return LobbyHosting() && team->m_type == TypeAI;
}

LobbyWindow *FindLobby()
{
    // Null when no window of that name exists or it is not a LobbyWindow.
    return dynamic_cast<LobbyWindow *>(WyvGetWindow(LOBBY_WINDOW_NAME));
}

// Text for a rename field: no '%' and nothing outside ASCII, cut to the
// field's limit.
void CleanName(char *text, size_t size, const char *source)
{
    // A null source is treated as no text.
    snprintf(text, size, "%s", source ? source : "");
    ReplacePercentSigns(text);
    ReplaceExtendedChars(text);
    // The cut comes after the replacements, so the limit applies to the final text.
    if (strlen(text) > RENAME_TEAM_MAX_LENGTH) text[RENAME_TEAM_MAX_LENGTH] = '\0';
}

}  // namespace

// u and v are fractions of the map's width and height. Each mask is sampled at the same fraction
// of its own size and counts as hit when its red channel exceeds 128. When masks overlap the
// highest index wins, since later hits overwrite the earlier ones. The result is -1 when no mask
// is hit.
int TerritoryAtPoint(Image *const masks[], int count, float u, float v)
{
    int found = -1;
    for (int t = 0; t < count; ++t) {
        Image *mask = masks[t];
        if (!mask || mask->Width() <= 0 || mask->Height() <= 0) continue;
        // The pointer on the top or right edge gives a fraction of 1, one
        // past the last pixel.
        int px = (int)(u * (float)mask->Width());
        int py = (int)(v * (float)mask->Height());
        // Fractions that land outside the mask are skipped. Exactly 1 lands on the size itself and
        // is pulled back onto the last pixel; for example, width 512 and u 1.0 give 512, read as
        // 511.
        if (px < 0 || py < 0 || px > mask->Width() || py > mask->Height()) continue;
        if (px == mask->Width()) --px;
        if (py == mask->Height()) --py;
        if (mask->GetColour(px, py).m_r > 128) found = t;
    }
    return found;
}

// --- the slots ---------------------------------------------------------------------

TeamButton::TeamButton(int slot) : m_slot(slot)
{
}

LobbyWindow *TeamButton::Lobby() const
{
    // Null when the button sits in a window other than the lobby.
    return dynamic_cast<LobbyWindow *>(m_parent);
}

void TeamSlotLabel(const Team *team, const World *world, char *label, size_t size)
{
    // Computer teams show the CPU phrase with their name in its 'T' flag. A remote human whose
    // name has not arrived shows the joining phrase, and every other team shows its own name. The
    // team must not be null; the world may be.
    if (team->m_type == TypeAI) {
        snprintf(label, size, "%s", LOOKUP_PHRASE("dialog_cpu_team_name"));
        ReplaceStringFlag('T', team->GetTeamName(), label, size);
    } else if (!team->m_nameSet && world && team->m_teamId != world->m_myTeamId) {
        snprintf(label, size, "%s", LOOKUP_PHRASE("dialog_joining"));
    } else {
        snprintf(label, size, "%s", team->GetTeamName());
    }
}

bool TeamButton::IsOnArrow(int mouseX, int mouseY, int realX, int realY) const
{
    const int middle = realY + m_h / 2;
    // The arrow takes the rightmost 25 pixels, from 7 above to 8 below the slot's middle, which is
    // where Render blits the 25x15 arrow. Example: a slot at y 100 that is 30 high has its middle
    // at 115, so y 108 to 123 counts.
    return mouseX >= realX + m_w - 25 && mouseX <= realX + m_w && mouseY >= middle - 7 && mouseY <= middle + 8;
}

void TeamButton::Render(int realX, int realY, bool highlighted, bool)
{
    // Nothing is drawn until the lobby's client is connected.
    if (!LobbyClientConnected()) return;
    LobbyWindow *lobby = Lobby();
    World *world = LobbyWorld();
    const bool hosting = LobbyHosting();
    const float x = (float)realX;
    const float y = (float)realY;
    const float w = (float)m_w;
    const float h = (float)m_h;

    g_renderer->RectFill(x, y, w, h, Colour(15, 15, 15, 100));
    g_renderer->Rect(x, y, w, h, Colour(255, 255, 255, 30), 0.5f);
    if (highlighted && hosting) g_renderer->Rect(x, y, w, h, Colour(255, 255, 255, 100), 1.0f);

    const int maxTeams = LobbyOptionValue("MaxTeams", GAME_MAX_TEAMS);
    // Slots at or past the MaxTeams option are closed; the host is shown that clicking opens them.
    if (m_slot >= maxTeams) {
        g_renderer->TextSimple(x + 10.0f, y + h / 2.0f - 6.0f, Colour(255, 255, 255, 50), 12.0f,
                               LOOKUP_PHRASE("dialog_closed"));
        if (hosting) {
            g_renderer->TextSimple(x + 120.0f, y + h / 2.0f - 5.0f, Colour(255, 255, 255, 50), 11.0f,
                                   LOOKUP_PHRASE("dialog_click_to_open"));
            SetTooltip("tooltip_lobby_click_open_slot", true);
        }
        return;
    }

    g_renderer->RectFill(x, y, w, h, Colour(255, 255, 255, 20));
    g_renderer->Rect(x, y, w, h, Colour(255, 255, 255, 30), 1.0f);

    Team *team = lobby ? lobby->GetSlotTeam(m_slot) : nullptr;
    if (!team) {
        // An open slot with no team blinks its waiting text between alpha 45 and 150 every half
        // second.
        const float blink = FirstHalfOfSecond() ? 0.3f : 1.0f;
        g_renderer->TextSimple(x + 10.0f, y + h / 2.0f - 6.0f, Colour(255, 255, 255, (int)(150 * blink)), 12.0f,
                               LOOKUP_PHRASE("dialog_awaiting_player"));
        if (hosting) {
            g_renderer->TextSimple(x + 120.0f, y + h / 2.0f - 5.0f, Colour(255, 255, 255, 50), 11.0f,
                                   LOOKUP_PHRASE("dialog_click_to_close"));
            SetTooltip("tooltip_lobby_click_close_slot", true);
        } else {
            SetTooltip(" ", false);
        }
        return;
    }

    // The fill is brightened only for slots this machine can act on: the local player, or a
    // computer team when hosting.
    const bool bright = highlighted && (team->m_type == TypeLocalPlayer || (hosting && team->m_type == TypeAI));
    const Colour colour = WithAlpha(team->GetTeamColour(), bright ? 255 : 200);
    // The gradient runs from the team colour to a fifth of it, for example (200,100,50) to
    // (40,20,10), with alpha kept.
    const Colour dark(colour.m_r / 5, colour.m_g / 5, colour.m_b / 5, colour.m_a);
    g_renderer->RectFillGradient(x, y, w, h, colour, dark, true);
    g_renderer->Rect(x, y, w, h, Colour(255, 255, 255, 100), 1.0f);

    char label[256];
    TeamSlotLabel(team, world, label, sizeof(label));
    g_renderer->TextSimple(x + 10.0f, y + h / 2.0f - 6.0f, WHITE_TEXT, 12.0f, label);
    if (team->m_readyToStart) {
        g_renderer->TextSimple(x + 130.0f, y + h / 2.0f - 5.0f, WHITE_TEXT, 11.0f, LOOKUP_PHRASE("dialog_ready"));
    }
    // A white frame 2 pixels outside the slot marks the lobby's selected team.
    if (lobby && team->m_teamId == lobby->m_selectedTeamId) {
        g_renderer->Rect(x - 2.0f, y - 2.0f, w + 4.0f, h + 4.0f, WHITE_TEXT, 1.5f);
    }

    // The options arrow appears only on assigned teams, and only for the host or on the player's
    // own slot.
    if (team->m_type != TypeUnassigned && (hosting || (world && team->m_teamId == world->m_myTeamId))) {
        Image *arrow = g_resource ? g_resource->GetImage("gui/arrow.bmp") : nullptr;
        if (arrow) {
            // Brighter while the pointer is over the arrow, using the same rectangle MouseUp
            // tests.
            const bool over = g_inputManager &&
                              IsOnArrow(g_inputManager->m_mouseX, g_inputManager->m_mouseY, realX, realY);
            g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
            g_renderer->Blit(arrow, x + w - 25.0f, y + h / 2.0f - 7.0f, 25.0f, 15.0f,
                             Colour(255, 255, 255, over ? 250 : 150));
            g_renderer->SetBlendMode(BLEND_MODE_NORMAL);
        }
    }

    char tooltip[256] = " ";
    Server *server = hosting ? g_app->GetServer() : nullptr;
    // On the host, a human team's tooltip shows the address and port of the connection the server
    // holds for it; everywhere else, and for computer teams, the tooltip is a single space.
    ServerToClient *owner = server && team->m_type != TypeAI ? server->GetClient(team->m_clientId) : nullptr;
    if (owner) {
        char port[16];
        snprintf(port, sizeof(port), "%d", owner->m_port);
        snprintf(tooltip, sizeof(tooltip), "%s", LOOKUP_PHRASE("tooltip_lobby_address_port"));
        // The 'I' and 'P' flags of the phrase are filled in place, within the buffer's size.
        ReplaceStringFlag('I', owner->m_ip, tooltip, sizeof(tooltip));
        ReplaceStringFlag('P', port, tooltip, sizeof(tooltip));
    }
    SetTooltip(tooltip, false);
}

void TeamButton::MouseUp()
{
    if (!LobbyClientConnected()) return;
    LobbyWindow *lobby = Lobby();
    ClientToServer *client = LobbyClient();
    Game *game = g_app ? g_app->m_game : nullptr;
    if (!lobby || !game) return;
    const bool hosting = LobbyHosting();
    const int maxTeams = LobbyOptionValue("MaxTeams", GAME_MAX_TEAMS);
    const int maxTeamsIndex = game->GetOptionIndex("MaxTeams");

    // The host's click on a closed slot raises MaxTeams to include it, which opens the slots in
    // between as well: slot index 5 with MaxTeams 4 asks for 6. Other machines ignore the click.
    if (m_slot >= maxTeams) {
        if (hosting && maxTeamsIndex >= 0) client->RequestOptionChange(maxTeamsIndex, m_slot + 1);
        return;
    }

    Team *team = lobby->GetSlotTeam(m_slot);
    if (!team) {
        // The host's click on an open, empty slot sets MaxTeams to that slot's index, closing it
        // and every slot after it: slot index 3 asks for 3.
        if (hosting && maxTeamsIndex >= 0) client->RequestOptionChange(maxTeamsIndex, m_slot);
        return;
    }
    if (team->m_type == TypeUnassigned) return;
    // Away from the host, only the local player's slot reacts.
    if (team->m_type != TypeLocalPlayer && !hosting) return;
    // Any accepted click selects the team; the options open only when the click lands on the
    // arrow.
    lobby->m_selectedTeamId = team->m_teamId;

    // The screen position is the lobby's position plus the button's offset, the same figures
    // IsOnArrow checks in Render.
    const int realX = lobby->m_x + m_x;
    const int realY = lobby->m_y + m_y;
    if (!g_inputManager || !IsOnArrow(g_inputManager->m_mouseX, g_inputManager->m_mouseY, realX, realY)) return;

    TeamOptionsWindow *open = dynamic_cast<TeamOptionsWindow *>(WyvGetWindow(TEAM_OPTIONS_WINDOW_NAME));
    // Clicking the arrow again for the team whose options are open just closes them; for another
    // team the old window closes and a new one opens.
    if (open) {
        const int openTeam = open->m_teamId;
        WyvRemoveWindow(TEAM_OPTIONS_WINDOW_NAME);
        if (openTeam == team->m_teamId) return;
    }
    TeamOptionsWindow *options = new TeamOptionsWindow(team->m_teamId);
    // Placed 5 pixels right of the slot, with its top aligned to the slot.
    options->SetPosition(realX + m_w + 5, realY);
    WyvRegisterWindow(options);
}

// --- the world map -------------------------------------------------------------------

MiniWorldMapButton::MiniWorldMapButton() : m_hoverTerritory(-1)
{
}

// The click on a territory is handled here, during drawing, through the input manager's release
// flag, since the hover territory is worked out in the same pass.
void MiniWorldMapButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    LobbyWindow *lobby = FindLobby();
    World *world = LobbyWorld();
    const float x = (float)realX;
    const float y = (float)realY;
    const float w = (float)m_w;
    const float h = (float)m_h;

    g_renderer->SetBlendMode(BLEND_MODE_NORMAL);
    Image *map = g_resource ? g_resource->GetImage("graphics/map.bmp") : nullptr;
    if (map) g_renderer->Blit(map, x, y, w, h, WHITE_TEXT);
    g_renderer->Rect(x, y, w, h, Colour(100, 100, 200, 255), 1.0f);

    Team *selected = lobby && world ? world->GetTeam(lobby->m_selectedTeamId) : nullptr;
    // held counts the territories of the team selected in the slots.
    const int held = selected ? selected->m_territories.Size() : 0;
    const int perTeam = LobbyOptionValue("TerritoriesPerTeam", 1);
    const bool random = LobbyOptionValue("RandomTerritories", 0) != 0;
    bool picking = true;
    g_renderer->SetFont("kremlin");
    // The pick hint shows while the selected team holds fewer territories than TerritoriesPerTeam
    // and territories are not random; holding 1 of 3 fills the T and M flags with 1 and 3. With
    // RandomTerritories set, a note replaces the hint and hovering is switched off.
    if (selected && held < perTeam && !random) {
        char text[256];
        snprintf(text, sizeof(text), "%s", LOOKUP_PHRASE("dialog_click_select_territory"));
        ReplaceNumberFlag('T', held, text, sizeof(text));
        ReplaceNumberFlag('M', perTeam, text, sizeof(text));
        g_renderer->TextCentreSimple(x + w / 2.0f, y + h - 15.0f, Colour(200, 200, 255, 200), 15.0f, text);
    } else if (random) {
        g_renderer->TextCentreSimple(x + w / 2.0f, y + h - 15.0f, Colour(200, 200, 255, 100), 15.0f,
                                     LOOKUP_PHRASE("dialog_random_territories"));
        picking = false;
    }
    g_renderer->SetFont();

    MapRenderer *mapRenderer = g_app ? g_app->m_mapRenderer : nullptr;
    Image *masks[WORLD_NUM_TERRITORIES];
    // One mask per territory from the map renderer, all null without one; null masks are skipped
    // when drawing and when hit testing.
    for (int t = 0; t < WORLD_NUM_TERRITORIES; ++t) masks[t] = mapRenderer ? mapRenderer->GetTerritoryBitmap(t) : nullptr;

    g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
    for (int i = 0; world && i < world->m_teams.Size(); ++i) {
        Team *team = world->m_teams.GetData(i);
        if (!team) continue;
        for (int k = 0; k < team->m_territories.Size(); ++k) {
            const int territory = team->m_territories.GetData(k);
            if (territory < 0 || territory >= WORLD_NUM_TERRITORIES || !masks[territory]) continue;
            // Each owned territory is tinted additively in its team's colour at alpha 200; the
            // selected team's territories get a second faint white pass on top.
            g_renderer->Blit(masks[territory], x, y, w, h, WithAlpha(team->GetTeamColour(), 200));
            if (team == selected) g_renderer->Blit(masks[territory], x, y, w, h, Colour(255, 255, 255, 70));
        }
    }

    // Reset every frame, so the hover territory is valid only while the pointer is over the map.
    m_hoverTerritory = -1;
    if (!(highlighted || clicked) || !picking || !g_inputManager) {
        g_renderer->SetBlendMode(BLEND_MODE_NORMAL);
        return;
    }
    const float u = ((float)g_inputManager->m_mouseX - x) / w;
    // The pointer as a fraction of the map: 100 pixels into a 400-wide map gives u 0.25. v counts
    // from the bottom edge, so the top edge is v 1.
    const float v = 1.0f - ((float)g_inputManager->m_mouseY - y) / h;
    m_hoverTerritory = TerritoryAtPoint(masks, WORLD_NUM_TERRITORIES, u, v);
    if (m_hoverTerritory < 0) {
        g_renderer->SetBlendMode(BLEND_MODE_NORMAL);
        return;
    }

    const int owner = world ? world->GetTerritoryOwner(m_hoverTerritory) : -1;
    // The pulse appears while the team can still take territories, or over a free territory or one
    // it already holds; its alpha follows |sin(10t)| between 100 and 200.
    if (selected && (held < perTeam || owner == -1 || owner == selected->m_teamId)) {
        const Colour colour = WithAlpha(selected->GetTeamColour(),
                                        (int)(fabs(sin(10.0 * InterfaceTime())) * 100.0 + 100.0));
        g_renderer->Blit(masks[m_hoverTerritory], x, y, w, h, colour);
    }
    g_renderer->SetBlendMode(BLEND_MODE_NORMAL);

    // A click counts only when the left button was released this frame, the press started on this
    // map, and this machine may act for the selected team. Only a request is sent; nothing changes
    // locally here.
    if (g_inputManager->m_lmbUnClicked && WasPressedHere() && selected && IsOwnOrHostedAI(selected) &&
        LobbyClient()) {
        LobbyClient()->RequestTerritory(selected->m_teamId, m_hoverTerritory, 0);
    }
}

// A release over the map that ends a press elsewhere is not a click on it:
// the team options' buttons lie over the map and close their window on the
// release, which the map then sees with nothing between it and the pointer.
bool MiniWorldMapButton::WasPressedHere() const
{
    // Both the window and the button that last received a press are compared by name.
    return m_parent && strcmp(WyvGetLastPressWindow(), m_parent->m_name) == 0 &&
           strcmp(WyvGetLastPressButton(), m_name) == 0;
}

// --- the team options --------------------------------------------------------------------

TeamOptionsWindow::TeamOptionsWindow(int teamId)
    : InterfaceWindow(TEAM_OPTIONS_WINDOW_NAME, "dialog_lobby_team_options", true), m_teamId(teamId)
{
    // Starting size; Create sets the final height from the rows it adds.
    SetSize(140, 100);
}

namespace {

void AddOptionRow(WyvWindow *window, LobbyOptionsButton *button, const char *name, const char *caption,
                  const char *tooltip, int y, bool captionIsPhrase = true)
{
    // Rows span the window's width less 2 pixels on each side and are 17 high; callers advance y
    // by 18 or 20, leaving a gap between rows.
    button->SetProperties(name, 2, y, window->m_w - 4, 17, caption, tooltip ? tooltip : " ", captionIsPhrase,
                          tooltip != nullptr);
    window->RegisterButton(button);
}

}  // namespace

void TeamOptionsWindow::Create()
{
    // No close button: any click elsewhere closes it.
    World *world = LobbyWorld();
    Team *team = world ? world->GetTeam(m_teamId) : nullptr;
    // With the team gone nothing is created, and Update then closes the window.
    if (!team) return;
    const bool hosting = LobbyHosting();
    const bool mine = team->m_teamId == world->m_myTeamId;
    const bool hostedAI = hosting && team->m_type == TypeAI;

    int y = 22;
    // Rename is offered for the local player's team or a computer team on the host; y then moves
    // to 40, 18 below the first row.
    if (team->m_type == TypeLocalPlayer || hostedAI) {
        AddOptionRow(this, new RenameButton(), "Rename", "dialog_rename", "tooltip_lobby_teamname", y);
        y = 40;
    }
    // Kick is offered only to the host, and never on its own team.
    if (hosting && !mine && team->m_type != TypeUnassigned) {
        AddOptionRow(this, new KickTeamButton(), "Kick", "dialog_kick", nullptr, y);
        y += 18;
    }
    if (mine) {
        AddOptionRow(this, new RequestJoinSpectatorsButton(), "Spectate", "dialog_spectate", nullptr, y);
        y += 18;
    }
    // Alliance rows are skipped in GameMode 3 and for teams this machine may not act for; there is
    // one row per alliance, 20 apart, after a 9-pixel gap.
    if (LobbyOptionValue("GameMode", 0) != 3 && (mine || hostedAI)) {
        y += 9;
        for (int a = 0; a < WORLD_NUM_ALLIANCES; ++a) {
            char name[32];
            snprintf(name, sizeof(name), "alliance %d", a + 1);
            char caption[256];
            snprintf(caption, sizeof(caption), "%s", LOOKUP_PHRASE("dialog_join_alliance"));
            // The caption is built here with the alliance name in its 'A' flag, so the row is
            // registered with captionIsPhrase false.
            ReplaceStringFlag('A', World::GetAllianceName(a), caption, sizeof(caption));
            AddOptionRow(this, new TeamAllianceButton(a), name, caption, nullptr, y, false);
            y += 20;
        }
    }
    y += 9;
    AddOptionRow(this, new CancelLobbyOptionsButton(), "Cancel", "dialog_cancel", nullptr, y);
    y += 18;
    // The height fits the last row plus 2. Example: the host's own team with no alliance rows gets
    // rename at 22, spectate at 40, cancel at 67, and a height of 87.
    SetSize(m_w, y + 2);
}

void TeamOptionsWindow::Update()
{
    InterfaceWindow::Update();
    World *world = LobbyWorld();
    // Closes itself when the lobby world or the team is gone, or when focus has passed to any
    // other window; that is how a click elsewhere dismisses it.
    if (!world || !world->GetTeam(m_teamId) || strcmp(WyvGetCurrentFocus(), m_name) != 0) {
        WyvRemoveWindow(m_name);
    }
}

int LobbyOptionsButton::TeamId() const
{
    TeamOptionsWindow *window = dynamic_cast<TeamOptionsWindow *>(m_parent);
    // -1 when the button is not inside a team options window.
    return window ? window->m_teamId : -1;
}

void LobbyOptionsButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    const float x = (float)realX;
    const float y = (float)realY;
    if (highlighted) g_renderer->RectFill(x, y, (float)m_w, (float)m_h, Colour(100, 100, 200, 100));
    // The button the window system records as highlighted gets a stronger fill than a plain hover.
    if (m_parent && strcmp(WyvGetHighlightedButton(), m_name) == 0) {
        g_renderer->RectFill(x, y, (float)m_w, (float)m_h, Colour(100, 100, 200, 200));
    }
    // The text is drawn last, over the fills.
    TextButton::Render(realX, realY, highlighted, clicked);
}

void RenameButton::MouseUp()
{
    const int teamId = TeamId();
    World *world = LobbyWorld();
    if (world && world->GetTeam(teamId)) {
        WyvRegisterWindow(new RenameTeamWindow(teamId));
    }
    // The options window closes whether or not the rename window opened.
    if (m_parent) WyvRemoveWindow(m_parent->m_name);
}

void KickTeamButton::MouseUp()
{
    World *world = LobbyWorld();
    Team *team = world ? world->GetTeam(TeamId()) : nullptr;
    if (team && LobbyHosting()) {
        // Computer teams are removed by a request; human teams are dropped by disconnecting their
        // client from the server with the kicked reason.
        if (team->m_type == TypeAI) {
            if (LobbyClient()) LobbyClient()->RequestRemoveTeam(team->m_teamId);
        } else {
            g_app->GetServer()->RemoveClient(team->m_clientId, DISCONNECT_KICKED);
        }
    }
    if (m_parent) WyvRemoveWindow(m_parent->m_name);
}

void CancelLobbyOptionsButton::MouseUp()
{
    if (m_parent) WyvRemoveWindow(m_parent->m_name);
}

bool RequestJoinSpectatorsButton::IsActive() const
{
    World *world = LobbyWorld();
    // Usable only while connected, not already spectating, and with fewer spectators than the
    // MaxSpectators option.
    return LobbyClientConnected() && world && !world->AmISpectating() &&
           world->m_spectators.Size() < LobbyOptionValue("MaxSpectators", 0);
}

void RequestJoinSpectatorsButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    if (IsActive()) LobbyOptionsButton::Render(realX, realY, highlighted, clicked);
}

void RequestJoinSpectatorsButton::MouseUp()
{
    // Checked again on click, since Render may have hidden the row.
    if (!IsActive()) return;
    LobbyClient()->RequestSpectate();
    if (m_parent) WyvRemoveWindow(m_parent->m_name);
}

TeamAllianceButton::TeamAllianceButton(int allianceId) : m_allianceId(allianceId)
{
}

void TeamAllianceButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    const float x = (float)realX;
    const float y = (float)realY;
    const float w = (float)m_w;
    const float h = (float)m_h;
    World *world = LobbyWorld();
    Team *team = world ? world->GetTeam(TeamId()) : nullptr;
    // The team's current alliance row gets a filled box behind its text.
    if (team && team->m_allianceId == m_allianceId) {
        g_renderer->RectFill(x, y, w, h, Colour(100, 100, 200, 200));
        g_renderer->Rect(x, y, w, h, Colour(255, 255, 255, 155), 1.0f);
    }
    LobbyOptionsButton::Render(realX, realY, highlighted, clicked);

    g_renderer->SetBlendMode(BLEND_MODE_NORMAL);
    const Colour colour = WithAlpha(World::GetAllianceColour(m_allianceId), 255);
    // The swatch fades from the alliance colour to 30% of each channel, alpha included (200
    // becomes 60), across the row from x + 90.
    const Colour faded((int)(colour.m_r * 0.3f), (int)(colour.m_g * 0.3f), (int)(colour.m_b * 0.3f),
                       (int)(colour.m_a * 0.3f));
    g_renderer->RectFillGradient(x + 90.0f, y + 3.0f, w - 95.0f, h - 6.0f, colour, faded, true);
    g_renderer->Rect(x + 90.0f, y + 3.0f, w - 95.0f, h - 6.0f, Colour(255, 255, 255, 55), 0.5f);
}

void TeamAllianceButton::MouseUp()
{
    // Only a request is sent; the filled row moves once the world's alliance id for the team
    // changes.
    if (LobbyClient()) LobbyClient()->RequestAlliance(TeamId(), m_allianceId);
    if (m_parent) WyvRemoveWindow(m_parent->m_name);
}

// --- renaming ------------------------------------------------------------------------

RenameTeamWindow::RenameTeamWindow(int teamId)
    : InterfaceWindow(RENAME_TEAM_WINDOW_NAME), m_targetTeamId(-2)
{
    // m_targetTeamId ends as another team's id, as -1 for the local team or the player name, or
    // stays -2 when nothing matched.
    const char *text = nullptr;
    World *world = LobbyWorld();
    if (LobbyClientConnected() && world) {
        Team *team = world->GetTeam(teamId);
        Team *mine = world->GetMyTeam();
        // Another team's name is edited for that team; asking for -1 or the local team edits the
        // local team, stored as -1.
        if (team && team != mine) {
            m_targetTeamId = team->m_teamId;
            text = team->GetTeamName();
        } else if (mine && (teamId == -1 || team == mine)) {
            m_targetTeamId = -1;
            text = mine->GetTeamName();
        }
    } else if (teamId == -1) {
        m_targetTeamId = -1;
        text = g_preferences ? g_preferences->GetString("PlayerName", "") : "";
        if (g_languageTable && g_languageTable->DoesTranslationExist("gameoption_PlayerName")) {
            const char *english = g_languageTable->LookupBasePhrase("gameoption_PlayerName");
            // A stored name equal to the option's English default is shown in its translated form;
            // Apply reverses this when saving.
            if (english && text && strcmp(text, english) == 0) {
                text = g_languageTable->LookupPhraseNoReport("gameoption_PlayerName");
            }
        }
    }
    // When nothing matched, the field shows the unknown phrase.
    if (m_targetTeamId == -2) text = LOOKUP_PHRASE("unknown");
    // The field starts with the name cleaned and cut to the limit.
    CleanName(m_name, sizeof(m_name), text);

    SetTitle(m_targetTeamId == -1 ? "dialog_playername" : "dialog_teamname", true);
    SetSize(300, 120);
    // Title and size are set before centring, so the window is centred at its final 300x120 size.
    CentreOnScreen();
}

void RenameTeamWindow::Create()
{
    // No close button: Apply or Close end it.
    CreateValueControl("TeamName", 20, 50, m_w - 40, 20, INPUT_FIELD_TYPE_STRING, m_name, 0.0f, 0.0f,
                       (float)RENAME_TEAM_MAX_LENGTH, nullptr, " ", false, true);
    BeginTextEdit("TeamName");

    ApplyTeamNameButton *apply = new ApplyTeamNameButton();
    // Apply and Close sit 25 pixels above the bottom, one at each side.
    apply->SetProperties("Apply", 10, m_h - 25, 100, 19, "dialog_apply", " ", true, false);
    RegisterButton(apply);
    CloseButton *close = new CloseButton();
    close->SetProperties("Close", m_w - 110, m_h - 25, 100, 19, "dialog_close", " ", true, false);
    RegisterButton(close);
}

void RenameTeamWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);
    // The heading asks for a player name when the target is -1, and a team name otherwise.
    g_renderer->TextCentreSimple((float)(m_x + m_w / 2), (float)(m_y + 30), WHITE_TEXT, 15.0f,
                                 LOOKUP_PHRASE(m_targetTeamId == -1 ? "dialog_setplayername" : "dialog_setteamname"));
}

void ApplyTeamNameButton::MouseUp()
{
    RenameTeamWindow *window = dynamic_cast<RenameTeamWindow *>(m_parent);
    if (!window) return;
    // A copy the size of the field is cleaned, so the window's text stays as typed.
    char name[sizeof(window->m_name)];
    snprintf(name, sizeof(name), "%s", window->m_name);
    ReplacePercentSigns(name);
    ReplaceExtendedChars(name);

    // A name that Team::IsValidName rejects sends nothing, but the window still closes.
    if (Team::IsValidName(name)) {
        World *world = LobbyWorld();
        if (LobbyClientConnected() && world) {
            Team *team = world->GetTeam(window->m_targetTeamId);
            // Online, a target of -1 maps to the local team, and the request carries that team's
            // own id.
            if (!team && window->m_targetTeamId == -1) team = world->GetMyTeam();
            if (team) LobbyClient()->RequestTeamName(team->m_teamId, name, false);
        } else if (window->m_targetTeamId == -1 && g_preferences) {
            // The English text stays the stored name when the player kept
            // the translated default, so a language change translates it.
            const char *stored = name;
            if (g_languageTable && g_languageTable->DoesTranslationExist("gameoption_PlayerName") &&
                strcmp(name, g_languageTable->LookupPhraseNoReport("gameoption_PlayerName")) == 0) {
                stored = g_languageTable->LookupBasePhrase("gameoption_PlayerName");
            }
            // Saved at once, so the name persists in the preferences file.
            g_preferences->SetString("PlayerName", stored);
            g_preferences->Save();
        }
    }
    // The window's own m_name is the typed text; its window name is the
    // base's.
    WyvRemoveWindow(window->WyvWindow::m_name);
}
