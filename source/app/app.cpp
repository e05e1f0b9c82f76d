#include "app/app.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/game.h"
#include "app/korvex_sound_interface.h"
#include "app/mod_system.h"
#include "app/sync_test_recordings.h"
#include "app_shell.h"
#include "filesys/file_system.h"
#include "interface/components/message_dialog.h"
#include "interface/connecting_window.h"
#include "interface/interface.h"
#include "interface/options/korvex_screen_options_window.h"
#include "jorrel/input_manager.h"
#include "jorrel/status_icon.h"
#include "jorrel/window_manager.h"
#include "korvex.h"
#include "metaserver/matchmaker.h"
#include "metaserver/metaserver.h"
#include "misc/app_version.h"
#include "misc/debug_utils.h"
#include "misc/hi_res_time.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "misc/user_paths.h"
#include "netlib/net_lib.h"
#include "network/client_to_server.h"
#include "network/rejoin_tokens.h"
#include "network/server.h"
#include "render/renderer.h"
#include "render/style_table.h"
#include "renderer/lobby_renderer.h"
#include "renderer/map_renderer.h"
#include "resource/resource.h"
#include "sound/sound_system.h"
#include "world/earth_data.h"
#include "world/profile_section.h"
#include "world/territory_map.h"
#include "world/world.h"
#include "world_seams/client_seam.h"
#include "world_seams/input_seam.h"
#include "world_seams/map_seam.h"
#include "world_seams/sound_seam.h"
#include "app/tutorial.h"
#include "world_seams/tutorial_seam.h"
#include "wyvarn/wyvarn.h"

App *g_app = nullptr;

namespace {

// Start-up messages hold a phrase followed by the support address.
const size_t STARTUP_MESSAGE_SIZE = 1032;

const char *Phrase(const char *id)
{
    return g_languageTable ? g_languageTable->LookupPhrase(__FILE__, __LINE__, id) : id;
}

// Registers a message box. Without a window (the program before its window
// opens, or a headless test) the text goes to the log only.
void OpenMessage(const char *name, const char *text, const char *titlePhrase, int x = -1, int y = -1)
{
    LogWrite("%s : %s\n", name, text);
    if (!g_windowManager || !g_styleTable) return;
    MessageDialog *dialog = new MessageDialog(name, text, false, titlePhrase, true);
    WyvRegisterWindow(dialog);
    if (x >= 0 && y >= 0) WyvSetWindowPosition(name, x, y);
}

void PhrasePair(char *out, size_t size, const char *first, const char *second)
{
    snprintf(out, size, "%s", Phrase(first));
    const size_t used = strlen(out);
    snprintf(out + used, size - used, "%s", Phrase(second));
}

void RestartWindowFromOptions()
{
    if (g_app) g_app->ReinitialiseWindow();
}

// The server announces the active critical mods; the mod system knows them.
void CriticalModPathFromModSystem(char *out, int outSize)
{
    out[0] = '\0';
    if (!g_modSystem || outSize <= 0) return;
    char path[4096];
    g_modSystem->GetCriticalModPath(path);
    snprintf(out, (size_t)outSize, "%s", path);
}

} // namespace

App::App()
    : m_gameRunning(false), m_gameStartCountdown(-1.0f), m_dockAttention(false),
      m_initialised(false), m_world(nullptr), m_printClientLetters(false), m_renderWorld(true),
      m_game(nullptr), m_earthData(nullptr), m_territoryMap(nullptr), m_server(nullptr),
      m_clientToServer(nullptr), m_netLib(nullptr), m_mouseCursorVisible(false),
      m_mapRenderer(nullptr), m_soundInterface(nullptr), m_lobbyRenderer(nullptr),
      m_interface(nullptr), m_syncTestRecordings(nullptr), m_statusIcon(nullptr), m_windowHadFocus(true),
      m_tutorial(nullptr), m_tutorialSeam(this)
{
}

