#include "netlib/net_thread.h"

#include <sys/time.h>

#include "misc/debug_utils.h"

int StartDetachedThread(void *(*function)(void *), void *argument)
{
    pthread_t thread;
    if (pthread_create(&thread, nullptr, function, argument) != 0) {
        LogWrite("thread creation failed");
        return -1;
    }
    pthread_detach(thread);
    return 0;
}

NetThread::NetThread(NetThreadFunction function, void *argument)
    : m_function(function), m_argument(argument), m_running(true), m_stopRequested(false),
      m_thread(), m_started(false)
{
}

NetThread::~NetThread()
{
}

NetThread *NetThread::Initialise(NetThreadFunction function, void *argument)
{
    return new NetThread(function, argument);
}

void NetThread::Start(NetThread **handle, NetThreadFunction function, void *argument)
{
    Stop(handle);
    NetThread *record = new NetThread(function, argument);
    *handle = record;
    record->m_started = true;
    // The thread is joined rather than detached: its owner frees the socket
    // and itself only once the thread has ended for certain.
    if (pthread_create(&record->m_thread, nullptr, &NetThread::Run, record) != 0) {
        LogWrite("thread creation failed");
        record->m_lock.Lock();
        record->m_running = false;
        record->m_started = false;
        record->m_lock.Unlock();
    }
}

void *NetThread::Run(void *argument)
{
    NetThread *record = static_cast<NetThread *>(argument);
    record->m_function(record);
    record->m_lock.Lock();
    record->m_running = false;
    record->m_condition.Broadcast();
    record->m_lock.Unlock();
    return nullptr;
}

void NetThread::RequestStopAndWait()
{
    m_lock.Lock();
    m_stopRequested = true;
    m_condition.Broadcast();
    // A record that never got its thread has nobody to wait for.
    while (m_running && m_started) m_condition.Wait(&m_lock, -1);
    m_lock.Unlock();
}

void NetThread::Stop(NetThread **handle)
{
    if (!handle || !*handle) return;
    NetThread *record = *handle;
    record->RequestStopAndWait();
    if (record->m_started) pthread_join(record->m_thread, nullptr);
    delete record;
    *handle = nullptr;
}

bool NetThread::IsStopRequested()
{
    m_lock.Lock();
    bool requested = m_stopRequested;
    m_lock.Unlock();
    return requested;
}

bool NetThread::IsRunning()
{
    m_lock.Lock();
    bool running = m_running;
    m_lock.Unlock();
    return running;
}

bool NetThread::WaitForStop(int ms)
{
    // The condition variable waits against the wall clock; the end of the
    // wait is measured the same way so that early wake-ups wait on.
    struct timeval start;
    gettimeofday(&start, nullptr);
    m_lock.Lock();
    bool timedOut = false;
    while (!m_stopRequested) {
        if (ms < 0) {
            m_condition.Wait(&m_lock, -1);
            continue;
        }
        struct timeval now;
        gettimeofday(&now, nullptr);
        long long elapsed = (long long)(now.tv_sec - start.tv_sec) * 1000 +
                            (now.tv_usec - start.tv_usec) / 1000;
        if (elapsed >= ms) {
            timedOut = true;
            break;
        }
        m_condition.Wait(&m_lock, (int)(ms - elapsed));
    }
    m_lock.Unlock();
    return timedOut;
}
