/*
 * Builds the authors' Tools window, whose buttons open the network statistics, profiler, style
 * editor, sound editor and sound stats windows; OpenOnce keeps one window of each kind, but the
 * style editor button always opens a new one. The network window redraws every frame from the live
 * Server and ClientToServer, with one row per slot (the MaxTeams plus MaxSpectators options),
 * coloured by NetworkClientStatusOf. Profile windows share s_numProfileWindows, so the profiler
 * runs while at least one is open. Each frame their Render walks the profiler's node tree through
 * RenderElementProfile, which moves m_renderY down one row at a time; the window and its box are
 * then resized to fit, and a click on a row expands or collapses that node.
 */
#include "interface/tools_window.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "app/app.h"
#include "app/game.h"
#include "interface/components/inverted_box.h"
#include "interface/sound_editor_window.h"
#include "interface/sound_stats_window.h"
#include "interface/style_editor_window.h"
#include "jorrel/input_manager.h"
#include "misc/debug_utils.h"
#include "misc/hi_res_time.h"
#include "misc/language_table.h"
#include "misc/profiler.h"
#include "network/client_to_server.h"
#include "network/server.h"
#include "network/server_to_client.h"
#include "render/renderer.h"
#include "world/spectator.h"
#include "world/team.h"
#include "world/world.h"
#include "wyvarn/wyvarn.h"

// The number of live ProfileWindow objects; the constructor and destructor use it to start the
// profiler with the first window and stop it with the last.
int ProfileWindow::s_numProfileWindows = 0;

namespace {

const char *Phrase(const char *id)
{
    // Without a language table the id itself is drawn, so windows still show something before the
    // table exists.
    return g_languageTable ? g_languageTable->LookupPhrase(__FILE__, __LINE__, id) : id;
}

// A phrase with one flag replaced by a number.
void PhraseNumber(char *out, size_t size, const char *id, char flag, int number)
{
    // The phrase is copied into out first because the flag replacement then works in place on that
    // buffer; without a table the untranslated text stays.
    snprintf(out, size, "%s", Phrase(id));
    if (g_languageTable) g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, flag, number, out, size);
}

void PhraseString(char *out, size_t size, const char *id, char flag, const char *text)
{
    snprintf(out, size, "%s", Phrase(id));
    if (g_languageTable) g_languageTable->ReplaceFlagString(__FILE__, __LINE__, flag, text, out, size);
}

void PhraseRate(char *out, size_t size, const char *id, char flag, float value)
{
    char number[32];
    // One decimal place: a value of 12.34 is shown as "12.3". Callers pass byte rates divided by
    // 1024.
    snprintf(number, sizeof(number), "%2.1f", value);
    PhraseString(out, size, id, flag, number);
}

void AddToolButton(DebugWindow *window, InterfaceButton *button, const char *name, const char *caption, int y)
{
    // A button inset 10 px from each side and 19 px tall at height y; the Tools window's callers
    // space rows 25 px apart.
    button->SetProperties(name, 10, y, window->m_w - 20, 19, caption, " ", true, false);
    window->RegisterButton(button);
}

// One window of a kind: a second press brings it to the front. The kind
// decides, not the name: the network options window is also "Network", and
// a window opened beside a namesake carries a numbered name.
template <typename W>
void OpenOnce(WyvWindow *parent)
{
    LList<WyvWindow *> *windows = WyvGetWindows();
    // dynamic_cast also matches subclasses of W, so any window derived from the kind counts as
    // already open.
    for (int i = 0; i < windows->Size(); ++i) {
        WyvWindow *window = windows->GetData(i);
        if (dynamic_cast<W *>(window)) {
            WyvBringWindowToFront(window->m_name);
            return;
        }
    }
    // No window of the kind exists yet, so a new one is registered under the given parent.
    WyvRegisterWindow(new W(), parent);
}

const Colour WHITE(255, 255, 255, 255);

}  // namespace

