/*
 * Builds the options menu and its graphics, interface and network windows. Each window keeps
 * working copies of preferences in its own fields: the constructor reads the stored values, Create
 * binds drop-down menus and value fields to those fields, and the Apply button writes them back
 * and saves. Render draws each row's label beside the control it finds by name, so the names used
 * in Create and Render must match. Also provides the port text check, the checked web-address
 * opener and the switch out of full screen used before a browser opens.
 */
#include "interface/options_window.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "interface/components/drop_down_menu.h"
#include "interface/components/input_field.h"
#include "interface/components/inverted_box.h"
#include "interface/components/message_dialog.h"
#include "interface/help_address.h"
#include "interface/options/korvex_screen_options_window.h"
#include "interface/options/sound_options_window.h"
#include "interface/team_slot.h"
#include "jorrel/desktop_opener.h"
#include "jorrel/window_manager.h"
#include "metaserver/metaserver.h"
#include "misc/debug_utils.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "network/client_to_server.h"
#include "render/renderer.h"
#include "resource/resource.h"
#include "world/earth_data.h"
#include "wyvarn/wyvarn.h"

namespace {

const char *Phrase(const char *id)
{
    // Falls back to the id itself when there is no language table.
    return g_languageTable ? g_languageTable->LookupPhrase(__FILE__, __LINE__, id) : id;
}

bool ClientConnected()
{
    return g_app && g_app->m_clientToServer && g_app->m_clientToServer->IsConnected();
}

int PrefInt(const char *key)
{
    // Gives -1 both without preferences and for a missing key; no drop-down entry in this file has
    // the value -1, so such a row shows its caption.
    return g_preferences ? g_preferences->GetInt(key, -1) : -1;
}

void SavePreferences()
{
    if (g_preferences) g_preferences->Save();
}

void OpenMessage(const char *name, const char *messagePhrase, const char *titlePhrase)
{
    WyvRegisterWindow(new MessageDialog(name, messagePhrase, true, titlePhrase, true));
}

// The common frame of the three option windows: the sunken box, Close and
// the window's own Apply.
void AddFrame(InterfaceWindow *window, int boxY, InterfaceButton *apply)
{
    InvertedBox *box = new InvertedBox();
    // The box starts at boxY and stops 110 pixels above the bottom; Close and Apply share the
    // bottom row below it.
    box->SetProperties("invert", 10, boxY, window->m_w - 20, window->m_h - 110, " ", " ", false, false);
    window->RegisterButton(box);

    // Each button is half the width less 15: in a 390-pixel window, 180-pixel buttons at x 10 and
    // 200, the second ending 10 from the edge.
    const int buttonW = window->m_w / 2 - 15;
    CloseButton *close = new CloseButton();
    close->SetProperties("Close", 10, window->m_h - 30, buttonW, 20, "dialog_close", " ", true, false);
    window->RegisterButton(close);
    apply->SetProperties("Apply", 10 + buttonW + 10, window->m_h - 30, buttonW, 20, "dialog_apply", " ", true, false);
    window->RegisterButton(apply);
}

DropDownMenu *AddDropDown(InterfaceWindow *window, const char *name, int y, const char *caption,
                          const char *tooltip, int *value)
{
    DropDownMenu *menu = new DropDownMenu();
    // Controls take the right part of the window, from x 200 to 20 short of the edge; a tooltip is
    // enabled only when one is given.
    menu->SetProperties(name, 200, y, window->m_w - 220, 20, caption, tooltip ? tooltip : " ", true,
                        tooltip != nullptr);
    window->RegisterButton(menu);
    (void)value;   // bound by the caller once the entries are in
    return menu;
}

DropDownMenu *AddSwitch(InterfaceWindow *window, const char *name, int y, const char *caption,
                        const char *tooltip, int *value)
{
    DropDownMenu *menu = AddDropDown(window, name, y, caption, tooltip, value);
    // Enabled stores 1 and Disabled stores 0 in the bound field.
    menu->AddOption("dialog_enabled", 1, true);
    menu->AddOption("dialog_disabled", 0, true);
    // A stored value that matches no entry shows the caption.
    menu->RegisterInt(value);
    return menu;
}

// Each row's label, left of its control.
void RenderLabels(WyvWindow *window, const char *const *controls, const char *const *labels, int count)
{
    if (!g_renderer) return;
    for (int i = 0; i < count; ++i) {
        // The control is looked up by name, so each name must match one given in Create; a name
        // with no control just loses its label.
        WyvButton *control = window->GetButton(controls[i]);
        if (!control) continue;
        // The label is drawn 5 pixels below the control's own y, on the same row.
        g_renderer->TextSimple((float)(window->m_x + 20), (float)(window->m_y + control->m_y + 5),
                               Colour(255, 255, 255, 255), 13.0f, Phrase(labels[i]));
    }
}

template <typename W>
W *ParentAs(WyvButton *button)
{
    return dynamic_cast<W *>(button->m_parent);
}

void PortText(char *out, const char *key)
{
    // A missing key gives the text "-1".
    snprintf(out, OPTIONS_PORT_TEXT_SIZE, "%d", PrefInt(key));
}

// One port text's Apply: a refused text goes back to the stored value.
bool ApplyPort(char *text, const char *key, int *port)
{
    // A refused text is put back, the preference is left alone and *port keeps whatever it held
    // before.
    if (!ParsePortText(text, port)) {
        PortText(text, key);
        return false;
    }
    if (g_preferences) g_preferences->SetInt(key, *port);
    return true;
}

const Language *SelectableLanguage(int index)
{
    if (!g_languageTable || index < 0) return nullptr;
    int position = 0;
    for (int i = 0; i < g_languageTable->m_languages.Size(); ++i) {
        const Language *language = g_languageTable->m_languages.GetData(i);
        if (!language->m_selectable) continue;
        if (position == index) return language;
        ++position;
    }
    return nullptr;
}

}  // namespace

