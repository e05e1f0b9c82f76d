/*
 * Runs the in-game interface every frame. Update drives the window toolkit, keyboard shortcuts and
 * vote windows that were held back. ComposeOverlay refills a fixed array of overlay items from
 * scratch each time, with connection warnings, a large typed message, countdowns and state texts.
 * File-scope statics hold the connection watch state machine, a pending fullscreen request, and
 * hooks for screenshots, text measuring and the connection status window. The setters put default
 * hooks back in place of null, so the screenshot and measuring hooks are never null.
 */
#include "interface/interface.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "app/game.h"
#include "interface/components/interface_clock.h"
#include "interface/components/message_dialog.h"
#include "interface/alliances_window.h"
#include "interface/attract_mode.h"
#include "interface/chat_window.h"
#include "interface/info_window.h"
#include "interface/main_menu.h"
#include "interface/resynchronise_window.h"
#include "interface/scores_window.h"
#include "interface/world_status_window.h"
#include "interface/side_panel.h"
#include "interface/toolbar.h"
#include "interface/tutorial_window.h"
#include "jorrel/input_manager.h"
#include "jorrel/window_manager.h"
#include "korvex.h"
#include "misc/debug_utils.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "misc/string_utils.h"
#include "network/client_to_server.h"
#include "network/server.h"
#include "render/renderer.h"
#include "renderer/map_renderer.h"
#include "world/profile_section.h"
#include "world/team.h"
#include "world/voting_system.h"
#include "world/world.h"
#include "wyvarn/wyvarn.h"

namespace {

// Set by RequestFullscreenToggle and consumed by the next Update.
bool s_fullscreenToggleRequested = false;

// The connection watch: 0 no problem, 1 a problem is shown, 2 the
// "Connection Status" window was opened for it.
int s_connectionState = 0;
// The highest latency seen while a problem is shown. It starts at 5 on entering state 1, so a
// later drop of more than a second below it counts as catching up.
float s_peakLatency = 0.0f;
// When the shown problem began, or -1 while none is timed. It is reset whenever no game runs.
double s_problemStartTime = -1.0;

// While this is null, OpenConnectionStatus only writes to the log.
ConnectionStatusFactory s_connectionStatusFactory = nullptr;

const char *const OVERLAY_FONT = "kremlin";
const double LARGE_MESSAGE_SECONDS = 5.0;
const double LARGE_MESSAGE_TYPING_SECONDS = 1.5;

float RendererTextWidth(const char *text, float size)
{
    // With no renderer, text has zero width. The overlay font is set only for the measurement and
    // the default font is restored after it.
    if (!g_renderer) return 0.0f;
    g_renderer->SetFont(OVERLAY_FONT);
    const float width = g_renderer->TextWidth(text, size);
    g_renderer->SetFont();
    return width < 0.0f ? 0.0f : width;
}

// The default hooks; the setters fall back to these when given null.
OverlayTextMeasure s_measure = &RendererTextWidth;

bool RendererScreenshot()
{
    return g_renderer && g_renderer->SaveScreenshot();
}

ScreenshotSaver s_screenshotSaver = &RendererScreenshot;

const char *Phrase(const char *id)
{
    return g_languageTable ? g_languageTable->LookupPhrase(__FILE__, __LINE__, id) : id;
}

void ReplaceFlagNumber(char flag, int number, char *text, size_t size)
{
    // Without a language table the flag stays in the text unreplaced.
    if (g_languageTable) g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, flag, number, text, size);
}

void ReplaceFlagString(char flag, const char *value, char *text, size_t size)
{
    if (g_languageTable) g_languageTable->ReplaceFlagString(__FILE__, __LINE__, flag, value, text, size);
}

bool KeyHeld(int key)
{
    return g_keys[key] != 0;
}

bool KeyPressed(int key)
{
    // True only in the frame the key went down, so holding it fires once.
    return g_keyDeltas[key] != 0 && g_keys[key] != 0;
}

void ForgetKey(int key)
{
    g_keys[key] = 0;
    g_keyDeltas[key] = 0;
    // The input manager's pending delta is also cleared, so the press does not come back in the
    // next frame.
    if (g_inputManager) g_inputManager->m_keyNewDeltas[key] = 0;
}

int PreferenceInt(const char *key, int defaultValue)
{
    return g_preferences ? g_preferences->GetInt(key, defaultValue) : defaultValue;
}

