#include <benchmark/benchmark.h>

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/game.h"
#include "filesys/file_system.h"
#include "korvex.h"
#include "misc/debug_utils.h"
#include "misc/hi_res_time.h"
#include "misc/language_table.h"
#include "network/client_to_server.h"
#include "network/letters.h"
#include "world/earth_data.h"
#include "world/team.h"
#include "world/territory_map.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world_seams/app_seam.h"
#include "world_seams/client_seam.h"
#include "zorbin/directory.h"

// The client's part of one update beside the world's tick that follows it:
// the datagram parsed and filed, the update taken, its commands checked and
// applied, the sync value drawn and reported. The figure to stay under: a
// tenth of the tick of the same mid-game world of seven teams.
//
// The world is built here on the shipped earth (main.dat in the build
// folder): seven computer teams, each owned by a client of its own so that
// their commands pass the owner check, played at the computer teams' 20
// times speed until the Korvex level has fallen to 1 and the units are on
// the map. (Built here with a set-up of its own, like the game runner's.)

namespace {

const int TEAMS = 7;
const int MID_GAME_TICKS = 1200;

class BenchApp : public AppSeam
{
public:
    World *GetWorld() override { return m_world; }
    Game *GetGame() override { return m_game; }
    EarthData *GetEarthData() override { return m_earthData; }
    TerritoryMap *GetTerritoryMap() override { return m_territoryMap; }
    bool IsGameRunning() override { return true; }
    ClientToServer *GetClientToServer() override { return m_client; }

    World *m_world = nullptr;
    Game *m_game = nullptr;
    EarthData *m_earthData = nullptr;
    TerritoryMap *m_territoryMap = nullptr;
    ClientToServer *m_client = nullptr;
};

struct MidGame
{
    BenchApp app;
    TerritoryMap territoryMap;
    EarthData earth;
    Game *game = nullptr;
    World *world = nullptr;
    ClientToServer client;
    bool ready = false;
};

MidGame &TheGame()
{
    static MidGame *s_game = nullptr;
    if (s_game) return *s_game;
    s_game = new MidGame();
    MidGame &m = *s_game;

    SetLogFile("/dev/null");
    InitialiseHighResTime();
    g_fileSystem = new FileSystem();
    g_fileSystem->LoadArchive(KORVEX_BINARY_DIR "/main.dat");
    g_languageTable = new LanguageTable();
    g_languageTable->ListLanguages();
    g_languageTable->LoadLanguage("english");
    SetAppSeam(&m.app);
    SetClientSeam(&m.client);
    if (!m.territoryMap.Load("data/earth/")) return m;
    m.earth.LoadCities();
    m.app.m_territoryMap = &m.territoryMap;
    m.app.m_earthData = &m.earth;
    m.game = new Game();
    m.app.m_game = m.game;
    m.world = new World();
    m.world->Init();
    m.app.m_world = m.world;
    m.app.m_client = &m.client;
    for (int t = 0; t < TEAMS; ++t) {
        m.world->AddTeam(t, TypeAI, t);
        if (t < WORLD_NUM_TERRITORIES) m.world->AssignTerritory(t, t, 1);
        m.world->GetTeam(t)->m_randSeed = t == 0 ? 11 : 0;
    }
    if (!m.world->StartGame()) return m;
    for (int tick = 0; tick < MID_GAME_TICKS && m.game->m_winner == -1; ++tick) m.world->Update();

    m.client.SetSendHook([](const char *, int) {});
    m.client.ClientJoin("10.0.0.1", 5010);
    m.client.m_connectionState = 3;
    m.client.m_clientId = TEAMS;
    m.ready = m.game->m_winner == -1;
    return m;
}

// The first unit of the team, -1 when it has none left.
int FirstUnitOf(World *world, int teamId)
{
    for (WorldObject *object : world->ObjectsInSlotOrder()) {
        if (object->m_teamId == teamId) return object->m_objectId;
    }
    return -1;
}

Directory *Command(const char *code, int sender)
{
    Directory *command = new Directory();
    command->SetName(NET_KORVEX_MESSAGE);
    command->CreateData(NET_KORVEX_COMMAND, code);
    command->CreateData(NET_KORVEX_SENDERID, sender);
    return command;
}

// Update 0 as it arrives: each team orders its first unit to a point and
// clears the order again (so that repeats leave the world as it was), asks
// for a game speed and toggles radar sharing twice.
std::string UpdateDatagram(World *world)
{
    Directory update;
    update.SetName(NET_KORVEX_MESSAGE);
    update.CreateData(NET_KORVEX_COMMAND, NET_KORVEX_UPDATE);
    update.CreateData(NET_KORVEX_SEQID, 0);
    update.CreateData(NET_KORVEX_LASTSEQID, 1);
    for (int t = 0; t < TEAMS; ++t) {
        // The seventh team has no territory and so no units.
        const int unit = FirstUnitOf(world, t);
        if (unit != -1) {
            Directory *order = Command(NET_KORVEX_ACTION, t);
            order->CreateData("dd", unit);
            order->CreateData("di", -1);
            order->CreateData("dj", Fixed(10 * t));
            order->CreateData("dk", Fixed(5));
            update.AddDirectory(order);
            Directory *clear = Command(NET_KORVEX_CLEAR_QUEUE, t);
            clear->CreateData("dd", unit);
            update.AddDirectory(clear);
        }
        Directory *speed = Command(NET_KORVEX_GAME_SPEED, t);
        speed->CreateData("db", (unsigned char)t);
        speed->CreateData("do", (unsigned char)20);
        update.AddDirectory(speed);
        for (int twice = 0; twice < 2; ++twice) {
            Directory *share = Command(NET_KORVEX_SHARE_RADAR, t);
            share->CreateData("db", (unsigned char)t);
            share->CreateData("dp", (unsigned char)((t + 1) % TEAMS));
            update.AddDirectory(share);
        }
    }
    int length = 0;
    char *bytes = update.WriteToBuffer(&length);
    std::string datagram(bytes, (size_t)length);
    delete[] bytes;
    return datagram;
}

}  // namespace

static void BM_WorldTickMidGame(benchmark::State &state)
{
    MidGame &m = TheGame();
    if (!m.ready) {
        state.SkipWithError("no mid-game world: build main.dat first");
        return;
    }
    for (auto _ : state) m.world->Update();
}
BENCHMARK(BM_WorldTickMidGame)->Unit(benchmark::kMicrosecond)->Iterations(300);

static void BM_ApplyUpdateSevenTeams(benchmark::State &state)
{
    MidGame &m = TheGame();
    if (!m.ready) {
        state.SkipWithError("no mid-game world: build main.dat first");
        return;
    }
    const std::string datagram = UpdateDatagram(m.world);
    const uint32_t server = htonl(0x0a000001);
    const uint16_t port = htons(5010);
    for (auto _ : state) {
        // The same update 0 each time: the client forgets it ran.
        m.client.Resynchronise();
        m.client.SetLastProcessedSeqId(-1);
        m.client.ReceiveDatagram(datagram.data(), (int)datagram.size(), false, server, port);
        Directory *update = m.client.GetNextLetter();
        if (!update) {
            state.SkipWithError("the update was not filed");
            return;
        }
        m.client.ProcessServerUpdates(update);
        delete update;
        m.client.SendSyncValue(0, GenerateSyncValue());
        m.client.AdvanceSender();
    }
}
BENCHMARK(BM_ApplyUpdateSevenTeams)->Unit(benchmark::kMicrosecond);