bool ParsePortText(const char *text, int *port)
{
    if (!text) return false;
    while (*text == ' ') ++text;
    long value = 0;
    int digits = 0;
    for (; isdigit((unsigned char)*text); ++text, ++digits) {
        value = value * 10 + (*text - '0');
        // Checked after every digit, so a long run of digits cannot overflow value.
        if (value > 65535) return false;
    }
    while (*text == ' ') ++text;
    if (digits == 0 || *text != '\0') return false;
    // 0 passes; any other value must lie between 1025 and 65534. Examples: " 4000 " gives 4000,
    // while "1024", "65535", "", "12a" and "-5" are all refused.
    if (value != 0 && (value <= 1024 || value > 65534)) return false;
    // port may be null to check the text only; on refusal it is never written.
    if (port) *port = (int)value;
    return true;
}

bool OpenCheckedWebAddress(const char *address)
{
    // A refused address is logged and never opened.
    if (!address || !IsWebAddress(address)) {
        LogWrite("Refused to open the web address \"%s\"\n", address ? address : "");
        return false;
    }
    // Also false without a window manager or when the opener reports failure.
    return g_windowManager && g_windowManager->OpenURL(address);
}

void LeaveFullScreenForBrowser()
{
    // Acts only when ScreenWindowed is 0; a missing key reads as windowed, and then nothing
    // changes.
    if (!g_preferences || g_preferences->GetInt("ScreenWindowed", 1) != 0) return;
    g_preferences->SetInt("ScreenWindowed", 1);
    // The window comes back at 1024 by 768 before the browser opens.
    g_preferences->SetInt("ScreenWidth", 1024);
    g_preferences->SetInt("ScreenHeight", 768);
    if (g_app) g_app->ReinitialiseWindow();
    // Saved only after the window has been remade with the new values.
    g_preferences->Save();
}

// --- the menu ------------------------------------------------------------------------

OptionsMenuWindow::OptionsMenuWindow()
    : InterfaceWindow(OPTIONS_MENU_NAME, "dialog_options", true)
{
    SetSize(190, 240);
    CentreOnScreen();
}