// --- the tools window ----------------------------------------------------------------

DebugWindow::DebugWindow()
    : InterfaceWindow(TOOLS_WINDOW_NAME, "dialog_tools", true)
{
    // Sized before centring, so the centring uses the final size.
    SetSize(200, 250);
    CentreOnScreen();
}

void DebugWindow::Create()
{
    // Five tool rows at y = 30, 55, 80, 105 and 130, with Close fixed 30 px above the bottom edge.
    AddToolButton(this, new NetworkButton(), "Network Data", "dialog_network_title", 30);
    AddToolButton(this, new ProfileButton(), "Profiler", "dialog_profile_title", 55);
    AddToolButton(this, new StyleEditorButton(), "Style Editor", "dialog_style_editor", 80);
    AddToolButton(this, new SoundEditorButton(), "Sound Editor", "dialog_sound_editor", 105);
    AddToolButton(this, new SoundStatsButton(), "Sound Stats", "dialog_sound_stats", 130);
    CloseButton *close = new CloseButton();
    close->SetProperties("Close", 10, m_h - 30, m_w - 20, 19, "dialog_close", " ", true, false);
    RegisterButton(close);
    InterfaceWindow::Create();
}

void NetworkButton::MouseUp() { OpenOnce<NetworkWindow>(m_parent); }
void ProfileButton::MouseUp() { OpenOnce<ProfileWindow>(m_parent); }
// Unlike its neighbours, this button skips OpenOnce, so each press adds another style editor
// window.
void StyleEditorButton::MouseUp() { WyvRegisterWindow(new StyleEditorWindow(), m_parent); }

void SoundEditorButton::MouseUp()
{
    OpenOnce<SoundEditorWindow>(m_parent);
}

void SoundStatsButton::MouseUp()
{
    OpenOnce<SoundStatsWindow>(m_parent);
}

// --- the network window --------------------------------------------------------------

NetworkClientStatus NetworkClientStatusOf(double silentSeconds, bool upToDate, int serverSeqId, int lastAckedSeqId)
{
    NetworkClientStatus status;
    // Silence over two seconds outranks everything else: 3.7 s of silence shows the
    // lost-connection phrase with 3 (truncated) in red.
    if (silentSeconds > 2.0) {
        status.m_phrase = "dialog_network_lost_con";
        status.m_flag = 'S';
        status.m_value = (int)silentSeconds;
        status.m_colour = Colour(255, 0, 0, 255);
    } else if (upToDate) {
        // A client ahead of the server gives a negative count; v is then clamped to 0, which draws
        // green.
        const int behind = serverSeqId - lastAckedSeqId;
        status.m_phrase = "dialog_network_ping";
        status.m_flag = 'P';
        status.m_value = behind * 100;
        // Green shifts to red at 20 per update behind: server 500 and acked 497 give behind 3,
        // value 300 and colour (60, 195, 0); 13 behind gives 260, clamped to 255, which is pure
        // red.
        int v = behind * 20;
        if (v >= 256) v = 255;
        if (v < 0) v = 0;
        status.m_colour = Colour(v, 255 - v, 0, 255);
    } else {
        status.m_phrase = "dialog_network_synching";
        status.m_flag = 'P';
        // Before the first update the server's id is 0: nothing to share yet.
        status.m_value = serverSeqId > 0 ? (int)((double)lastAckedSeqId / (double)serverSeqId * 100.0) : 0;
        // While catching up, the value is the share acked so far: 250 of 1000 gives 25.
        status.m_colour = Colour(200, 200, 30, 255);
    }
    return status;
}

