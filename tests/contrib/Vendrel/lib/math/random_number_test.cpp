#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "math/random_number.h"
#include "math/sync_log.h"
#include "test_support.h"

namespace {

// The streams are process-wide: checks of their state at start-up run in a
// freshly started copy of this program.
class FreshProcess : public testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

std::vector<uint64_t> SaveSyncState()
{
    std::vector<uint64_t> state;
    for (int i = 0; i <= SYNC_RANDOM_STATE_WORDS; ++i) state.push_back(SyncRandomGetState(i));
    return state;
}

void RestoreSyncState(const std::vector<uint64_t> &state)
{
    for (int i = 0; i <= SYNC_RANDOM_STATE_WORDS; ++i) SyncRandomSetState(i, state[i]);
}

} // namespace

TEST_F(FreshProcess, UnseededStreamsStartAtTheirDefinedPoints)
{
    EXPECT_EXIT(
        {
            bool ok = SyncRandomGetState(SYNC_RANDOM_STATE_WORDS) == 625;
            // Never seeded means seeded with 0, not with the reference 5489.
            ok = ok && SyncRandom() == 2357136044u && SyncRandom() == 2546248239u && SyncRandom() == 3071714933u;
            ok = ok && FreeRandom() == 41 && FreeRandom() == 18467 && FreeRandom() == 6334;
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(SyncRandom, SeedsGiveTheReferenceOutputs)
{
    struct Case {
        uint64_t seed;
        uint32_t first[3];
    };
    const Case cases[] = {
        {0, {2357136044u, 2546248239u, 3071714933u}},
        {~0ull, {3499211612u, 581869302u, 3890346734u}},
        {5489, {3499211612u, 581869302u, 3890346734u}},
        {0x100000000ull, {2357136044u, 2546248239u, 3071714933u}},   // low 32 bits only
    };
    for (const Case &c : cases) {
        SyncRandomSeed(c.seed);
        for (uint32_t expected : c.first) EXPECT_EQ(SyncRandom(), expected) << std::hex << c.seed;
    }

    // Past the first regeneration: the 10000th output from 5489.
    SyncRandomSeed(5489);
    for (int i = 0; i < 9999; ++i) SyncRandom();
    EXPECT_EQ(SyncRandom(), 4123659995u);
}

// First draws after seed 0, recomputed apart from this code. With these
// ranges another grouping of the same Fixed operations gives other bits.
TEST(SyncRandom, DerivedDrawsFollowTheSharedOperationOrder)
{
    struct Case {
        const char *what;
        Fixed (*draw)();
        uint64_t expected;
    };
    const Case cases[] = {
        {"float 255", [] { return SyncRandomFloat(Fixed(255)); }, 0x4038E51742D9CA20ull},
        {"float 3.3", [] { return SyncRandomFloat(Fixed(3.3)); }, 0x3FD49E6B358FA320ull},
        {"signed 3.3", [] { return SyncRandomSignedFloat(Fixed(3.3)); }, 0xBFF53ECB99027D80ull},
        {"normal 1.5 7.7", [] { return SyncRandomNormal(Fixed(1.5), Fixed(7.7)); }, 0xBFD9149A914343C0ull},
        {"range -7.7 7.7", [] { return SyncRandomRange(Fixed(-7.7), Fixed(7.7)); }, 0xC018C942DD2D9280ull},
    };
    for (const Case &c : cases) {
        SyncRandomSeed(0);
        EXPECT_EQ(c.draw().Bits(), c.expected) << c.what;
    }
}

TEST(SyncRandom, DerivedDrawsStayInRangeAndConsumeTheirDraws)
{
    SyncRandomSeed(42);
    for (int i = 0; i < 2000; ++i) {
        Fixed f = SyncRandomFloat(Fixed(10));
        EXPECT_TRUE(f.DoubleValue() >= 0.0 && f.DoubleValue() <= 10.0);
        Fixed s = SyncRandomSignedFloat(Fixed(10));
        EXPECT_TRUE(s.DoubleValue() >= -5.0 && s.DoubleValue() <= 5.0);
        Fixed r = SyncRandomRange(Fixed(-3), Fixed(7));
        EXPECT_TRUE(r.DoubleValue() >= -3.0 && r.DoubleValue() <= 7.0);
        Fixed n = SyncRandomNormal(Fixed(2), Fixed(0.5));
        EXPECT_TRUE(n.DoubleValue() >= 1.5 && n.DoubleValue() <= 2.5);
    }

    // A zero range still takes twelve draws and returns the mean.
    SyncRandomSeed(7);
    for (int i = 0; i < 12; ++i) SyncRandom();
    uint32_t thirteenth = SyncRandom();
    SyncRandomSeed(7);
    EXPECT_EQ(SyncRandomNormal(Fixed(3.25), Fixed(0)).Bits(), Fixed(3.25).Bits());
    EXPECT_EQ(SyncRandom(), thirteenth);

    SyncRandomSeed(7);
    Fixed value(4);
    Fixed returned = SyncRandomApplyVariance(value, Fixed(0));
    EXPECT_EQ(value.Bits(), Fixed(4).Bits());
    EXPECT_EQ(returned.Bits(), value.Bits());
    EXPECT_EQ(SyncRandom(), thirteenth);
}

TEST(SyncRandom, StateSavesAndRestoresAcrossARegeneration)
{
    SyncRandomSeed(1234);
    for (int i = 0; i < 600; ++i) SyncRandom();
    std::vector<uint64_t> saved = SaveSyncState();
    EXPECT_EQ(saved[SYNC_RANDOM_STATE_WORDS], 600u);

    std::vector<uint32_t> first;
    for (int i = 0; i < 50; ++i) first.push_back(SyncRandom());
    SyncRandomSeed(99);
    RestoreSyncState(saved);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(SyncRandom(), first[i]) << i;
}

// A restored state comes from outside: it must not make a draw read
// outside the state or produce more than 32 bits.
TEST(SyncRandom, ForeignStateValuesAreBounded)
{
    SyncRandomSeed(0);
    std::vector<uint64_t> saved = SaveSyncState();

    SyncRandomSetState(SYNC_RANDOM_STATE_WORDS, ~0ull);     // a negative position
    EXPECT_EQ(SyncRandomGetState(SYNC_RANDOM_STATE_WORDS), 624u);
    SyncRandom();

    SyncRandomSetState(3, 0xFFFFFFFF00000005ull);
    EXPECT_EQ(SyncRandomGetState(3), 5u);

    SyncRandomSetState(-1, 7);
    SyncRandomSetState(SYNC_RANDOM_STATE_WORDS + 1, 7);
    EXPECT_EQ(SyncRandomGetState(-1), 0u);
    EXPECT_EQ(SyncRandomGetState(SYNC_RANDOM_STATE_WORDS + 1), 0u);

    // A restored "never seeded" position seeds with 0 on the next draw.
    RestoreSyncState(saved);
    SyncRandomSeed(31337);
    SyncRandomSetState(SYNC_RANDOM_STATE_WORDS, 625);
    EXPECT_EQ(SyncRandom(), 2357136044u);
}

TEST(FreeRandom, ClassicCongruentialSequence)
{
    FreeRandomSeed(1);
    EXPECT_EQ(FreeRandom(), 41);
    EXPECT_EQ(FreeRandom(), 18467);
    EXPECT_EQ(FreeRandom(), 6334);

    FastRandom fast;
    EXPECT_EQ(fast.m_limit, 0x8000u);
    EXPECT_EQ(fast.Get(), 41u);
    EXPECT_EQ(fast.Get(), 18467u);
    fast.SetSeed(1);
    EXPECT_EQ(fast.Get(), 41u);

    FreeRandomSeed(12345);
    for (int i = 0; i < 1000; ++i) {
        float f = FreeRandomFloat(3.0f);
        EXPECT_TRUE(f >= 0.0f && f <= 3.0f);
        float s = FreeRandomSignedFloat(3.0f);
        EXPECT_TRUE(s >= -1.5f && s <= 1.5f);
        float n = fast.GetNormal(1.0f, 0.25f);
        EXPECT_TRUE(n >= 0.75f && n <= 1.25f);
    }
}

// Network threads draw while the main thread does: no update of the seed
// may be lost, so after the threads the stream stands exactly as many steps
// on as there were draws.
TEST(FreeRandomThreads, ConcurrentDrawsLoseNoStep)
{
    const int perThread = 100000;
    FreeRandomSeed(777);
    // Both start together so that their draws really interleave.
    std::atomic<int> ready(0);
    auto startTogether = [&] {
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
    };
    std::thread a([&] {
        startTogether();
        for (int i = 0; i < perThread; ++i) FreeRandom();
    });
    std::thread b([&] {
        startTogether();
        for (int i = 0; i < perThread; ++i) FreeRandomFloat(1.0f);
    });
    a.join();
    b.join();
    int afterThreads = FreeRandom();

    FastRandom single;
    single.SetSeed(777);
    for (int i = 0; i < 2 * perThread; ++i) single.Get();
    EXPECT_EQ(afterThreads, static_cast<int>(single.Get()));
}

TEST(SyncLog, DumpWritesAnEmptyFileAfterAnyWrites)
{
    TempDir dir;
    SyncLogWrite("object %d moved\n", 12);
    const std::string file = dir.File("synclog test c0.txt");
    SyncLogDump(file.c_str());
    ASSERT_TRUE(FileExists(file));
    EXPECT_EQ(ReadWholeFile(file), "");
    SyncLogClear();

    // An unwritable place writes nothing and does not fail.
    SyncLogDump(dir.File("missing/synclog.txt").c_str());
    EXPECT_FALSE(FileExists(dir.File("missing/synclog.txt")));
}