void OptionsMenuWindow::Create()
{
    InterfaceWindow::Create();
    struct Row
    {
        InterfaceButton *button;
        const char *name;
        const char *caption;
    };
    const Row rows[] = {
        { new ScreenOptionsButton(), "Screen", "dialog_screenoptions" },
        { new GraphicsOptionsButton(), "Graphics", "dialog_graphicsoptions" },
        { new SoundOptionsButton(), "Sound", "dialog_soundoptions" },
        { new NetworkOptionsButton(), "Network", "dialog_networkoptions" },
        { new ControlOptionsButton(), "Interface", "dialog_controloptions" },
    };
    // Five buttons 25 pixels apart from y 30, the last at 130; Close sits at the bottom, at 210 in
    // the 240-pixel menu.
    int y = 30;
    for (const Row &row : rows) {
        row.button->SetProperties(row.name, 10, y, m_w - 20, 19, row.caption, " ", true, false);
        RegisterButton(row.button);
        y += 25;
    }
    CloseButton *close = new CloseButton();
    close->SetProperties("Close", 10, m_h - 30, m_w - 20, 19, "dialog_close", " ", true, false);
    RegisterButton(close);
}

void ScreenOptionsButton::MouseUp()
{
    // Screen and Sound windows are centred here, after registering; the other three centre
    // themselves in their constructors.
    KorvexScreenOptionsWindow *window = new KorvexScreenOptionsWindow();
    WyvRegisterWindow(window);
    window->CentreOnScreen();
}

void GraphicsOptionsButton::MouseUp() { WyvRegisterWindow(new GraphicsOptionsWindow()); }

void SoundOptionsButton::MouseUp()
{
    SoundOptionsWindow *window = new SoundOptionsWindow();
    WyvRegisterWindow(window);
    window->CentreOnScreen();
}

void NetworkOptionsButton::MouseUp() { WyvRegisterWindow(new NetworkOptionsWindow()); }
void ControlOptionsButton::MouseUp() { WyvRegisterWindow(new ControlOptionsWindow()); }

// --- graphics ------------------------------------------------------------------------

namespace {

// One row per graphics setting: control name, label phrase, preference key and the window field it
// edits. The constructor, Create, Render and Apply all walk this same table, so a new row needs a
// matching int field and nothing else.
struct GraphicsRow
{
    const char *name;
    const char *label;
    const char *key;
    int GraphicsOptionsWindow::*field;
};

const GraphicsRow s_graphicsRows[] = {
    { "Low-detail World", "dialog_lowdetailworld", "RenderLowDetailWorld", &GraphicsOptionsWindow::m_lowDetailWorld },
    { "Smooth Lines", "dialog_smoothlines", "RenderSmoothLines", &GraphicsOptionsWindow::m_smoothLines },
    { "Show Borders", "dialog_borders", "RenderBorders", &GraphicsOptionsWindow::m_borders },
    { "Show City Names", "dialog_citynames", "RenderCityNames", &GraphicsOptionsWindow::m_cityNames },
    { "Show Country Names", "dialog_countrynames", "RenderCountryNames", &GraphicsOptionsWindow::m_countryNames },
    { "Show Water", "dialog_water", "RenderWater", &GraphicsOptionsWindow::m_water },
    { "Show Radiation", "dialog_radiation", "RenderRadiation", &GraphicsOptionsWindow::m_radiation },
    { "Show Object Trails", "dialog_objecttrails", "RenderObjectTrails", &GraphicsOptionsWindow::m_objectTrails },
    { "Lobby Effects", "dialog_lobbyeffects", "RenderLobbyEffects", &GraphicsOptionsWindow::m_lobbyEffects },
};
// Row count for the fixed-size arrays built in Render.
const int NUM_GRAPHICS_ROWS = (int)(sizeof(s_graphicsRows) / sizeof(s_graphicsRows[0]));

}  // namespace

