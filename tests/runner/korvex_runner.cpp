// A headless game between computer teams on the shipped earth, for
// determinism checks and timing. It prints one line per tick, the tick, the
// tick's synchronised random draw and a digest of the whole world state, so
// the output of two builds or two runs compares with cmp; the last line,
// "end <winner> <score of each team> <ticks>", tells how the game ended: the
// winner's team id, 999 (GAME_STALEMATE) when nobody won, or -1 when
// --max-ticks cut the game short. Timing goes to standard error, which is
// allowed to differ between runs.

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/game.h"
#include "app/game_option.h"
#include "filesys/file_system.h"
#include "math/random_number.h"
#include "misc/hi_res_time.h"
#include "misc/language_table.h"
#include "world/city.h"
#include "world/earth_data.h"
#include "world/fleet.h"
#include "world/team.h"
#include "world/territory_map.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world_seams/app_seam.h"
#include "world_digest.h"

namespace {

const int MIN_TEAMS = 2;
const int MAX_TEAMS = 7;

class RunnerApp : public AppSeam
{
public:
    World *GetWorld() override { return m_world; }
    Game *GetGame() override { return m_game; }
    EarthData *GetEarthData() override { return m_earthData; }
    TerritoryMap *GetTerritoryMap() override { return m_territoryMap; }
    bool IsGameRunning() override { return m_gameRunning; }

    World *m_world = nullptr;
    Game *m_game = nullptr;
    EarthData *m_earthData = nullptr;
    TerritoryMap *m_territoryMap = nullptr;
    bool m_gameRunning = false;
};

struct Options
{
    long long seed = 0;
    int teams = 0;
    int speed = -1;              // -1: the option file's "GameSpeed"
    long long maxTicks = -1;     // -1: until the game ends
};

void Usage()
{
    fprintf(stderr, "usage: korvex_runner --seed S --teams T [--speed V] [--max-ticks N]\n"
                    "  T: 2 to 7 computer teams; V: game speed option 0 to 7;\n"
                    "  N: stop after N ticks (0 or more)\n");
}

bool ParseNumber(const char *text, long long low, long long high, long long &value)
{
    if (!text || !*text) return false;
    errno = 0;
    char *end = nullptr;
    const long long parsed = strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

bool ParseArguments(int argc, char **argv, Options &options)
{
    bool haveSeed = false;
    bool haveTeams = false;
    for (int i = 1; i < argc; i += 2) {
        const char *name = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        long long number = 0;
        if (strcmp(name, "--seed") == 0) {
            if (!ParseNumber(value, INT_MIN, INT_MAX, number)) return false;
            options.seed = number;
            haveSeed = true;
        } else if (strcmp(name, "--teams") == 0) {
            if (!ParseNumber(value, MIN_TEAMS, MAX_TEAMS, number)) return false;
            options.teams = static_cast<int>(number);
            haveTeams = true;
        } else if (strcmp(name, "--speed") == 0) {
            if (!ParseNumber(value, 0, 7, number)) return false;
            options.speed = static_cast<int>(number);
        } else if (strcmp(name, "--max-ticks") == 0) {
            if (!ParseNumber(value, 0, LLONG_MAX, number)) return false;
            options.maxTicks = number;
        } else {
            return false;
        }
    }
    return haveSeed && haveTeams;
}

double CpuSeconds()
{
    return static_cast<double>(clock()) / CLOCKS_PER_SEC;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        Usage();
        return 2;
    }
    InitialiseHighResTime();

    // The data archive is found beside the runner, else in the working folder.
    g_fileSystem = new FileSystem();
    g_fileSystem->LoadArchive(KORVEX_MAIN_DAT);
    g_languageTable = new LanguageTable();
    g_languageTable->ListLanguages();
    g_languageTable->LoadLanguage("english");

    RunnerApp app;
    SetAppSeam(&app);

    TerritoryMap territoryMap;
    if (!territoryMap.Load("data/earth/")) {
        fprintf(stderr, "korvex_runner: the territory map is missing from %s\n", KORVEX_MAIN_DAT);
        return 1;
    }
    EarthData earth;
    earth.LoadCities();
    app.m_territoryMap = &territoryMap;
    app.m_earthData = &earth;

    Game *game = new Game();
    app.m_game = game;
    if (options.speed >= 0) {
        if (GameOption *speed = game->GetOption("GameSpeed")) speed->m_currentValue = options.speed;
    }

    World *world = new World();
    world->Init();
    app.m_world = world;

    for (int t = 0; t < options.teams; ++t) {
        world->AddTeam(t, TypeAI, -1);
        // Six territories: a seventh team plays without one.
        if (t < WORLD_NUM_TERRITORIES) world->AssignTerritory(t, t, 1);   // mode 1: add only
        world->GetTeam(t)->m_randSeed = t == 0 ? static_cast<int>(options.seed) : 0;
    }
    if (!world->StartGame()) {
        fprintf(stderr, "korvex_runner: the travel nodes are missing from %s\n", KORVEX_MAIN_DAT);
        return 1;
    }
    app.m_gameRunning = true;

    const double realStart = HighResTime();
    const double cpuStart = CpuSeconds();
    long long ticks = 0;
    while (game->m_winner == -1 && (options.maxTicks < 0 || ticks < options.maxTicks)) {
        world->Update();
        ++ticks;
        const Fixed syncDraw = SyncRandomFloat(Fixed(255));
        printf("%lld %.17g %016" PRIx64 "\n", ticks, syncDraw.DoubleValue(), WorldDigest(*world));
    }
    const double cpu = CpuSeconds() - cpuStart;
    const double real = HighResTime() - realStart;

    printf("end %d", game->m_winner);
    for (int t = 0; t < world->m_teams.Size(); ++t) {
        printf(" %d", game->GetScore(world->m_teams.GetData(t)->m_teamId));
    }
    printf(" %lld\n", ticks);
    fflush(stdout);

    // Each tick stands for 0.1 s of real time at the game's pace.
    const double perTick = ticks > 0 ? cpu / static_cast<double>(ticks) : 0.0;
    fprintf(stderr, "cpu per tick %.6f ms, %.0f times faster than real time (wall %.3f s)\n",
            perTick * 1000.0, perTick > 0.0 ? 0.1 / perTick : 0.0, real);

    app.m_world = nullptr;
    delete world;
    app.m_game = nullptr;
    delete game;
    SetAppSeam(nullptr);
    delete g_languageTable;
    g_languageTable = nullptr;
    delete g_fileSystem;
    g_fileSystem = nullptr;
    return 0;
}
