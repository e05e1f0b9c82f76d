/*
 * Wraps a pthread mutex and records in m_locked whether Lock last succeeded.
 */
#include "netlib/net_lock.h"

NetLock::NetLock()
    : m_locked(0)
{
    pthread_mutex_init(&m_mutex, nullptr);
}

NetLock::~NetLock()
{
    pthread_mutex_destroy(&m_mutex);
}

int NetLock::Lock()
{
    int result = pthread_mutex_lock(&m_mutex);
    if (result == 0) m_locked = 1;
    return result;
}

int NetLock::Unlock()
{
    // Cleared before unlocking, while the mutex is still held.
    m_locked = 0;
    return pthread_mutex_unlock(&m_mutex);
}
