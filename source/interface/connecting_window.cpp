/*
 * Shows connection progress in stages. Measure reads the client's state and sequence ids into a
 * ConnectingFrame: a state bar, a receive bar for updates not yet arrived and a synchronise bar
 * for updates not yet applied. It keeps the largest backlogs seen, so the bars fill as the
 * backlogs shrink. Update measures once per frame, opens the lobby and chat when asked once the
 * state reaches 3, and removes the window when caught up or disconnected; Render draws the stored
 * frame.
 */
#include "interface/connecting_window.h"

#include <cstdio>

#include "app/app.h"
#include "interface/components/interface_clock.h"
#include "interface/components/inverted_box.h"
#include "interface/lobby_window.h"
#include "jorrel/window_manager.h"
#include "misc/language_table.h"
#include "network/client_to_server.h"
#include "render/renderer.h"
#include "wyvarn/wyvarn.h"

namespace {

// Shared by every connection window: a window opened for a new stage goes on
// with the estimate its predecessor made.
float s_lastEstimateTime = 0.0f;
float s_estimate = 0.0f;

const Colour WHITE(255, 255, 255, 255);

ClientToServer *Client()
{
    return g_app->GetClientToServer();
}

float Clamp01(float value)
{
    // NaN fails both comparisons and gives 0.
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

// How much of a backlog is left, as a fraction of the largest seen.
float RemainingFraction(int left, int largest)
{
    // With no backlog seen yet, nothing is left. For example, 30 left of a largest 120 gives 0.25.
    if (largest <= 0) return 0.0f;
    return Clamp01((float)left / (float)largest);
}

Colour ProgressColour(float remaining)
{
    const float done = 1.0f - remaining;
    // Red fades to green as the remainder falls. For example, remaining 0.25 gives (63, 191, 0).
    return Colour((unsigned char)(remaining * 255.0f), (unsigned char)(done * 255.0f), 0, 255);
}

void DrawBar(float x, float y, float w, float progress, const Colour &colour)
{
    // 30-pixel margins on both sides; the fill is scaled by progress, and the outline is drawn at
    // full length.
    g_renderer->RectFill(x + 30.0f, y, (w - 60.0f) * progress, 20.0f, colour);
    g_renderer->Rect(x + 30.0f, y, w - 60.0f, 20.0f, WHITE, 1.0f);
}

void DrawPhrase(float x, float y, const Colour &colour, float size, const char *id)
{
    g_renderer->TextCentreSimple(x, y, colour, size, LOOKUP_PHRASE(id));
}

}  // namespace

ConnectingWindow::ConnectingWindow()
    : InterfaceWindow(CONNECTING_WINDOW_NAME, "dialog_connection_status", true),
      m_maxUnreceived(0), m_maxUnprocessed(0), m_openLobby(false), m_stage(0), m_stageStartTime(-1.0f),
      m_frame(), m_measured(false)
{
    SetSize(300, 280);
    const int screenW = g_windowManager ? g_windowManager->m_screenW : 0;
    const int screenH = g_windowManager ? g_windowManager->m_screenH : 0;
    // Centred on the screen by half of 300 and half of 280.
    SetPosition(screenW / 2 - 150, screenH / 2 - 140);
    // Set at once, before the first update, so the client knows a window is showing.
    Client()->m_connectingWindowOpen = true;
}

ConnectingWindow::~ConnectingWindow()
{
    // A window that replaced this one keeps the catch-up passes going.
    if (!WyvGetWindow(CONNECTING_WINDOW_NAME) && g_app && g_app->m_clientToServer) {
        g_app->m_clientToServer->m_connectingWindowOpen = false;
    }
}

void ConnectingWindow::Create()
{
    InterfaceWindow::Create();

    InvertedBox *box = new InvertedBox();
    box->SetProperties("invert", 10, 30, m_w - 20, m_h - 70, " ", " ", false, false);
    RegisterButton(box);

    // Centred, 100 wide, 30 above the bottom.
    AbortButton *abort = new AbortButton();
    abort->SetProperties("Abort", m_w / 2 - 50, m_h - 30, 100, 20, "dialog_abort",
                         "dialog_abort_current_connection", true, true);
    RegisterButton(abort);
}

bool ConnectingWindow::EstimateTimeRemaining(float progress, float stageStartTime, float now, float *seconds)
{
    // Nothing is known of a stage that has not moved yet, and dividing by its
    // progress would give no number at all.
    if (!(progress > 0.0f)) return false;
    // Recomputed at most every half second: the remaining fraction times elapsed time, divided by
    // progress. For example, progress 0.25 after 20 seconds gives 0.75*20/0.25 = 60 seconds.
    if (now - s_lastEstimateTime > 0.5f) {
        s_lastEstimateTime = now;
        s_estimate = (1.0f - progress) * (now - stageStartTime) / progress;
    }
    // Rejects zero, negative, NaN and anything from 100000 seconds up.
    if (!(s_estimate > 0.0f && s_estimate < 100000.0f)) return false;
    *seconds = s_estimate;
    return true;
}

void ConnectingWindow::ResetEstimate()
{
    // Zeroing the time makes the next call recompute at once, provided more than half a second of
    // interface time has passed.
    s_lastEstimateTime = 0.0f;
    s_estimate = 0.0f;
}

ConnectingFrame ConnectingWindow::Measure(float now)
{
    ClientToServer *client = Client();
    ConnectingFrame frame = ConnectingFrame();
    frame.m_state = client->m_connectionState;
    frame.m_attempts = client->GetJoinAttempts();
    // States 2 and 3 count as connected with a full bar, 1 as connecting at half, and 0 as
    // disconnected.
    frame.m_connected = frame.m_state == 2 || frame.m_state == 3;
    frame.m_stateProgress = frame.m_connected ? 1.0f : frame.m_state == 1 ? 0.5f : 0.0f;
    frame.m_disconnected = frame.m_state == 0;
    frame.m_keptOutSeconds = frame.m_state == 1 ? client->KeptOutSecondsLeft() : 0;

    float estimate = 0.0f;
    if (frame.m_connected) {
        // The first connected frame starts stage 1 and notes its time, which the estimate measures
        // from.
        if (m_stage == 0) {
            m_stage = 1;
            m_stageStartTime = now;
        }

        const int latest = client->GetServerSequenceId();
        // The sequence ids strictly between the last valid one and the server's latest. For
        // example, latest 100 and last valid 90 gives 9.
        frame.m_unreceived = latest - client->GetLastValidSequenceId() - 1;
        if (frame.m_unreceived > m_maxUnreceived) m_maxUnreceived = frame.m_unreceived;
        frame.m_receiveProgress = 1.0f - RemainingFraction(frame.m_unreceived, m_maxUnreceived);
        // The receive estimate is used only in stage 1; after that, the synchronise estimate takes
        // over.
        if (m_stage == 1 &&
            EstimateTimeRemaining(frame.m_receiveProgress, m_stageStartTime, now, &estimate)) {
            frame.m_hasEstimate = true;
        }

        const int processed = client->GetLastProcessedSeqId();
        // Synchronising starts once at most 9 updates are missing and one has been applied. The
        // stage never returns to 1.
        if (frame.m_unreceived <= 9 && processed > 0) {
            if (m_stage != 2) {
                m_stage = 2;
                m_stageStartTime = now;
            }
            frame.m_synchronising = true;
            frame.m_unprocessed = latest - processed - 1;
            if (frame.m_unprocessed > m_maxUnprocessed) m_maxUnprocessed = frame.m_unprocessed;
            frame.m_synchroniseProgress = 1.0f - RemainingFraction(frame.m_unprocessed, m_maxUnprocessed);
            if (EstimateTimeRemaining(frame.m_synchroniseProgress, m_stageStartTime, now, &estimate)) {
                frame.m_hasEstimate = true;
            }
        }

        // Caught up means close to the server's sequence, so the window
        // waits until that sequence is known: just after a resynchronisation
        // it is not, and nothing has been received or applied yet. Updates
        // received but not applied count even before their bar is shown.
        const int waiting = latest - processed - 1;
        frame.m_caughtUp = frame.m_state == 3 && latest >= 0 && frame.m_unreceived <= 4 &&
                           frame.m_unprocessed <= 4 && waiting <= 4;
    }

    if (frame.m_hasEstimate) {
        // For example, 135.7 seconds gives 2 minutes and 15 seconds.
        frame.m_estimateMinutes = (int)(estimate / 60.0f);
        frame.m_estimateSeconds = (int)(estimate - (float)frame.m_estimateMinutes * 60.0f);
    }
    // Stored so that Render draws the same numbers Update acted on.
    m_frame = frame;
    m_measured = true;
    return frame;
}

void ConnectingWindow::Update()
{
    InterfaceWindow::Update();
    const ConnectingFrame frame = Measure((float)InterfaceTime());

    // The lobby opens only at state 3, if it was asked for and is not already open.
    if (frame.m_state == 3 && m_openLobby && !WyvGetWindow(LOBBY_WINDOW_NAME)) {
        OpenLobbyAndChat(new LobbyWindow());
    }
    // Measure ran just before this, and Render then draws from m_frame.
    if (frame.m_caughtUp || frame.m_disconnected) WyvRemoveWindow(m_name);
}

void ConnectingWindow::Render(bool hasFocus)
{
    // A window registered during this frame's drawing has had no update yet.
    if (!m_measured) Measure((float)InterfaceTime());
    const ConnectingFrame &frame = m_frame;

    InterfaceWindow::Render(hasFocus);
    // A different font for this window; the call with no argument at the end puts back the
    // default.
    g_renderer->SetFont("kremlin");

    const float x = (float)m_x;
    const float y = (float)m_y;
    const float w = (float)m_w;
    const float h = (float)m_h;
    const float centre = x + w / 2.0f;
    float line = y + 40.0f;

    Colour stateColour(255, 0, 0, 255);
    const char *stateText = nullptr;
    if (frame.m_connected) {
        stateColour = Colour(0, 255, 0, 255);
        stateText = "dialog_state_connected";
    } else if (frame.m_state == 1) {
        stateColour = Colour(255, 255, 0, 255);
        stateText = "dialog_state_connecting";
    } else if (frame.m_state == 0) {
        stateText = "dialog_state_disconnected";
    }
    if (stateText) DrawPhrase(centre, line, stateColour, 20.0f, stateText);
    line += 20.0f;

    if (frame.m_stateProgress > 0.0f) {
        DrawBar(x, line, w, frame.m_stateProgress, stateColour);
        // While connecting: how long the server keeps this address out, or
        // else how often the client has asked.
        const bool keptOut = frame.m_keptOutSeconds > 0;
        // The kept-out time takes precedence over the attempt count.
        if (frame.m_stateProgress < 1.0f && (keptOut || frame.m_attempts > 0)) {
            char text[512];
            snprintf(text, sizeof(text), "%s", LOOKUP_PHRASE(keptOut ? "dialog_state_kept_out" : "dialog_state_attempts"));
            g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, keptOut ? 'S' : 'A',
                                               keptOut ? frame.m_keptOutSeconds : frame.m_attempts, text);
            g_renderer->TextCentreSimple(centre, y + h - 60.0f, WHITE, 14.0f, text);
        }
    }

