/*
 * Builds and drives the lobby window and its buttons, reading the running program only through the
 * Lobby* accessors, each of which copes with a missing g_app, client or game. Create lays out the
 * team slots, map, option controls and action buttons. Update runs each frame: it rebuilds the
 * window when the host's game mode changes, sends this client's alliance and territory requests
 * and the host's changed options every half second, and recomputes the slot order from the world's
 * alliances. Render draws nothing while disconnected; otherwise it draws spectators, addresses,
 * mode help and the start line over the controls. The buttons only send requests through the
 * client or open and close windows.
 */
#include "interface/lobby_window.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/app.h"
#include "app/game.h"
#include "app/game_option.h"
#include "interface/advanced_options.h"
#include "interface/chat_window.h"
#include "interface/components/interface_clock.h"
#include "interface/components/inverted_box.h"
#include "interface/components/text_wrapping.h"
#include "interface/team_slot.h"
#include "jorrel/window_manager.h"
#include "misc/language_table.h"
#include "misc/string_utils.h"
#include "netlib/net_lib.h"
#include "network/client_to_server.h"
#include "network/server.h"
#include "render/renderer.h"
#include "world/spectator.h"
#include "world/team.h"
#include "world/world.h"
#include "wyvarn/wyvarn.h"

// Seconds between batches of requests in Update. The same requests are sent again with each batch,
// so this limits how often they reach the server.
#define LOBBY_SEND_INTERVAL 0.5f
// The chat window's full height.
#define LOBBY_CHAT_WINDOW_HEIGHT 200

namespace {

// The default maker of the chat window that OpenLobbyAndChat opens when none is open.
InterfaceWindow *NewChatWindow()
{
    return new ChatWindow();
}

// The current chat-window factory. It is never null, because SetChatWindowFactory falls back to
// NewChatWindow.
InterfaceWindow *(*s_chatFactory)() = &NewChatWindow;

const Colour WHITE_TEXT(255, 255, 255, 255);

// Whole-second blinking of the waiting texts: dimmer during the first half.
bool FirstHalfOfSecond()
{
    // now - floor(now) is the fraction of the current second. For example, 12.3 gives 0.3 and
    // true, and 12.7 gives false, so the blink repeats once a second.
    const double now = InterfaceTime();
    return now - floor(now) < 0.5;
}

// The phrase with *I and *P filled with an address and a port.
void AddressText(char *out, size_t size, const char *ip, int port)
{
    char portText[16];
    snprintf(portText, sizeof(portText), "%d", port);
    // The phrase is copied into out first, because both flag replacements work in place on out.
    snprintf(out, size, "%s", LOOKUP_PHRASE("dialog_internet_identity_details"));
    ReplaceStringFlag('I', ip, out, size);
    ReplaceStringFlag('P', portText, out, size);
}

}  // namespace

// --- the program the lobby reads --------------------------------------------------

World *LobbyWorld()
{
    return g_app ? g_app->m_world : nullptr;
}

ClientToServer *LobbyClient()
{
    return g_app ? g_app->m_clientToServer : nullptr;
}

bool LobbyClientConnected()
{
    ClientToServer *client = LobbyClient();
    return client && client->IsConnected();
}

// True exactly when g_app exists and has a server object.
bool LobbyHosting()
{
    return g_app && g_app->GetServer();
}

// The option's value when both the game and the named option exist, otherwise fallback. For
// example, with no game, ("MaxTeams", GAME_MAX_TEAMS) gives GAME_MAX_TEAMS.
int LobbyOptionValue(const char *name, int fallback)
{
    Game *game = g_app ? g_app->m_game : nullptr;
    if (!game || !game->GetOption(name)) return fallback;
    return game->GetOptionValue(name);
}

void SetChatWindowFactory(InterfaceWindow *(*factory)())
{
    // Null restores the default, so s_chatFactory always points to a callable factory.
    s_chatFactory = factory ? factory : &NewChatWindow;
}

