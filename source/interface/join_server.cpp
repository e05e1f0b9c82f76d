/*
 * Joins a game server described by a directory record, refusing with a message dialog when the
 * client has no port, the versions differ, a required mod is missing, or the address is this
 * machine's own hosted server. A record that names a password, joined without one, opens the
 * password window instead; its Apply button and the manual address window's Connect button each
 * build a fresh record and pass it back to JoinServer. A successful join shuts down the current
 * game, wipes the old password, starts the world and opens the connecting window.
 */
#include "interface/join_server.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "app/app.h"
#include "misc/language_table.h"
#include "app/game_history.h"
#include "app/mod_system.h"
#include "interface/components/input_field.h"
#include "interface/components/interface_clock.h"
#include "interface/components/message_dialog.h"
#include "interface/connecting_window.h"
#include "interface/help_address.h"
#include "interface/lobby_window.h"
#include "misc/debug_utils.h"
#include "netlib/net_lib.h"
#include "network/client_to_server.h"
#include "network/server.h"
#include "render/renderer.h"
#include "wyvarn/wyvarn.h"
#include "zorbin/directory.h"

namespace {

// The local address and when it was read, so IsOwnServer asks the network library at most about
// once a second.
char s_localHostIp[256];
double s_localHostIpTime = -1.0;

void OpenRefusal(const char *name, const char *text, const char *titlePhrase)
{
    MessageDialog *dialog = new MessageDialog(name, text, false, titlePhrase, true);
    WyvRegisterWindow(dialog);
}

void WipeBuffer(char *buffer, size_t size)
{
    // Writing through a volatile pointer keeps each store from being dropped as dead just before
    // the buffer is freed or reused.
    volatile char *bytes = buffer;
    for (size_t i = 0; i < size; ++i) bytes[i] = '\0';
}

// The mod list of a MOD path, one pair a line; true when a pair is missing.
bool ListMods(const char *path, char *out, size_t size)
{
    out[0] = '\0';
    bool missing = false;
    ModPathPieces pieces(path);
    size_t used = 0;
    // Pieces alternate name and version; a trailing name without a version is counted as not
    // installed.
    for (int i = 0; i < pieces.Size(); i += 2) {
        const char *name = pieces.Get(i);
        const bool hasVersion = i + 1 < pieces.Size();
        const char *version = hasVersion ? pieces.Get(i + 1) : "";
        const bool installed = hasVersion && g_modSystem && g_modSystem->IsInstalled(name, version);
        if (!installed) missing = true;
        // Once the buffer is full, the loop keeps going only to learn whether any pair is missing;
        // the text is simply cut there.
        if (used + 1 >= size) continue;
        const int written = snprintf(out + used, size - used, "%s %s%s%s\n", name, version, installed ? "" : "    ",
                                     installed ? "" : BrowserPhrase("dialog_mod_not_installed"));
        // snprintf returns the full length it wanted even when it cut the text, so used is clamped
        // to stay on the terminator.
        if (written > 0) used += std::min((size_t)written, size - used - 1);
    }
    return missing;
}

}  // namespace

void ResetOwnServerCache()
{
    s_localHostIp[0] = '\0';
    s_localHostIpTime = -1.0;
}

bool IsOwnServer(const char *ip, int port)
{
    if (!ip || !g_app) return false;
    Server *server = g_app->GetServer();
    if (!server) return false;

    char publicIp[256];
    int publicPort = 0;
    // The public address of the hosted server is checked first; the local address comparison below
    // needs the cached lookup.
    if (HostedServerPublicAddress(publicIp, sizeof(publicIp), &publicPort) && strcmp(publicIp, ip) == 0 &&
        publicPort == port) {
        return true;
    }

    const double now = InterfaceTime();
    // A clock that ran backwards also forces a fresh lookup.
    if (s_localHostIpTime < 0.0 || now - s_localHostIpTime > 1.0 || now < s_localHostIpTime) {
        GetLocalHostIP(s_localHostIp, sizeof(s_localHostIp));
        s_localHostIpTime = now;
    }
    return strcmp(s_localHostIp, ip) == 0 && server->GetLocalPort() == port;
}

