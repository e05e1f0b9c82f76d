#include <gtest/gtest.h>

#include <deque>
#include <utility>
#include <vector>

#include "world/moving_object.h"
#include "world/trail.h"
#include "world_harness.h"
#include "world_units.h"

namespace {

// A position no other sample of the test shares, with fractions in both
// coordinates so a mixed-up or half-copied sample shows.
Vector3<Fixed> SampleAt(int n)
{
    return Vector3<Fixed>(Fixed(-170.25 + 0.5 * n), Fixed(40.125 - 0.25 * n), Fixed(0));
}

}  // namespace

TEST(Trail, TheTickKeepsTheNewestSamplesInOrderThroughWrapsSpillsAndCuts)
{
    // Each phase takes its samples on the tick with its own limit; the
    // expected trail is every sample so far, newest first, less the oldest
    // beyond the limit of the moment.
    struct Phase
    {
        int limit;      // m_maxHistorySize; -1 keeps all
        int samples;
    };
    struct Case
    {
        const char *what;
        std::vector<Phase> phases;
    };
    const Case cases[] = {
        { "capped at ten: the full ring turns five times", { { 10, 53 } } },
        { "capped at three, inside the ring", { { 3, 20 } } },
        { "never trimmed: grows past the ring and again past its first buffer", { { -1, 45 } } },
        { "capped above the ring, full after one spill", { { 15, 40 } } },
        { "spilled, then capped at ten: turns inside the larger buffer", { { -1, 25 }, { 10, 30 } } },
        { "full, cut to none, then grown past the ring", { { 10, 14 }, { 0, 3 }, { -1, 23 } } },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        h.m_world->m_timeScaleFactor = 1;
        h.AddTeam(0, 0);
        TestShip ship(0);
        std::deque<Vector3<Fixed>> expected;   // newest first
        int n = 0;
        for (const Phase &phase : c.phases) {
            ship.m_maxHistorySize = phase.limit;
            for (int i = 0; i < phase.samples; ++i, ++n) {
                ship.SetPosition(SampleAt(n).x, SampleAt(n).y);
                ship.m_historyTimer = Fixed(0);
                ship.MovingObject::Update();

                expected.push_front(SampleAt(n));
                while (phase.limit >= 0 && static_cast<int>(expected.size()) > phase.limit) {
                    expected.pop_back();
                }
                ASSERT_EQ(ship.m_positionHistory.Size(), static_cast<int>(expected.size()))
                    << c.what << ", sample " << n;
                for (int k = 0; k < ship.m_positionHistory.Size(); ++k) {
                    ASSERT_EQ(ship.m_positionHistory.Get(k), expected[k]) << c.what << ", sample " << n
                                                                         << ", place " << k;
                }
            }
        }
    }
}

TEST(Trail, TrimKeepsTheNewestAndLaterSamplesGoInFront)
{
    // A trail grown past its ring, trimmed to fewer samples than the ring
    // holds and then given more than its buffer had room for before.
    TrailRing ring;
    Trail trail(&ring);
    for (int n = 0; n < 17; ++n) trail.PutNewest(SampleAt(n).x, SampleAt(n).y);
    trail.Trim(4);
    ASSERT_EQ(trail.Size(), 4);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(trail.Get(k), SampleAt(16 - k)) << "place " << k;

    for (int n = 17; n < 60; ++n) trail.PutNewest(SampleAt(n).x, SampleAt(n).y);
    ASSERT_EQ(trail.Size(), 47);
    for (int k = 0; k < 43; ++k) EXPECT_EQ(trail.Get(k), SampleAt(59 - k)) << "place " << k;
    for (int k = 43; k < 47; ++k) EXPECT_EQ(trail.Get(k), SampleAt(16 - (k - 43))) << "place " << k;

    trail.Trim(-1);
    EXPECT_EQ(trail.Size(), 0);
    trail.PutNewestDroppingOldest(SampleAt(99).x, SampleAt(99).y);
    ASSERT_EQ(trail.Size(), 1) << "an empty trail has nothing to drop";
    EXPECT_EQ(trail.Get(0), SampleAt(99));
}