bool StartLocalServerAndJoin()
{
    if (!g_app || !g_app->m_clientToServer) return false;
    // The local address is read before the server starts, and the client joins that address at the
    // server's local port. The team request and world creation follow the join.
    char localIp[256];
    GetLocalHostIP(localIp, sizeof(localIp));
    if (!g_app->StartServer()) return false;
    g_app->m_clientToServer->ClientJoin(localIp, g_app->GetServer()->GetLocalPort());
    g_app->m_clientToServer->RequestTeam(TypeLocalPlayer);
    g_app->InitWorld();
    return true;
}

void OpenLobbyAndChat(LobbyWindow *lobby)
{
    // Falls back to 1024x768 when no window manager exists.
    const int screenW = g_windowManager ? g_windowManager->m_screenW : 1024;
    const int screenH = g_windowManager ? g_windowManager->m_screenH : 768;
    // The lobby sits above the chat window; without one it sits above where
    // the chat window would be, so its place stays the same either way.
    int chatY = screenH - LOBBY_CHAT_WINDOW_HEIGHT - 30;
    // An already open chat window is reused and the factory is not called. A factory that returns
    // null leaves chatY at the estimate above.
    WyvWindow *open = WyvGetWindow(CHAT_WINDOW_NAME);
    InterfaceWindow *chat = open ? nullptr : s_chatFactory();
    if (open) {
        chatY = open->m_y;
    } else if (chat) {
        // Centred horizontally, 30 pixels above the bottom edge of the screen.
        chat->SetPosition(screenW / 2 - chat->m_w / 2, screenH - chat->m_h - 30);
        chatY = chat->m_y;
        WyvRegisterWindow(chat);
    }
    // The lobby goes 30 pixels above the chat window, clamped to the top. For example, a 768-high
    // screen with the estimate 538 and a 470-high lobby gives 538-470-30 = 38.
    int lobbyY = chatY - lobby->m_h - 30;
    if (lobbyY < 0) lobbyY = 0;
    lobby->SetPosition(screenW / 2 - lobby->m_w / 2, lobbyY);
    WyvRegisterWindow(lobby);
}

void ComputeTeamOrder(World *world, int order[LOBBY_TEAM_ORDER_SIZE])
{
    // Cleared first, so a null world or one with no teams leaves every entry at -1.
    for (int i = 0; i < LOBBY_TEAM_ORDER_SIZE; ++i) order[i] = -1;
    if (!world) return;
    Team *pending[LOBBY_TEAM_ORDER_SIZE];
    int count = 0;
    // Null team entries are skipped, and at most LOBBY_TEAM_ORDER_SIZE teams are taken.
    for (int i = 0; i < world->m_teams.Size() && count < LOBBY_TEAM_ORDER_SIZE; ++i) {
        if (world->m_teams.GetData(i)) pending[count++] = world->m_teams.GetData(i);
    }
    int next = 0;
    // Each pass takes the first pending team's alliance, outputs every pending team of that
    // alliance in its original order and moves the rest to the front. For example, teams 0(a),
    // 1(b), 2(a), 3(c) give 0, 2, 1, 3. Each pass removes at least pending[0], so the loop ends.
    while (count > 0) {
        const int alliance = pending[0]->m_allianceId;
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            if (i == 0 || pending[i]->m_allianceId == alliance) {
                order[next++] = pending[i]->m_teamId;
            } else {
                pending[kept++] = pending[i];
            }
        }
        count = kept;
    }
}

// --- the window --------------------------------------------------------------------------

LobbyWindow::LobbyWindow()
    : InterfaceWindow(LOBBY_WINDOW_NAME, "dialog_lobby", true),
      m_nextSendTime(0.0f), m_selectedTeamId(-1), m_gameMode(0)
{
    // -1 marks an empty slot until the first connected Update fills the order.
    for (int i = 0; i < LOBBY_TEAM_ORDER_SIZE; ++i) m_teamOrder[i] = -1;
    SetSize(LOBBY_WINDOW_WIDTH, LOBBY_WINDOW_HEIGHT);
    CentreOnScreen();
    // Remembered so that Update can notice when the host changes the game mode.
    m_gameMode = LobbyOptionValue("GameMode", 0);
}

