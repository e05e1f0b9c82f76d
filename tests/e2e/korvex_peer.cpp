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
// would appear there.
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

#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/game.h"
#include "filesys/file_system.h"
#include "korvex.h"
#include "misc/debug_utils.h"
#include "misc/hi_res_time.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "misc/user_paths.h"
#include "netlib/net_lib.h"
#include "network/client_to_server.h"
#include "network/recording.h"
#include "network/server.h"
#include "peer_orders.h"
#include "world/earth_data.h"
#include "world/team.h"
#include "world/territory_map.h"
#include "world/world.h"
#include "world_digest.h"
#include "world_seams/client_seam.h"

namespace {

struct Options
{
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
};

FILE *s_out = nullptr;
double s_clockScale = 1.0;
int s_lastSyncId = -2;
unsigned char s_lastSync = 0;

double ScaledClock()
{
    return HighResTime() * s_clockScale;
}

void RecordSync(int sequenceId, unsigned char value)
{
    s_lastSyncId = sequenceId;
    s_lastSync = value;
}

void Usage()
{
    fprintf(stderr, "usage: korvex_peer (--host AI_TEAMS [--joiners K] | --join PORT) [--port-file F]\n"
                    "                   --out FILE [--team] [--seed BYTE] [--minutes M] [--tick SECONDS]\n"
                    "                   [--timeout SECONDS] [--linger SECONDS] [--record FILE] [--orders FILE]\n");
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
        ++i;
        if (strcmp(name, "--host") == 0 && Number(value, 1, WORLD_MAX_TEAMS, number)) {
            options.aiTeams = (int)number;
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
        } else {
            return false;
        }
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

// Requests that are not answered within this time are made again: the
// lobby's letters to the server are not all sent reliably.
const double RETRY_SECONDS = 2.0;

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
    static bool Due(double &sent, double now)
    {
        if (sent > 0.0 && now - sent < RETRY_SECONDS) return false;
        sent = now;
        return true;
    }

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

        Game *game = m_app->m_game;
        const struct
        {
            const char *name;
            int value;
        } wanted[] = { { "MaxGameRealTime", m_options.minutes }, { "MaxSpectators", 8 }, { "GameSpeed", 0 } };
        bool optionsSet = true;
        for (const auto &option : wanted) {
            const int index = game->GetOptionIndex(option.name);
            if (index < 0 || index >= 128) {
                fprintf(stderr, "korvex_peer: no option %s\n", option.name);
                _exit(1);
            }
            if (game->GetOptionValue(option.name) == option.value) continue;
            optionsSet = false;
            if (Due(m_optionSent[index], now)) client->RequestOptionChange(index, option.value);
        }
        if (!optionsSet) return false;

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
    double m_teamSent = 0.0;
    double m_aiSent = 0.0;
    double m_optionSent[128] = {};
    double m_territorySent[WORLD_MAX_TEAMS] = {};
    double m_speedSent[WORLD_MAX_TEAMS] = {};
    double m_readySent[WORLD_MAX_TEAMS] = {};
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
    s_clockScale = 0.1 / options.tick;

    App *app = BuildApp();
    SetMainLoopClock(&ScaledClock);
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
    int port = options.joinPort;
    if (options.aiTeams > 0) {
        // The host's server sends its letters on the real clock; only its
        // ticks follow the loop's faster one.
        if (!app->StartServer()) return 1;
        port = app->m_server->GetLocalPort();
    }
    // The driver learns the ports to send strangers' datagrams to.
    if (options.portFile) {
        const std::string partial = std::string(options.portFile) + ".part";
        FILE *file = fopen(partial.c_str(), "w");
        if (!file) return 1;
        fprintf(file, "%d %d\n", options.aiTeams > 0 ? port : 0, app->m_clientToServer->GetLocalPort());
        fclose(file);
        rename(partial.c_str(), options.portFile);
    }
    ClientToServer *client = app->m_clientToServer;
    if (!client->ClientJoin("127.0.0.1", port)) {
        fprintf(stderr, "korvex_peer: cannot join port %d\n", port);
        return 1;
    }

    Lobby lobby(app, options);
    FILE *ordersOut = options.orders ? fopen(options.orders, "w") : nullptr;
    if (options.orders && !ordersOut) {
        fprintf(stderr, "korvex_peer: cannot write %s\n", options.orders);
        return 1;
    }
    std::unique_ptr<PeerOrders> orders;
    if (ordersOut) orders.reset(new PeerOrders(app, ordersOut, options.takeTeam && options.aiTeams > 0));
    MainLoopState state;
    const double start = HighResTime();
    double ended = -1.0;
    int lastWritten = -1;
    for (;;) {
        const double now = HighResTime();
        if (now - start > options.timeout) {
            fprintf(stderr, "korvex_peer: timed out after %.0f s at update %d\n", options.timeout, lastWritten);
            fflush(s_out);
            _exit(3);
        }
        AppMainLoopPass(state);
        if (s_lastSyncId > lastWritten) {
            lastWritten = s_lastSyncId;
            if (app->m_gameRunning && app->m_world && ended < 0.0) {
                fprintf(s_out, "%d %d %016" PRIx64 "\n", s_lastSyncId, s_lastSync, WorldDigest(*app->m_world));
                if (app->m_game->m_winner != -1) {
                    WriteEnd(app, s_lastSyncId);
                    ended = now;
                    if (options.aiTeams <= 0) client->ClientLeave(true);
                }
            } else if (ended < 0.0) {
                fprintf(s_out, "%d %d\n", s_lastSyncId, s_lastSync);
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
        lobby.Step(now);
        if (orders) orders->Step(now);
        if (client->CountInbox() == 0) usleep(500);
    }
    fclose(s_out);
    if (ordersOut) fclose(ordersOut);
    SetClientRecordingWriter(nullptr);
    recording.Close();
    // The App ends the process without unwinding, as the program does.
    _exit(0);
}
