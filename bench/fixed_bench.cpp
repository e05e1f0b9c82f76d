/*
 * Times the fixed-point number type's arithmetic, square root and sine, normalisation of a
 * fixed-point vector, and the synchronised and free random generators, one microbenchmark each.
 */
#include <benchmark/benchmark.h>

#include "math/fixed.h"
#include "math/random_number.h"
#include "math/vector3.h"

static void BM_FixedMultiplyAdd(benchmark::State &state)
{
    Fixed a(1.0001), b(0.5);
    for (auto _ : state) {
        // Feeding a back makes each step depend on the last; in exact arithmetic a would settle at
        // 0.5 / 0.0001 = 5000.
        a = a * Fixed(0.9999) + b;
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_FixedMultiplyAdd);

static void BM_FixedSqrt(benchmark::State &state)
{
    Fixed x(2);
    for (auto _ : state) {
        // Marking x as used hides its constant value, so the call cannot be folded out of the
        // loop.
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(Fixed::Sqrt(x));
    }
}
BENCHMARK(BM_FixedSqrt);

static void BM_FixedSin(benchmark::State &state)
{
    Fixed x(0.75);
    for (auto _ : state) {
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(Fixed::Sin(x));
    }
}
BENCHMARK(BM_FixedSin);

static void BM_VectorNormalise(benchmark::State &state)
{
    for (auto _ : state) {
        // Rebuilt every pass, so each pass normalises the same non-unit input.
        Vector3<Fixed> v(Fixed(3.5), Fixed(-1.25), Fixed(0.5));
        benchmark::DoNotOptimize(v);
        v.Normalise();
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_VectorNormalise);

static void BM_SyncRandom(benchmark::State &state)
{
    // Fixed seed: every run draws the same sequence.
    SyncRandomSeed(0);
    for (auto _ : state) benchmark::DoNotOptimize(SyncRandom());
}
BENCHMARK(BM_SyncRandom);

static void BM_SyncRandomNormal(benchmark::State &state)
{
    SyncRandomSeed(0);
    for (auto _ : state) benchmark::DoNotOptimize(SyncRandomNormal(Fixed(1), Fixed(0.5)));
}
BENCHMARK(BM_SyncRandomNormal);

static void BM_FreeRandom(benchmark::State &state)
{
    for (auto _ : state) benchmark::DoNotOptimize(FreeRandom());
}
BENCHMARK(BM_FreeRandom);
