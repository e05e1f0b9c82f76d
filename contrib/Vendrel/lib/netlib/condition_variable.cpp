/*
 * Wraps a pthread condition variable that waits on a NetLock's mutex. A timed Wait turns its
 * relative time-out into the absolute wall-clock deadline that pthread_cond_timedwait takes.
 */
#include "netlib/condition_variable.h"

#include "netlib/net_lock.h"

struct timespec ConditionWaitDeadline(const struct timeval &now, unsigned int timeoutMs)
{
    struct timespec deadline;
    deadline.tv_sec = now.tv_sec + timeoutMs / 1000;
    // Example: now 5 s + 900000 µs with a 1250 ms time-out gives 6 s and 900,000,000 + 250,000,000
    // ns. That sum passes one second, so the deadline becomes 7 s + 150,000,000 ns.
    long nanoseconds = (long)now.tv_usec * 1000L + (long)(timeoutMs % 1000) * 1000000L;
    if (nanoseconds >= 1000000000L) {
        nanoseconds -= 1000000000L;
        deadline.tv_sec += 1;
    }
    deadline.tv_nsec = nanoseconds;
    return deadline;
}

ConditionVariable::ConditionVariable()
{
    pthread_cond_init(&m_condition, nullptr);
}

ConditionVariable::~ConditionVariable()
{
    pthread_cond_destroy(&m_condition);
}

int ConditionVariable::Wait(NetLock *lock, int timeoutMs)
{
    if (timeoutMs < 0) return pthread_cond_wait(&m_condition, &lock->m_mutex);

    struct timeval now;
    gettimeofday(&now, nullptr);
    struct timespec deadline = ConditionWaitDeadline(now, (unsigned int)timeoutMs);
    return pthread_cond_timedwait(&m_condition, &lock->m_mutex, &deadline);
}

int ConditionVariable::Signal()
{
    return pthread_cond_signal(&m_condition);
}

int ConditionVariable::Broadcast()
{
    return pthread_cond_broadcast(&m_condition);
}