bool JoinServer(const Directory *record, const char *password)
{
    if (!g_app || !record) return false;
    ClientToServer *client = g_app->m_clientToServer;

    if (!client || client->GetLocalPort() == -1) {
        char text[SERVER_MESSAGE_LENGTH + 1];
        snprintf(text, sizeof(text), "%s%s", BrowserPhrase("dialog_client_failedconnect"),
                 BrowserPhrase("website_support_linux"));
        OpenRefusal("NETWORK ERROR", text, "dialog_client_failedtitle");
        return false;
    }

    char ip[SERVER_TEXT_LENGTH + 1];
    RecordString(record, "da", ip, sizeof(ip));
    int port = RecordInt(record, "db", -1);
    // For a server on the same network the record's alternative address and port replace the
    // public ones, but only when both are present.
    if (RecordOnOwnNetwork(record) && RecordHasString(record, "de") && RecordHasInt(record, "df")) {
        RecordString(record, "de", ip, sizeof(ip));
        port = RecordInt(record, "df", port);
    }

    if (RecordIncompatible(record)) {
        char serverVersion[SERVER_TEXT_LENGTH + 1];
        RecordString(record, "di", serverVersion, sizeof(serverVersion), "unknown");
        char text[SERVER_MESSAGE_LENGTH + 1];
        PhraseWithFlag("dialog_server_version_mismatch", 'V', JOIN_CLIENT_VERSION, text, sizeof(text));
        ReplaceStringFlag('T', serverVersion, text, sizeof(text));
        OpenRefusal(CANNOT_JOIN_WINDOW_NAME, text, "dialog_cannot_join_server");
        return false;
    }

    if (RecordHasString(record, "eb")) {
        char path[SERVER_MOD_PATH_LENGTH + 1];
        RecordString(record, "eb", path, sizeof(path));
        char list[SERVER_MESSAGE_LENGTH + 1];
        if (ListMods(path, list, sizeof(list))) {
            char where[512];
            HelpAddressText(BrowserPhrase("website_mods"), where, sizeof(where));
            char text[1024];
            snprintf(text, sizeof(text), "%s%s", BrowserPhrase("dialog_no_join_mods_not_installed"), where);
            ReplaceStringFlag('R', list, text, sizeof(text));
            OpenRefusal(CANNOT_JOIN_WINDOW_NAME, text, "dialog_cannot_join_server");
            return false;
        }
    }

    if (IsOwnServer(ip, port)) {
        OpenRefusal(CANNOT_JOIN_WINDOW_NAME, BrowserPhrase("dialog_no_join_own_game"), "dialog_cannot_join_server");
        return false;
    }

    char name[SERVER_TEXT_LENGTH + 1];
    RecordString(record, "dg", name, sizeof(name), "unknown");

    // Only a call without a password stops here, and that counts as handled; the window's Apply
    // calls back in with the typed password.
    if (!password && RecordHasString(record, "dt")) {
        ServerPasswordWindow *window = new ServerPasswordWindow();
        snprintf(window->m_ip, sizeof(window->m_ip), "%s", ip);
        window->m_port = port;
        snprintf(window->m_serverName, sizeof(window->m_serverName), "%s", name);
        WyvRegisterWindow(window);
        return true;
    }

    // The running game and the lobby are closed before joining, so a failed join below leaves no
    // game open.
    g_app->ShutdownCurrentGame();
    if (WyvGetWindow(LOBBY_WINDOW_NAME)) WyvRemoveWindow(LOBBY_WINDOW_NAME);

    // A secret meant for one server is never offered to the next one.
    WipeBuffer(client->m_password, sizeof(client->m_password));
    if (password) snprintf(client->m_password, sizeof(client->m_password), "%s", password);

    // Browser and address windows are removed only after ClientJoin succeeds, so a refused join
    // leaves them up.
    if (!client->ClientJoin(ip, port)) {
        // An address that names no host: said at once, and the browser or
        // the address window stays open to correct it.
        WipeBuffer(client->m_password, sizeof(client->m_password));
        char portText[16];
        snprintf(portText, sizeof(portText), "%d", port);
        char text[SERVER_MESSAGE_LENGTH + 1];
        PhraseWithFlag("dialog_server_address_not_found", 'A', ip, text, sizeof(text));
        ReplaceStringFlag('P', portText, text, sizeof(text));
        OpenRefusal(CANNOT_JOIN_WINDOW_NAME, text, "dialog_cannot_join_server");
        return false;
    }
    if (WyvGetWindow("Server Browser")) WyvRemoveWindow("Server Browser");
    if (WyvGetWindow(ENTER_IP_WINDOW_NAME)) WyvRemoveWindow(ENTER_IP_WINDOW_NAME);
    g_app->InitWorld();
    // Recorded only after the join was accepted.
    GameHistory::AddServer(ip, port, name);
    OpenConnectingWindow(true);
    return true;
}

// --- the password window ----------------------------------------------------------

ServerPasswordWindow::ServerPasswordWindow()
    : InterfaceWindow(SERVER_PASSWORD_WINDOW_NAME, "dialog_server_password", true),
      m_port(-1)
{
    m_password[0] = '\0';
    m_ip[0] = '\0';
    // Shown as the server name when the record held none.
    snprintf(m_serverName, sizeof(m_serverName), "%s", "unknown");
    SetSize(300, 120);
    CentreOnScreen();
}

