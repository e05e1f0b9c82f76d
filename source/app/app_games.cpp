#include "app/app.h"

#include <cfloat>
#include <cstdio>
#include <cstring>

#include "app/game.h"
#include "app/game_option.h"
#include "app/tutorial.h"
#include "app/tutorial_korvex.h"
#include "interface/components/message_dialog.h"
#include "interface/interface.h"
#include "jorrel/status_icon.h"
#include "jorrel/window_manager.h"
#include "korvex.h"
#include "metaserver/metaserver.h"
#include "misc/debug_utils.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "misc/string_utils.h"
#include "network/client_to_server.h"
#include "network/server.h"
#include "render/renderer.h"
#include "render/style_table.h"
#include "renderer/map_renderer.h"
#include "resource/resource.h"
#include "sound/sound_library_3d.h"
#include "world/world.h"
#include "world_seams/interface_seam.h"
#include "world_seams/map_seam.h"
#include "world_seams/sound_seam.h"
#include "wyvarn/wyvarn.h"

namespace {

const char *const SERVER_NAME_OPTION = "ServerName";

// Server names reach other players' screens and logs: no '%' and no byte
// outside ASCII.
void SetCleanOptionText(GameOption *option, const char *text)
{
    int limit = (int)option->m_max;
    if (limit > GAME_OPTION_TEXT_SIZE) limit = GAME_OPTION_TEXT_SIZE;
    if (limit < 1) limit = 1;
    snprintf(option->m_currentString, (size_t)limit, "%s", text ? text : "");
    ReplacePercentSigns(option->m_currentString);
    ReplaceExtendedChars(option->m_currentString);
}

} // namespace

void App::InitWorld()
{
    EngineAssert(m_game);
    m_game->ResetOptions();
    delete m_world;
    m_world = new World();
    m_world->Init();
}

bool App::StartServer()
{
    m_server = new Server();
    if (!m_server->StartServer()) {
        delete m_server;
        m_server = nullptr;
        char message[1032];
        snprintf(message, sizeof(message), "%s", g_languageTable ? g_languageTable->LookupPhrase(__FILE__, __LINE__, "dialog_server_failedconnect") : "");
        const size_t used = strlen(message);
        snprintf(message + used, sizeof(message) - used, "%s",
                 g_languageTable ? g_languageTable->LookupPhrase(__FILE__, __LINE__, "website_support_linux") : "");
        LogWrite("FAILED TO START SERVER : %s\n", message);
        if (g_windowManager && g_styleTable) {
            WyvRegisterWindow(new MessageDialog("FAILED TO START SERVER", message, false,
                                                "dialog_server_failedtitle", true));
        }
        return false;
    }
    // The hosting program's own client shows the server's key when it
    // joins, so that the server knows which client hosts.
    if (m_clientToServer) m_clientToServer->SetHostKey(m_server->GetHostKey());

    GameOption *option = m_game ? m_game->GetOption(SERVER_NAME_OPTION) : nullptr;
    if (!option) return true;
    SetCleanOptionText(option, g_preferences ? g_preferences->GetString("ServerName1", "") : "");

    if (g_languageTable && (g_languageTable->DoesPhraseExist(APP_NEW_SERVER_PHRASE) ||
                            g_languageTable->DoesTranslationExist(APP_NEW_SERVER_PHRASE))) {
        const char *english = g_languageTable->LookupBasePhrase(APP_NEW_SERVER_PHRASE);
        if (option->m_currentString[0] == '\0' || (english && strcmp(option->m_currentString, english) == 0)) {
            SetCleanOptionText(option, g_languageTable->LookupPhraseNoReport(APP_NEW_SERVER_PHRASE));
        }
    }
    return true;
}

void App::StartGame()
{
    // Both exist whenever the lobby counts down; anything else is a fault.
    EngineAssert(m_world);
    EngineAssert(m_game);

    if (m_game->GetOptionValue("MaxSpectators") == 0) GetClientToServer()->StopIdentifying();

    // A client still catching up keeps its connection window across the
    // change of windows.
    const bool catchingUp = WyvGetWindow("Connection Status") != nullptr;
    WyvRemoveAllWindows();
    if (m_interface) {
        m_interface->Init();
        m_interface->OpenGameWindows();
        if (catchingUp) m_interface->OpenConnectionStatus();
    }
    GetSoundSeam().TriggerEvent("Music", "StartMusic");

    // The seed, the travel nodes, the cities, the real-time limit, the
    // alliances and the speeds: the same steps on every peer.
    if (!m_world->StartGame()) {
        RefuseGameStart();
        return;
    }

    if (m_game->GetOptionValue("GameMode") == 1) {
        if (g_soundLibrary3d) g_soundLibrary3d->SetMasterVolume(0);
        if (g_windowManager && !g_windowManager->Windowed()) RecreateWindowWindowed();
    }

    // Pictures flushed with a re-created window are fetched again.
    if (m_mapRenderer) m_mapRenderer->Init();

    m_gameRunning = true;
}

void App::RefuseGameStart()
{
    // Without travel nodes no fleet could ever move. This peer leaves the
    // game rather than play a different one from the others (a peer with
    // the same data refuses as well).
    LogWrite("App : the travel nodes could not be loaded, the game does not start\n");
    WyvRemoveAllWindows();
    ShutdownCurrentGame();
    InterfaceSeam &ui = GetInterfaceSeam();
    ui.OpenMainMenu();
    ui.ShowMessageDialog(GAME_START_FAILED_NAME, "dialog_game_start_failedtitle", "dialog_game_start_failed", true);
}