App::~App()
{
    if (&GetSoundSeam() == &m_soundSeam) SetSoundSeam(nullptr);
    if (&GetAppSeam() == this) SetAppSeam(nullptr);
    if (&GetTutorialSeam() == &m_tutorialSeam) SetTutorialSeam(nullptr);
    if (&GetInputSeam() == &m_inputSeam) SetInputSeam(nullptr);
    if (m_clientToServer && &GetClientSeam() == m_clientToServer) SetClientSeam(nullptr);
    if (m_mapRenderer && &GetMapSeam() == m_mapRenderer) SetMapSeam(nullptr);
    delete m_mapRenderer;
    delete m_clientToServer;
    delete m_game;
    delete m_earthData;
    delete m_territoryMap;
    delete m_server;
    delete m_world;
    delete m_netLib;
    delete m_soundInterface;
    delete m_lobbyRenderer;
    delete m_interface;
    delete m_syncTestRecordings;
    delete m_statusIcon;
    delete m_tutorial;
}

// --- start-up ---------------------------------------------------------------------

void App::Initialise()
{
    SetAppSeam(this);
    SetTutorialSeam(&m_tutorialSeam);
    SetInputSeam(&m_inputSeam);
    SetCriticalModPathProvider(&CriticalModPathFromModSystem);

    std::string dataDir = UserDataDirectory();
    CreateDirectoryPath(dataDir);
    SetLogFile((dataDir + "/debug.txt").c_str());
    LogWrite("Korvex %s built %s\n", APP_VERSION, APP_BUILD_DATE);

    m_netLib = new NetLib();
    m_netLib->Initialise();

    ScanCommandLine(g_argc, g_argv);

    InitialiseHighResTime();

    g_fileSystem = new FileSystem();
    g_fileSystem->LoadArchive("main.dat");
    g_fileSystem->LoadArchiveDir("localisation/", "*.dat");

    // Each file overrides the one before; the user's own is the one saves
    // write.
    g_preferences = new PreferenceStore();
    g_preferences->Load("data/prefs_default.txt");
    g_preferences->Load("data/prefs_default_linux.txt");
    g_preferences->Load("KorvexLang.ini");
    g_preferences->Load(UserPreferencesPath().c_str());

    // Before the language table, the window and the resources exist: the
    // stored mods change only the search paths here.
    g_modSystem = new ModSystem();
    g_modSystem->Initialise();

    g_languageTable = new LanguageTable();
    g_languageTable->SetCitiesPathFormat("data/earth/cities_%s.txt");
    g_languageTable->ListLanguages();
    g_languageTable->LoadLanguage();

    g_resource = new Resource();

    g_styleTable = new StyleTable();
    g_styleTable->Load("default.txt");
    const char *style = g_preferences->GetString("InterfaceStyle", "default.txt");
    if (style && style[0] && strcmp(style, "default.txt") != 0) g_styleTable->Load(style);

    m_clientToServer = new ClientToServer();
    m_clientToServer->SetRejoinTokenStore(&UserRejoinTokens());
    m_clientToServer->OpenConnections();
    SetClientSeam(m_clientToServer);

    m_game = new Game();

    m_earthData = new EarthData();
    m_earthData->LoadAll();

    g_windowManager = CreateWindowManager();
    InitialiseWindow();

    g_renderer = new Renderer();
    InitFonts();

    // The territory, sea and coastline pictures decide where units may go:
    // the game cannot run on a stand-in.
    m_territoryMap = new TerritoryMap();
    if (!m_territoryMap->Load("data/earth/")) FatalError("Failed to load the territory pictures");
    m_mapRenderer = new MapRenderer();
    m_mapRenderer->Init();
    SetMapSeam(m_mapRenderer);
    m_lobbyRenderer = new LobbyRenderer();
    m_lobbyRenderer->Initialise();

    g_inputManager = CreateInputManager();

    SetWindowRestarter(&RestartWindowFromOptions);
}

