/*
 * Builds the main menu and the windows it leads to. Its buttons close the menu and open the lobby,
 * server browser, options, tools, mods, the manual, or a yes/no confirmation for leaving the game
 * or exiting. Create chooses the set of buttons and their rows from whether a game is running and
 * whether the client is connected. Phrases fall back to their ids when no language table exists.
 * The manual is opened through a replaceable opener; when that fails, a message says whether the
 * file or a program to show it is missing.
 */
#include "interface/main_menu.h"

#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "app_shell.h"
#include "interface/components/message_dialog.h"
#include "interface/lobby_window.h"
#include "interface/mods_window.h"
#include "interface/options_window.h"
#include "interface/server_browser.h"
#include "interface/tools_window.h"
#include "jorrel/window_manager.h"
#include "korvex.h"
#include "misc/debug_utils.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "network/client_to_server.h"
#include "render/renderer.h"
#include "world_seams/interface_seam.h"
#include "wyvarn/wyvarn.h"

namespace {

// The opener OpenUserManual calls first; SetDocumentOpener puts this one back when given null.
DocumentOpener s_documentOpener = &OpenBundleResource;

const char *Phrase(const char *id)
{
    // Without a language table, the id itself is shown.
    return g_languageTable ? g_languageTable->LookupPhrase(__FILE__, __LINE__, id) : id;
}

bool IsGameRunning()
{
    return g_app && g_app->m_gameRunning;
}

bool IsClientConnected()
{
    return g_app && g_app->m_clientToServer && g_app->m_clientToServer->IsConnected();
}

// A message of two phrases one after the other.
void OpenPhrasePairMessage(const char *name, const char *first, const char *second, const char *titlePhrase)
{
    char text[1032];
    // The second phrase is appended right after the first within the 1032 bytes, and the combined
    // text is also written to the log.
    snprintf(text, sizeof(text), "%s", Phrase(first));
    const size_t used = strlen(text);
    snprintf(text + used, sizeof(text) - used, "%s", Phrase(second));
    LogWrite("%s : %s\n", name, text);
    MessageDialog *dialog = new MessageDialog(name, text, false, titlePhrase, true);
    WyvRegisterWindow(dialog);
}

void AddMenuButton(MainMenu *menu, InterfaceButton *button, const char *name, const char *caption, int y)
{
    // Full-width rows with a 10-pixel margin, 19 pixels high.
    button->SetProperties(name, 10, y, menu->m_w - 20, 19, caption, " ", true, false);
    menu->RegisterButton(button);
}

// The text of a confirmation, centred in the window below its title bar.
void RenderConfirmText(WyvWindow *window, const char *phrase)
{
    if (!g_renderer) return;
    g_renderer->TextCentreSimple((float)(window->m_x + window->m_w / 2), (float)(window->m_y + 30), Colour(255, 255, 255, 255),
                                 15.0f, Phrase(phrase));
}

void AddConfirmButtons(WyvWindow *window, InterfaceButton *yes, const char *yesName, const char *noName)
{
    // Yes sits at the bottom left and No at the bottom right; No is a plain CloseButton that only
    // closes the window.
    yes->SetProperties(yesName, 10, window->m_h - 30, 70, 20, "dialog_yes", " ", true, false);
    window->RegisterButton(yes);
    CloseButton *no = new CloseButton();
    no->SetProperties(noName, window->m_w - 80, window->m_h - 30, 70, 20, "dialog_no", " ", true, false);
    window->RegisterButton(no);
}

}  // namespace

// --- the menu ------------------------------------------------------------------------

MainMenu::MainMenu()
    : InterfaceWindow(MAIN_MENU_NAME, "dialog_mainmenu", true)
{
    SetSize(MAIN_MENU_WIDTH, MAIN_MENU_HEIGHT);
    CentreOnScreen();
}

