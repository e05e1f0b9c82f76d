/*
 * Shows one server's metaserver record in a small window: the constructor fixes the address and
 * title, Create lays out a framed box with Connect and Close buttons, Update refreshes an owned
 * copy of the record on a timer, and Render draws that copy. Update swaps m_details for each fresh
 * copy from MetaServer_GetServerProperties unless the fresh copy lacks the "pn" scores that the
 * held one has. It then asks the metaserver for full details again, so the scores can arrive on a
 * later refresh. Render reads only m_details, and blinks a retrieving message in place of the
 * score list while it has no "pn". Connect fetches its own copy rather than using m_details.
 */
#include "interface/server_details.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "misc/language_table.h"
#include "app/game.h"
#include "app/game_option.h"
#include "interface/components/interface_clock.h"
#include "interface/components/inverted_box.h"
#include "interface/join_server.h"
#include "metaserver/metaserver.h"
#include "render/renderer.h"
#include "world/world.h"
#include "wyvarn/wyvarn.h"
#include "zorbin/directory.h"

namespace {

// Room left for the suffix that makes a second window's name unique.
const size_t DETAILS_TITLE_LENGTH = 240;

// The window's title and name, from an address a server reported: cut
// before it reaches the window library.
const char *DetailsTitle(const char *ip, int port)
{
    // Static, so the returned pointer outlives the call, but each call overwrites the text that
    // the previous call returned.
    static char title[DETAILS_TITLE_LENGTH + 1];
    char cutIp[DETAILS_TITLE_LENGTH + 1];
    // A null address becomes empty text, and a long one is cut to the same bound as the title.
    snprintf(cutIp, sizeof(cutIp), "%s", ip ? ip : "");
    char portText[16];
    snprintf(portText, sizeof(portText), "%d", port);
    PhraseWithFlag("dialog_server_details", 'I', cutIp, title, sizeof(title));
    ReplaceStringFlag('P', portText, title, sizeof(title));
    // Upper-cases byte by byte; the unsigned char cast keeps toupper defined for bytes above 127.
    for (char *c = title; *c; ++c) *c = (char)toupper((unsigned char)*c);
    return title;
}

const char *ModeName(const char *option, int index)
{
    // Without a running game there is no option list to look the index up in, so the translated
    // "unknown" phrase is shown.
    if (!g_app || !g_app->m_game) return BrowserPhrase("unknown");
    GameOption *gameOption = g_app->m_game->GetOption(option);
    // The index comes from a record byte, so it is checked against the option's value count; for
    // example, 7 on an option with five values shows "unknown".
    if (!gameOption || index < 0 || index >= gameOption->m_subOptions.Size()) return BrowserPhrase("unknown");
    return Game::TranslateOption(gameOption->m_subOptions.GetData(index));
}

}  // namespace

ServerDetailsWindow::ServerDetailsWindow(const char *ip, int port)
    : InterfaceWindow(DetailsTitle(ip, port)),
      m_port(port),
      m_nextUpdateTime(0.0),
      m_numUpdates(0),
      m_details(nullptr)
{
    // Copied and cut to m_ip's size; Update and Connect look the server up by this copy and
    // m_port.
    snprintf(m_ip, sizeof(m_ip), "%s", ip ? ip : "");
    SetTitle(DetailsTitle(ip, port), false);
    SetSize(290, 360);
}

ServerDetailsWindow::~ServerDetailsWindow()
{
    delete m_details;
}

void ServerDetailsWindow::Create()
{
    InterfaceWindow::Create();
    InvertedBox *box = new InvertedBox();
    // With the 290x360 size from the constructor, the box spans 10,30 to 280,295, which leaves
    // room for the Connect row at 305 and the Close row at 330.
    box->SetProperties("invert", 10, 30, m_w - 20, m_h - 95, " ", " ", false, false);
    RegisterButton(box);
    ConnectToDetailsButton *connect = new ConnectToDetailsButton();
    connect->SetProperties("Connect", 40, m_h - 55, m_w - 80, 20, "dialog_connect", " ", true, false);
    RegisterButton(connect);
    CloseButton *close = new CloseButton();
    close->SetProperties("Close", 40, m_h - 30, m_w - 80, 20, "dialog_close", " ", true, false);
    RegisterButton(close);
}

void ServerDetailsWindow::Update()
{
    const double now = InterfaceTime();
    // The negated comparison also makes a NaN time wait; the first call runs once the clock passes
    // zero.
    if (!(now > m_nextUpdateTime)) return;
    // Five one-second waits, then ten seconds. An accepted copy also adds 10 below, so the first
    // refresh takes the count from 0 to 1 to 11, and every later wait is ten seconds.
    m_nextUpdateTime = now + (m_numUpdates < 5 ? 1.0 : 10.0);
    ++m_numUpdates;

    Directory *copy = MetaServer_GetServerProperties(m_ip, m_port);
    // The server is no longer listed, so the window asks to be removed and touches nothing more.
    if (!copy) {
        WyvRemoveWindow(m_name);
        return;
    }
    // Scores already received are not replaced by a plain list entry.
    if (m_details && m_details->GetDirectory("pn") && !copy->GetDirectory("pn")) {
        delete copy;
    } else {
        delete m_details;
        m_details = copy;
        m_numUpdates += 10;
    }
    // Asked after every refresh, whether or not the copy was kept, so that a later copy can bring
    // the "pn" scores.
    MetaServer_RequestServerDetails(m_ip, m_port);
}

void ServerDetailsWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);
    // Only the frame is drawn until the first copy arrives.
    if (!m_details || !g_renderer) return;
    const Directory *record = m_details;
    const Colour label(200, 200, 255, 200);
    const Colour value(255, 255, 255, 200);
    const float labelX = (float)(m_x + 20);
    const float valueX = (float)(m_x + 120);
    float y = (float)(m_y + 41);
    char text[SERVER_NAME_LENGTH + 1];

    auto line = [&](const char *phrase, const char *shown) {
        g_renderer->TextSimple(labelX, y, label, 12.0f, BrowserPhrase(phrase));
        g_renderer->TextSimple(valueX, y, value, 12.0f, shown);
        y += 16.0f;
    };

    // Each row goes through line(), which steps y down by 16 pixels; a missing text item shows as
    // empty.
    RecordString(record, "dg", text, sizeof(text));
    line("dialog_server_name", text);
    snprintf(text, sizeof(text), "%s : %d", m_ip, m_port);
    line("dialog_server_identity_address", text);
    char gameName[SERVER_TEXT_LENGTH + 1];
    char version[SERVER_TEXT_LENGTH + 1];
    RecordString(record, "dh", gameName, sizeof(gameName));
    RecordString(record, "di", version, sizeof(version));
    snprintf(text, sizeof(text), "%s %s", gameName, version);
    line("dialog_server_game_name", text);
    // The mode rows appear only when the record carries these chars; ModeName turns each index
    // into a translated option value.
    if (RecordHasChar(record, "dw")) line("dialog_server_game_mode", ModeName("GameMode", RecordChar(record, "dw", 0)));
    if (RecordHasChar(record, "dx")) line("dialog_server_score_mode", ModeName("ScoreMode", RecordChar(record, "dx", 0)));
    // Any value other than 1 or 2, including a missing item read as '?', shows as not yet started.
    const int state = RecordChar(record, "dv", '?');
    const char *stateText = state == 1   ? "dialog_server_started"
                            : state == 2 ? "dialog_server_ended"
                                         : "dialog_server_not_yet_started";
    snprintf(text, sizeof(text), "%d/%d  %s", RecordChar(record, "dj", '?'), RecordChar(record, "dl", '?'),
             BrowserPhrase(stateText));
    line("dialog_server_browser_teams", text);
    snprintf(text, sizeof(text), "%d/%d", RecordChar(record, "dm", '?'), RecordChar(record, "dn", '?'));
    line("dialog_spectators", text);
    if (RecordHasInt(record, "dy")) {
        int seconds = RecordInt(record, "dy", 0);
        if (seconds < 0) seconds = 0;
        // Negative times show as zero, and times wrap at a day: 90061 seconds becomes 3661, shown
        // as 01:01.01.
        seconds %= 86400;
        snprintf(text, sizeof(text), "%.2d:%.2d.%.2d", seconds / 3600, (seconds / 60) % 60, seconds % 60);
        line("dialog_server_game_time", text);
    }
    // A 12-pixel gap separates the details from the scores.
    y += 12.0f;

    const Directory *players = record->GetDirectory("pn");
    if (players) {
        g_renderer->TextSimple(labelX, y, label, 12.0f, BrowserPhrase("dialog_server_scores"));
        y += 16.0f;
        // Indices that ValidIndex rejects are skipped.
        for (int i = 0; i < players->m_subDirectories.Size(); ++i) {
            if (!players->m_subDirectories.ValidIndex(i)) continue;
            const Directory *player = players->m_subDirectories[i];
            char name[SERVER_TEXT_LENGTH + 1];
            RecordString(player, "pn", name, sizeof(name));
            // A missing "pa" passes -1 to GetAllianceColour.
            const Colour colour = World::GetAllianceColour(RecordInt(player, "pa", -1));
            g_renderer->TextSimple((float)(m_x + 30), y, colour, 12.0f, name);
            snprintf(text, sizeof(text), "%d", RecordInt(player, "ps", 0));
            g_renderer->TextSimple((float)(m_x + m_w - 40), y, colour, 12.0f, text);
            y += 16.0f;
        }
    } else {
        const double now = InterfaceTime();
        // The fractional second picks the alpha, so the text switches between 100 and 200 every
        // half second.
        const bool firstHalf = now - std::floor(now) < 0.5;
        const Colour blink(200, 200, 255, firstHalf ? 100 : 200);
        g_renderer->TextSimple(labelX, y, blink, 12.0f, BrowserPhrase("dialog_retrieving_scores"));
    }
}

void ConnectToDetailsButton::MouseUp()
{
    // Acts only inside a ServerDetailsWindow; elsewhere the click does nothing.
    ServerDetailsWindow *window = dynamic_cast<ServerDetailsWindow *>(m_parent);
    if (!window) return;
    // A fresh copy is fetched rather than using m_details, so a server dropped from the list since
    // the last refresh is not joined.
    Directory *record = MetaServer_GetServerProperties(window->m_ip, window->m_port);
    if (!record) return;
    JoinServer(record, nullptr);
    // The copy is owned here and deleted once JoinServer returns.
    delete record;
}
