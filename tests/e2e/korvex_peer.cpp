// One player of an end-to-end game: the real App, client and (when hosting)
// server, run headless in a process of its own, driven through the main
// loop's letter pass. It hosts or joins on 127.0.0.1, takes a team or
// spectates, the host sets the options and adds computer teams, every team
// readies with the given seed byte, and the game runs to its end.
//
// Output, one line per sequenced letter applied: "<id> <sync value>" in the
// lobby, "<id> <sync value> <world digest>" once the game runs; then
// "end <winner> <team>:<type>:<score>... <id>" when the game has a winner
// (999 for a stalemate). The working folder is the peer's own: a sync log
// would appear there. A joiner says on its standard error when it first
// plays its own team in the running game, caught up with the server:
// "korvex_peer: plays its own team <team> at update <id>".
//
// A joiner's client takes the system's choice of port unless --client-port
// fixes it, as the shipped preferences fix it: a program started again then
// asks from the port of its old connection.
//
// With --record, every sequenced letter the client applies and the sync
// value it computed go into a recording, which the program's recording
// tester replays.
//
// With --orders, the order game of peer_orders.h: the host with a team of
// its own gives a scripted order on its map, every peer notes when the
// world carries it out.
//
// The server's tick may be shortened (--tick): the game depends only on the
// order of updates, not on their pace.
//
// Window mode (--window) draws the game as a player sees it: the peer opens
// the program's window with its map renderer, places its own team's units
// at the given points once the game runs (--place TYPE LONGITUDE LATITUDE,
// repeated), may click the map (--click TICK X Y BUTTON, at that game tick,
// BUTTON left or right), and holds the game (--hold TICK) by taking no more
// letters from that tick on while it keeps drawing the view given by
// --camera LONGITUDE LATITUDE ZOOM_LEVEL. --territories and --radar turn on
// the toolbar's territory and radar views. When held it writes what a
// check of the picture needs to know to its output: "held <tick> <Korvex
// level>", the camera, its team's colour, and its units, cities and radar
// discs in map degrees, then "drawn" once the held frame is on screen.
//
// Lobby mode (--lobby) lets tools outside the project drive the real
// server: the peer hosts (--host 0) or joins on fixed UDP ports (--port for
// the server, --client-port for its client) with a password, takes a human
// team and never readies, so the game stays in the lobby. The host sets
// "MaxTeams" and "MaxSpectators" (--max-teams, --max-spectators; 6 and 4
// when not given). --out gets "# ready" once the peer is set up, then
// "<id> <sync value>" for every sequenced letter applied (those applied
// before it included); --digests, when given, "<id> <world digest>" for
// each. The peer ends at --timeout or on SIGTERM, with status 0.
//
// Trio mode (--trio ROLE, peer_trio.h): three programs with their
// interfaces meet, vote on an alliance, and one leaves and joins again.
//
// Tutorial mode (--tutorial MISSION, peer_tutorial.h) plays a mission of
// the tutorial through the program's interface, without a display: SDL's
// offscreen driver, one fake clock for frames, the server's ticks and the
// tutorial's times, and the mission's table of clicks and keys
// (tutorial/tutorial_mission<N>.cpp) as the only input. It writes the
// chapters, the inputs and the outcome to --out, the per-update lines
// "<id> <sync value> <world digest>" to --ticks, and a picture of the
// screen per chapter switch and on a timeout or a fault of the table to
// --shots. --badly plays mission 1 to fail and restarts it. With --window
// the tutorial is only drawn on the display, at its first chapter, and
// what a check of the picture needs goes to --out.

#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include <SDL2/SDL.h>
#include <GL/gl.h>
#include <cmath>
#include <vector>

#include "app/app.h"
#include "app/game.h"
#include "app/game_option.h"
#include "metaserver/metaserver.h"
#include "jorrel/input_manager.h"
#include "jorrel/window_manager.h"
#include "interface/interface.h"
#include "interface/components/interface_clock.h"
#include "interface/tutorial_popup.h"
#include "interface/tutorial_window.h"
#include "world_seams/interface_seam.h"
#include "world_seams/tutorial_seam.h"
#include "wyvarn/wyvarn.h"
#include "render/renderer.h"
#include "render/style_table.h"
#include "renderer/map_renderer.h"
#include "resource/resource.h"
#include "world/world_object.h"
#include "world_seams/map_seam.h"
#include "filesys/file_system.h"
#include "korvex.h"
#include "misc/debug_utils.h"
#include "misc/hi_res_time.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "misc/user_paths.h"
#include "netlib/net_lib.h"
#include "network/client_to_server.h"
#include "network/rejoin_tokens.h"
#include "network/recording.h"
#include "network/server.h"
#include "peer_clock.h"
#include "peer_events.h"
#include "peer_orders.h"
#include "peer_trio.h"
#include "peer_tutorial.h"
#include "world/earth_data.h"
#include "world/city.h"
#include "world/team.h"
#include "world/territory_map.h"
#include "world/world.h"
#include "world_digest.h"
#include "world_seams/client_seam.h"