void LobbyWindow::Create()
{
    // No close button: the lobby is left through its Exit button only.
    const int w = m_w;
    const int h = m_h;

    InvertedBox *box = new InvertedBox();
    // RenderSpectators places its list relative to this box, so moving the box moves the list.
    box->SetProperties("TeamsBox", 10, 30, w - 20, h - 70, " ", " ", false, false);
    RegisterButton(box);

    for (int i = 0; i < LOBBY_NUM_SLOTS; ++i) {
        char name[16];
        // Each slot button gets its index and is named Team0, Team1, and so on, 30 pixels apart
        // from y 40.
        snprintf(name, sizeof(name), "Team%d", i);
        TeamButton *slot = new TeamButton(i);
        slot->SetProperties(name, 20, 40 + 30 * i, 240, 25, " ", " ", false, false);
        RegisterButton(slot);
    }

    // Computer teams are the host's to ask for; the server refuses them
    // from anybody else anyway.
    if (LobbyHosting()) {
        RequestAIButton *ai = new RequestAIButton();
        ai->SetProperties("Request AI", 50, 223, 180, 18, "dialog_requestai", "tooltip_lobby_requestai", true, true);
        RegisterButton(ai);
    }

    RequestJoinGameButton *join = new RequestJoinGameButton();
    join->SetProperties("Join Game", 50, h - 62, 180, 18, "dialog_joingame", " ", true, false);
    RegisterButton(join);

    MiniWorldMapButton *map = new MiniWorldMapButton();
    map->SetProperties("worldmap", 270, 40, 240, 146, " ", " ", false, false);
    RegisterButton(map);

    // This is reset every time Create runs, including the rebuild after a mode change. It is sized
    // to the game's option count, or zero without a game. The same copies go to the option
    // controls and to SendChangedGameOptions in Update.
    m_optionCopies.Reset(g_app && g_app->m_game ? g_app->m_game->m_options.Size() : 0);
    Game *game = g_app ? g_app->m_game : nullptr;
    if (game) {
        CreateGameOptionControl(this, game->GetOptionIndex("ServerName"), &m_optionCopies, false, true, true,
                                270, 191, 250, 17, 100, 20);
        CreateGameOptionControl(this, game->GetOptionIndex("GameMode"), &m_optionCopies, false, false, false,
                                270, 231, 250, 17, 100, 0);
        CreateGameOptionControl(this, game->GetOptionIndex("ScoreMode"), &m_optionCopies, false, false, false,
                                270, 251, 250, 17, 100, 0);
    }

    AdvancedOptionsButton *advanced = new AdvancedOptionsButton();
    advanced->SetProperties("Advanced Options", 10, h - 30, 140, 20, "dialog_lobby_advanced_options", " ", true,
                            false);
    RegisterButton(advanced);

    LobbyExitButton *exitButton = new LobbyExitButton();
    exitButton->SetProperties("Exit", w - 260, h - 30, 120, 20, "dialog_leavegame", " ", true, false);
    RegisterButton(exitButton);

    TeamReadyButton *ready = new TeamReadyButton();
    ready->SetProperties("Ready", w - 130, h - 30, 120, 20, "dialog_ready", "tooltip_lobby_ready", true, true);
    RegisterButton(ready);
}

Team *LobbyWindow::GetSlotTeam(int slot)
{
    World *world = LobbyWorld();
    // slot indexes m_teamOrder, so only 0 to LOBBY_TEAM_ORDER_SIZE-1 are looked up; anything else,
    // an empty entry or a missing world gives null.
    if (!world || slot < 0 || slot >= LOBBY_TEAM_ORDER_SIZE || m_teamOrder[slot] < 0) return nullptr;
    return world->GetTeam(m_teamOrder[slot]);
}