float ScreenWidth()
{
    return g_windowManager ? (float)g_windowManager->m_screenW : 0.0f;
}

float ScreenHeight()
{
    return g_windowManager ? (float)g_windowManager->m_screenH : 0.0f;
}

}  // namespace

// --- process-wide -----------------------------------------------------------------

void RequestFullscreenToggle()
{
    s_fullscreenToggleRequested = true;
}

bool IsFullscreenToggleRequested()
{
    return s_fullscreenToggleRequested;
}

void ResetConnectionWatch()
{
    s_connectionState = 0;
    s_peakLatency = 0.0f;
    s_problemStartTime = -1.0;
}

int GetConnectionWatchState()
{
    return s_connectionState;
}

void SetConnectionStatusFactory(ConnectionStatusFactory factory)
{
    s_connectionStatusFactory = factory;
}

void SetScreenshotSaver(ScreenshotSaver saver)
{
    s_screenshotSaver = saver ? saver : &RendererScreenshot;
}

void SetOverlayTextMeasure(OverlayTextMeasure measure)
{
    s_measure = measure ? measure : &RendererTextWidth;
}

int CutAtCharacter(const char *text, int count)
{
    // This returns a byte count, not a string. For example, "aé" (bytes 61 C3 A9) with count 2
    // lands on a continuation byte and returns 1.
    if (!text || count <= 0) return 0;
    const int length = (int)strlen(text);
    if (count >= length) return length;
    // A byte 10xxxxxx continues the character before it.
    while (count > 0 && ((unsigned char)text[count] & 0xC0) == 0x80) --count;
    return count;
}

// --- the object ----------------------------------------------------------------------

Interface::Interface()
    : m_largeMessage(nullptr), m_largeMessageStartTime(0.0), m_mouseCursor(nullptr), m_escTimer(0.0f),
      m_numOverlay(0)
{
    // The toolbar's window buttons open these.
    SetToolbarWindowFactory(CHAT_WINDOW_NAME, []() -> WyvWindow * { return new ChatWindow(); });
    SetToolbarWindowFactory("Scores", []() -> WyvWindow * { return new ScoresWindow(); });
    SetToolbarWindowFactory(INFO_WINDOW_NAME, []() -> WyvWindow * { return new InfoWindow(); });
}

Interface::~Interface()
{
    delete[] m_largeMessage;
    delete[] m_mouseCursor;
    // The seam is cleared only if it points at this object.
    if (&GetInterfaceSeam() == this) SetInterfaceSeam(nullptr);
}

void Interface::Init()
{
    if (g_windowManager) WyvInitialise(g_windowManager->m_screenW, g_windowManager->m_screenH);
    WyvRegisterTooltipCallback(&InterfaceTooltipCallback);
}

void Interface::Shutdown()
{
    WyvShutdown();
}

void Interface::SetMouseCursor(const char *bitmapName)
{
    delete[] m_mouseCursor;
    m_mouseCursor = bitmapName ? CopyString(bitmapName) : nullptr;
}

const char *Interface::MouseCursorBitmap(int cursorType) const
{
    switch (cursorType) {
    // The cursor set through SetMouseCursor, or the default arrow.
    case WYV_CURSOR_NONE: return m_mouseCursor ? m_mouseCursor : "gui/mouse.bmp";
    case WYV_CURSOR_WINDOW: return "gui/move.bmp";
    case WYV_CURSOR_RESIZE_RIGHT: return "gui/resize_h.bmp";
    case WYV_CURSOR_RESIZE_BOTTOM: return "gui/resize_v.bmp";
    case WYV_CURSOR_RESIZE_CORNER: return "gui/resize_hv.bmp";
    default: return "gui/mouse.bmp";
    }
}

// --- the seam --------------------------------------------------------------------------

void Interface::ShowMessage(float longitude, float latitude, int teamId, const char *text, bool large)
{
    (void)longitude;
    (void)latitude;
    (void)teamId;
    // Only large messages are kept, and the position and team are ignored. A new message replaces
    // the old one and restarts its timer.
    if (!large || !text) return;
    delete[] m_largeMessage;
    m_largeMessage = CopyString(text);
    m_largeMessageStartTime = InterfaceTime();
}

void Interface::RemoveWindow(const char *name)
{
    // The rules and the letters remove whatever might be open; a window
    // that is not there is no failure.
    if (WyvGetWindow(name)) WyvRemoveWindow(name);
}