void MainMenu::Create()
{
    const bool gameRunning = IsGameRunning();
    // Enlarged only while the height is still the default, so a repeated Create does not resize
    // again.
    if (gameRunning && m_h == MAIN_MENU_HEIGHT) SetSize(m_w, MAIN_MENU_GAME_HEIGHT);

    InterfaceWindow::Create();

    // With a game running, New Game, Tutorial and Rolling Demo are left out and the others move
    // up: Join Game goes from 55 to 30 and Options from 174 to 99.
    if (!gameRunning) AddMenuButton(this, new MainMenuNewGameButton(), "New Game", "dialog_newgame", 30);
    AddMenuButton(this, new MainMenuJoinGameButton(), "Join Game", "dialog_joingame", gameRunning ? 30 : 55);
    AddMenuButton(this, new UserManualButton(), "User Manual", "dialog_manual", gameRunning ? 74 : 99);
    if (!gameRunning) {
        AddMenuButton(this, new ShowTutorialMenuButton(), "Tutorial", "tutorial", 124);
        AddMenuButton(this, new DemoModeButton(), "Rolling Demo", "dialog_rolling_demo", 149);
    }
    AddMenuButton(this, new MainMenuOptionsButton(), "Options", "dialog_options", gameRunning ? 99 : 174);
    AddMenuButton(this, new DebugButton(), "Tools", "dialog_tools", gameRunning ? 124 : 199);
    AddMenuButton(this, new ModWindowButton(), "Mods", "dialog_mod", gameRunning ? 149 : 224);
    if (IsClientConnected()) {
        // Leave Game and Exit are anchored to the bottom of the window; Leave Game appears only
        // while the client is connected.
        AddMenuButton(this, new MainMenuLeaveGameButton(), "Leave Game", "dialog_leavegame", m_h - 54);
    }
    AddMenuButton(this, new MainMenuExitButton(), "Exit Korvex", "dialog_exit", m_h - 30);
}

void MainMenuNewGameButton::MouseUp()
{
    // Ignored while this instance already hosts a server.
    if (!g_app || g_app->GetServer()) return;
    // Any current game and lobby are removed before a new one starts.
    g_app->ShutdownCurrentGame();
    if (WyvGetWindow("LOBBY")) WyvRemoveWindow("LOBBY");
    WyvRemoveWindow(MAIN_MENU_NAME);

    // A port of -1 means the client has no usable local port, so no server is started and the
    // failure is shown.
    if (!g_app->m_clientToServer || g_app->m_clientToServer->GetLocalPort() == -1) {
        OpenPhrasePairMessage("NETWORK ERROR", "dialog_client_failedconnect", "website_support_linux",
                              "dialog_client_failedtitle");
        return;
    }
    // The lobby is built before the server starts and deleted unregistered if the start fails.
    LobbyWindow *lobby = new LobbyWindow();
    if (!StartLocalServerAndJoin()) {
        delete lobby;
        return;
    }
    OpenLobbyAndChat(lobby);
}

void MainMenuJoinGameButton::MouseUp()
{
    WyvRemoveWindow(MAIN_MENU_NAME);
    // An open browser is brought to the front instead of being opened twice.
    if (WyvGetWindow(SERVER_BROWSER_NAME)) {
        WyvBringWindowToFront(SERVER_BROWSER_NAME);
        return;
    }
    ServerBrowserWindow *browser = new ServerBrowserWindow();
    browser->CentreOnScreen();
    WyvRegisterWindow(browser);
}

void MainMenuOptionsButton::MouseUp()
{
    WyvRemoveWindow(MAIN_MENU_NAME);
    OptionsMenuWindow *menu = new OptionsMenuWindow();
    WyvRegisterWindow(menu);
    menu->CentreOnScreen();
}

void DebugButton::MouseUp()
{
    WyvRemoveWindow(MAIN_MENU_NAME);
    WyvRegisterWindow(new DebugWindow());
}

void ModWindowButton::MouseUp()
{
    // At most one mods window; it is registered with this button's parent passed along.
    if (WyvGetWindow(MODS_WINDOW_NAME)) return;
    WyvRegisterWindow(new ModWindow(), m_parent);
}

void UserManualButton::MouseUp()
{
    // Only from full screen: the game switches to a 1024x768 window, rebuilds it, then saves the
    // preferences.
    if (g_preferences && g_preferences->GetInt("ScreenWindowed", 1) == 0) {
        // The document opens in a window of its own, which a full-screen
        // game would hide.
        g_preferences->SetInt("ScreenWindowed", 1);
        g_preferences->SetInt("ScreenWidth", 1024);
        g_preferences->SetInt("ScreenHeight", 768);
        if (g_app) g_app->ReinitialiseWindow();
        g_preferences->Save();
    }
    OpenUserManual();
}

