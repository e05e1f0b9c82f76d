#ifndef _included_sound_system_h
#define _included_sound_system_h

// The centre of the sound engine. Game code triggers events by name; the
// system copies every matching blueprint into a sound instance, keeps the
// instances in a registry and, twenty times a second, ranks them by how loud
// they would be at the listener and gives the best waiting ones a channel of
// the mixer, whose audio thread pulls each channel's samples through
// MixerCallback.
//
// Threads and locks. Everything but MixerCallback runs on the main thread.
// The audio thread mixes holding the output's lock (g_soundLibrary2d) and
// takes m_mutex only to find and mark, then unmark, the instance of a
// channel; it reads the instance's cursor, rewinds it, swaps in the next
// sample that the main thread opened ahead and sets request flags, nothing
// else. The main thread holds the output's lock wherever it
// changes what the audio thread reads (channel work, stopping, re-applying
// blueprints, restarting the library), and m_mutex for every walk or change
// of the registry. Lock order: the output's lock, then m_mutex; never the
// other way round. Neither lock is recursive.

#include "math/vector3.h"
#include "netlib/net_lock.h"
#include "sound/sound_blueprint_manager.h"
#include "sound/sound_instance.h"
#include "sound/sound_system_interface.h"
#include "zorbin/fast_darray.h"
#include "zorbin/llist.h"

class SoundLibrary2d;
class SoundLibrary3d;

class SoundSystem
{
public:
    SoundSystem();
    // Closes the mixer and the output first, so that the audio thread can no
    // longer run, then frees every instance.
    ~SoundSystem();

    SoundSystem(const SoundSystem &) = delete;
    SoundSystem &operator=(const SoundSystem &) = delete;

    // Keeps the interface (and hands it to the sound parameters), makes the
    // sample cache, loads the effects and the blueprints, starts the library.
    void Initialise(SoundSystemInterface *soundInterface);
    // (Re)creates the SDL output and the software mixer from the
    // preferences. Registered instances stay registered and start again.
    void StartLibrary();
    // The same on an output made by the caller, which the system owns from
    // then on (tests put an output without a device in place).
    void StartLibrary(SoundLibrary2d *output);

    // --- events -----------------------------------------------------------------------
    void TriggerEvent(const char *objectType, const char *eventName);
    void TriggerEvent(const char *objectType, const char *eventName, const Vector3f &position);
    void TriggerEvent(SoundObjectId objectId, const char *eventName);
    // The invalid id matches every instance that follows no object; a null
    // name matches every event.
    void StopAllSounds(SoundObjectId objectId, const char *fullEventName);

    // --- registry -------------------------------------------------------------------------
    // False: merged into a monophonic instance of the same event, and the
    // caller removes it.
    bool RegisterInstance(SoundInstance *instance);
    void RemoveInstance(SoundInstance *instance);
    void DuplicateInstance(SoundInstance *source);
    SoundInstance *GetInstance(SoundInstanceId id);
    void PropagateBlueprints(bool restart);
    void RemoveAllDspEffects();
    void EnableCallback(bool enabled);

    // --- queries --------------------------------------------------------------------------
    int NumInstances();
    int NumChannelsUsed();
    int NumDiscarded();
    int CountChannelsPlayingSample(const char *sampleName);
    int FindChannel(SoundInstanceId id);
    int IsPlayingEvent(SoundObjectId objectId, const char *fullEventName);
    int NumInstancesOfEvent(SoundObjectId objectId, const char *fullEventName);
    bool IsMusicChannel(int channel) const;
    // The instance on a channel, or null (main thread).
    SoundInstance *GetChannelInstance(int channel);

    // Audio thread; the output's lock is held by the caller.
    static bool MixerCallback(int channel, signed short *buffer, unsigned int count, int *tail);

    // Once per main-loop pass.
    void Advance();

    SoundBlueprintManager m_blueprints;
    SoundSystemInterface *m_soundInterface;     // not owned
    double m_timeSync;                          // when the next channel update runs
    bool m_propagateBlueprints;
    Vector3f m_editorPosition;
    SoundInstanceId m_editorInstanceId;
    FastDArray<SoundInstance *> m_instances;
    SoundInstanceId *m_channels;                // null until the library starts
    int m_numChannels;
    int m_numMusicChannels;
    NetLock m_mutex;
    LList<SoundInstance *> m_pendingDeletes;

private:
    // The instances of the registry in slot order, read under m_mutex.
    void CollectInstances(LList<SoundInstance *> *out);
    // Under m_mutex.
    SoundInstance *LookupLocked(SoundInstanceId id);
    void DeletePendingInstances();
    void PropagateBlueprintsLocked(bool restart);
    void StopAllSoundsLocked(SoundObjectId objectId, const char *fullEventName);
    void TriggerBlueprints(const char *objectType, const char *eventName, const Vector3f &position,
                           SoundObjectId objectId, const Vector3f &velocity);
    void UpdateChannels();
    int FindBestChannel(bool music);
    void DeleteLibraries();

    // The ranking's work array: kept between updates, only ever grows.
    SoundInstanceId *m_sorted;
    int m_sortedCapacity;
};

extern SoundSystem *g_soundSystem;

#endif
