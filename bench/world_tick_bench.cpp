#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

#include "app/game.h"
#include "world/world.h"

#include "runner_world.h"

namespace {

double ThreadCpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

int CountObjects(World &world)
{
    int count = 0;
    for (WorldObject *object : world.ObjectsInSlotOrder()) {
        (void)object;
        ++count;
    }
    return count;
}

}  // namespace

// World::Update on a busy mid-game world: six computer teams on the shipped
// earth at the default options, seed 1, over the 600 ticks that follow game
// minute 32, when nukes, aircraft and fleets are in flight.
//
// "Game minute 32" is read on the world's game clock (World::m_theDate),
// not on the tick count: each tick advances the clock by the time scale
// factor times 0.1 s, and at the default "GameSpeed" (0) with only computer
// teams that factor is 20, so a tick is 2 s of game time and minute 32 is
// reached after about 960 ticks. The set-up ticks until the clock first
// shows 32 minutes, so a change of the clock's pace moves the window with it.
//
// One iteration is one tick; the iteration count is fixed at 600 so that
// every run measures the same ticks. The counters give the mean and the
// slowest tick in thread CPU time and the number of live world objects
// (mean over the window and at its start).
static void BM_WorldTickMidGame(benchmark::State &state)
{
    const long long STARTING_MINUTE = 32;

    RunnerWorld runner;
    const char *error = "";
    if (!runner.Start(KORVEX_BINARY_DIR "/main.dat", 1, 6, -1, &error)) {
        state.SkipWithError(error);
        return;
    }
    World *world = runner.GetWorld();
    while (runner.GameMinutes() < STARTING_MINUTE) world->Update();

    const int objectsAtStart = CountObjects(*world);
    double totalCpu = 0.0;
    double slowest = 0.0;
    long long objectSum = 0;
    long long ticks = 0;
    for (auto _ : state) {
        const double start = ThreadCpuSeconds();
        world->Update();
        const double spent = ThreadCpuSeconds() - start;
        totalCpu += spent;
        if (spent > slowest) slowest = spent;
        ++ticks;

        state.PauseTiming();
        objectSum += CountObjects(*world);
        state.ResumeTiming();
    }

    if (ticks > 0) {
        state.counters["mean_ms"] = totalCpu * 1000.0 / static_cast<double>(ticks);
        state.counters["slowest_ms"] = slowest * 1000.0;
        state.counters["objects"] = static_cast<double>(objectSum) / static_cast<double>(ticks);
    }
    state.counters["objects_at_start"] = objectsAtStart;
}
BENCHMARK(BM_WorldTickMidGame)->Iterations(600)->Unit(benchmark::kMillisecond);

// A whole six-team game of seed 1, start to end: the mean tick over the
// game and its ratio to real time (a tick is 0.1 s of real time). One
// iteration plays the whole game once.
static void BM_WorldTickWholeGame(benchmark::State &state)
{
    const long long MAX_TICKS = 20000;

    for (auto _ : state) {
        state.PauseTiming();
        auto runner = std::make_unique<RunnerWorld>();
        const char *error = "";
        if (!runner->Start(KORVEX_BINARY_DIR "/main.dat", 1, 6, -1, &error)) {
            state.SkipWithError(error);
            return;
        }
        World *world = runner->GetWorld();
        Game *game = runner->GetGame();
        state.ResumeTiming();

        double totalCpu = 0.0;
        double slowest = 0.0;
        long long ticks = 0;
        while (game->m_winner == -1 && ticks < MAX_TICKS) {
            const double start = ThreadCpuSeconds();
            world->Update();
            const double spent = ThreadCpuSeconds() - start;
            totalCpu += spent;
            if (spent > slowest) slowest = spent;
            ++ticks;
        }

        state.PauseTiming();
        const double mean = ticks > 0 ? totalCpu / static_cast<double>(ticks) : 0.0;
        state.counters["ticks"] = static_cast<double>(ticks);
        state.counters["mean_ms"] = mean * 1000.0;
        state.counters["slowest_ms"] = slowest * 1000.0;
        state.counters["times_real_time"] = mean > 0.0 ? 0.1 / mean : 0.0;
        runner.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WorldTickWholeGame)->Iterations(1)->Unit(benchmark::kMillisecond);