void Interface::OpenStatsWindow()
{
    ::OpenStatsWindow(nullptr);
}

// More updates waiting than a client may lag before the server counts it as
// behind and sends it the faster catch-up (a second of a game).
static const int CATCH_UP_UPDATES = 10;

bool Interface::IsCatchingUp()
{
    ClientToServer *client = g_app ? g_app->m_clientToServer : nullptr;
    if (!client) return false;
    // While the connecting window is open, the client counts as catching up.
    if (client->m_connectingWindowOpen) return true;
    // The server's next id, -1 until a letter told it.
    const long long latest = client->GetServerSequenceId();
    // For example, latest 25 and processed 12 give 12, which is more than 10, so the client is
    // catching up. A latest id of -1 gives a negative gap, which does not count.
    return latest - 1 - (long long)client->GetLastProcessedSeqId() > CATCH_UP_UPDATES;
}

void Interface::OpenVoteWindows(int voteId)
{
    // A client catching up applies in seconds what was played over minutes:
    // the votes it meets on the way are mostly decided long ago, and their
    // windows would only cover the map. They wait for the end of the
    // catch-up, and only a vote still open then shows.
    if (IsCatchingUp()) {
        World *world = DiplomacyWorld();
        Vote *vote = world ? world->m_votingSystem.LookupVote(voteId) : nullptr;
        // The creator, type and data are stored so that a later vote reusing the id can be told
        // apart.
        if (vote) m_heldVotes.push_back({ voteId, vote->m_createTeamId, vote->m_voteType, vote->m_voteData });
        return;
    }
    ::OpenVoteWindows(voteId);
}

void Interface::OpenHeldVoteWindows()
{
    // Held votes stay held for as long as the catch-up lasts.
    if (m_heldVotes.empty() || IsCatchingUp()) return;
    std::vector<HeldVote> held;
    // Swapping first empties the member before any window opens.
    held.swap(m_heldVotes);
    World *world = DiplomacyWorld();
    if (!world) return;
    for (const HeldVote &h : held) {
        Vote *vote = world->m_votingSystem.LookupVote(h.m_voteId);
        // A vote is skipped if it is gone, already decided, or its details differ because the id
        // now names another vote.
        if (!vote || vote->m_result != VoteOpen || vote->m_createTeamId != h.m_createTeamId ||
            vote->m_voteType != h.m_voteType || vote->m_voteData != h.m_voteData) {
            continue;
        }
        ::OpenVoteWindows(h.m_voteId);
    }
}

bool Interface::UsingChatWindow()
{
    return IsChatWindowTyping();
}

void Interface::OpenMainMenu()
{
    OpenMainMenuWindow();
}

WyvWindow *Interface::OpenMainMenuWindow()
{
    // An open menu is returned instead of a second one being made.
    if (WyvWindow *menu = WyvGetWindow(MAIN_MENU_NAME)) return menu;
    MainMenu *menu = new MainMenu();
    WyvRegisterWindow(menu);
    return menu;
}

void Interface::ShowMessageDialog(const char *name, const char *titlePhrase, const char *text, bool textIsPhrase)
{
    if (!name || !text) return;
    WyvRegisterWindow(new MessageDialog(name, text, textIsPhrase, titlePhrase, titlePhrase != nullptr));
}

void Interface::RemoveAllWindows()
{
    WyvRemoveAllWindows();
}

void Interface::OpenConnectionStatus()
{
    if (WyvGetWindow("Connection Status")) return;
    if (!s_connectionStatusFactory) {
        LogWrite("Interface : no connection status window to open\n");
        return;
    }
    WyvWindow *window = s_connectionStatusFactory();
    if (window) WyvRegisterWindow(window);
}

void Interface::OpenGameWindows()
{
    WyvRegisterWindow(new WorldStatusWindow("WorldStatus"));
    WyvRegisterWindow(new ScoresWindow());
    if (!WyvGetWindow(TOOLBAR_NAME)) WyvRegisterWindow(new Toolbar());
    World *world = g_app ? g_app->m_world : nullptr;
    bool remotePlayers = false;
    // Chat opens only when some team is a remote player.
    for (int i = 0; world && i < world->m_teams.Size(); ++i) {
        if (world->m_teams.GetData(i)->m_type == TypeRemotePlayer) remotePlayers = true;
    }
    if (remotePlayers) OpenChatWindow();
    // The info window opens only when the InterfaceTooltips preference is exactly 1.
    if (g_preferences && g_preferences->GetInt("InterfaceTooltips", -1) == 1) WyvRegisterWindow(new InfoWindow());
    OpenSidePanel();
    if (g_app && g_app->GetTutorial() && !WyvGetWindow(TUTORIAL_WINDOW_NAME)) WyvRegisterWindow(new TutorialWindow());
}