void App::RecreateWindowWindowed()
{
    // InitialiseWindow reads the preferences; the game mode's window does not
    // change the player's choice.
    const int windowed = g_preferences->GetInt("ScreenWindowed", -1);
    g_preferences->SetInt("ScreenWindowed", 1);
    g_windowManager->DestroyWin();
    if (g_resource) g_resource->Flush();
    InitialiseWindow();
    g_preferences->SetInt("ScreenWindowed", windowed);
    ReinitialiseAfterNewWindow();
}

void App::StartTutorial(int mission)
{
    delete m_tutorial;
    m_tutorial = new Tutorial(mission);
    InstallKorvexTutorialHooks();
    // The tutorial changes its world outside the command stream: nobody
    // else may join or find its server.
    if (m_server) m_server->m_privateGame = true;
}

void App::ShutdownCurrentGame()
{
    if (MetaServer_IsRegisteringOverLAN()) MetaServer_StopRegisteringOverLAN();
    if (MetaServer_IsRegisteringOverWAN()) MetaServer_StopRegisteringOverWAN();

    if (m_gameRunning) WyvRemoveAllWindows();

    delete m_world;
    m_world = nullptr;

    // The leave letter goes only to a server that knows us; the wait lets
    // it leave the machine either way.
    ClientToServer *client = GetClientToServer();
    client->ClientLeave(client->IsConnected());

    if (m_server) {
        m_server->Shutdown();
        delete m_server;
        m_server = nullptr;
        // The key proved this program hosted that server; shown to any
        // other server it would only give it away.
        client->SetHostKey("");
    }

    delete m_tutorial;
    m_tutorial = nullptr;

    m_gameRunning = false;
    delete m_game;
    m_game = new Game();

    client->SetGameStartTime(FLT_MAX);
    client->SetLastProcessedSeqId(-2);
    ForgetSyncLogs();
    g_lastFrameTime = 0.0;
    g_advanceTime = 0.0f;
    g_lastServerUpdateTime = 0.0;
    g_predictionTime = 0.0f;

    GetSoundSeam().StopAllSounds(-1, "Music StartMusic");

    if (m_mapRenderer) m_mapRenderer->Reset();
    GetMapSeam().SetRevealAll(false);

    m_gameStartCountdown = -1.0f;
    m_mouseCursorVisible = true;
    if (m_interface) m_interface->SetMouseCursor(nullptr);
}

void App::ReinitialiseWindow()
{
    g_windowManager->DestroyWin();
    if (g_resource) g_resource->Flush();
    InitialiseWindow();
    ReinitialiseAfterNewWindow();
}

void App::ReinitialiseAfterNewWindow()
{
    if (g_renderer) InitFonts();
    if (m_mapRenderer) m_mapRenderer->Init();
    if (m_interface) m_interface->Init();
}

void App::HideWindow()
{
    if (g_windowManager && !g_windowManager->Windowed()) {
        g_preferences->SetInt("ScreenWindowed", 1);
        ReinitialiseWindow();
    }
    if (g_windowManager) g_windowManager->HideWin();
    if (m_statusIcon) m_statusIcon->SetIcon("Korvex");
    m_dockAttention = true;
    if (m_interface) m_interface->Init();
}

void App::ApplicationBecameActive()
{
    m_dockAttention = false;
    if (!m_statusIcon) return;
    m_statusIcon->RemoveIcon();
    m_statusIcon->SetCaption("");
    m_statusIcon->Update();
}

void App::StoreServerName()
{
    if (!m_server || !m_game || !g_preferences) return;
    GameOption *option = m_game->GetOption(SERVER_NAME_OPTION);
    if (!option) return;

    const char *name = option->m_currentString;
    if (g_languageTable) {
        const char *translated = g_languageTable->LookupPhraseNoReport(APP_NEW_SERVER_PHRASE);
        const char *english = g_languageTable->LookupBasePhrase(APP_NEW_SERVER_PHRASE);
        if (translated && english && strcmp(name, translated) == 0) name = english;
    }

    const char *newest = g_preferences->GetString("ServerName1", "");
    if (newest && strcmp(newest, name) == 0) return;

    // Copies first: setting a preference frees the text it held.
    char names[4][GAME_OPTION_TEXT_SIZE];
    for (int i = 0; i < 4; ++i) {
        char key[16];
        snprintf(key, sizeof(key), "ServerName%d", i + 1);
        snprintf(names[i], sizeof(names[i]), "%s", g_preferences->GetString(key, ""));
    }
    char newName[GAME_OPTION_TEXT_SIZE];
    snprintf(newName, sizeof(newName), "%s", name);
    for (int i = 4; i >= 1; --i) {
        char key[16];
        snprintf(key, sizeof(key), "ServerName%d", i + 1);
        g_preferences->SetString(key, names[i - 1]);
    }
    g_preferences->SetString("ServerName1", newName);
}

void App::RestartAmbience()
{
    GetSoundSeam().TriggerEvent("Bunker", "StartAmbience");
    if (m_gameRunning) GetSoundSeam().TriggerEvent("Music", "StartMusic");
}