void LobbyWindow::Update()
{
    InterfaceWindow::Update();
    // Nothing updates while disconnected, so the order and the selection keep their last values.
    if (!LobbyClientConnected()) return;
    ClientToServer *client = LobbyClient();
    World *world = LobbyWorld();
    Game *game = g_app->m_game;
    if (!world || !game) return;

    if (LobbyHosting()) {
        const int mode = LobbyOptionValue("GameMode", 0);
        if (mode != m_gameMode) {
            // Which options the host may edit depends on the mode, so every
            // control is made again under the new one.
            m_gameMode = mode;
            // Remove comes before Create so the old controls are gone before new ones with the
            // same names are registered. The return skips this frame's sends; the next frame does
            // them with the new controls.
            Remove();
            Create();
            return;
        }
    }

    const float now = (float)InterfaceTime();
    // m_nextSendTime starts at 0, so the first connected Update sends at once.
    if (now > m_nextSendTime) {
        m_nextSendTime = now + LOBBY_SEND_INTERVAL;
        const int myClientId = client->GetClientId();
        // Game mode 3 makes each of this client's teams ask for alliance 1 in every batch until
        // the world shows it there.
        const bool diplomacy = LobbyOptionValue("GameMode", 0) == 3;
        const bool randomTerritories = LobbyOptionValue("RandomTerritories", 0) != 0;
        for (int i = 0; i < world->m_teams.Size(); ++i) {
            Team *team = world->m_teams.GetData(i);
            if (!team || team->m_clientId != myClientId) continue;
            if (diplomacy && team->m_allianceId != 1) client->RequestAlliance(team->m_teamId, 1);
            if (randomTerritories) {
                // The game start hands out random free territories to the
                // teams that hold none.
                for (int t = 0; t < team->m_territories.Size(); ++t) {
                    // Each territory the team holds is requested again with -1, in every batch
                    // while the option is on.
                    client->RequestTerritory(team->m_teamId, team->m_territories.GetData(t), -1);
                }
            }
        }
        if (LobbyHosting()) SendChangedGameOptions(&m_optionCopies);
    }

    // The order is recomputed every frame after the sends, so the slots follow alliance changes as
    // soon as the world shows them.
    ComputeTeamOrder(world, m_teamOrder);
    // Set once to the world's own team id; if the world has none, it stays -1 and is tried again
    // next frame.
    if (m_selectedTeamId == -1) m_selectedTeamId = world->m_myTeamId;
}

void LobbyWindow::Render(bool hasFocus)
{
    // While disconnected, not even the window frame is drawn.
    if (!LobbyClientConnected()) return;
    InterfaceWindow::Render(hasFocus);
    RenderSpectators();
    RenderIdentity();
    RenderModeHelp();
    RenderStartLine();
    // Leaves the blend mode normal for whatever is drawn after the lobby.
    g_renderer->SetBlendMode(BLEND_MODE_NORMAL);
}

void LobbyWindow::RenderSpectators()
{
    World *world = LobbyWorld();
    WyvButton *box = GetButton("TeamsBox");
    if (!world || !box) return;
    const float left = (float)(m_x + box->m_x + 10);
    // The list starts 230 pixels into TeamsBox, below the team slots.
    float top = (float)(m_y + box->m_y + 230);
    const int maxSpectators = LobbyOptionValue("MaxSpectators", 0);

    char caption[256];
    snprintf(caption, sizeof(caption), "%s", LOOKUP_PHRASE("dialog_spectators_number"));
    ReplaceNumberFlag('N', maxSpectators, caption, sizeof(caption));
    g_renderer->SetFont("kremlin");
    g_renderer->TextSimple(left + 10.0f, top, Colour(255, 255, 255, 130), 18.0f, caption);
    g_renderer->SetFont();
    top += 20.0f;

    const int count = world->m_spectators.Size();
    if (count > 0) {
        // Rows share the box height left below 270 pixels, up to 20 each. For example, with the
        // box at 470-70 = 400, 13 spectators get 130/13 = 10 and 4 spectators get 32, which is
        // capped at 20.
        int row = (box->m_h - 270) / count;
        if (row > 20) row = 20;
        // The bar fills 90% of the row, which leaves a gap between entries.
        const float bar = 0.9f * (float)row;
        const int myClientId = LobbyClient() ? LobbyClient()->GetClientId() : -1;
        for (int i = 0; i < count; ++i) {
            const Spectator *spectator = world->m_spectators.GetData(i);
            if (!spectator) continue;
            g_renderer->RectFillGradient(left, top, 200.0f, bar, Colour(155, 155, 155, 30), Colour(55, 55, 55, 30),
                                         true);
            g_renderer->TextSimple(left + 10.0f, top + bar / 2.0f - 6.0f, Colour(255, 255, 255, 128), 11.0f,
                                   spectator->m_name);
            // This client's own spectator entry gets an outline.
            if (spectator->m_clientId == myClientId) {
                g_renderer->Rect(left, top, 200.0f, bar, Colour(255, 255, 255, 100), 1.0f);
            }
            top += (float)row;
        }
    } else if (maxSpectators > 0) {
        const float dim = FirstHalfOfSecond() ? 0.6f : 1.0f;
        // dim 0.6 gives grey 60 at alpha 120; dim 1.0 gives grey 100 at alpha 200.
        const Colour colour((int)(100 * dim), (int)(100 * dim), (int)(100 * dim), (int)(200 * dim));
        g_renderer->TextSimple(left + 10.0f, top + 10.0f, colour, 11.0f, LOOKUP_PHRASE("dialog_awaiting_spectators"));
    }
}

