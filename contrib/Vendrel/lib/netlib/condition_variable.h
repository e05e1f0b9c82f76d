#ifndef _included_condition_variable_h
#define _included_condition_variable_h

#include <pthread.h>
#include <sys/time.h>
#include <ctime>

class NetLock;

// Deadline of a timed wait: the wall-clock time now plus the time-out, with
// the nanoseconds carried into the seconds.
struct timespec ConditionWaitDeadline(const struct timeval &now, unsigned int timeoutMs);

class ConditionVariable
{
public:
    ConditionVariable();
    ~ConditionVariable();

    // The caller holds lock. A negative time-out waits without limit.
    // Returns 0 when woken, ETIMEDOUT when the deadline passed. Wake-ups can
    // come without a signal: callers loop on their own condition.
    int Wait(NetLock *lock, int timeoutMs);
    int Signal();
    int Broadcast();

    ConditionVariable(const ConditionVariable &) = delete;
    ConditionVariable &operator=(const ConditionVariable &) = delete;

private:
    pthread_cond_t m_condition;
};

#endif