GraphicsOptionsWindow::GraphicsOptionsWindow()
    : InterfaceWindow("Graphics", "dialog_graphicsoptions", true)
{
    // Each field starts from its preference, or -1 when the key is missing.
    for (const GraphicsRow &row : s_graphicsRows) this->*row.field = PrefInt(row.key);
    SetSize(390, 400);
    CentreOnScreen();
}

void GraphicsOptionsWindow::Create()
{
    InterfaceWindow::Create();
    AddFrame(this, 50, new ApplyGraphicsButton());
    int y = 60;
    for (const GraphicsRow &row : s_graphicsRows) {
        // Water is the only three-way row, with values 0, 1 and 2; every other row is an on/off
        // switch.
        if (row.field == &GraphicsOptionsWindow::m_water) {
            DropDownMenu *menu = AddDropDown(this, row.name, y, row.label, nullptr, &m_water);
            menu->AddOption("dialog_disabled", 0, true);
            menu->AddOption("dialog_waternormal", 1, true);
            menu->AddOption("dialog_watershaded", 2, true);
            menu->RegisterInt(&m_water);
        } else {
            AddSwitch(this, row.name, y, row.label, nullptr, &(this->*row.field));
        }
        // Rows are 30 pixels apart from 60, so the ninth is at 300, inside the box that runs from
        // 50 to 340.
        y += 30;
    }
}

void GraphicsOptionsWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);
    // The table's names and labels are copied into plain arrays in the form RenderLabels takes.
    const char *names[NUM_GRAPHICS_ROWS];
    const char *labels[NUM_GRAPHICS_ROWS];
    for (int i = 0; i < NUM_GRAPHICS_ROWS; ++i) {
        names[i] = s_graphicsRows[i].name;
        labels[i] = s_graphicsRows[i].label;
    }
    RenderLabels(this, names, labels, NUM_GRAPHICS_ROWS);
}

void ApplyGraphicsButton::MouseUp()
{
    GraphicsOptionsWindow *window = ParentAs<GraphicsOptionsWindow>(this);
    if (!window || !g_preferences) return;
    for (const GraphicsRow &row : s_graphicsRows) g_preferences->SetInt(row.key, window->*row.field);
    // Coastlines are reloaded after the new values are stored.
    if (g_app && g_app->GetEarthData()) g_app->GetEarthData()->LoadCoastlines();
    // The map and lobby renderers build their lists again when they next draw.
    if (g_resource) {
        g_resource->DeleteDisplayList("MapCoastlines");
        g_resource->DeleteDisplayList("LobbyGlobe");
    }
    SavePreferences();
}

// --- interface -----------------------------------------------------------------------

ControlOptionsWindow::ControlOptionsWindow()
    : InterfaceWindow("Interface", "dialog_controloptions", true),
      m_sideScrolling(PrefInt("InterfaceSideScrolling")),
      m_zoomSlow(0),
      m_cameraDragging(PrefInt("InterfaceCameraDragging")),
      m_tooltips(PrefInt("InterfaceTooltips")),
      m_popupScale(g_preferences ? g_preferences->GetFloat("InterfacePopupScale", -1.0f) : -1.0f),
      m_panicKey(PrefInt("InterfacePanicKey")),
      m_keyboardLayout(PrefInt("InterfaceKeyboard")),
      m_ambxEnabled(PrefInt("AmbxEnabled")),
      m_language(-1)
{
    // Only a speed below 1.0 reads as slow; Apply stores 0.4 for slow and 1.0 for normal. A
    // missing key gives -1, which also reads as slow.
    const float zoom = g_preferences ? g_preferences->GetFloat("InterfaceZoomSpeed", -1.0f) : -1.0f;
    m_zoomSlow = zoom < 1.0f ? 1 : 0;

    // m_language becomes the current language's position among the selectable languages, matched
    // by name in any case; it stays -1 when nothing matches.
    const Language *current = g_languageTable ? g_languageTable->GetCurrentLanguage() : nullptr;
    if (current) {
        // The loop ends when SelectableLanguage runs out of languages and returns null.
        for (int index = 0; const Language *language = SelectableLanguage(index); ++index) {
            if (strcasecmp(language->m_name, current->m_name) == 0) {
                m_language = index;
                break;
            }
        }
    }
    SetSize(390, 420);
    CentreOnScreen();
}

