#ifndef _included_net_lock_h
#define _included_net_lock_h

#include <pthread.h>

// The mutex of the network code. m_locked mirrors Lock/Unlock for callers
// that ask whether they hold it; a condition-variable wait leaves it alone.
class NetLock
{
public:
    int             m_locked;
    pthread_mutex_t m_mutex;

    NetLock();
    ~NetLock();

    int Lock();
    int Unlock();

    NetLock(const NetLock &) = delete;
    NetLock &operator=(const NetLock &) = delete;
};

#endif