void App::InitialisePart2()
{
    g_fileSystem->LoadArchive("sounds.dat");

    m_soundInterface = new KorvexSoundInterface();
    g_soundSystem = new SoundSystem();
    g_soundSystem->Initialise(m_soundInterface);
    SetSoundSeam(&m_soundSeam);
    g_soundSystem->TriggerEvent("Bunker", "StartAmbience");

    m_interface = new Interface();
    m_interface->Init();
    SetInterfaceSeam(m_interface);
    SetConnectionStatusFactory(&NewConnectingWindow);

    ConnectToMetaServer();

    m_interface->OpenMainMenu();
    m_statusIcon = CreateStatusIcon();
    m_statusIcon->SetCaption("");

    ShowStartupErrors();

    m_syncTestRecordings = new SyncTestRecordings();
    m_syncTestRecordings->Initialise(g_argc, g_argv);

    m_initialised = true;
    LogWrite("App : start-up complete\n");
}

void App::InitialiseWindow()
{
    int width = g_preferences->GetInt("ScreenWidth", -1);
    int height = g_preferences->GetInt("ScreenHeight", -1);
    int colourDepth = g_preferences->GetInt("ScreenColourDepth", -1);
    int refresh = g_preferences->GetInt("ScreenRefresh", -1);
    const int zDepth = g_preferences->GetInt("ScreenZDepth", -1);
    const int windowedPreference = g_preferences->GetInt("ScreenWindowed", -1);
    const bool antiAlias = g_preferences->GetInt("ScreenAntiAliasing", 0) != 0;

    // A side below zero (a hand-edited or damaged file) would give a
    // window of a single pixel's row or column that shows nothing.
    if (width < 0 || height < 0) {
        LogWrite("Screen size %d x %d is out of range: using the desktop size\n", width, height);
        width = 0;
    }
    if (width == 0 || height == 0) {
        g_windowManager->GetDesktopMode(&width, &height, &refresh, &colourDepth);
        g_preferences->SetInt("ScreenWidth", width);
        g_preferences->SetInt("ScreenHeight", height);
        g_preferences->SetInt("ScreenRefresh", refresh);
        g_preferences->SetInt("ScreenColourDepth", colourDepth);
    }

    bool windowed = windowedPreference != 0;
    if (m_gameRunning && m_game && m_game->GetOptionValue("GameMode") == 1) windowed = true;

    if (!g_windowManager->CreateWin(width, height, windowed, colourDepth, refresh, zDepth, antiAlias,
                                    "KORVEX")) {
        OpenScreenErrorDialog(width, height, colourDepth, windowed);
        if (!g_windowManager->CreateWin(800, 600, true, 16, 60, 16, false, "KORVEX")) {
            FatalError("Failed to set screen mode");
        }
        g_preferences->SetInt("ScreenWidth", 800);
        g_preferences->SetInt("ScreenHeight", 600);
        g_preferences->SetInt("ScreenWindowed", 1);
        g_preferences->SetInt("ScreenColourDepth", 16);
        g_preferences->SetInt("ScreenZDepth", 16);
        g_preferences->SetInt("ScreenRefresh", 60);
        g_preferences->Save();
    }

    WyvInitialise(g_windowManager->m_screenW, g_windowManager->m_screenH);

    // From here on the interface draws the pointer.
    g_windowManager->HideMousePointer();
    m_mouseCursorVisible = true;
}

void App::ScanCommandLine(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && strcmp(argv[i], "-print-client-letters") == 0) m_printClientLetters = true;
    }
}

void App::OpenScreenErrorDialog(int width, int height, int colourDepth, bool windowed)
{
    char message[1024];
    BuildScreenErrorMessage(message, sizeof(message), width, height, colourDepth, windowed);
    OpenMessage("Screen Error", message, "dialog_screen_error_title", 100, 100);
}