    if (frame.m_connected) {
        line += 40.0f;
        const float receiveLeft = 1.0f - frame.m_receiveProgress;
        DrawPhrase(centre, line, ProgressColour(receiveLeft), 20.0f,
                   frame.m_unreceived > 5 ? "dialog_state_receiving" : "dialog_state_received");
        line += 20.0f;
        DrawBar(x, line, w, frame.m_receiveProgress, ProgressColour(receiveLeft));

        if (frame.m_synchronising) {
            line += 40.0f;
            const float synchroniseLeft = 1.0f - frame.m_synchroniseProgress;
            DrawPhrase(centre, line, ProgressColour(synchroniseLeft), 20.0f,
                       frame.m_unprocessed > 5 ? "dialog_state_synchronising" : "dialog_state_synchronised");
            line += 20.0f;
            DrawBar(x, line, w, frame.m_synchroniseProgress, ProgressColour(synchroniseLeft));
        }

        // This shares its spot with the connecting text. The two never show together: this one
        // needs a connection, and that one a state progress below 1.
        if (frame.m_hasEstimate) {
            char seconds[16];
            // Two-digit seconds, so 5 reads "05".
            snprintf(seconds, sizeof(seconds), "%02d", frame.m_estimateSeconds);
            char text[512];
            snprintf(text, sizeof(text), "%s", LOOKUP_PHRASE("dialog_state_time_remaining"));
            g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, 'M', frame.m_estimateMinutes, text);
            g_languageTable->ReplaceFlagString(__FILE__, __LINE__, 'S', seconds, text);
            g_renderer->TextCentreSimple(centre, y + h - 60.0f, WHITE, 14.0f, text);
        }
    }

    g_renderer->SetFont();
}

void AbortButton::MouseUp()
{
    // Removes the lobby, if it is open, and this window, then shuts the game down.
    if (WyvGetWindow("LOBBY")) WyvRemoveWindow("LOBBY");
    WyvRemoveWindow(m_parent->m_name);
    g_app->ShutdownCurrentGame();
}

ConnectingWindow *OpenConnectingWindow(bool openLobby)
{
    if (WyvWindow *open = WyvGetWindow(CONNECTING_WINDOW_NAME)) {
        // One window serves every caller: a request for the lobby is kept,
        // and a caller without one does not take it back.
        ConnectingWindow *window = static_cast<ConnectingWindow *>(open);
        if (openLobby) window->m_openLobby = true;
        return window;
    }
    ConnectingWindow *window = new ConnectingWindow();
    window->m_openLobby = openLobby;
    WyvRegisterWindow(window);
    return window;
}

// Unlike OpenConnectingWindow, this registers nothing and leaves m_openLobby false.
WyvWindow *NewConnectingWindow()
{
    return new ConnectingWindow();
}