// --- keys ------------------------------------------------------------------------------

void Interface::ToggleMainMenu()
{
    if (WyvGetWindow(MAIN_MENU_NAME)) {
        WyvRemoveWindow(MAIN_MENU_NAME);
    } else {
        WyvRegisterWindow(new MainMenu());
    }
}

void Interface::TakeScreenshot()
{
    // Nobody is told of a screenshot that was not written.
    if (!s_screenshotSaver() || !g_app) return;
    World *world = g_app->m_world;
    ClientToServer *client = g_app->m_clientToServer;
    if (!world || !client) return;
    const char *text = g_languageTable ? g_languageTable->LookupPhrase(__FILE__, __LINE__, "dialog_saved_screenshot")
                                       : "dialog_saved_screenshot";
    // Spectators send under their client id with the last flag set, and players send under their
    // team id.
    if (world->AmISpectating()) {
        client->SendChatMessageReliably(client->m_clientId, 100, text, true);
    } else {
        client->SendChatMessageReliably(world->m_myTeamId, 100, text, false);
    }
}

void Interface::Update()
{
    // Held vote windows are checked before the toolkit updates.
    OpenHeldVoteWindows();
    {
        ProfileSection profile("WyvUpdate");
        WyvUpdate();
    }
    // The attract mode's set-up goes on whether or not its menu is open.
    GetAttractMode().Update(g_advanceTime);

    const bool gameRunning = g_app && g_app->m_gameRunning;
    const bool command = KeyHeld(KEY_CONTROL);

    if (KeyPressed(KEY_P) && !UsingChatWindow() && gameRunning) TakeScreenshot();

    // A countdown in seconds; while it is above zero, a second Escape counts as a double press.
    if (m_escTimer > 0.0f) m_escTimer -= g_advanceTime;

    if (command && KeyHeld(KEY_Q) && !KeyHeld(KEY_ALT)) ConfirmExit(nullptr);

    // Ctrl+Alt+Q or a quit request from the input manager exits at once, and the request is
    // cleared. Ctrl+Q alone only asks for confirmation.
    if ((command && KeyHeld(KEY_Q) && KeyHeld(KEY_ALT)) || (g_inputManager && g_inputManager->m_quitRequested)) {
        if (g_inputManager) g_inputManager->m_quitRequested = false;
        ExitGameNow();
    }

    // Only the press toggles: a held key must not flip the screen back on
    // the next frame, nor may the re-created window see it as still down.
    if ((command && KeyPressed(KEY_F)) || s_fullscreenToggleRequested) {
        s_fullscreenToggleRequested = false;
        if (g_preferences) {
            const int windowed = g_preferences->GetInt("ScreenWindowed", -1);
            // 0 becomes 1, and anything else, including a missing value (-1), becomes 0.
            g_preferences->SetInt("ScreenWindowed", windowed == 0 ? 1 : 0);
        }
        if (g_app) g_app->ReinitialiseWindow();
        ForgetKey(KEY_F);
        ForgetKey(KEY_CONTROL);
    }

    if (KeyPressed(KEY_ESC)) {
        const bool gameMode = g_app && g_app->m_game && g_app->m_game->GetOptionValue("GameMode") == 1;
        // A second Escape within 0.5 s hides the app window when the panic key preference is not
        // 0, or when game mode is 1. The menu toggle below runs either way.
        if ((PreferenceInt("InterfacePanicKey", -1) != 0 || gameMode) && m_escTimer > 0.0f) {
            if (g_app) g_app->HideWindow();
            m_escTimer = 0.0f;
            ForgetKey(KEY_ESC);
        }
        ToggleMainMenu();
        m_escTimer = 0.5f;
    }

    LList<WyvWindow *> *windows = WyvGetWindows();
    // With no game running and no window open, the main menu is shown, so the screen is never
    // empty.
    if (!gameRunning && (!windows || windows->Size() == 0)) WyvRegisterWindow(new MainMenu());
}

// --- the overlay -------------------------------------------------------------------------