namespace {

int NetworkSlotCount()
{
    Game *game = g_app ? g_app->GetGame() : nullptr;
    if (!game) return 0;
    // A negative sum, such as from unset options, is clamped to 0, so no rows are drawn.
    const int n = game->GetOptionValue("MaxTeams") + game->GetOptionValue("MaxSpectators");
    return n > 0 ? n : 0;
}

const char *ClientName(const ServerToClient *client)
{
    World *world = g_app ? g_app->GetWorld() : nullptr;
    if (!world) return nullptr;
    // The spectator flag picks which list is searched; a match is by client id, and null (no
    // world, or no match) means the row gets no name.
    if (client->m_spectator) {
        for (int i = 0; i < world->m_spectators.Size(); ++i) {
            Spectator *spectator = world->m_spectators.GetData(i);
            if (spectator && spectator->m_clientId == client->m_clientId) return spectator->m_name;
        }
        return nullptr;
    }
    for (int i = 0; i < world->m_teams.Size(); ++i) {
        Team *team = world->m_teams.GetData(i);
        if (team && team->m_clientId == client->m_clientId) return team->m_name;
    }
    return nullptr;
}

void RenderServerBlock(Server *server, int x, int y, int w)
{
    char text[256];
    const int serverSeqId = server->m_sequenceId;
    PhraseNumber(text, sizeof(text), "dialog_network_server_seqid", 'S', serverSeqId);
    g_renderer->TextSimple((float)(x + 10), (float)(y + 30), WHITE, 12.0f, text);
    // The rate counters are read atomically with relaxed order: each is a current value, but the
    // two rates are not read as a consistent pair.
    PhraseRate(text, sizeof(text), "dialog_network_server_send", 'R', server->m_sendRate.load(std::memory_order_relaxed) / 1024.0f);
    g_renderer->TextSimple((float)(x + 10), (float)(y + 45), WHITE, 12.0f, text);
    PhraseRate(text, sizeof(text), "dialog_network_server_receive", 'R', server->m_receiveRate.load(std::memory_order_relaxed) / 1024.0f);
    g_renderer->TextSimple((float)(x + 10), (float)(y + 60), WHITE, 12.0f, text);
    g_renderer->Line((float)(x + 10), (float)(y + 80), (float)(x + w - 10), (float)(y + 80), WHITE, 1.0f);

    struct Header
    {
        const char *phrase;
        int x;
    };
    // Column offsets from the window's left edge; the client rows below use the same x values, so
    // the text lines up under each heading.
    const Header headers[] = { { "dialog_network_id", 20 }, { "dialog_network_ip_port", 80 },
                               { "dialog_network_seqid", 220 }, { "dialog_network_name", 280 },
                               { "dialog_network_status", 430 } };
    for (const Header &header : headers) {
        g_renderer->TextSimple((float)(x + header.x), (float)(y + 90), WHITE, 14.0f, Phrase(header.phrase));
    }

    // Taken once per frame so the time since each client's last message is measured against the
    // same moment.
    const int n = NetworkSlotCount();
    const double now = HighResTime();
    const Colour rowColour(200, 200, 255, 200);
    for (int i = 0; i < n; ++i) {
        // Rows sit 20 px apart from y+120, inside the box that Create places at y 110 with height
        // 20n+15.
        const float rowY = (float)(y + 120 + 20 * i);
        // Slots past the end of the server's client list, or holding null, are drawn as empty
        // rows.
        ServerToClient *client = server->m_clients.ValidIndex(i) ? server->m_clients[i] : nullptr;
        if (!client) {
            g_renderer->TextSimple((float)(x + 20), rowY, Colour(255, 255, 255, 50), 12.0f, Phrase("dialog_network_empty"));
            continue;
        }
        g_renderer->Text((float)(x + 20), rowY, rowColour, 12.0f, "%d", client->m_clientId);
        g_renderer->Text((float)(x + 80), rowY, rowColour, 12.0f, "%s:%d", client->m_ip, client->m_port);
        g_renderer->Text((float)(x + 220), rowY, rowColour, 12.0f, "%d", client->m_lastAckedSequenceId);
        const char *name = ClientName(client);
        if (name) g_renderer->TextSimple((float)(x + 280), rowY, rowColour, 12.0f, name);
        if (client->m_spectator) {
            // The spectator marker is drawn at x+30, beside the id column.
            g_renderer->TextSimple((float)(x + 30), rowY, rowColour, 12.0f, Phrase("dialog_network_spec"));
        }
        const NetworkClientStatus status = NetworkClientStatusOf(now - client->m_lastMessageReceived, client->m_caughtUp,
                                                                 serverSeqId, client->m_lastAckedSequenceId);
        PhraseNumber(text, sizeof(text), status.m_phrase, status.m_flag, status.m_value);
        g_renderer->TextSimple((float)(x + 430), rowY, status.m_colour, 12.0f, text);
        // -1 means no sync error has been recorded for this client; any other id adds a red
        // out-of-sync note past the status column.
        if (client->m_syncErrorSequenceId != -1) {
            g_renderer->TextSimple((float)(x + 520), rowY, Colour(255, 0, 0, 255), 12.0f,
                                   Phrase("dialog_worldstatus_out_of_sync_2"));
        }
    }
}

}  // namespace

