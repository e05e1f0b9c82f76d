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
#include <vector>

#include "app/game.h"
#include "math/random_number.h"
#include "misc/hi_res_time.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"

#include "runner_world.h"
#include "world_digest.h"

namespace {

const int MIN_TEAMS = 2;
const int MAX_TEAMS = 7;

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

// The process's CPU time to the nanosecond: a tick takes well under a
// millisecond, too little for clock()'s microseconds to sum up well.
double CpuSeconds()
{
    timespec now;
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0) return static_cast<double>(clock()) / CLOCKS_PER_SEC;
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Ticks whose lines wait to be written together: about what the standard
// output buffer holds anyway, so a run that dies loses no more than before.
constexpr size_t LINE_BATCH = 100;

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        Usage();
        return 2;
    }
    RunnerWorld runner;
    const char *error = "";
    if (!runner.Start(KORVEX_MAIN_DAT, options.seed, options.teams, options.speed, &error)) {
        fprintf(stderr, "korvex_runner: %s from %s\n", error, KORVEX_MAIN_DAT);
        return 1;
    }
    World *world = runner.GetWorld();
    Game *game = runner.GetGame();

    // Only the world's tick is timed: the digest and the printing are the
    // runner's own cost and would hide what the simulation costs.
    // The lines are written in batches: the text formatting of a line costs
    // more code than the digest, and run between two ticks it would push
    // the tick's own code out of the processor's caches.
    struct TickLine
    {
        long long tick;
        double syncValue;
        uint64_t digest;
    };
    std::vector<TickLine> pending;
    pending.reserve(LINE_BATCH);
    auto writePending = [&pending]() {
        for (const TickLine &line : pending) printf("%lld %.17g %016" PRIx64 "\n", line.tick, line.syncValue, line.digest);
        pending.clear();
    };

    const double realStart = HighResTime();
    double cpu = 0.0;
    long long ticks = 0;
    while (game->m_winner == -1 && (options.maxTicks < 0 || ticks < options.maxTicks)) {
        const double cpuStart = CpuSeconds();
        world->Update();
        cpu += CpuSeconds() - cpuStart;
        ++ticks;
        const Fixed syncDraw = SyncRandomFloat(Fixed(255));
        pending.push_back({ ticks, syncDraw.DoubleValue(), WorldDigest(*world) });
        if (pending.size() == LINE_BATCH) writePending();
    }
    writePending();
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

    return 0;
}