void LobbyWindow::RenderIdentity()
{
    const float x = (float)m_x;
    const float y = (float)m_y;
    const Colour labelColour(255, 255, 255, 200);
    char value[512];

    // The host shows its internet identity from the server, or the unknown phrase when it has
    // none, and its LAN address with the server's local port. A client shows only the server it is
    // connected to.
    if (LobbyHosting()) {
        Server *server = g_app->GetServer();
        char ip[256];
        int port = 0;
        if (server->GetIdentity(ip, sizeof(ip), &port)) {
            AddressText(value, sizeof(value), ip, port);
        } else {
            snprintf(value, sizeof(value), "%s", LOOKUP_PHRASE("unknown"));
        }
        g_renderer->TextSimple(x + 275.0f, y + 272.0f, labelColour, 11.0f, LOOKUP_PHRASE("dialog_internet_identity"));
        g_renderer->TextCentreSimple(x + 440.0f, y + 272.0f, WHITE_TEXT, 11.0f, value);

        char localIp[256];
        GetLocalHostIP(localIp, sizeof(localIp));
        AddressText(value, sizeof(value), localIp, server->GetLocalPort());
        g_renderer->TextSimple(x + 275.0f, y + 292.0f, labelColour, 11.0f, LOOKUP_PHRASE("dialog_lan_identity"));
        g_renderer->TextCentreSimple(x + 440.0f, y + 292.0f, WHITE_TEXT, 11.0f, value);
        return;
    }

    // ip starts empty, so a missing client still gives a printable address with port 0.
    char ip[256] = "";
    int port = 0;
    if (LobbyClient()) LobbyClient()->GetServerDetails(ip, sizeof(ip), &port);
    AddressText(value, sizeof(value), ip, port);
    g_renderer->TextSimple(x + 275.0f, y + 272.0f, labelColour, 11.0f, LOOKUP_PHRASE("dialog_server_identity"));
    g_renderer->TextCentreSimple(x + 440.0f, y + 272.0f, WHITE_TEXT, 11.0f, value);
}

void LobbyWindow::RenderModeHelp()
{
    Game *game = g_app->m_game;
    GameOption *mode = game ? game->GetOption("GameMode") : nullptr;
    GameOption *score = game ? game->GetOption("ScoreMode") : nullptr;
    if (!mode || !score) return;

    char modeId[300];
    // Phrase ids are built from the option's value names; the loop below turns spaces in the
    // mode's name into underscores, e.g. "A B" gives tooltip_gamemode_A_B. The score id is left as
    // it is.
    snprintf(modeId, sizeof(modeId), "tooltip_gamemode_%s", GameOptionValueName(mode, mode->m_currentValue));
    for (char *c = modeId; *c; ++c) {
        if (*c == ' ') *c = '_';
    }
    char scoreId[300];
    snprintf(scoreId, sizeof(scoreId), "tooltip_scoremode_%s", GameOptionValueName(score, score->m_currentValue));

    char help[2048];
    snprintf(help, sizeof(help), "%s\n\n%s", LOOKUP_PHRASE(modeId), LOOKUP_PHRASE(scoreId));
    WrappedText wrapped(help, true, 250.0f, 10.0f);
    float lineY = (float)(m_y + m_h - 81);
    // Lines are drawn last to first, going up from m_h-81, so the text always ends at the same
    // place and grows upward as it wraps.
    for (int i = wrapped.m_lines.Size() - 1; i >= 0; --i) {
        g_renderer->TextSimple((float)(m_x + 270), lineY, Colour(255, 255, 255, 128), 10.0f,
                               wrapped.m_lines.GetData(i));
        lineY -= 11.0f;
    }
}