NetworkWindow::NetworkWindow()
    : InterfaceWindow("Network", "dialog_network_title", true)
{
    // Only the starting size: Create recomputes the height from the slot count when a server
    // exists.
    SetSize(600, 200);
}

void NetworkWindow::Create()
{
    InterfaceWindow::Create();
    // Without a server there are no client rows, so the window keeps its constructed size and no
    // box is added.
    if (!g_app || !g_app->GetServer()) return;
    const int n = NetworkSlotCount();
    // The height grows 20 px per slot: 8 slots give 345 px, with the box running 175 px down from
    // y 110.
    SetSize(m_w, 20 * n + 185);
    InvertedBox *box = new InvertedBox();
    box->SetProperties("invert", 10, 110, m_w - 20, 20 * n + 15, " ", " ", false, false);
    RegisterButton(box);
}

void NetworkWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);
    if (!g_renderer || !g_app) return;
    // The server block (when hosting) is drawn at the top left, the local client's figures at
    // x+250, and the client's queue strip along the bottom.
    const int x = m_x, y = m_y, w = m_w, h = m_h;
    Server *server = g_app->GetServer();
    ClientToServer *client = g_app->GetClientToServer();
    if (server) RenderServerBlock(server, x, y, w);

    char text[256];
    if (client && client->GetLastProcessedSeqId() >= 0) {
        const int lastProcessed = client->GetLastProcessedSeqId();
        // b is the strip's baseline, 25 px above the bottom; s is the cell pitch, so w = 600 gives
        // cells 48 px apart, each 38 px wide, starting 96 px in.
        const int b = y + h - 25;
        const int s = (w - 120) / 10;
        g_renderer->TextSimple((float)(x + 10), (float)(b - 25), WHITE, 13.0f, Phrase("dialog_network_sequence_msg_queue"));
        PhraseNumber(text, sizeof(text), "dialog_network_seqid_number", 'S', lastProcessed);
        g_renderer->TextSimple((float)(x + 10), (float)b, WHITE, 13.0f, text);
        // Ten cells for the ids just after the last processed one: with 40 processed, cells cover
        // 41 to 50, and each is green when that id is already queued.
        for (int k = 1; k <= 10; ++k) {
            const float cellX = (float)(x + 10 + 2 * s + (k - 1) * s);
            const float cellW = 0.8f * (float)s;
            g_renderer->RectFill(cellX, (float)(b - 5), cellW, 20.0f, Colour(20, 20, 50, 255));
            if (client->IsSequenceIdInQueue(lastProcessed + k)) {
                g_renderer->RectFill(cellX, (float)(b - 5), cellW, 20.0f, Colour(0, 255, 0, 255));
            }
            g_renderer->Rect(cellX, (float)(b - 5), cellW, 20.0f, Colour(255, 255, 255, 100), 1.0f);
        }
    }

    // Only a client without a local server shows its estimates; when hosting, the server block
    // uses this area.
    if (client && !server) {
        const int r = y + 15;
        PhraseNumber(text, sizeof(text), "dialog_network_svr_known_seqid", 'S', client->GetServerSequenceId());
        g_renderer->TextSimple((float)(x + 10), (float)(r + 15), WHITE, 12.0f, text);
        PhraseNumber(text, sizeof(text), "dialog_network_svr_estimated_seqid", 'S', client->GetEstimatedServerSeqId());
        g_renderer->TextSimple((float)(x + 10), (float)(r + 30), WHITE, 12.0f, text);
        PhraseRate(text, sizeof(text), "dialog_network_estimated_latency", 'L', client->GetEstimatedLatency());
        g_renderer->TextCentreSimple((float)(x + w / 2), (float)(r + 70), WHITE, 15.0f, text);
    }

    if (client) {
        PhraseNumber(text, sizeof(text), "dialog_network_client_seqid", 'S', client->GetLastValidSequenceId());
        g_renderer->TextSimple((float)(x + 250), (float)(y + 30), WHITE, 12.0f, text);
        PhraseRate(text, sizeof(text), "dialog_network_client_send", 'R', client->GetSendRate() / 1024.0f);
        g_renderer->TextSimple((float)(x + 250), (float)(y + 45), WHITE, 12.0f, text);
        PhraseRate(text, sizeof(text), "dialog_network_client_receive", 'R', client->GetReceiveRate() / 1024.0f);
        g_renderer->TextSimple((float)(x + 250), (float)(y + 60), WHITE, 12.0f, text);
    }
}

