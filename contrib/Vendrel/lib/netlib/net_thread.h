#ifndef _included_net_thread_h
#define _included_net_thread_h

// The receive and registration threads of the network code. A thread lives
// behind a handle (null when there is none); stopping it asks the thread
// function to end and joins the thread, so whatever the function uses may
// be freed as soon as NetThread::Stop returns.

#include <pthread.h>

#include "netlib/condition_variable.h"
#include "netlib/net_lock.h"

class NetThread;

typedef void (*NetThreadFunction)(NetThread *thread);

// Starts function (argument) on a detached thread: 0, or -1 with the log
// line "thread creation failed".
int StartDetachedThread(void *(*function)(void *), void *argument);

class NetThread
{
public:
    // Stops any thread already in the handle, then starts function (the new
    // record) on a thread of its own and stores the record in the handle.
    static void Start(NetThread **handle, NetThreadFunction function, void *argument);

    // Requests the stop, waits until the thread function has returned and
    // the thread has ended, frees the record and clears the handle. Nothing
    // without a thread. Never called from the thread itself.
    static void Stop(NetThread **handle);

    static bool IsValid(NetThread *const *handle) { return handle && *handle; }

    // Fills a record as Start does, without starting a thread.
    static NetThread *Initialise(NetThreadFunction function, void *argument);

    bool IsStopRequested();

    // Waits until stop is requested or ms milliseconds have passed (a
    // negative ms waits without limit): true when the time ran out, false
    // when stop was requested.
    bool WaitForStop(int ms);

    // Requests stop and waits until the thread function has returned,
    // keeping the record.
    void RequestStopAndWait();

    void *GetArgument() const { return m_argument; }

    bool IsRunning();

    NetThread(const NetThread &) = delete;
    NetThread &operator=(const NetThread &) = delete;

private:
    NetThread(NetThreadFunction function, void *argument);
    ~NetThread();

    static void *Run(void *record);

    NetThreadFunction m_function;
    void *m_argument;
    NetLock m_lock;                 // guards the two flags below
    ConditionVariable m_condition;  // signalled on each change of them
    bool m_running;
    bool m_stopRequested;
    pthread_t m_thread;
    bool m_started;                 // m_thread names a thread to join
};

#endif