void ControlOptionsWindow::Create()
{
    InterfaceWindow::Create();
    AddFrame(this, 50, new ApplyControlsButton());

    AddSwitch(this, "Mouse Scrolling", 60, "dialog_sidescrolling", "tooltip_controls_sidescrolling", &m_sideScrolling);
    DropDownMenu *zoom = AddDropDown(this, "Zoom Speed", 90, "dialog_zoomspeed", "tooltip_controls_zoomspeed", &m_zoomSlow);
    zoom->AddOption("dialog_zoomnormal", 0, true);
    zoom->AddOption("dialog_zoomslow", 1, true);
    zoom->RegisterInt(&m_zoomSlow);
    AddSwitch(this, "Camera Dragging", 120, "dialog_camdragging", "tooltip_controls_camdragging", &m_cameraDragging);
    AddSwitch(this, "Show Tooltips", 150, "dialog_tooltips", nullptr, &m_tooltips);
    AddSwitch(this, "Panic Key", 180, "dialog_panickey", nullptr, &m_panicKey);
    // Popup Scale is an input field bound to m_popupScale rather than a drop-down.
    CreateValueControl("Popup Scale", 200, 210, m_w - 220, 20, INPUT_FIELD_TYPE_FLOAT, &m_popupScale, 0.1f, 0.1f,
                       9.0f, nullptr, " ", false);
    DropDownMenu *keyboard = AddDropDown(this, "Keyboard Layout", 240, "dialog_keyboardlayout",
                                         "tooltip_controls_keyboardlayout", &m_keyboardLayout);
    // Keyboard layouts are stored as the values 1 to 4.
    keyboard->AddOption("QWERTY / QWERTZ", 1);
    keyboard->AddOption("AZERTY", 2);
    keyboard->AddOption("QZERTY", 3);
    keyboard->AddOption("DVORAK", 4);
    keyboard->RegisterInt(&m_keyboardLayout);

    PlayerNameOptionsButton *name = new PlayerNameOptionsButton();
    name->SetProperties("Player Name", 200, 270, m_w - 220, 20, "dialog_playername", " ", true, false);
    RegisterButton(name);

    DropDownMenu *language = AddDropDown(this, "Language", 300, "dialog_language", nullptr, &m_language);
    // Each entry's value is its selectable-language index, the same numbering the constructor and
    // Apply use.
    for (int index = 0; const Language *entry = SelectableLanguage(index); ++index) {
        language->AddOption(entry->m_caption, index, false);
    }
    language->RegisterInt(&m_language);
}

void ControlOptionsWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);
    static const char *const names[] = { "Mouse Scrolling", "Zoom Speed", "Camera Dragging", "Show Tooltips",
                                         "Panic Key", "Popup Scale", "Keyboard Layout", "Player Name", "Language" };
    static const char *const labels[] = { "dialog_sidescrolling", "dialog_zoomspeed", "dialog_camdragging",
                                          "dialog_tooltips", "dialog_panickey", "dialog_popupscale",
                                          "dialog_keyboardlayout", "dialog_playername", "dialog_language" };
    // Popup Scale and Player Name get labels too, even though neither is a drop-down.
    RenderLabels(this, names, labels, 9);
}