void App::BuildScreenErrorMessage(char *message, size_t size, int width, int height, int colourDepth,
                                  bool windowed)
{
    char depth[256];
    switch (colourDepth) {
    case 16: snprintf(depth, sizeof(depth), "%s", Phrase("dialog_colourdepth_16")); break;
    case 24: snprintf(depth, sizeof(depth), "%s", Phrase("dialog_colourdepth_24")); break;
    case 32: snprintf(depth, sizeof(depth), "%s", Phrase("dialog_colourdepth_32")); break;
    default:
        snprintf(depth, sizeof(depth), "%s", Phrase("dialog_colourdepth_X"));
        if (g_languageTable) g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, 'C', colourDepth, depth);
        break;
    }

    snprintf(message, size, "%s", Phrase("dialog_screen_error_caption"));
    if (!g_languageTable) return;
    // The replacements are phrases, never read as flags again: the numbers
    // and the requested mode go in first.
    g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, 'W', width, message, size);
    g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, 'H', height, message, size);
    g_languageTable->ReplaceFlagString(__FILE__, __LINE__, 'C', depth, message, size);
    g_languageTable->ReplaceFlagString(__FILE__, __LINE__, 'S',
                                       Phrase(windowed ? "dialog_windowed" : "dialog_fullscreen"), message, size);
    g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, 'w', 800, message, size);
    g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, 'h', 600, message, size);
    g_languageTable->ReplaceFlagString(__FILE__, __LINE__, 'c', Phrase("dialog_colourdepth_16"), message, size);
    g_languageTable->ReplaceFlagString(__FILE__, __LINE__, 's', Phrase("dialog_windowed"), message, size);
}

void App::InitFonts()
{
    g_renderer->SetDefaultFont("zerothre");
    g_renderer->SetFontSpacing("zerothre", 0.1f);
    g_renderer->SetFontSpacing("bitlow", 0.0f);
    g_renderer->SetFontSpacing("lucon", 0.12f);
}

void App::ConnectToMetaServer()
{
    const int listenPort = g_preferences->GetInt("NetworkMetaServerPort", -1);
    const char *host = g_preferences->GetString("NetworkMetaServerHost", "");
    int port = g_preferences->GetInt("NetworkMetaServerHostPort", METASERVER_PORT);
    if (port <= 0 || port > 65535) port = METASERVER_PORT;
    MetaServer_Initialise();
    // "ADDRESS" or "ADDRESS:PORT": games on one machine find each other when
    // each announces to the port the other listens on.
    char broadcast[64];
    snprintf(broadcast, sizeof(broadcast), "%s",
             g_preferences->GetString("NetworkBroadcastAddress", METASERVER_DEFAULT_BROADCAST));
    int broadcastPort = METASERVER_LAN_PORT;
    if (char *colon = strchr(broadcast, ':')) {
        *colon = '\0';
        char *end = nullptr;
        const long value = strtol(colon + 1, &end, 10);
        if (end != colon + 1 && *end == '\0' && value > 0 && value < 65536) broadcastPort = (int)value;
    }
    MetaServer_SetBroadcastAddress(broadcast, broadcastPort);
    MetaServer_Connect(host, port, listenPort);
    MatchMaker_SetMatchMakerAddress(host, port);
}

void App::ShowStartupErrors()
{
    char message[STARTUP_MESSAGE_SIZE];
    // Without a metaserver host the game plays on the LAN: only a listener
    // that could not open is a failure.
    if (!MetaServer_IsConnected()) {
        PhrasePair(message, sizeof(message), "dialog_metaserver_failedconnect", "website_support_linux");
        OpenMessage("FAILED TO CONNECT TO METASERVER", message, "dialog_metaserver_failedtitle");
    }
    if (m_clientToServer && m_clientToServer->GetLocalPort() == -1) {
        PhrasePair(message, sizeof(message), "dialog_client_failedconnect", "website_support_linux");
        OpenMessage("NETWORK ERROR", message, "dialog_client_failedtitle");
    }
}

// --- shutdown -----------------------------------------------------------------------

