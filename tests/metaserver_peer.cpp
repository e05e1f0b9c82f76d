// A hosting instance for the metaserver tests: a real server over a
// headless game, advertising through the metaserver client as the game
// does, in a process of its own (the metaserver client is one per process).
//
//   korvex_metaserver_peer [--meta HOST:PORT] [--broadcast ADDRESS:PORT]
//       [--name TEXT] [--internet 0|1] [--lan 0|1] [--teams N]
//       [--password TEXT] [--seconds S]
//
// Prints "ready <server port>" once the server runs, ticks it every 0.1 s
// (each tick advertises) for the given seconds, then shuts down as the game
// does and exits 0.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/game.h"
#include "app/game_option.h"
#include "metaserver/matchmaker.h"
#include "metaserver/metaserver.h"
#include "network/server.h"
#include "source/world/world_harness.h"

namespace {

void SetOption(Game *game, const char *name, int value)
{
    GameOption *option = game->GetOption(name);
    if (option) option->m_currentValue = value;
}

void SetOptionText(Game *game, const char *name, const char *text)
{
    GameOption *option = game->GetOption(name);
    if (option) snprintf(option->m_currentString, sizeof(option->m_currentString), "%s", text);
}

// "host:port" into its parts; false when there is no colon.
bool Split(const char *text, std::string *host, int *port)
{
    const char *colon = strrchr(text, ':');
    if (!colon) return false;
    *host = std::string(text, (size_t)(colon - text));
    *port = atoi(colon + 1);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::string metaHost;
    int metaPort = 0;
    std::string broadcast;
    int broadcastPort = 0;
    std::string name = "Peer Game";
    std::string password;
    int internet = 0;
    int lan = 0;
    int teams = 2;
    double seconds = 10.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const char *value = argv[i + 1];
        if (strcmp(argv[i], "--meta") == 0) Split(value, &metaHost, &metaPort);
        else if (strcmp(argv[i], "--broadcast") == 0) Split(value, &broadcast, &broadcastPort);
        else if (strcmp(argv[i], "--name") == 0) name = value;
        else if (strcmp(argv[i], "--password") == 0) password = value;
        else if (strcmp(argv[i], "--internet") == 0) internet = atoi(value);
        else if (strcmp(argv[i], "--lan") == 0) lan = atoi(value);
        else if (strcmp(argv[i], "--teams") == 0) teams = atoi(value);
        else if (strcmp(argv[i], "--seconds") == 0) seconds = atof(value);
    }

    WorldHarness harness;
    Game *game = harness.m_game.get();
    SetOptionText(game, "ServerName", name.c_str());
    game->SetServerPassword(password.c_str());
    SetOption(game, "AdvertiseOnInternet", internet);
    SetOption(game, "AdvertiseOnLAN", lan);
    SetOption(game, "MaxTeams", 4);

    MetaServer_Initialise();
    if (!broadcast.empty()) MetaServer_SetBroadcastAddress(broadcast.c_str(), broadcastPort);
    MetaServer_Connect(metaHost.c_str(), metaPort, 0);
    MatchMaker_SetMatchMakerAddress(metaHost.c_str(), metaPort);

    Server *server = new Server();
    if (!server->StartServer()) return 1;
    for (int i = 0; i < teams; ++i) {
        server->m_teams.PutData(new ServerTeam(-1, TypeAI));
        harness.AddTeam(i, -1, TypeAI);
    }
    printf("ready %d\n", server->GetLocalPort());
    fflush(stdout);

    const int ticks = (int)(seconds * 10.0);
    for (int tick = 0; tick < ticks; ++tick) {
        server->Advance();
        usleep(100000);
    }

    server->Shutdown();
    delete server;
    MetaServer_Disconnect();
    return 0;
}