// --- the profile window --------------------------------------------------------------

ProfileWindow::ProfileWindow()
    : InterfaceWindow("Profile", "dialog_profile_title", true), m_renderY(0)
{
    SetSize(500, 500);
    // Only the first window starts the profiler; later ones just add to the count.
    if (s_numProfileWindows == 0) StartProfiler();
    ++s_numProfileWindows;
}

ProfileWindow::~ProfileWindow()
{
    --s_numProfileWindows;
    // The profiler stops only when the last profile window closes.
    if (s_numProfileWindows == 0) StopProfiler();
}

void ProfileWindow::Create()
{
    InterfaceWindow::Create();
    InvertedBox *box = new InvertedBox();
    // The box starts below the button row; Render resets its height every frame to fit the drawn
    // rows.
    box->SetProperties("Invert", 10, 50, m_w - 20, m_h - 60, " ", " ", false, false);
    RegisterButton(box);
    struct Row
    {
        const char *name;
        int x;
        const char *caption;
    };
    // Reset and Avg are placed from the right edge. The "Avg" button keeps its name while its
    // caption cycles, and RenderElementProfile looks it up by that name.
    const Row rows[] = { { "Toggle glFinish", 10, "dialog_profile_toggle_glfinish" },
                         { "Reset History", m_w - 280, "dialog_profile_reset_history" },
                         { "Avg", m_w - 140, "dialog_profile_avg" } };
    for (const Row &row : rows) {
        ProfilerButton *button = new ProfilerButton();
        button->SetProperties(row.name, row.x, 25, 130, 18, row.caption, " ", true, false);
        RegisterButton(button);
    }
    // Each new profile window turns glFinish on, even if an earlier one had switched it off.
    if (g_profiler) g_profiler->m_doGlFinish = true;
}

void ProfilerButton::MouseUp()
{
    if (!m_caption) return;
    if (strcasecmp(m_caption, "dialog_profile_toggle_glfinish") == 0) {
        if (g_profiler) g_profiler->m_doGlFinish = !g_profiler->m_doGlFinish;
    } else if (strcasecmp(m_caption, "dialog_profile_reset_history") == 0) {
        if (g_profiler) g_profiler->ResetHistory();
    } else if (strcasecmp(m_caption, "dialog_profile_avg") == 0) {
        SetCaption("dialog_profile_max", true);
    } else if (strcasecmp(m_caption, "dialog_profile_max") == 0) {
        SetCaption("dialog_profile_min", true);
    } else if (strcasecmp(m_caption, "dialog_profile_min") == 0) {
        SetCaption("dialog_profile_avg", true);
    }
}

void ProfileWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);
    if (!g_renderer) return;
    const bool glFinish = g_profiler && g_profiler->m_doGlFinish;
    g_renderer->TextSimple((float)(m_x + 160), (float)(m_y + 28), WHITE, 12.0f, Phrase(glFinish ? "dialog_yes" : "dialog_no"));

    // Rows start 42 px below the top, and each drawn row moves m_renderY down.
    m_renderY = m_y + 42;
    g_renderer->SetFont("zerothre", false, false, true, nullptr);
    if (g_profiler && g_profiler->m_rootElement) RenderElementProfile(g_profiler->m_rootElement, 0);
    // The fixed width goes with the font: the short form keeps the flags,
    // and everything drawn after this window would be monospace.
    g_renderer->SetFont(nullptr, false, false, false, nullptr);

    RenderFrameTimeGraph((float)(m_x + 10), (float)(m_y + m_h - 100), (float)(m_w - 20), 90.0f);

    // t is the height the rows took up. The window grows to t+150 so the frame graph in its bottom
    // 100 px stays under them, and the box grows to t+90 from its y of 50.
    const int t = m_renderY - m_y;
    SetSize(m_w, t + 150);
    WyvButton *box = GetButton("Invert");
    if (box) box->m_h = t + 90;
}

void ProfileWindow::RenderElementProfile(ProfileNode *node, int depth)
{
    // A null node or a leaf draws nothing, which also skips the 6 px gap after a level.
    if (!node || node->m_children.FirstInOrder() == -1) return;

    // The walk's place is kept in the table, and the rows below descend
    // into the children's own tables first.
    std::vector<ProfileNode *> children;
    for (short slot = node->m_children.FirstInOrder(); slot != -1; slot = node->m_children.NextInOrder()) {
        children.push_back(node->m_children[slot]);
    }

    WyvButton *avg = GetButton("Avg");
    const char *mode = avg && avg->m_caption ? avg->m_caption : "dialog_profile_avg";
    // 0 is the average, 1 the longest (max) and 2 the shortest (min); any caption not matched
    // falls to the shortest.
    const int statistic = strcasecmp(mode, "dialog_profile_avg") == 0 ? 0
                          : strcasecmp(mode, "dialog_profile_max") == 0 ? 1
                                                                        : 2;
    // The slowest child's time in ms, used only to set how bright each row is.
    const float scale = node->GetMaxChildTime() * 1000.0f;

    for (ProfileNode *child : children) {
        // Children never called, or not called in the last second, are skipped; this also keeps
        // total/calls from dividing by zero.
        if (child->m_historyCalls <= 0 || child->m_lastSecondCalls == 0) continue;
        const double average = child->m_historyTime * 1000.0 / (double)child->m_historyCalls;
        // Written as a negation so that a NaN average is skipped too.
        if (!(average > 0.0)) continue;
        const double total = child->m_lastSecondTime * 1000.0;
        const int calls = child->m_lastSecondCalls;
        const bool hasChildren = child->m_children.FirstInOrder() != -1;
        const char *marker = !hasChildren ? " " : child->m_isExpanded ? "-" : "+";
        const double value = statistic == 0 ? average : statistic == 1 ? child->m_longest * 1000.0 : child->m_shortest * 1000.0;

        char row[256];
        // The marker is right-aligned in depth+1 columns and the name padded to 24-depth, so the
        // colon stays in the same column at every depth. Then come the calls, ms per call, total
        // ms in the last second, and the chosen statistic.
        snprintf(row, sizeof(row), "%*s%-*s:%5d x%5.2f = %4.0f (%f)", depth + 1, marker, 24 - depth, child->m_name, calls,
                 total / calls, total, value);
        // Brightness runs from 105 to 255 with the child's share of the slowest time: a total of 5
        // ms against a scale of 10 ms gives 180.
        int grey = scale > 0.0f ? (int)(total / scale * 150.0 + 105.0) : 105;
        if (grey < 105) grey = 105;
        if (grey > 255) grey = 255;

        if (g_inputManager && g_inputManager->m_lmbClicked) {
            const int mx = g_inputManager->m_mouseX;
            const int my = g_inputManager->m_mouseY;
            // The hit test covers the band this row is about to take (m_renderY+12 to +24) before
            // m_renderY advances; a click flips the expansion during drawing, so it shows on this
            // frame.
            if (mx > m_x && mx < m_x + m_w && my > m_renderY + 12 && my < m_renderY + 24) {
                if (g_profiler && child == g_profiler->m_rootElement) {
                    FatalError("ProfileWindow::RenderElementProfile child==root");
                }
                child->m_isExpanded = !child->m_isExpanded;
            }
        }

        m_renderY += 12;
        g_renderer->TextSimple((float)(m_x + 10), (float)m_renderY, Colour(grey, grey, grey, 255), 12.0f, row);
        // Bars grow with the square root of the total: 1000 ms gives about 31.62, which spans the
        // full w-350 (150 px for a 500 px window); 250 ms gives half that.
        const float barW = (float)(int)(sqrt(total) * (double)(m_w - 350) / 31.622776);
        const float barX = (float)(m_x + 320);
        const Colour bar(150, 150, 250, grey);
        // A collapsed node gets a filled bar; an expanded one gets an outline open at the bottom,
        // above its children's rows.
        if (!child->m_isExpanded) {
            g_renderer->RectFill(barX, (float)m_renderY, barW, 11.0f, bar);
        } else {
            g_renderer->Line(barX, (float)m_renderY, barX + barW, (float)m_renderY, bar, 1.0f);
            g_renderer->Line(barX + barW, (float)m_renderY, barX + barW, (float)(m_renderY + 11), bar, 1.0f);
            g_renderer->Line(barX, (float)m_renderY, barX, (float)(m_renderY + 11), bar, 1.0f);
        }
        // Each level down indents by two columns through the marker width.
        if (child->m_isExpanded && hasChildren) RenderElementProfile(child, depth + 2);
    }
    // A 6 px gap closes every level that drew at least its loop.
    m_renderY += 6;
}