ServerPasswordWindow::~ServerPasswordWindow()
{
    // The typed password is cleared before the window's memory is released.
    WipeBuffer(m_password, sizeof(m_password));
}

void ServerPasswordWindow::Create()
{
    // No title-bar close button: Cancel is the way out.
    CreateValueControl("Password", 20, 50, m_w - 40, 20, INPUT_FIELD_TYPE_STRING, m_password, 0.0f, 0.0f,
                       (float)SERVER_PASSWORD_LENGTH, nullptr, " ", false, false);
    // The entry is masked once created, and Refresh redraws it with the mask.
    if (InputField *field = dynamic_cast<InputField *>(GetButton("Password"))) {
        field->SetMasked(true);
        field->Refresh();
    }

    ApplyServerPasswordButton *apply = new ApplyServerPasswordButton();
    apply->SetProperties("Apply", 10, m_h - 25, 100, 19, "dialog_apply", " ", true, false);
    RegisterButton(apply);
    CloseButton *cancel = new CloseButton();
    cancel->SetProperties("Cancel", m_w - 110, m_h - 25, 100, 19, "dialog_cancel", " ", true, false);
    RegisterButton(cancel);

    // Focus and text editing start at once, so typing goes straight into the password field.
    WyvSetCurrentFocus(m_name);
    BeginTextEdit("Password");
}

void ServerPasswordWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);
    if (!g_renderer) return;
    g_renderer->TextCentreSimple((float)(m_x + m_w / 2), (float)(m_y + 30), Colour(255, 255, 255, 255), 15.0f,
                                 BrowserPhrase("dialog_enterpassword"));
}

void ApplyServerPasswordButton::MouseUp()
{
    // Found by name rather than through m_parent.
    ServerPasswordWindow *window = dynamic_cast<ServerPasswordWindow *>(WyvGetWindow(SERVER_PASSWORD_WINDOW_NAME));
    if (!window) return;
    Directory record;
    // The record carries only address, port and name, so JoinServer goes straight to joining with
    // the given password.
    record.CreateData("da", window->m_ip);
    record.CreateData("db", window->m_port);
    record.CreateData("dg", window->m_serverName);
    JoinServer(&record, window->m_password);
    // Removed whether or not the join succeeded; a refusal has already opened its own dialog.
    WyvRemoveWindow(SERVER_PASSWORD_WINDOW_NAME);
}

// --- the address window -----------------------------------------------------------

EnterIPManuallyWindow::EnterIPManuallyWindow()
    : InterfaceWindow(ENTER_IP_WINDOW_NAME, "dialog_enter_ip_manually", true),
      m_port(MANUAL_DEFAULT_PORT)
{
    // The address field starts holding the prompt phrase itself, which the user types over.
    snprintf(m_ip, sizeof(m_ip), "%s", BrowserPhrase("dialog_enter_ip"));
    SetSize(300, 200);
}

void EnterIPManuallyWindow::Create()
{
    InterfaceWindow::Create();
    InputField *ip = new InputField();
    ip->SetProperties("IP", 100, 40, m_w - 120, 20, " ", " ", false, false);
    ip->m_maxValue = (float)MANUAL_IP_LENGTH;
    ip->RegisterString(m_ip);
    RegisterButton(ip);
    InputField *port = new InputField();
    port->SetProperties("port", 100, 70, m_w - 120, 20, " ", " ", false, false);
    port->m_minValue = 0.0f;
    // The port field accepts only 0 to 65535.
    port->m_maxValue = 65535.0f;
    port->RegisterInt(&m_port);
    RegisterButton(port);
    ConnectToManualIPButton *connect = new ConnectToManualIPButton();
    connect->SetProperties("Connect", m_w / 2 - 50, m_h - 30, 100, 20, "dialog_connect", " ", true, false);
    RegisterButton(connect);
}

void EnterIPManuallyWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);
    if (!g_renderer) return;
    const Colour white(255, 255, 255, 255);
    g_renderer->TextSimple((float)(m_x + 15), (float)(m_y + 45), white, 13.0f, BrowserPhrase("dialog_server_ip"));
    g_renderer->TextSimple((float)(m_x + 15), (float)(m_y + 75), white, 13.0f, BrowserPhrase("dialog_server_port"));
}

void ConnectToManualIPButton::MouseUp()
{
    EnterIPManuallyWindow *window = dynamic_cast<EnterIPManuallyWindow *>(m_parent);
    if (!window) return;
    Directory record;
    record.CreateData("da", window->m_ip);
    // Both address pairs are filled with the same values, so the typed address is used whether or
    // not JoinServer takes the record as on the same network.
    record.CreateData("de", window->m_ip);
    record.CreateData("db", window->m_port);
    record.CreateData("df", window->m_port);
    // A successful join removes this window and this button with it.
    JoinServer(&record, nullptr);
}