namespace {

// A unit the script places for the peer's own team.
struct Placement
{
    int type;
    double longitude;
    double latitude;
};

// A click on the window at a game tick: pointer there, button down, up.
struct Click
{
    int tick;
    int x;
    int y;
    bool right;
};

struct Options
{
    bool window = false;
    int holdTick = -1;          // game ticks; -1 never holds
    float cameraLongitude = 0.0f;
    float cameraLatitude = 0.0f;
    int cameraZoomLevel = 0;
    bool camera = false;
    bool showTerritories = false;
    bool showRadar = false;
    std::vector<Placement> placements;
    std::vector<Click> clicks;
    int aiTeams = -1;           // hosting: the computer teams to add
    int joinPort = -1;          // joining: the server's port
    int joiners = 0;            // hosting: the other peers to wait for
    bool takeTeam = false;      // a human team of its own, else spectate
    int seedByte = 0;
    int minutes = 5;            // "MaxGameRealTime"
    double tick = 0.1;          // the server's game tick in real seconds
    double timeout = 300.0;
    double linger = 120.0;      // hosting: how long to serve the others after the end
    const char *out = nullptr;
    const char *portFile = nullptr;
    const char *record = nullptr;
    const char *orders = nullptr;
    const char *lan = nullptr;         // hosting: announce the game to ADDRESS:PORT
    const char *serverName = nullptr;  // hosting: the game's "ServerName"
    int tutorial = 0;           // --tutorial MISSION: the tutorial mode (with --window: drawn)
    bool badly = false;         // --badly: the tutorial mission played to fail
    const char *ticks = nullptr;  // tutorial: the per-update lines
    const char *shots = nullptr;  // tutorial: a folder for pictures of the screen
    bool lobby = false;           // --lobby: stay in the lobby on fixed ports
    bool fastServerClock = false; // --fast-server-clock: the server's waits follow the loop's clock too
    int serverPort = -1;          // lobby, hosting: the server's UDP port
    int clientPort = -1;          // the client's UDP port (lobby mode, or a joiner's); -1: the system's choice
    const char *password = nullptr;
    int maxTeams = 6;
    int maxSpectators = 4;
    const char *digests = nullptr;
    const char *trio = nullptr;   // --trio ROLE: the three players' game
};

FILE *s_out = nullptr;
int s_lastSyncId = -2;
unsigned char s_lastSync = 0;

void RecordSync(int sequenceId, unsigned char value)
{
    s_lastSyncId = sequenceId;
    s_lastSync = value;
}

void Usage()
{
    fprintf(stderr, "usage: korvex_peer (--host AI_TEAMS [--joiners K] | --join PORT [--client-port P]) [--port-file F]\n"
                    "                   --out FILE [--team] [--seed BYTE] [--minutes M] [--tick SECONDS]\n"
                    "                   [--timeout SECONDS] [--linger SECONDS] [--record FILE] [--orders FILE]\n"
                    "                   [--lan ADDRESS:PORT] [--name SERVER_NAME] [--fast-server-clock] [--password PW]\n"
                    "                   [--window [--place TYPE LON LAT]... [--click TICK X Y left|right]...\n"
                    "                    [--hold TICK] [--camera LON LAT ZOOM_LEVEL] [--territories] [--radar]]\n"
                    "       korvex_peer --host 0 --lobby --port P --client-port M --password PW\n"
                    "                   [--max-teams N] [--max-spectators N] --out FILE [--digests FILE] [--timeout S]\n"
                    "       korvex_peer --join P --lobby --client-port M --password PW --out FILE\n"
                    "                   [--digests FILE] [--timeout S]\n"
                    "       korvex_peer --trio host|voter|asker [--join PORT] --out FILE [--port-file F]\n"
                    "                   [--tick SECONDS] [--timeout SECONDS]\n"
                    "       korvex_peer --tutorial MISSION [--badly] --out FILE [--ticks FILE] [--shots DIR]\n"
                    "                   [--timeout SECONDS]\n"
                    "       korvex_peer --tutorial MISSION --window --out FILE [--timeout SECONDS]\n");
}

bool Degrees(const char *text, double low, double high, double &value)
{
    if (!text || !*text) return false;
    char *end = nullptr;
    const double parsed = strtod(text, &end);
    if (*end != '\0' || !(parsed >= low && parsed <= high)) return false;
    value = parsed;
    return true;
}

bool Number(const char *text, long long low, long long high, long long &value)
{
    if (!text || !*text) return false;
    errno = 0;
    char *end = nullptr;
    const long long parsed = strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

bool Seconds(const char *text, double &value)
{
    if (!text || !*text) return false;
    char *end = nullptr;
    const double parsed = strtod(text, &end);
    if (*end != '\0' || !(parsed > 0.0) || parsed > 100000.0) return false;
    value = parsed;
    return true;
}

bool ParseArguments(int argc, char **argv, Options &options)
{
    for (int i = 1; i < argc; ++i) {
        const char *name = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        long long number = 0;
        if (strcmp(name, "--team") == 0) {
            options.takeTeam = true;
            continue;
        }
        if (strcmp(name, "--window") == 0) {
            options.window = true;
            continue;
        }
        if (strcmp(name, "--badly") == 0) {
            options.badly = true;
            continue;
        }
        if (strcmp(name, "--lobby") == 0) {
            options.lobby = true;
            continue;
        }
        if (strcmp(name, "--fast-server-clock") == 0) {
            options.fastServerClock = true;
            continue;
        }
        if (strcmp(name, "--tutorial") == 0 && Number(value, 1, 7, number)) {
            options.tutorial = (int)number;
            ++i;
            continue;
        }
        if (strcmp(name, "--territories") == 0) {
            options.showTerritories = true;
            continue;
        }
        if (strcmp(name, "--radar") == 0) {
            options.showRadar = true;
            continue;
        }
        // The options with three or four values.
        const char *v2 = i + 2 < argc ? argv[i + 2] : nullptr;
        const char *v3 = i + 3 < argc ? argv[i + 3] : nullptr;
        const char *v4 = i + 4 < argc ? argv[i + 4] : nullptr;
        if (strcmp(name, "--place") == 0) {
            Placement placement;
            long long type = 0;
            if (!Number(value, TypeCity, NumObjectTypes - 1, type) ||
                !Degrees(v2, -180.0, 180.0, placement.longitude) || !Degrees(v3, -100.0, 100.0, placement.latitude)) {
                return false;
            }
            placement.type = (int)type;
            options.placements.push_back(placement);
            i += 3;
            continue;
        }
        if (strcmp(name, "--camera") == 0) {
            double longitude = 0.0, latitude = 0.0;
            long long zoom = 0;
            if (!Degrees(value, -180.0, 180.0, longitude) || !Degrees(v2, -100.0, 100.0, latitude) ||
                !Number(v3, 0, (long long)MAP_MAX_ZOOM_LEVEL, zoom)) {
                return false;
            }
            options.camera = true;
            options.cameraLongitude = (float)longitude;
            options.cameraLatitude = (float)latitude;
            options.cameraZoomLevel = (int)zoom;
            i += 3;
            continue;
        }
        if (strcmp(name, "--click") == 0) {
            Click click;
            long long tick = 0, x = 0, y = 0;
            if (!Number(value, 0, INT_MAX, tick) || !Number(v2, 0, 16384, x) || !Number(v3, 0, 16384, y) || !v4 ||
                (strcmp(v4, "left") != 0 && strcmp(v4, "right") != 0)) {
                return false;
            }
            click.tick = (int)tick;
            click.x = (int)x;
            click.y = (int)y;
            click.right = strcmp(v4, "right") == 0;
            options.clicks.push_back(click);
            i += 4;
            continue;
        }
        ++i;
        if (strcmp(name, "--host") == 0 && Number(value, 0, WORLD_MAX_TEAMS, number)) {
            options.aiTeams = (int)number;
        } else if (strcmp(name, "--port") == 0 && Number(value, 1, 65535, number)) {
            options.serverPort = (int)number;
        } else if (strcmp(name, "--client-port") == 0 && Number(value, 1, 65535, number)) {
            options.clientPort = (int)number;
        } else if (strcmp(name, "--password") == 0 && value && strlen(value) < CLIENT_PASSWORD_SIZE) {
            options.password = value;
        } else if (strcmp(name, "--max-teams") == 0 && Number(value, 1, WORLD_MAX_TEAMS, number)) {
            options.maxTeams = (int)number;
        } else if (strcmp(name, "--max-spectators") == 0 && Number(value, 0, 100, number)) {
            options.maxSpectators = (int)number;
        } else if (strcmp(name, "--digests") == 0 && value) {
            options.digests = value;
        } else if (strcmp(name, "--join") == 0 && Number(value, 1, 65535, number)) {
            options.joinPort = (int)number;
        } else if (strcmp(name, "--joiners") == 0 && Number(value, 0, 8, number)) {
            options.joiners = (int)number;
        } else if (strcmp(name, "--seed") == 0 && Number(value, 0, 255, number)) {
            options.seedByte = (int)number;
        } else if (strcmp(name, "--minutes") == 0 && Number(value, 1, 360, number)) {
            options.minutes = (int)number;
        } else if (strcmp(name, "--tick") == 0 && Seconds(value, options.tick)) {
        } else if (strcmp(name, "--timeout") == 0 && Seconds(value, options.timeout)) {
        } else if (strcmp(name, "--linger") == 0 && Seconds(value, options.linger)) {
        } else if (strcmp(name, "--out") == 0 && value) {
            options.out = value;
        } else if (strcmp(name, "--port-file") == 0 && value) {
            options.portFile = value;
        } else if (strcmp(name, "--record") == 0 && value) {
            options.record = value;
        } else if (strcmp(name, "--orders") == 0 && value) {
            options.orders = value;
        } else if (strcmp(name, "--lan") == 0 && value && strchr(value, ':')) {
            options.lan = value;
        } else if (strcmp(name, "--name") == 0 && value) {
            options.serverName = value;
        } else if (strcmp(name, "--ticks") == 0 && value) {
            options.ticks = value;
        } else if (strcmp(name, "--trio") == 0 && value &&
                   (strcmp(value, "host") == 0 || strcmp(value, "voter") == 0 || strcmp(value, "asker") == 0)) {
            options.trio = value;
        } else if (strcmp(name, "--shots") == 0 && value) {
            options.shots = value;
        } else if (strcmp(name, "--hold") == 0 && Number(value, 0, INT_MAX, number)) {
            options.holdTick = (int)number;
        } else {
            return false;
        }
    }
    if (options.tutorial > 0) return options.out && options.aiTeams <= 0 && options.joinPort <= 0;
    if (options.trio) return options.out && (strcmp(options.trio, "host") == 0) == (options.joinPort <= 0);
    if (options.lobby) {
        const bool hosting = options.aiTeams == 0 && options.joinPort <= 0 && options.serverPort > 0;
        const bool joining = options.aiTeams < 0 && options.joinPort > 0 && options.serverPort < 0;
        return options.out && options.password && options.clientPort > 0 && (hosting || joining) && !options.window;
    }
    return options.out && ((options.aiTeams > 0) != (options.joinPort > 0));
}

// The App as the program builds it, without a window, a renderer or sounds:
// the data of the built archive, the phrases, the earth and a client whose
// ports the system chooses.
App *BuildApp()
{
    CreateDirectoryPath(UserDataDirectory());
    SetLogFile((UserDataDirectory() + "/debug.txt").c_str());
    InitialiseHighResTime();

    g_fileSystem = new FileSystem();
    g_fileSystem->LoadArchive(KORVEX_MAIN_DAT);
    g_preferences = new PreferenceStore();
    g_preferences->Load((std::string(KORVEX_SOURCE_DIR) + "/data/prefs_default.txt").c_str());
    // Saves (a finished tutorial mission saves) go to the peer's own home,
    // never over the source tree's defaults.
    g_preferences->Load(UserPreferencesPath().c_str());
    g_preferences->SetInt("NetworkServerPort", 0);
    g_preferences->SetInt("NetworkClientPort", 0);
    g_languageTable = new LanguageTable();
    g_languageTable->ListLanguages();
    g_languageTable->LoadLanguage("english");

    App *app = new App();
    g_app = app;
    SetAppSeam(app);
    app->m_netLib = new NetLib();
    app->m_netLib->Initialise();
    app->m_clientToServer = new ClientToServer();
    // As the program keeps them: a peer started again in the same home
    // returns to its game.
    app->m_clientToServer->SetRejoinTokenStore(&UserRejoinTokens());
    app->m_clientToServer->OpenConnections();
    SetClientSeam(app->m_clientToServer);
    app->m_game = new Game();
    app->m_earthData = new EarthData();
    app->m_earthData->LoadAll();
    app->m_territoryMap = new TerritoryMap();
    if (!app->m_territoryMap->Load("data/earth/")) {
        fprintf(stderr, "korvex_peer: no territory pictures in %s\n", KORVEX_MAIN_DAT);
        exit(1);
    }
    return app;
}

// The program's window over the headless App, made as the program's
// start-up makes it: resources, styles, the window in the preferences'
// mode, the renderer with its fonts, the map renderer, the input manager;
// for a tutorial also the interface, which opens the game's windows.
void OpenWindow(App *app, bool tutorial)
{
    // One screen size for every run, whatever the home's preferences say:
    // the pictures' checks and the tables' clicks depend on it.
    g_preferences->SetInt("ScreenWidth", 1024);
    g_preferences->SetInt("ScreenHeight", 768);
    g_preferences->SetInt("ScreenWindowed", 1);
    g_resource = new Resource();
    g_styleTable = new StyleTable();
    g_styleTable->Load("default.txt");
    g_windowManager = CreateWindowManager();
    app->InitialiseWindow();
    g_renderer = new Renderer();
    app->InitFonts();
    app->m_mapRenderer = new MapRenderer();
    app->m_mapRenderer->Init();
    SetMapSeam(app->m_mapRenderer);
    g_inputManager = CreateInputManager();
    // The view stays where the script puts it, wherever the pointer is.
    g_preferences->SetInt("InterfaceSideScrolling", 0);
    // The pointer rests in a corner, where it highlights nothing.
    SDL_Window *window = SDL_GL_GetCurrentWindow();
    if (window) SDL_WarpMouseInWindow(window, 1, 1);
    if (tutorial) {
        app->m_interface = new Interface();
        app->m_interface->Init();
        SetInterfaceSeam(app->m_interface);
        SetTutorialSeam(&app->m_tutorialSeam);
    }
}

// Window mode: the script's placements and clicks, the held view and what
// the picture's check needs to know.
class WindowDriver
{
public:
    WindowDriver(App *app, const Options &options) : m_app(app), m_options(options), m_clickStage(options.clicks.size(), 0) {}

    // After every letter pass: placements once the game runs, clicks due
    // at this tick; a frame every so often, so that drawing does not slow
    // the game down, and every pass while a click (its own or the order
    // script's) is under way.
    void Step(double now, int gameTick, bool scriptClicking)
    {
        World *world = m_app->m_world;
        Team *myTeam = world ? world->GetMyTeam() : nullptr;
        if (m_app->m_gameRunning && myTeam && !m_placed) {
            m_placed = true;
            for (const Placement &placement : m_options.placements) {
                m_app->m_clientToServer->RequestPlacement(myTeam->m_teamId, placement.type, Fixed(placement.longitude),
                                                         Fixed(placement.latitude), -1);
            }
        }
        bool clicking = false;
        for (size_t i = 0; i < m_options.clicks.size(); ++i) {
            if (m_clickStage[i] < 3 && gameTick >= m_options.clicks[i].tick) {
                PushClickStage(m_options.clicks[i], m_clickStage[i]++);
                clicking = true;
                break;
            }
        }
        // A tutorial draws every pass, as the program does: its window
        // types and its popups wait by frames.
        if (clicking || scriptClicking || m_options.tutorial > 0 || now - m_lastFrame >= FRAME_INTERVAL) {
            m_lastFrame = now;
            Frame();
        }
    }

    // The held game: frames only, the units drawn where they were
    // simulated last.
    void HeldFrame()
    {
        UpdateFrameTimes();
        g_predictionTime = 0.0f;
        Frame();
    }

    void WriteHeld(FILE *out, int gameTick)
    {
        World *world = m_app->m_world;
        fprintf(out, "held %d %d\n", gameTick, world->GetAlertLevel());
        fprintf(out, "window %d %d\n", g_windowManager->m_screenW, g_windowManager->m_screenH);
        const MapRenderer *map = m_app->m_mapRenderer;
        fprintf(out, "camera %.4f %.4f %.6f\n", map->m_cameraLongitude, map->m_cameraLatitude, map->m_zoomFactor);
        Team *myTeam = world->GetMyTeam();
        if (!myTeam) return;
        const Colour colour = myTeam->GetTeamColour();
        fprintf(out, "team %d %d %d %d\n", myTeam->m_teamId, colour.m_r, colour.m_g, colour.m_b);
        fprintf(out, "fade %.6f\n", myTeam->m_colourFade);
        for (int t = 0; t < world->m_teams.Size(); ++t) {
            Team *team = world->m_teams.GetData(t);
            const Colour c = team->GetTeamColour();
            for (int i = 0; i < team->m_territories.Size(); ++i) {
                const int territory = team->m_territories.GetData(i);
                if (territory < 0 || territory >= (int)world->m_territoryCentres.Size()) continue;
                const Vector3<Fixed> &centre = world->m_territoryCentres[territory];
                fprintf(out, "territory %d %d %d %d %d %.4f %.4f\n", territory, team->m_teamId, c.m_r, c.m_g, c.m_b,
                        centre.x.DoubleValue(), centre.y.DoubleValue());
            }
        }
        for (WorldObject *object : world->ObjectsInSlotOrder()) {
            if (object->m_teamId != myTeam->m_teamId) continue;
            fprintf(out, "unit %d %.4f %.4f %.4f\n", object->m_type, object->m_longitude.DoubleValue(),
                    object->m_latitude.DoubleValue(), object->GetRadarRange().DoubleValue());
        }
        for (int i = 0; i < world->m_cities.Size(); ++i) {
            City *city = world->m_cities.GetData(i);
            if (city->m_teamId != myTeam->m_teamId) continue;
            fprintf(out, "city %.4f %.4f %d\n", city->m_longitude.DoubleValue(), city->m_latitude.DoubleValue(),
                     city->m_population);
        }
        fflush(out);
    }

    // Frames drawn so far: what the order script's window events wait on.
    int FramesDrawn() const { return m_framesDrawn; }

private:
    static constexpr double FRAME_INTERVAL = 1.0;

    void Frame()
    {
        ++m_framesDrawn;
        MapRenderer *map = m_app->m_mapRenderer;
        map->m_showTerritories = m_options.showTerritories;
        map->m_showRadar = m_options.showRadar;
        if (m_options.camera) {
            map->SetCamera(m_options.cameraZoomLevel, m_options.cameraLongitude, m_options.cameraLatitude);
            float factor = powf(0.9f, (float)m_options.cameraZoomLevel);
            if (factor < MAP_MIN_ZOOM_FACTOR) factor = MAP_MIN_ZOOM_FACTOR;
            map->m_zoomFactor = factor;
        }
        m_app->Update();
        m_app->Render();
    }

    // The events reach the input manager with the next frame's swap.
    static void PushClickStage(const Click &click, int stage)
    {
        PushPeerMouse(stage, click.x, click.y, click.right, true);
    }

    App *m_app;
    const Options &m_options;
    std::vector<int> m_clickStage;   // 0 not begun, 1 pointer moved, 2 pressed, 3 released
    bool m_placed = false;
    double m_lastFrame = 0.0;
    int m_framesDrawn = 0;
};

// Tutorial mode: once the click-next popup, ready, has come to rest beside
// Next, what the picture's check needs: the tutorial window, its Next
// button and the popup on the screen, and a land and a sea point of the
// map just around the window.
class TutorialReport
{
public:
    explicit TutorialReport(App *app) : m_app(app) {}

    void Step(FILE *out)
    {
        if (m_written) return;
        WyvWindow *window = WyvGetWindow(TUTORIAL_WINDOW_NAME);
        TutorialPopup *popup = dynamic_cast<TutorialPopup *>(WyvGetWindow(CLICK_NEXT_POPUP_NAME));
        WyvButton *next = window ? window->GetButton("Next") : nullptr;
        const bool shown = popup && next && popup->m_x > -500 && popup->m_waitTimer >= 1.5f;
        // Once ready the popup takes its full size and eases to its place by
        // frame time, so a count of frames says nothing about where it
        // stands: at a fast frame rate it is still a pixel away after ten.
        // It is taken as at rest once its rectangle has not changed for
        // STILL_SECONDS of the clock it eases by. Easing shrinks what is
        // left of its way by e^-10 in that time, so a box that moved less
        // than a pixel meanwhile is within a ten-thousandth of its place.
        const std::vector<int> place =
            shown ? std::vector<int>{ popup->m_x, popup->m_y, popup->m_w, popup->m_h } : std::vector<int>();
        if (!shown || place != m_place) {
            m_place = place;
            m_stillSince = g_lastFrameTime;
            m_stillFrames = 0;
            return;
        }
        if (++m_stillFrames < STILL_FRAMES || g_lastFrameTime - m_stillSince < STILL_SECONDS) return;
        m_written = true;
        fprintf(out, "tutorial %d %d %d %d\n", window->m_x, window->m_y, window->m_w, window->m_h);
        fprintf(out, "next %d %d %d %d\n", window->m_x + next->m_x, window->m_y + next->m_y, next->m_w, next->m_h);
        fprintf(out, "popup %d %d %d %d\n", popup->m_x, popup->m_y, popup->m_w, popup->m_h);
        WriteMapPoint(out, window, true);
        WriteMapPoint(out, window, false);
        fprintf(out, "drawn\n");
        fflush(out);
    }

private:
    // The first point on a ring 30 px outside the window that lies well
    // inside land (or open sea), away from coasts.
    void WriteMapPoint(FILE *out, WyvWindow *window, bool land)
    {
        const MapRenderer *map = m_app->m_mapRenderer;
        TerritoryMap *territories = m_app->m_territoryMap;
        const int left = window->m_x - 30, right = window->m_x + window->m_w + 30;
        const int top = window->m_y - 30;
        for (int x = left; x <= right; x += 4) {
            for (int y = top; y < window->m_y + window->m_h; y += 4) {
                const bool ring = y == top || x <= window->m_x - 26 || x >= window->m_x + window->m_w + 26;
                if (!ring || x < 0 || y < 0 || x >= g_windowManager->m_screenW || y >= g_windowManager->m_screenH) {
                    continue;
                }
                float longitude = 0.0f, latitude = 0.0f;
                map->ScreenToLonLat(longitude, latitude, false, (float)x, (float)y);
                bool fits = true;
                for (int d = 0; d < 5 && fits; ++d) {
                    const float dx = d == 1 ? 2.0f : d == 2 ? -2.0f : 0.0f;
                    const float dy = d == 3 ? 2.0f : d == 4 ? -2.0f : 0.0f;
                    const Fixed lon(longitude + dx), lat(latitude + dy);
                    const bool sea = territories->IsSea(lon, lat);
                    fits = land ? !sea && territories->GetTerritoryAt(lon, lat) >= 0 : sea;
                }
                if (!fits) continue;
                fprintf(out, "%s %d %d\n", land ? "land" : "sea", x, y);
                return;
            }
        }
        fprintf(out, "%s none\n", land ? "land" : "sea");
    }

    static constexpr double STILL_SECONDS = 0.5;
    static constexpr int STILL_FRAMES = 10;

    App *m_app;
    std::vector<int> m_place;   // the popup's rectangle, empty while it is not shown ready
    double m_stillSince = 0.0;
    int m_stillFrames = 0;
    bool m_written = false;
};

// Requests that are not answered within this time are made again: the
// lobby's letters to the server are not all sent reliably.
const double RETRY_SECONDS = 2.0;

// True, and now the time of the request, when none was sent in the last
// RETRY_SECONDS.
bool Due(double &sent, double now)
{
    if (sent > 0.0 && now - sent < RETRY_SECONDS) return false;
    sent = now;
    return true;
}

struct WantedOption
{
    const char *name;
    int value;
};

// Asks for every option that is not yet as wanted, each again only once it
// is due (sent[] by option index). True once all are as wanted.
bool OptionsAsWanted(Game *game, ClientToServer *client, std::initializer_list<WantedOption> wanted,
                     double (&sent)[128], double now)
{
    bool set = true;
    for (const WantedOption &option : wanted) {
        const int index = game->GetOptionIndex(option.name);
        if (index < 0 || index >= 128) {
            fprintf(stderr, "korvex_peer: no option %s\n", option.name);
            _exit(1);
        }
        if (game->GetOptionValue(option.name) == option.value) continue;
        set = false;
        if (Due(sent[index], now)) client->RequestOptionChange(index, option.value);
    }
    return set;
}

class Lobby
{
public:
    Lobby(App *app, const Options &options) : m_app(app), m_options(options) {}

    // One step of the peer's part in the lobby, made again until the world
    // shows it done.
    void Step(double now)
    {
        ClientToServer *client = m_app->m_clientToServer;
        World *world = m_app->m_world;
        if (!world || client->m_connectionState != 3) return;
        const int me = client->m_clientId;
        const bool takeTeam = m_options.takeTeam || m_options.aiTeams > 0;

        if (m_app->m_gameRunning) {
            // The host set up and readied its computer teams as a player;
            // now its own team passes to the computer as it spectates.
            if (m_options.aiTeams > 0 && !m_options.takeTeam && world->IsSpectating(me) == -1 &&
                Due(m_spectateSent, now)) {
                client->RequestSpectate();
            }
            return;
        }

        // The host names its game first: the name is what the LAN sees.
        if (m_options.serverName && m_options.aiTeams > 0) {
            Game *game = m_app->m_game;
            GameOption *name = game->GetOption("ServerName");
            if (name && strcmp(name->m_currentString, m_options.serverName) != 0) {
                if (Due(m_nameSent, now)) client->RequestOptionChange(game->GetOptionIndex("ServerName"), m_options.serverName);
                return;
            }
        }

        Team *own = nullptr;
        for (int i = 0; i < world->m_teams.Size(); ++i) {
            Team *team = world->m_teams.GetData(i);
            if (team->m_clientId == me && team->m_type != TypeAI) own = team;
        }
        if (!takeTeam && (own || world->IsSpectating(me) == -1)) {
            if (Due(m_spectateSent, now)) client->RequestSpectate();
            return;
        }
        if (takeTeam && !own) {
            if (Due(m_teamSent, now)) client->RequestTeam(1);
            return;
        }
        if (m_options.aiTeams > 0 && !HostStep(world, now)) return;

        // Every team of this peer: its territory, the computer teams' pace,
        // then ready with the seed byte.
        for (int i = 0; i < world->m_teams.Size(); ++i) {
            Team *team = world->m_teams.GetData(i);
            if (team->m_clientId != me) continue;
            if (team->m_territories.Size() == 0) {
                if (Due(m_territorySent[team->m_teamId], now)) {
                    client->RequestTerritory(team->m_teamId, team->m_teamId % WORLD_NUM_TERRITORIES, 1);
                }
                return;
            }
            if (team->m_desiredGameSpeed != 20) {
                if (Due(m_speedSent[team->m_teamId], now)) client->RequestGameSpeed(team->m_teamId, 20);
                return;
            }
        }
        for (int i = 0; i < world->m_teams.Size(); ++i) {
            Team *team = world->m_teams.GetData(i);
            if (team->m_clientId != me || team->m_readyToStart) continue;
            // A toggle, sent again only when the flag stays down: an option
            // change or a leaving player clears it.
            if (Due(m_readySent[team->m_teamId], now)) {
                client->RequestToggleReady(team->m_teamId, (unsigned char)m_options.seedByte);
            }
        }
    }

private:
    // The host's part: wait for the joiners, set the options, add the
    // computer teams. True once all are done.
    bool HostStep(World *world, double now)
    {
        Server *server = m_app->m_server;
        ClientToServer *client = m_app->m_clientToServer;
        int clients = 0;
        for (int i = 0; i < server->m_clients.Size(); ++i) {
            if (server->m_clients.ValidIndex(i)) ++clients;
        }
        if (clients < m_options.joiners + 1) return false;
        // Each joiner has its team or its spectator seat.
        int settled = world->m_spectators.Size();
        for (int i = 0; i < world->m_teams.Size(); ++i) {
            if (world->m_teams.GetData(i)->m_type != TypeAI) ++settled;
        }
        if (settled < m_options.joiners + 1) return false;

        if (!OptionsAsWanted(m_app->m_game, client,
                             { { "MaxGameRealTime", m_options.minutes }, { "MaxSpectators", 8 }, { "GameSpeed", 0 } },
                             m_optionSent, now)) {
            return false;
        }

        int computerTeams = 0;
        for (int i = 0; i < world->m_teams.Size(); ++i) {
            if (world->m_teams.GetData(i)->m_type == TypeAI) ++computerTeams;
        }
        if (computerTeams < m_options.aiTeams) {
            if (Due(m_aiSent, now)) {
                for (int i = computerTeams; i < m_options.aiTeams; ++i) client->RequestTeam(3);
            }
            return false;
        }
        return true;
    }

    App *m_app;
    const Options &m_options;
    double m_spectateSent = 0.0;
    double m_nameSent = 0.0;
    double m_teamSent = 0.0;
    double m_aiSent = 0.0;
    double m_optionSent[128] = {};
    double m_territorySent[WORLD_MAX_TEAMS] = {};
    double m_speedSent[WORLD_MAX_TEAMS] = {};
    double m_readySent[WORLD_MAX_TEAMS] = {};
};

// Lobby mode: a human team of its own (or the spectator's seat the server
// gives when the teams are full) and, on the host, the place limits. True
// once all is in place; nothing is ever readied.
class LobbyMode
{
public:
    LobbyMode(App *app, const Options &options) : m_app(app), m_options(options) {}

    bool Step(double now)
    {
        ClientToServer *client = m_app->m_clientToServer;
        World *world = m_app->m_world;
        if (!world || client->m_connectionState != 3) return false;
        const int me = client->m_clientId;
        bool own = world->IsSpectating(me) != -1;
        for (int i = 0; i < world->m_teams.Size(); ++i) {
            Team *team = world->m_teams.GetData(i);
            if (team->m_clientId == me && team->m_type != TypeAI) own = true;
        }
        if (!own) {
            if (Due(m_teamSent, now)) client->RequestTeam(1);
            return false;
        }
        if (m_options.aiTeams < 0) return true;
        return OptionsAsWanted(m_app->m_game, client,
                               { { "MaxTeams", m_options.maxTeams }, { "MaxSpectators", m_options.maxSpectators } },
                               m_optionSent, now);
    }

private:
    App *m_app;
    const Options &m_options;
    double m_teamSent = 0.0;
    double m_optionSent[128] = {};
};

void WriteEnd(App *app, int sequenceId)
{
    World *world = app->m_world;
    fprintf(s_out, "end %d", app->m_game->m_winner);
    for (int t = 0; t < world->m_teams.Size(); ++t) {
        const Team *team = world->m_teams.GetData(t);
        fprintf(s_out, " %d:%d:%d", team->m_teamId, team->m_type == TypeAI ? 3 : 1,
                app->m_game->GetScore(team->m_teamId));
    }
    fprintf(s_out, " %d\n", sequenceId);
    fflush(s_out);
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        Usage();
        return 2;
    }
    s_out = fopen(options.out, "w");
    if (!s_out) {
        fprintf(stderr, "korvex_peer: cannot write %s\n", options.out);
        return 1;
    }
    SetPeerTick(options.tick);

    App *app = BuildApp();
    // Without a window the tutorial mode plays on its own; with one, the
    // tutorial is drawn as the program draws it.
    if (options.tutorial > 0 && !options.window) {
        // No display: SDL draws into memory, whatever the caller's
        // environment asks for, and llvmpipe keeps to a few threads so
        // that parallel tests do not fight over the cores.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("LP_NUM_THREADS", "1", 0);
        // Nobody looks at this screen unless pictures of it are asked for:
        // Mesa's no-op driver then takes every GL call of the program's
        // drawing, which still runs whole, and fills no pixel. Filling
        // them was nearly all of a run's time; the screen tests check
        // what is drawn.
        if (!options.shots) setenv("GALLIUM_NOOP", "1", 0);
        SetMainLoopClock(&TutorialPeerClock);
        SetInterfaceClock(&TutorialPeerClock);
        // Smooth lines and shaded water are most of a frame's cost on
        // llvmpipe; a player may turn them off alike.
        g_preferences->SetInt("RenderSmoothLines", 0);
        g_preferences->SetInt("RenderWater", 0);
        OpenWindow(app, true);
        TutorialPeerOptions tutorial;
        tutorial.mission = options.tutorial;
        tutorial.badly = options.badly;
        tutorial.timeout = options.timeout;
        tutorial.ticks = options.ticks;
        tutorial.shots = options.shots;
        const int status = RunTutorialPeer(app, tutorial, s_out);
        fclose(s_out);
        _exit(status);
    }
    if (options.trio) {
        TrioPeerOptions trio;
        trio.role = options.trio;
        trio.joinPort = options.joinPort;
        trio.portFile = options.portFile;
        trio.timeout = options.timeout;
        const int status = RunTrioPeer(app, trio, s_out);
        fclose(s_out);
        _exit(status);
    }
    if (options.window) OpenWindow(app, options.tutorial > 0);
    const bool hosting = options.aiTeams > 0 || options.tutorial > 0 || (options.lobby && options.aiTeams == 0);
    WindowDriver window(app, options);
    int gameTicks = 0;
    bool held = false;
    SetMainLoopClock(&PeerClock);
    SetSyncValueObserver(&RecordSync);

    RecordingWriter recording;
    if (options.record) {
        if (!recording.Open(options.record)) {
            fprintf(stderr, "korvex_peer: cannot write %s\n", options.record);
            return 1;
        }
        SetClientRecordingWriter(&recording);
    }

    app->InitWorld();
    if (options.clientPort > 0) {
        // Fixed ports: a tool outside knows where to find the peer, so a
        // port taken by somebody else is an error, not a fallback.
        g_preferences->SetInt("NetworkClientPort", options.clientPort);
        app->m_clientToServer->OpenConnections();
        if (app->m_clientToServer->GetLocalPort() != options.clientPort) {
            fprintf(stderr, "korvex_peer: cannot bind the client to port %d\n", options.clientPort);
            return 1;
        }
    }
    if (options.lobby) {
        if (options.aiTeams == 0) {
            g_preferences->SetInt("NetworkServerPort", options.serverPort);
            app->m_game->SetServerPassword(options.password);
        }
        snprintf(app->m_clientToServer->m_password, CLIENT_PASSWORD_SIZE, "%s", options.password);
        CatchPeerStop();
    } else if (options.password) {
        // A game with a password: the host's server asks every joiner for
        // it, the host's own client included.
        if (options.aiTeams > 0) app->m_game->SetServerPassword(options.password);
        snprintf(app->m_clientToServer->m_password, CLIENT_PASSWORD_SIZE, "%s", options.password);
    }
    int port = options.joinPort;
    if (options.aiTeams > 0 && options.lan) {
        // The hosted game announces itself on the LAN only, as a player's
        // game does without a metaserver host.
        std::string address(options.lan);
        const size_t colon = address.rfind(':');
        const int lanPort = atoi(address.c_str() + colon + 1);
        address.resize(colon);
        MetaServer_Initialise();
        MetaServer_SetBroadcastAddress(address.c_str(), lanPort);
        MetaServer_Connect("", 0, 0);
    }
    if (hosting) {
        // The host's server sends its letters on the real clock; only its
        // ticks follow the loop's faster one.
        if (!app->StartServer()) return 1;
        // Unless a dropped player is to come back within the game: then the
        // server's 20 s of silence pass as fast as the game's clock.
        if (options.fastServerClock) app->m_server->SetClock(&PeerClock);
        port = app->m_server->GetLocalPort();
        if (options.lobby && port != options.serverPort) {
            fprintf(stderr, "korvex_peer: cannot bind the server to port %d\n", options.serverPort);
            return 1;
        }
    }
    // The driver learns the ports to send strangers' datagrams to.
    if (options.portFile) {
        const std::string partial = std::string(options.portFile) + ".part";
        FILE *file = fopen(partial.c_str(), "w");
        if (!file) return 1;
        fprintf(file, "%d %d\n", hosting ? port : 0, app->m_clientToServer->GetLocalPort());
        fclose(file);
        rename(partial.c_str(), options.portFile);
    }
    ClientToServer *client = app->m_clientToServer;
    if (!client->ClientJoin("127.0.0.1", port)) {
        fprintf(stderr, "korvex_peer: cannot join port %d\n", port);
        return 1;
    }
    // A tutorial sets its own game up, as the tutorial menu starts it.
    if (options.tutorial > 0) app->StartTutorial(options.tutorial);
    TutorialReport tutorialReport(app);

    Lobby lobby(app, options);
    LobbyMode lobbyMode(app, options);
    bool lobbyReady = false;
    std::string beforeReady;
    FILE *digestsOut = options.digests ? fopen(options.digests, "w") : nullptr;
    if (options.digests && !digestsOut) {
        fprintf(stderr, "korvex_peer: cannot write %s\n", options.digests);
        return 1;
    }
    FILE *ordersOut = options.orders ? fopen(options.orders, "w") : nullptr;
    if (options.orders && !ordersOut) {
        fprintf(stderr, "korvex_peer: cannot write %s\n", options.orders);
        return 1;
    }
    std::unique_ptr<PeerOrders> orders;
    if (ordersOut) {
        orders.reset(new PeerOrders(app, ordersOut, options.takeTeam && options.aiTeams > 0, options.window));
    }
    MainLoopState state;
    const double start = HighResTime();
    double ended = -1.0;
    int lastWritten = -1;
    int heldFrames = 0;
    // A game that stops moving for a second of real time is reported once
    // per stall, so that a dropped peer's log tells a starved process (no
    // letters waiting) from one held up by a missing update.
    double lastProgress = start;
    int progressId = s_lastSyncId;
    bool stallReported = false;
    bool ownTeamReported = false;
    for (;;) {
        const double now = HighResTime();
        if (progressId != s_lastSyncId || !app->m_gameRunning || ended >= 0.0 || options.tutorial > 0) {
            progressId = s_lastSyncId;
            lastProgress = now;
            stallReported = false;
        } else if (!stallReported && now - lastProgress > 1.0) {
            stallReported = true;
            fprintf(stderr, "korvex_peer: no update for %.1f s after %d: received to %d, %d letters waiting, %d gaps\n",
                    now - lastProgress, lastWritten, client->GetLastValidSequenceId(), client->CountInbox(),
                    client->CountSequenceGaps());
        }
        if (options.lobby && (PeerStopRequested() || now - start > options.timeout)) break;
        if (now - start > options.timeout) {
            // A held game has shown what it was asked to.
            if (held) break;
            fprintf(stderr, "korvex_peer: timed out after %.0f s at update %d\n", options.timeout, lastWritten);
            fflush(s_out);
            _exit(3);
        }
        if (held) {
            // Nothing more is taken from the server: the world stays at the
            // held tick while the window keeps drawing it.
            window.HeldFrame();
            if (++heldFrames == 3) {
                fprintf(s_out, "drawn\n");
                fflush(s_out);
            }
            continue;
        }
        AppMainLoopPass(state);
        if (s_lastSyncId > lastWritten) {
            if (app->m_gameRunning) ++gameTicks;
            if (options.window && gameTicks == options.holdTick && app->m_gameRunning) {
                held = true;
                window.WriteHeld(s_out, gameTicks);
            }
            lastWritten = s_lastSyncId;
            if (app->m_gameRunning && app->m_world && ended < 0.0) {
                fprintf(s_out, "%d %d %016" PRIx64 "\n", s_lastSyncId, s_lastSync, WorldDigest(*app->m_world));
                if (app->m_game->m_winner != -1) {
                    WriteEnd(app, s_lastSyncId);
                    ended = now;
                    if (options.aiTeams <= 0) client->ClientLeave(true);
                }
            } else if (options.lobby) {
                char line[64];
                snprintf(line, sizeof(line), "%d %d\n", s_lastSyncId, s_lastSync);
                if (lobbyReady) {
                    fputs(line, s_out);
                    fflush(s_out);
                } else {
                    beforeReady += line;
                }
                if (digestsOut && app->m_world) {
                    fprintf(digestsOut, "%d %016" PRIx64 "\n", s_lastSyncId, WorldDigest(*app->m_world));
                    fflush(digestsOut);
                }
            } else if (ended < 0.0) {
                fprintf(s_out, "%d %d\n", s_lastSyncId, s_lastSync);
            }
        }
        if (!ownTeamReported && !hosting && !options.lobby && app->m_gameRunning && app->m_world &&
            lastWritten >= client->GetServerSequenceId() - 10) {
            // Its team is the local player's again once every update up to
            // its return (a program started again replays the whole game)
            // has been applied.
            const Team *own = app->m_world->GetMyTeam();
            if (own && own->m_type == TypeLocalPlayer) {
                ownTeamReported = true;
                fprintf(stderr, "korvex_peer: plays its own team %d at update %d\n", own->m_teamId, lastWritten);
            }
        }
        if (client->m_connectionState == 0 && ended < 0.0) {
            fprintf(stderr, "korvex_peer: left the game at update %d\n", lastWritten);
            fflush(s_out);
            _exit(4);
        }
        if (ended >= 0.0) {
            if (options.aiTeams <= 0 && now - ended > 0.5) break;
            if (options.aiTeams > 0) {
                int others = 0;
                for (int i = 0; i < app->m_server->m_clients.Size(); ++i) {
                    if (app->m_server->m_clients.ValidIndex(i) &&
                        app->m_server->m_clients.GetData(i)->m_clientId != client->m_clientId) {
                        ++others;
                    }
                }
                if (others == 0 || now - ended > options.linger) break;
            }
        }
        if (options.tutorial > 0) {
            tutorialReport.Step(s_out);
        } else if (options.lobby) {
            if (!lobbyReady && lobbyMode.Step(now)) {
                lobbyReady = true;
                fprintf(s_out, "# ready\n%s", beforeReady.c_str());
                fflush(s_out);
            }
        } else {
            lobby.Step(now);
        }
        if (orders) orders->Step(now, window.FramesDrawn());
        if (options.window) window.Step(now, gameTicks, orders && orders->Clicking());
        if (client->CountInbox() == 0) usleep(500);
    }
    fclose(s_out);
    if (digestsOut) fclose(digestsOut);
    if (ordersOut) fclose(ordersOut);
    SetClientRecordingWriter(nullptr);
    recording.Close();
    // The App ends the process without unwinding, as the program does.
    _exit(0);
}