void RenderFrameTimeGraph(float x, float y, float width, float height)
{
    if (!g_profiler || !g_renderer) return;
    struct Reference
    {
        int fps;
        float at;
    };
    // Reference lines at the top, middle and three quarters of the height, labelled 5, 10 and 20
    // fps.
    const Reference references[] = { { 5, 0.0f }, { 10, 0.5f }, { 20, 0.75f } };
    for (const Reference &reference : references) {
        const float lineY = y + reference.at * height;
        g_renderer->Line(x, lineY, x + width, lineY, Colour(255, 255, 255, 100), 1.0f);
        char label[64];
        PhraseNumber(label, sizeof(label), "dialog_mapr_fps", 'F', reference.fps);
        g_renderer->TextSimple(x, lineY - 10.0f, WHITE, 10.0f, label);
    }

    LList<int> &frames = g_profiler->m_frameTimes;
    if (frames.Size() == 0) return;
    const float step = width / 200.0f;
    const Colour bar(255, 0, 0, 204);
    float lineX = x + width;
    // At most 200 frames, drawn leftwards from the right edge in list order. A frame value of 200
    // reaches the top, and 100 reaches the middle line labelled 10 fps.
    for (int i = 0; i < frames.Size() && i < 200; ++i) {
        const float f = (float)frames.GetData(i);
        g_renderer->Line(lineX, y + height, lineX, y + height - f / 200.0f * height, bar, 1.0f);
        lineX -= step;
    }
}