void LobbyWindow::RenderStartLine()
{
    const float x = (float)(m_x + 270);
    const float countdown = g_app->m_gameStartCountdown;
    if (countdown > 0.0f) {
        char text[256];
        snprintf(text, sizeof(text), "%s", LOOKUP_PHRASE("dialog_gamestart"));
        // (int)countdown + 1 rounds the remaining time up for display: 2.3 seconds shows 3 and 0.4
        // shows 1.
        ReplaceNumberFlag('X', (int)countdown + 1, text, sizeof(text));
        g_renderer->TextSimple(x, (float)(m_y + m_h - 60), WHITE_TEXT, 17.0f, text);
        return;
    }

    World *world = LobbyWorld();
    const int myClientId = LobbyClient() ? LobbyClient()->GetClientId() : -1;
    bool othersWaiting = false;
    // The waiting phrase is chosen if any team of another client is not ready. This client's own
    // teams never count.
    for (int i = 0; world && i < world->m_teams.Size(); ++i) {
        Team *team = world->m_teams.GetData(i);
        if (team && !team->m_readyToStart && team->m_clientId != myClientId) othersWaiting = true;
    }
    g_renderer->TextSimple(x, (float)(m_y + m_h - 55), Colour(255, 255, 255, 220), 10.0f,
                           LOOKUP_PHRASE(othersWaiting ? "dialog_gamestart_whenready" : "dialog_gamestart_youready"));
}

// --- the buttons ------------------------------------------------------------------------

bool RequestAIButton::IsActive() const
{
    World *world = LobbyWorld();
    // Active while the world has fewer teams than MaxTeams, or GAME_MAX_TEAMS when the option is
    // missing.
    return world && world->m_teams.Size() < LobbyOptionValue("MaxTeams", GAME_MAX_TEAMS);
}

void RequestAIButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    // Hidden rather than greyed when inactive; MouseUp checks IsActive again itself.
    if (IsActive()) InterfaceButton::Render(realX, realY, highlighted, clicked);
}

void RequestAIButton::MouseUp()
{
    if (IsActive() && LobbyClient()) LobbyClient()->RequestTeam(TypeAI);
}

bool RequestJoinGameButton::IsActive() const
{
    World *world = LobbyWorld();
    // Only a connected spectator may ask, and only while there is room for another team.
    return LobbyClientConnected() && world && world->AmISpectating() &&
           world->m_teams.Size() < LobbyOptionValue("MaxTeams", GAME_MAX_TEAMS);
}

void RequestJoinGameButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    if (IsActive()) InterfaceButton::Render(realX, realY, highlighted, clicked);
}

void RequestJoinGameButton::MouseUp()
{
    // IsActive requires a connected client, so LobbyClient is not null here.
    if (IsActive()) LobbyClient()->RequestTeam(TypeLocalPlayer);
}

void AdvancedOptionsButton::MouseUp()
{
    // A second options window is never made; the open one is brought to the front.
    if (WyvGetWindow(LOBBY_OPTIONS_WINDOW_NAME)) {
        WyvBringWindowToFront(LOBBY_OPTIONS_WINDOW_NAME);
        return;
    }
    WyvRegisterWindow(new LobbyOptionsWindow());
}

void LobbyExitButton::MouseUp()
{
    // The chat window is closed along with the lobby. The server name is stored before the game is
    // shut down.
    if (WyvGetWindow("Comms Window")) WyvRemoveWindow("Comms Window");
    WyvRemoveWindow(LOBBY_WINDOW_NAME);
    if (!g_app) return;
    g_app->StoreServerName();
    g_app->ShutdownCurrentGame();
}

TeamReadyButton::TeamReadyButton() : m_serverNameSeen(nullptr), m_enabled(true)
{
}

TeamReadyButton::~TeamReadyButton()
{
    delete[] m_serverNameSeen;
}

