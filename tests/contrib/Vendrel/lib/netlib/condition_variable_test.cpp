/*
 * Tests ConditionWaitDeadline, which turns a current timeval and a millisecond timeout into an
 * absolute timespec. It also runs ConditionVariable::Wait with a NetLock in real threads, once
 * signalled and once left to time out.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "misc/hi_res_time.h"
#include "netlib/condition_variable.h"
#include "netlib/net_lock.h"

TEST(ConditionVariable, DeadlineCarriesIntoSeconds)
{
    struct Case {
        long seconds, microseconds;
        unsigned int timeoutMs;
        long expectedSeconds, expectedNanoseconds;
    };
    // Worked case: 10 s 900000 µs plus 1500 ms is 12.4 s, giving 12 s and 400000000 ns. The last
    // row adds 4294967295 ms, which is 4294967 s and 295 ms, so the largest unsigned timeout must
    // carry into seconds without overflowing.
    const Case cases[] = {
        {10, 900000, 1500, 12, 400000000},
        {10, 0, 1500, 11, 500000000},
        {5, 999999, 1, 6, 999000},
        {0, 0, 999, 0, 999000000},
        {7, 250000, 0, 7, 250000000},
        {100, 500000, 4294967295u, 100 + 4294967, 795000000},
    };
    for (const Case &c : cases) {
        struct timeval now;
        now.tv_sec = c.seconds;
        now.tv_usec = c.microseconds;
        struct timespec deadline = ConditionWaitDeadline(now, c.timeoutMs);
        EXPECT_EQ(deadline.tv_sec, c.expectedSeconds) << c.timeoutMs;
        EXPECT_EQ(deadline.tv_nsec, c.expectedNanoseconds) << c.timeoutMs;
    }
}

TEST(ConditionVariable, SignalledWaitWakes)
{
    NetLock lock;
    ConditionVariable condition;
    bool ready = false;

    std::thread signaller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        lock.Lock();
        ready = true;
        condition.Signal();
        lock.Unlock();
    });

    double start = HighResTime();
    lock.Lock();
    int result = 0;
    // The loop allows for wake-ups before ready is set. A timeout breaks out, so the test fails on
    // result instead of hanging.
    while (!ready) {
        result = condition.Wait(&lock, 5000);
        if (result == ETIMEDOUT) break;
    }
    lock.Unlock();
    signaller.join();

    EXPECT_TRUE(ready);
    EXPECT_EQ(result, 0);
    // Waking well inside the 5000 ms limit shows that the signal, not the timeout, ended the wait.
    EXPECT_LT(HighResTime() - start, 4.0);
}

TEST(ConditionVariable, UnsignalledWaitTimesOutAndLeavesTheLockFlag)
{
    NetLock lock;
    ConditionVariable condition;
    lock.Lock();
    double start = HighResTime();
    int result = condition.Wait(&lock, 50);
    double waited = HighResTime() - start;
    // After a timed-out Wait the lock is held again, so its m_locked flag must still read 1 before
    // Unlock.
    EXPECT_EQ(lock.m_locked, 1);
    lock.Unlock();
    EXPECT_EQ(result, ETIMEDOUT);
    EXPECT_GE(waited, 0.04);
    EXPECT_LT(waited, 2.0);
}
