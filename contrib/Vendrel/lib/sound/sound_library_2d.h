#ifndef _included_sound_library_2d_h
#define _included_sound_library_2d_h

// The stereo output: signed 16-bit little-endian frames, left sample first.
// It hands each device request to the one mix callback installed in it.
//
// Its lock is the lock of the whole audio path: the audio thread holds it
// for every mix, and the sound system holds it while it changes channels.
// Lock order on that path: this lock first, then the sound system's
// instance lock. The lock is not recursive.

#include "netlib/net_lock.h"

// Writes exactly frameCount interleaved stereo frames. Runs on the audio
// thread with the output's lock held.
typedef void (*SoundMixCallback)(void *context, signed short *frames, unsigned int frameCount);

class SoundLibrary2d
{
public:
    SoundLibrary2d();
    // Clears g_soundLibrary2d.
    virtual ~SoundLibrary2d();

    // Null removes the callback. Takes the lock, so a running mix ends first.
    virtual void SetMixCallback(SoundMixCallback callback, void *context) = 0;

    // Main thread, with the lock already held by the caller.
    virtual void PumpCapture() = 0;
    virtual void BeginCapture(const char *path) = 0;
    virtual void EndCapture() = 0;

    virtual int BufferFrames() = 0;
    virtual int SampleRate() = 0;

    NetLock &Lock() { return m_lock; }

    SoundLibrary2d(const SoundLibrary2d &) = delete;
    SoundLibrary2d &operator=(const SoundLibrary2d &) = delete;

protected:
    NetLock m_lock;
};

extern SoundLibrary2d *g_soundLibrary2d;

#endif