void TeamReadyButton::CheckEnabled()
{
    Game *game = g_app ? g_app->m_game : nullptr;
    GameOption *name = game ? game->GetOption("ServerName") : nullptr;
    // Only the host's button follows the name. Elsewhere m_enabled keeps its value, true from
    // construction.
    if (!LobbyHosting() || !name) return;
    // Work is done only when the name differs from the last copy seen. The first call always does
    // it, because m_serverNameSeen starts null.
    if (m_serverNameSeen && strcmp(m_serverNameSeen, name->m_currentString) == 0) return;
    delete[] m_serverNameSeen;
    m_serverNameSeen = CopyString(name->m_currentString);

    char clean[GAME_OPTION_TEXT_SIZE];
    // A cleaned copy is tested so the live option is untouched here. A name that is empty, or only
    // spaces and tabs after cleaning, counts as blank.
    snprintf(clean, sizeof(clean), "%s", name->m_currentString);
    ReplacePercentSigns(clean);
    ReplaceExtendedChars(clean);
    bool blank = true;
    for (const char *c = clean; *c; ++c) {
        if (*c != ' ' && *c != '\t') blank = false;
    }
    // The tooltip is swapped only when the state changes, not on every check.
    if (blank && m_enabled) {
        m_enabled = false;
        SetTooltip("tooltip_lobby_ready_disable", true);
    } else if (!blank && !m_enabled) {
        m_enabled = true;
        SetTooltip("tooltip_lobby_ready", true);
    }
}

void TeamReadyButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    World *world = LobbyWorld();
    // A spectating client sees no Ready button; the host always does.
    if (!LobbyHosting() && world && world->AmISpectating()) return;
    CheckEnabled();
    if (m_enabled) {
        InterfaceButton::Render(realX, realY, highlighted, clicked);
        return;
    }
    // A disabled button is drawn at two thirds of the current alpha and never highlighted. The
    // alpha is restored afterwards so later drawing is unaffected.
    const float alpha = g_renderer->m_alpha;
    g_renderer->m_alpha = alpha * 0.667f;
    InterfaceButton::Render(realX, realY, false, false);
    g_renderer->m_alpha = alpha;
}

void TeamReadyButton::MouseUp()
{
    World *world = LobbyWorld();
    ClientToServer *client = LobbyClient();
    if (!world || !client) return;
    const bool hosting = LobbyHosting();
    if (!hosting && world->AmISpectating()) return;
    CheckEnabled();
    if (!m_enabled) return;

    // The reference team decides whether this click readies or unreadies. A host with no team of
    // its own uses its first AI team, and with neither nothing is sent.
    Team *reference = world->GetMyTeam();
    if (hosting) {
        // Only the host's copy of the name is cleaned; everybody else gets
        // it through the option-change request the lobby sends.
        GameOption *name = g_app->m_game ? g_app->m_game->GetOption("ServerName") : nullptr;
        if (name) {
            ReplacePercentSigns(name->m_currentString);
            ReplaceExtendedChars(name->m_currentString);
        }
        for (int i = 0; !reference && i < world->m_teams.Size(); ++i) {
            Team *team = world->m_teams.GetData(i);
            if (team && team->m_type == TypeAI) reference = team;
        }
    }
    if (!reference) return;

    // Only teams in the same state as the reference are toggled, so a mix of ready and unready
    // teams ends with all of them in the reference's new state.
    const bool unready = reference->m_readyToStart;
    // The seed bytes together seed the game's shared random stream; the
    // clock only chooses them, every peer then uses the same sum.
    const int now = (int)time(nullptr);
    for (int i = 0; i < world->m_teams.Size(); ++i) {
        Team *team = world->m_teams.GetData(i);
        if (!team) continue;
        // Counts as this player's: local-player teams, plus AI teams when hosting.
        const bool mine = team->m_type == TypeLocalPlayer || (hosting && team->m_type == TypeAI);
        if (!mine || team->m_readyToStart != unready) continue;
        // The seed byte is the low 8 bits of the clock plus the team id. For example, a clock
        // whose low byte is 0xfe and team 3 give 0x101 & 0xff = 0x01.
        client->RequestToggleReady(team->m_teamId, (unsigned char)((now + team->m_teamId) & 0xff));
    }
}