OverlayItem *Interface::AddOverlay(OverlayItem::Kind kind, float x, float y, float size, const Colour &colour,
                                   const char *text)
{
    // When the array is full, nothing is added and callers get null, which they check before use.
    if (m_numOverlay >= INTERFACE_MAX_OVERLAY_ITEMS) return nullptr;
    OverlayItem *item = &m_overlay[m_numOverlay++];
    item->m_kind = kind;
    item->m_defaultFont = false;
    item->m_x = x;
    item->m_y = y;
    item->m_size = size;
    item->m_colour = colour;
    // Text longer than the item's buffer is cut; null text becomes empty.
    snprintf(item->m_text, sizeof(item->m_text), "%s", text ? text : "");
    return item;
}

OverlayNetState Interface::ReadNetState()
{
    // Zeroed: in sync, not watched, no latency and no gaps.
    OverlayNetState net = {};
    if (!g_app || !g_app->m_clientToServer) return net;
    ClientToServer *client = g_app->m_clientToServer;
    net.m_outOfSync = !client->IsSynchronised(client->m_clientId);
    // The connection is watched only when the client is connected and in connection state 3.
    net.m_watched = client->IsConnected() && client->m_connectionState == 3;
    if (!net.m_watched) return net;
    Server *server = g_app->m_server;
    net.m_hosting = server != nullptr;
    // A replay runs as fast as it can: the gap to the recorded ids is no
    // connection problem.
    net.m_latency = server && server->m_recordingLoaded ? 0.0f : client->GetEstimatedLatency();
    // Gaps in the sequence of received ids count toward the quality square.
    net.m_sequenceGaps = client->CountSequenceGaps();
    return net;
}

void Interface::WatchConnection(const OverlayNetState &net, double now, float screenW, float screenH)
{
    const float latency = net.m_latency;
    // Outside a game the problem timer restarts, so the next problem again waits 2 s before
    // showing its text.
    if (!g_app || !g_app->m_gameRunning) s_problemStartTime = -1.0;

    if (s_connectionState == 0) {
        // For example, latency 6 enters state 1 with a peak of 5. A rise to 9 raises the peak, and
        // a fall to 7.9 is below 9 - 1, which moves to state 2.
        if (latency > 5.0f) {
            s_connectionState = 1;
            s_peakLatency = 5.0f;
        }
        return;
    }

    if (s_connectionState == 1) {
        if (latency < 1.0f) {
            s_connectionState = 0;
            return;
        }
        if (s_problemStartTime < 0.0) s_problemStartTime = now;
        const double shown = now - s_problemStartTime;
        if (shown > 2.0) {
            char text[INTERFACE_OVERLAY_TEXT_SIZE];
            snprintf(text, sizeof(text), "%s", Phrase("dialog_connection_problem_seconds"));
            ReplaceFlagNumber('S', (int)latency, text, sizeof(text));
            // The warning fades in during the third second of the problem.
            const double fade = shown - 2.0 < 1.0 ? shown - 2.0 : 1.0;
            AddOverlay(OverlayItem::TEXT_CENTRE, screenW * 0.5f, screenH * 0.3f, screenW / 20.0f,
                       Colour(255, 50, 50, (int)(255.0 * fade)), text);
        }
        if (latency > s_peakLatency) s_peakLatency = latency;
        if (latency < s_peakLatency - 1.0f) {
            // The backlog shrinks: the client is catching up, and the status
            // window shows how far it has come.
            s_connectionState = 2;
            if (!WyvGetWindow("Connection Status")) OpenConnectionStatus();
        }
        return;
    }

    // State 2, seen only once the status window is closed again.
    if (latency < 1.0f) {
        s_connectionState = 0;
    } else if (latency > s_peakLatency + 3.0f) {
        s_connectionState = 1;
    } else if (!WyvGetWindow("Connection Status")) {
        // Once the status window is closed with latency between these bounds, the watch starts
        // over.
        s_connectionState = 0;
        s_peakLatency = 0.0f;
    }
}