void App::Shutdown()
{
    ShutdownCurrentGame();

    // Every thread that writes through a socket ends before the sockets go.
    if (m_clientToServer) m_clientToServer->StopIdentifying();
    MetaServer_Disconnect();

    if (m_interface) {
        m_interface->Shutdown();
        delete m_interface;
        m_interface = nullptr;
    } else {
        WyvShutdown();
    }

    delete m_lobbyRenderer;
    m_lobbyRenderer = nullptr;
    if (g_renderer) {
        g_renderer->Shutdown();
        delete g_renderer;
        g_renderer = nullptr;
    }
    if (m_statusIcon) {
        m_statusIcon->RemoveIcon();
        delete m_statusIcon;
        m_statusIcon = nullptr;
    }

    if (g_preferences) g_preferences->Save();

    delete m_netLib;
    m_netLib = nullptr;

    // Closes the mixer and the audio device before the process goes, so the
    // audio thread never runs into freed instances.
    SetSoundSeam(nullptr);
    delete g_soundSystem;
    g_soundSystem = nullptr;

    LogWrite("App : shut down\n");
    m_initialised = false;
    exit(0);
}

// --- accessors ------------------------------------------------------------------------

Interface *App::GetInterface()
{
    EngineAssert(m_interface);
    return m_interface;
}

MapRenderer *App::GetMapRenderer()
{
    EngineAssert(m_mapRenderer);
    return m_mapRenderer;
}

ClientToServer *App::GetClientToServer()
{
    EngineAssert(m_clientToServer);
    return m_clientToServer;
}

// The simulation and the sound system ask for these outside games too and
// take null as "none": they are the seam's answers, not assertions.
World *App::GetWorld()
{
    return m_world;
}

EarthData *App::GetEarthData()
{
    return m_earthData;
}

Game *App::GetGame()
{
    return m_game;
}

float App::GetPredictionTime()
{
    return g_predictionTime;
}

double App::GetLastFrameTime()
{
    return g_lastFrameTime;
}

void App::SetStatusSubIcon(const char *iconName)
{
    if (m_statusIcon) m_statusIcon->SetSubIcon(iconName);
}

void App::SetStatusCaption(const char *caption)
{
    if (m_statusIcon) m_statusIcon->SetCaption(caption);
}

bool App::IsTutorialRunning()
{
    return GetTutorialSeam().IsRunning();
}

// --- the frame ----------------------------------------------------------------------

void App::Update()
{
    {
        ProfileSection profile("Interface");
        g_inputManager->Advance();
        if (m_interface) {
            m_interface->Update();
        } else {
            // The window's close event and the system's quit end the
            // program at once.
            if (g_inputManager->m_quitRequested) {
                g_inputManager->m_quitRequested = false;
                AppShutdown();
            }
            WyvUpdate();
        }
    }
    // After the interface, so that a click on the tutorial window is
    // carried out in the same frame.
    if (m_tutorial) m_tutorial->Update();

    // The window coming back into focus is the player's return to a hidden
    // game; the loss of focus that follows hiding it is not.
    const bool focus = g_inputManager->m_windowHasFocus;
    if (m_dockAttention && focus && !m_windowHadFocus) ApplicationBecameActive();
    m_windowHadFocus = focus;
    if (m_dockAttention && m_statusIcon) m_statusIcon->Update();
}

void App::Render()
{
    ProfileSection profile("Render");
    g_renderer->ClearScreen(true, false);
    g_renderer->SetNormalBlend();

    // While a joining client catches up, its connection window is all it
    // shows.
    if (m_gameRunning && m_renderWorld && m_mapRenderer && !WyvGetWindow("Connection Status")) {
        ProfileSection map("Map");
        m_mapRenderer->Update();
        m_mapRenderer->Render();
    }
    if (!m_gameRunning && m_lobbyRenderer) m_lobbyRenderer->Render();

    g_renderer->SetupFor2D();
    g_renderer->SetNormalBlend();
    if (m_interface) {
        ProfileSection overlay("Interface");
        m_interface->Render();
    }
    {
        ProfileSection windows("Wyvarn GUI");
        g_renderer->SetNormalBlend();
        WyvRender();
    }
    if (m_interface) m_interface->RenderMouse();
    {
        ProfileSection flip("GL Flip");
        // The swap waits for the vertical blank (the loop's only pacing) and
        // collects the events of the next frame.
        g_windowManager->Flip();
    }
}