void ApplyControlsButton::MouseUp()
{
    ControlOptionsWindow *window = ParentAs<ControlOptionsWindow>(this);
    if (!window || !g_preferences) return;
    g_preferences->SetInt("InterfaceSideScrolling", window->m_sideScrolling);
    g_preferences->SetInt("InterfaceCameraDragging", window->m_cameraDragging);
    g_preferences->SetInt("InterfaceTooltips", window->m_tooltips);
    g_preferences->SetInt("InterfacePanicKey", window->m_panicKey);
    g_preferences->SetInt("InterfaceKeyboard", window->m_keyboardLayout);
    // m_ambxEnabled has no control in this window, so the value read at construction is written
    // back unchanged.
    g_preferences->SetInt("AmbxEnabled", window->m_ambxEnabled);
    g_preferences->SetFloat("InterfaceZoomSpeed", window->m_zoomSlow ? 0.4f : 1.0f);
    g_preferences->SetFloat("InterfacePopupScale", window->m_popupScale);
    // These settings are saved before the language is handled, so the early returns below cannot
    // lose them.
    SavePreferences();

    const Language *language = SelectableLanguage(window->m_language);
    // With no language chosen (-1) Apply ends here.
    if (!language || !g_languageTable) return;
    // The choice is stored even when it cannot take effect at once.
    g_languageTable->SaveLanguagePreference(language->m_name);
    const Language *current = g_languageTable->GetCurrentLanguage();
    // Nothing more to do when the chosen language is already the loaded one.
    if (current && strcasecmp(current->m_name, language->m_name) == 0) return;

    // In a connected game with a world the change waits for a restart; only the saved preference
    // remains.
    if (ClientConnected() && g_app->GetWorld()) {
        OpenMessage("Restart Required", "dialog_restart_required_language", "dialog_restart_required_title");
        return;
    }
    char name[sizeof(language->m_name)];
    snprintf(name, sizeof(name), "%s", language->m_name);   // loading rebuilds the table's records
    g_languageTable->LoadLanguage(name);
    // Fonts are rebuilt after the new language has loaded.
    if (g_app) g_app->InitFonts();
}

void PlayerNameOptionsButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    // When not connected the button draws normally.
    if (!ClientConnected() || !g_renderer) {
        InterfaceButton::Render(realX, realY, highlighted, clicked);
        return;
    }
    const float alpha = g_renderer->m_alpha;
    // While connected the button is drawn at two-thirds of the current alpha and never
    // highlighted, then the alpha is restored; MouseUp ignores clicks in that state.
    g_renderer->m_alpha = alpha * 0.667f;
    InterfaceButton::Render(realX, realY, false, false);
    g_renderer->m_alpha = alpha;
}

void PlayerNameOptionsButton::MouseUp()
{
    if (ClientConnected()) return;
    WyvRegisterWindow(new RenameTeamWindow(-1));
}

// --- network -------------------------------------------------------------------------

NetworkOptionsWindow::NetworkOptionsWindow()
    : InterfaceWindow("Network", "dialog_networkoptions", true),
      m_portForwarding(PrefInt("NetworkUsePortForwarding")),
      m_trackSynchronisation(PrefInt("NetworkTrackSynchronisation"))
{
    // The port texts start from the stored ports.
    ResetPortTexts();
    SetSize(390, 330);
    CentreOnScreen();
}

// Also used to throw away edits when Apply refuses them.
void NetworkOptionsWindow::ResetPortTexts()
{
    PortText(m_clientPort, "NetworkClientPort");
    PortText(m_serverPort, "NetworkServerPort");
    PortText(m_metaServerPort, "NetworkMetaServerPort");
}

void NetworkOptionsWindow::Create()
{
    InterfaceWindow::Create();
    AddFrame(this, 40, new ApplyNetworkButton());

    struct PortRow
    {
        const char *name;
        int y;
        char *text;
    };
    const PortRow rows[] = {
        { "Server Port", 60, m_serverPort },
        { "Client Port", 90, m_clientPort },
        { "MetaServer Port", 120, m_metaServerPort },
    };
    for (const PortRow &row : rows) {
        // Ports are edited as text and checked by ParsePortText only when Apply is pressed.
        CreateValueControl(row.name, 200, row.y, m_w - 220, 20, INPUT_FIELD_TYPE_STRING, row.text, 0.0f, 0.0f, 10.0f,
                           nullptr, "dialog_networkporttooltip", true, true);
    }
    DropDownMenu *forwarding = AddDropDown(this, "Port Forwarding", 150, "dialog_networkuseportforwarding",
                                           "dialog_networkportforwardtooltip", &m_portForwarding);
    forwarding->AddOption("dialog_disabled", 0, true);
    forwarding->AddOption("dialog_enabled", 1, true);
    forwarding->RegisterInt(&m_portForwarding);

    ShowNetworkingHelpButton *help = new ShowNetworkingHelpButton();
    help->SetProperties("Troubleshooting help", 20, 210, m_w - 40, 20, "dialog_troubleshooting",
                        "dialog_troubleshooting_tooltip", true, true);
    RegisterButton(help);
}

void NetworkOptionsWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);
    static const char *const names[] = { "Server Port", "Client Port", "MetaServer Port", "Port Forwarding" };
    static const char *const labels[] = { "dialog_networkserverport", "dialog_networkclientport",
                                          "dialog_networkmetaserverport", "dialog_networkuseportforwarding" };
    RenderLabels(this, names, labels, 4);
    // While connected a two-line notice is shown, and Apply refuses to change anything.
    if (ClientConnected() && g_renderer) {
        const float cx = (float)(m_x + m_w / 2);
        g_renderer->TextCentreSimple(cx, (float)(m_y + m_h - 60), Colour(255, 255, 255, 255), 12.0f,
                                     Phrase("dialog_no_change_while_in_game_1"));
        g_renderer->TextCentreSimple(cx, (float)(m_y + m_h - 45), Colour(255, 255, 255, 255), 12.0f,
                                     Phrase("dialog_no_change_while_in_game_2"));
    }
}

void ApplyNetworkButton::MouseUp()
{
    NetworkOptionsWindow *window = ParentAs<NetworkOptionsWindow>(this);
    if (!window || !g_preferences) return;
    // When connected the edited texts go back to the stored ports and nothing is written.
    if (ClientConnected()) {
        window->ResetPortTexts();
        OpenMessage("NetworkFailed", "dialog_networkfailedgamerunning", "dialog_networkfailed");
        return;
    }

    // Read before ApplyPort overwrites the preference, to tell whether the client port changed.
    const int oldClientPort = PrefInt("NetworkClientPort");
    int port = 0;
    // Connections are reopened only for a client port that was accepted and differs from before.
    if (ApplyPort(window->m_clientPort, "NetworkClientPort", &port) && port != oldClientPort && g_app &&
        g_app->m_clientToServer) {
        // Stops and joins the old listener before its socket closes.
        g_app->m_clientToServer->OpenConnections();
    }
    // port is only scratch here; a refused server or metaserver text is simply put back.
    ApplyPort(window->m_serverPort, "NetworkServerPort", &port);
    ApplyPort(window->m_metaServerPort, "NetworkMetaServerPort", &port);
    // The metaserver connection is dropped and made again on every Apply, whether or not its port
    // changed.
    MetaServer_Disconnect();
    if (g_app) g_app->ConnectToMetaServer();

    g_preferences->SetInt("NetworkUsePortForwarding", window->m_portForwarding);
    // m_trackSynchronisation has no control in this window, so the stored value is written back
    // unchanged.
    g_preferences->SetInt("NetworkTrackSynchronisation", window->m_trackSynchronisation);
    SavePreferences();
    // Refused port texts are only put back, and the success message still opens.
    OpenMessage("NetworkSuccess", "dialog_networksuccessfull", "dialog_networksuccess");
}

void ShowNetworkingHelpButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    // A highlight box is drawn under the text while the button is hovered or pressed.
    if ((highlighted || clicked) && g_renderer) {
        g_renderer->RectFill((float)realX, (float)realY, (float)m_w, (float)m_h, Colour(255, 255, 255, 50));
        g_renderer->Rect((float)realX, (float)realY, (float)m_w, (float)m_h, Colour(255, 255, 255, 200), 1.0f);
    }
    TextButton::Render(realX, realY, highlighted, clicked);
}

void ShowNetworkingHelpButton::MouseUp()
{
    // Full screen is left only when there is something to see beside the
    // game: the opener started.
    if (OpenHelpAddress(Phrase("website_support_macosx"))) LeaveFullScreenForBrowser();
}