void MainMenuLeaveGameButton::MouseUp()
{
    // An open confirmation is brought to the front and the menu stays open.
    if (WyvGetWindow("Leave Game")) {
        WyvBringWindowToFront("Leave Game");
        return;
    }
    WyvRemoveWindow(MAIN_MENU_NAME);
    ConfirmLeaveGameWindow *window = new ConfirmLeaveGameWindow();
    WyvRegisterWindow(window);
}

void MainMenuExitButton::MouseUp()
{
    if (WyvGetWindow("Confirm Exit")) {
        WyvBringWindowToFront("Confirm Exit");
        return;
    }
    WyvRemoveWindow(MAIN_MENU_NAME);
    WyvRegisterWindow(new ConfirmExitWindow());
}

// --- the confirmations ------------------------------------------------------------------

ConfirmExitWindow::ConfirmExitWindow()
    : InterfaceWindow("Confirm Exit", "dialog_confirm_exit", true)
{
    SetSize(200, 100);
    CentreOnScreen();
}

void ConfirmExitWindow::Create()
{
    AddConfirmButtons(this, new ConfirmExitButton(), "ConfirmExitWindowYes", "ConfirmExitWindowNo");
}

void ConfirmExitWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);
    RenderConfirmText(this, "dialog_exit_korvex");
}

ConfirmLeaveGameWindow::ConfirmLeaveGameWindow()
    : InterfaceWindow("Leave Game", "dialog_leavegame", true)
{
    SetSize(200, 100);
    CentreOnScreen();
}

void ConfirmLeaveGameWindow::Create()
{
    AddConfirmButtons(this, new ConfirmLeaveGameButton(), "ConfirmLeaveGameWindowYes", "ConfirmLeaveGameWindowNo");
}

void ConfirmLeaveGameWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);
    RenderConfirmText(this, "dialog_leave_this_game");
}

void ConfirmExitButton::MouseUp()
{
    ExitGameNow();
}

void ConfirmLeaveGameButton::MouseUp()
{
    // The game shuts down first, then every window is closed, then a fresh main menu opens through
    // the interface seam.
    if (g_app) g_app->ShutdownCurrentGame();
    WyvRemoveAllWindows();
    GetInterfaceSeam().OpenMainMenu();
}

void ConfirmExit(const char *windowToClose)
{
    // For callers outside the menu: closes the named window, if one is given, unless a
    // confirmation is already open.
    if (WyvGetWindow("Confirm Exit")) {
        WyvBringWindowToFront("Confirm Exit");
        return;
    }
    if (windowToClose) WyvRemoveWindow(windowToClose);
    WyvRegisterWindow(new ConfirmExitWindow());
}

void ExitGameNow()
{
    AppShutdown();
}

// --- the manual ------------------------------------------------------------------------

void SetDocumentOpener(DocumentOpener opener)
{
    s_documentOpener = opener ? opener : &OpenBundleResource;
}

bool OpenUserManual()
{
    // The opener is tried first; only when it fails does the code look for the reason.
    if (s_documentOpener(USER_MANUAL_NAME, "pdf")) return true;
    // A missing file gets a single message window, which is reused if already open.
    if (!BundleResourceExists(USER_MANUAL_NAME, "pdf")) {
        LogWrite("The user manual \"%s.pdf\" could not be opened\n", USER_MANUAL_NAME);
        if (WyvGetWindow("User Manual Missing")) {
            WyvBringWindowToFront("User Manual Missing");
            return false;
        }
        MessageDialog *dialog = new MessageDialog("User Manual Missing", "dialog_manual_missing", true,
                                                  "dialog_manual", true);
        WyvRegisterWindow(dialog);
        return false;
    }

    // The file is there: what is missing is a program to show it, and the
    // player can open the file by hand.
    const std::string path = BundleResourcePath(USER_MANUAL_NAME, "pdf");
    LogWrite("No program to open the user manual %s was found\n", path.c_str());
    if (WyvGetWindow(USER_MANUAL_NO_VIEWER)) {
        WyvBringWindowToFront(USER_MANUAL_NO_VIEWER);
        return false;
    }
    char text[1024];
    snprintf(text, sizeof(text), "%s", Phrase("dialog_manual_no_viewer"));
    // The file's path is put in place of *P so the player can find the file.
    ReplaceStringFlag('P', path.c_str(), text, sizeof(text));
    WyvRegisterWindow(new MessageDialog(USER_MANUAL_NO_VIEWER, text, false, "dialog_manual", true));
    return false;
}