void Interface::ComposeLargeMessage(double now, float screenW, float screenH)
{
    if (!m_largeMessage) return;
    const double age = now - m_largeMessageStartTime;
    // A message lasts 5 seconds and is then freed.
    if (age >= LARGE_MESSAGE_SECONDS) {
        delete[] m_largeMessage;
        m_largeMessage = nullptr;
        return;
    }

    char full[INTERFACE_OVERLAY_TEXT_SIZE];
    snprintf(full, sizeof(full), "%s", m_largeMessage);
    // A message longer than the buffer is cut at a whole character.
    const int kept = (int)strlen(full);
    // If the message was longer than the buffer, the cut moves back to a whole character.
    if ((int)strlen(m_largeMessage) > kept) full[CutAtCharacter(m_largeMessage, kept)] = '\0';
    const int length = (int)strlen(full);

    int shown = length;
    if (age < LARGE_MESSAGE_TYPING_SECONDS) {
        // The text types out over 1.5 s. For example, 20 bytes at age 0.75 show 10 bytes, moved
        // back to a character start.
        shown = CutAtCharacter(full, (int)(age / LARGE_MESSAGE_TYPING_SECONDS * (double)length));
    }

    // Fully opaque until 4 s, then fading linearly to nothing at 5 s.
    double alpha = age <= 4.0 ? 1.0 : LARGE_MESSAGE_SECONDS - age;
    if (alpha < 0.0) alpha = 0.0;

    float size = screenW / 12.0f;
    float width = s_measure(full, size);
    if (width > screenW && width > 0.0f) {
        // Text wider than the screen shrinks to 95% of the screen width. For example, screen 1000
        // and width 1250 turn size 83.3 into about 63.3.
        size = size * (screenW / width) * 0.95f;
        width = s_measure(full, size);
    }

    char typed[INTERFACE_OVERLAY_TEXT_SIZE];
    // shown is at most the full text's length, which is less than the buffer size, so the
    // terminator fits.
    memcpy(typed, full, (size_t)shown);
    typed[shown] = '\0';
    // Left-aligned at the full text's place, so the typed part stays put.
    AddOverlay(OverlayItem::TEXT_LEFT, screenW * 0.5f - width * 0.5f, screenH * 0.8f, size,
               Colour(255, 255, 255, (int)(255.0 * alpha)), typed);
}

void Interface::ComposeGameTexts(float screenW, float screenH)
{
    if (!g_app || !g_app->m_gameRunning || !g_app->m_world) return;
    World *world = g_app->m_world;
    const Colour red(255, 0, 0, 255);

    const int level = world->GetAlertLevel();
    // A large message hides the alert countdown.
    if (level >= 2 && !m_largeMessage) {
        const int nextStart = world->m_alertLevelStartMinute[level - 1];
        const int minutes = world->m_theDate.GetMinutes();
        const int seconds = world->m_theDate.GetSeconds();
        // The countdown runs to the minute stored for the level below. For example, 10:15 with
        // start minute 12 shows 1:45, and 10:00 shows 2:00, because the whole minute is still
        // left.
        int minutesLeft = nextStart - minutes - 1;
        int secondsLeft = 60 - seconds;
        if (seconds == 0) {
            minutesLeft += 1;
            secondsLeft = 0;
        }
        char text[INTERFACE_OVERLAY_TEXT_SIZE];
        char secondsText[16];
        snprintf(text, sizeof(text), "%s", Phrase("dialog_korvex_x_in_x_time"));
        snprintf(secondsText, sizeof(secondsText), "%02d", secondsLeft);
        ReplaceFlagNumber('D', level - 1, text, sizeof(text));
        ReplaceFlagNumber('M', minutesLeft, text, sizeof(text));
        ReplaceFlagString('S', secondsText, text, sizeof(text));
        AddOverlay(OverlayItem::TEXT_CENTRE, screenW * 0.5f, screenH * 0.8f, screenW / 30.0f, red, text);

        Team *team = world->GetMyTeam();
        if (level == 4 && team) {
            long long toPlace = 0;
            // The available counts are summed in a long long so that the total cannot overflow an
            // int.
            for (unsigned int i = 0; i < team->m_unitsAvailable.Size(); ++i) toPlace += team->m_unitsAvailable[i];
            if (toPlace > 0) {
                AddOverlay(OverlayItem::TEXT_CENTRE, screenW * 0.5f, screenH * 0.8f + screenW / 30.0f,
                           0.35f * screenW / 30.0f, red, Phrase("message_placeunits"));
            }
        }
    }

    Game *game = g_app->m_game;
    if (game) {
        const double remaining = game->m_victoryTimer.DoubleValue();
        if (remaining > 0.0) {
            // For example, 125 seconds left show as 2:05. Exactly 0 shows game over, and a
            // negative value shows nothing.
            const int total = (int)remaining;
            char text[INTERFACE_OVERLAY_TEXT_SIZE];
            char secondsText[16];
            snprintf(text, sizeof(text), "%s", Phrase("dialog_time_remaining"));
            snprintf(secondsText, sizeof(secondsText), "%02d", total % 60);
            ReplaceFlagNumber('M', total / 60, text, sizeof(text));
            ReplaceFlagString('S', secondsText, text, sizeof(text));
            AddOverlay(OverlayItem::TEXT_CENTRE, screenW * 0.5f, screenH * 0.75f, screenW / 30.0f, red, text);
        } else if (remaining == 0.0) {
            AddOverlay(OverlayItem::TEXT_CENTRE, screenW * 0.5f, screenH * 0.75f, screenW / 30.0f, red,
                       Phrase("dialog_gameover"));
        }
    }

    // A time scale of about zero shows "paused", except when a winner is already set.
    if (std::fabs(world->GetTimeScaleFactor().DoubleValue()) < 1e-8 && !(game && game->m_winner != -1)) {
        AddOverlay(OverlayItem::TEXT_CENTRE, screenW * 0.5f, screenH * 0.5f, screenW / 20.0f,
                   Colour(255, 255, 255, 255), Phrase("dialog_paused"));
    }

    if (g_app->m_mapRenderer && g_app->m_mapRenderer->IsAutoCameraOn()) {
        AddOverlay(OverlayItem::TEXT_LEFT, 10.0f, 10.0f, 20.0f, Colour(255, 255, 255, 255), Phrase("dialog_autocam"));
    }
}

