#include <gtest/gtest.h>

#include <thread>

#include "misc/hi_res_time.h"

// Runs before InitialiseHighResTime in this process on purpose: static
// initialisers and early threads may read the clock first.
TEST(HighResTime, SafeBeforeInitialisationAndNeverGoesBack)
{
    double first = HighResTime();
    EXPECT_GE(first, 0.0);
    InitialiseHighResTime();
    double previous = HighResTime();
    EXPECT_GE(previous, first);
    for (int i = 0; i < 1000; ++i) {
        double now = HighResTime();
        EXPECT_GE(now, previous);
        previous = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    double later = HighResTime();
    EXPECT_GE(later - previous, 0.015);
    EXPECT_LT(later - previous, 5.0);
}