void Interface::ComposeOverlay(const OverlayNetState &net, double now)
{
    // Items last one compose: every call starts from an empty array.
    m_numOverlay = 0;
    const float screenW = ScreenWidth();
    const float screenH = ScreenHeight();

    // While the status window is open, only the synchronisation tracking line below is added.
    if (!WyvGetWindow("Connection Status")) {
        if (net.m_outOfSync) {
            AddOverlay(OverlayItem::TEXT_CENTRE, screenW * 0.5f, screenH * 0.2f, screenW / 20.0f,
                       Colour(255, 50, 50, 255), Phrase("dialog_synchronisation_error"));
            // The resynchronise window is opened only once.
            if (!WyvGetWindow("Resynchronise")) WyvRegisterWindow(new ResynchroniseWindow());
        }

        if (net.m_watched) {
            WatchConnection(net, now, screenW, screenH);
            if (!net.m_hosting) {
                // For example, latency 0.5 and 1 gap give 9, a colour of (108, 147, 0). The value
                // is clamped to 20, which gives (240, 15, 0).
                int quality = (int)(10.0f * net.m_latency + 4.0f * (float)net.m_sequenceGaps);
                if (quality < 0) quality = 0;
                if (quality > 20) quality = 20;
                AddOverlay(OverlayItem::SQUARE, 5.0f, 5.0f, 13.0f, Colour(12 * quality, 255 - 12 * quality, 0, 255),
                           nullptr);
                const bool slow = net.m_latency > 1.0f;
                if (slow) {
                    OverlayItem *item = AddOverlay(OverlayItem::TEXT_LEFT, 5.0f, 20.0f, 12.0f, Colour(255, 0, 0, 255),
                                                   Phrase("dialog_high_latency"));
                    if (item) item->m_defaultFont = true;
                }
                if (net.m_sequenceGaps >= 3) {
                    // The packet loss line moves down when the latency line is shown above it.
                    OverlayItem *item = AddOverlay(OverlayItem::TEXT_LEFT, 5.0f, slow ? 33.0f : 20.0f, 12.0f,
                                                   Colour(255, 0, 0, 255), Phrase("dialog_high_packet_loss"));
                    if (item) item->m_defaultFont = true;
                }
            }
        } else if (!g_app || !g_app->m_gameRunning) {
            s_problemStartTime = -1.0;
        }

        ComposeLargeMessage(now, screenW, screenH);
        ComposeGameTexts(screenW, screenH);
    }

    // A missing preference (-1) counts as on.
    if (PreferenceInt("NetworkTrackSynchronisation", -1) != 0) {
        AddOverlay(OverlayItem::TEXT_LEFT, 10.0f, 60.0f, 20.0f, Colour(255, 50, 50, 255),
                   Phrase("dialog_tracking_synchronisation"));
    }
}
