#include "sound/sound_system.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <strings.h>

#include "math/random_number.h"
#include "misc/debug_utils.h"
#include "misc/hi_res_time.h"
#include "sound/sample_cache.h"
#include "sound/sound_clock.h"
#include "sound/sound_library_2d_sdl.h"
#include "sound/sound_library_3d_software.h"
#include "sound/sound_local.h"
#include "zorbin/btree.h"

SoundSystem *g_soundSystem = nullptr;

namespace {

const int FIRST_SORT_CAPACITY = 128;
const double UPDATE_PERIOD = 0.05;
// A playing sound at or above this priority is never displaced.
const float UNDISPLACEABLE = 999999.9f;
// Each further loud instance of one event counts this much less than the
// one before it, so that one event cannot take every channel.
const float REPEAT_FACTOR = 0.75f;

// The lock of the whole audio path for the length of a scope, when an output
// exists: what the audio thread reads may then change.
class OutputLock
{
public:
    OutputLock() : m_output(g_soundLibrary2d)
    {
        if (m_output) m_output->Lock().Lock();
    }
    ~OutputLock()
    {
        if (m_output) m_output->Lock().Unlock();
    }

    OutputLock(const OutputLock &) = delete;
    OutputLock &operator=(const OutputLock &) = delete;

private:
    SoundLibrary2d *m_output;
};

bool SameEventName(const char *a, const char *b)
{
    return a && b && strcasecmp(a, b) == 0;
}

} // namespace

SoundSystem::SoundSystem()
    : m_soundInterface(nullptr), m_timeSync(0.0), m_propagateBlueprints(false), m_instances(-1),
      m_channels(nullptr), m_numChannels(0), m_numMusicChannels(0), m_sorted(new SoundInstanceId[FIRST_SORT_CAPACITY]),
      m_sortedCapacity(FIRST_SORT_CAPACITY)
{
    FreeRandomSeed((uint32_t)HighResTime());
}

SoundSystem::~SoundSystem()
{
    // The audio thread stops with the mixer and the output; only then may
    // the instances go.
    DeleteLibraries();

    LList<SoundInstance *> doomed;
    m_mutex.Lock();
    for (int i = 0; i < m_instances.Size(); ++i) {
        if (m_instances.ValidIndex(i)) doomed.PutData(m_instances.GetData(i));
    }
    m_instances.Empty();
    for (int i = 0; i < m_pendingDeletes.Size(); ++i) doomed.PutData(m_pendingDeletes.GetData(i));
    m_pendingDeletes.Empty();
    m_mutex.Unlock();
    doomed.EmptyAndDelete();

    delete[] m_sorted;
    if (m_soundInterface && &GetSoundSystemInterface() == m_soundInterface) SetSoundSystemInterface(nullptr);
    if (g_soundSystem == this) g_soundSystem = nullptr;
}

void SoundSystem::Initialise(SoundSystemInterface *soundInterface)
{
    m_soundInterface = soundInterface;
    // Linked parameters ask the interface for its properties while the
    // blueprints are read.
    SetSoundSystemInterface(soundInterface);
    if (!g_sampleCache) g_sampleCache = new SampleCache();
    m_blueprints.LoadEffects();
    m_blueprints.LoadBlueprints();
    StartLibrary();
}

void SoundSystem::DeleteLibraries()
{
    // The mixer takes its callback away from the output first, waiting for a
    // running mix, so the channel table goes only once nothing reads it.
    delete g_soundLibrary3d;
    g_soundLibrary3d = nullptr;
    delete g_soundLibrary2d;
    g_soundLibrary2d = nullptr;
    delete[] m_channels;
    m_channels = nullptr;
}

void SoundSystem::StartLibrary()
{
    // The old output closes its device before the new one opens.
    DeleteLibraries();
    StartLibrary(new SoundLibrary2dSDL());
}

void SoundSystem::StartLibrary(SoundLibrary2d *output)
{
    // An output the caller has put in place already is this one, not an old
    // one to delete.
    if (g_soundLibrary2d == output) g_soundLibrary2d = nullptr;
    DeleteLibraries();

    int masterVolume = SoundPreference("SoundMasterVolume", 255);
    if (masterVolume < 0 || masterVolume > 255) {
        const int held = std::min(std::max(masterVolume, 0), 255);
        LogWrite("SoundMasterVolume %d is out of range: using %d\n", masterVolume, held);
        masterVolume = held;
    }
    const int channels = SoundPreference("SoundChannels", 32);
    const int musicChannels = SoundPreference("SoundMusicChannels", 12);
    const int hw3d = SoundPreference("SoundHW3D", 0);
    // Read for the preference file's sake: the output is always SDL and the
    // mixer always the software one.
    if (g_preferences) g_preferences->GetString("SoundLibrary", "dsound");

    g_soundLibrary2d = output;
    SoundLibrary3dSoftware *mixer = new SoundLibrary3dSoftware();
    g_soundLibrary3d = mixer;
    mixer->SetMasterVolume(masterVolume);
    // The mixer mixes at the rate the output plays: the output holds a
    // preferred rate to what it can open.
    mixer->Initialise(output->SampleRate(), channels, musicChannels, hw3d != 0);
    mixer->PostInitialise(0.0f);

    // The channel table and the callback appear together, under the lock
    // every mix holds.
    output->Lock().Lock();
    m_numChannels = mixer->GetNumChannels();
    m_numMusicChannels = mixer->GetNumMusicChannels();
    m_channels = new SoundInstanceId[m_numChannels];
    mixer->SetMixerCallback(MixerCallback);
    output->Lock().Unlock();
}

// --- events ---------------------------------------------------------------------------

void SoundSystem::TriggerEvent(const char *objectType, const char *eventName)
{
    TriggerEvent(objectType, eventName, Vector3f(0.0f, 0.0f, 0.0f));
}

void SoundSystem::TriggerEvent(const char *objectType, const char *eventName, const Vector3f &position)
{
    if (!m_channels || !objectType || !eventName) return;
    SoundProfileSection section("TriggerEvent");
    TriggerBlueprints(objectType, eventName, position, SoundObjectId(), Vector3f(0.0f, 0.0f, 0.0f));
}

void SoundSystem::TriggerEvent(SoundObjectId objectId, const char *eventName)
{
    if (!m_channels || !eventName) return;
    SoundProfileSection section("TriggerEvent");
    const char *objectType = GetSoundSystemInterface().GetObjectType(objectId);
    if (!objectType) return;
    // The interface's answer lives in a buffer that its next call overwrites.
    char type[SOUND_NAME_SIZE];
    snprintf(type, sizeof(type), "%s", objectType);
    TriggerBlueprints(type, eventName, Vector3f(0.0f, 0.0f, 0.0f), objectId, Vector3f(0.0f, 0.0f, 0.0f));
}

void SoundSystem::TriggerBlueprints(const char *objectType, const char *eventName, const Vector3f &position,
                                    SoundObjectId objectId, const Vector3f &velocity)
{
    LList<SoundEventBlueprint *> *events = m_blueprints.FindEvents(objectType);
    if (!events) return;
    for (int i = 0; i < events->Size(); ++i) {
        SoundEventBlueprint *blueprint = events->GetData(i);
        if (strcasecmp(blueprint->m_eventName, eventName) != 0) continue;

        Vector3f where = position;
        Vector3f speed = velocity;
        if (objectId.IsValid()) {
            where = Vector3f(0.0f, 0.0f, 0.0f);
            speed = Vector3f(0.0f, 0.0f, 0.0f);
            GetSoundSystemInterface().GetObjectPosition(objectId, where, speed);
        }
        SoundInstance *instance = new SoundInstance();
        instance->Copy(blueprint->m_instance);
        if (objectId.IsValid()) {
            instance->m_objectIds.PutData(objectId);
            // It follows its object from the start, so stopping the sounds
            // that follow no object leaves it alone.
            instance->m_objectId = objectId;
        }
        instance->m_position = where;
        instance->m_velocity = speed;
        if (!RegisterInstance(instance)) RemoveInstance(instance);
    }
}

void SoundSystem::StopAllSounds(SoundObjectId objectId, const char *fullEventName)
{
    OutputLock lock;
    StopAllSoundsLocked(objectId, fullEventName);
}

void SoundSystem::StopAllSoundsLocked(SoundObjectId objectId, const char *fullEventName)
{
    LList<SoundInstance *> instances;
    CollectInstances(&instances);
    for (int i = 0; i < instances.Size(); ++i) {
        SoundInstance *instance = instances.GetData(i);
        if (!instance->m_objectId.Equals(objectId)) continue;
        if (fullEventName && !SameEventName(instance->m_eventName, fullEventName)) continue;
        if (instance->IsPlaying()) instance->BeginRelease(true);
        else RemoveInstance(instance);
    }
}

// --- registry -------------------------------------------------------------------------

void SoundSystem::CollectInstances(LList<SoundInstance *> *out)
{
    m_mutex.Lock();
    for (int i = 0; i < m_instances.Size(); ++i) {
        if (m_instances.ValidIndex(i)) out->PutData(m_instances.GetData(i));
    }
    m_mutex.Unlock();
}

SoundInstance *SoundSystem::LookupLocked(SoundInstanceId id)
{
    if (!m_instances.ValidIndex(id.m_index)) return nullptr;
    SoundInstance *instance = m_instances.GetData(id.m_index);
    return instance->m_id == id ? instance : nullptr;
}

bool SoundSystem::RegisterInstance(SoundInstance *instance)
{
    m_mutex.Lock();
    if (instance->m_instanceType != SoundInstance::Polyphonic) {
        for (int i = 0; i < m_instances.Size(); ++i) {
            if (!m_instances.ValidIndex(i)) continue;
            SoundInstance *other = m_instances.GetData(i);
            if (other->m_instanceType == SoundInstance::Polyphonic) continue;
            if (!SameEventName(other->m_eventName, instance->m_eventName)) continue;
            // One sound follows every object of the event; an object it
            // follows already is not added twice, so the list stays as long
            // as the objects are many.
            for (int k = 0; k < instance->m_objectIds.Size(); ++k) {
                const SoundObjectId id = instance->m_objectIds.GetData(k);
                bool known = false;
                for (int j = 0; j < other->m_objectIds.Size() && !known; ++j) {
                    known = other->m_objectIds.GetData(j).Equals(id);
                }
                if (!known) other->m_objectIds.PutData(id);
            }
            m_mutex.Unlock();
            return false;
        }
    }
    const int slot = m_instances.PutData(instance);
    instance->m_id = SoundInstanceId(slot, SoundInstanceId::NextUniqueId());
    instance->m_timeToLive = 3;
    m_mutex.Unlock();
    return true;
}

void SoundSystem::RemoveInstance(SoundInstance *instance)
{
    m_mutex.Lock();
    if (LookupLocked(instance->m_id) == instance) m_instances.RemoveData(instance->m_id.m_index);
    const bool marked = instance->IsMixerLocked();
    m_mutex.Unlock();

    instance->StopPlaying();
    if (marked) {
        // The audio thread reads it right now: it goes once it is let go.
        m_mutex.Lock();
        m_pendingDeletes.PutData(instance);
        m_mutex.Unlock();
    } else {
        delete instance;
    }
}

void SoundSystem::DuplicateInstance(SoundInstance *source)
{
    SoundInstance *instance = new SoundInstance();
    instance->Copy(source);
    instance->m_blueprint = source->m_blueprint;
    instance->m_position = source->m_position;
    instance->m_velocity = source->m_velocity;
    for (int i = 0; i < source->m_objectIds.Size(); ++i) instance->m_objectIds.PutData(source->m_objectIds.GetData(i));
    instance->m_objectId = source->m_objectId;
    if (!RegisterInstance(instance)) {
        RemoveInstance(instance);
        return;
    }
    if (instance->m_positionType == SoundInstance::TypeInEditor) m_editorInstanceId = instance->m_id;
}

SoundInstance *SoundSystem::GetInstance(SoundInstanceId id)
{
    m_mutex.Lock();
    SoundInstance *instance = LookupLocked(id);
    m_mutex.Unlock();
    return instance;
}

SoundInstance *SoundSystem::GetChannelInstance(int channel)
{
    if (!m_channels || channel < 0 || channel >= m_numChannels) return nullptr;
    return GetInstance(m_channels[channel]);
}

void SoundSystem::PropagateBlueprints(bool restart)
{
    OutputLock lock;
    PropagateBlueprintsLocked(restart);
}

void SoundSystem::PropagateBlueprintsLocked(bool restart)
{
    LList<SoundInstance *> instances;
    CollectInstances(&instances);
    for (int i = instances.Size() - 1; i >= 0; --i) {
        SoundInstance *instance = instances.GetData(i);
        // After a reload a live sound takes its event's new template, or
        // stops when the event has none any more.
        if (instance->m_blueprint && m_blueprints.IsRetired(instance->m_blueprint)) {
            SoundInstance *successor = m_blueprints.FindSuccessor(instance->m_blueprint);
            if (!successor) {
                RemoveInstance(instance);
                continue;
            }
            instance->m_blueprint = successor;
        }
        if (instance->HasValidSource()) instance->UpdateFromBlueprint(restart);
        else RemoveInstance(instance);
    }
    // No registered sound refers to a retired template any more.
    m_blueprints.FreeRetiredTemplates();
}

void SoundSystem::RemoveAllDspEffects()
{
    OutputLock lock;
    LList<SoundInstance *> instances;
    CollectInstances(&instances);
    for (int i = 0; i < instances.Size(); ++i) {
        SoundInstance *instance = instances.GetData(i);
        if (instance->m_dspFx.Size() == 0) continue;
        // Without effects the instance no longer clears its channel's
        // filters when it leaves it: clear them now.
        if (instance->IsPlaying() && g_soundLibrary3d) g_soundLibrary3d->DisableFilters(instance->m_channelIndex);
        instance->m_dspFx.EmptyAndDelete();
    }
}

void SoundSystem::EnableCallback(bool enabled)
{
    if (g_soundLibrary3d) g_soundLibrary3d->EnableCallback(enabled);
}

// --- queries --------------------------------------------------------------------------

int SoundSystem::NumInstances()
{
    m_mutex.Lock();
    const int count = m_instances.NumUsed();
    m_mutex.Unlock();
    return count;
}

int SoundSystem::NumChannelsUsed()
{
    if (!m_channels) return 0;
    int count = 0;
    m_mutex.Lock();
    for (int i = 0; i < m_numChannels; ++i) {
        if (LookupLocked(m_channels[i])) ++count;
    }
    m_mutex.Unlock();
    return count;
}

int SoundSystem::NumDiscarded()
{
    return NumInstances() - NumChannelsUsed();
}

int SoundSystem::CountChannelsPlayingSample(const char *sampleName)
{
    if (!m_channels || !sampleName) return 0;
    int count = 0;
    m_mutex.Lock();
    for (int i = 0; i < m_numChannels; ++i) {
        const SoundInstance *instance = LookupLocked(m_channels[i]);
        if (instance && strcasecmp(instance->m_sampleName, sampleName) == 0) ++count;
    }
    m_mutex.Unlock();
    return count;
}

int SoundSystem::FindChannel(SoundInstanceId id)
{
    if (!m_channels) return -1;
    for (int i = 0; i < m_numChannels; ++i) {
        if (m_channels[i] == id) return i;
    }
    return -1;
}

int SoundSystem::IsPlayingEvent(SoundObjectId objectId, const char *fullEventName)
{
    if (!m_channels) return 0;
    int count = 0;
    m_mutex.Lock();
    for (int i = 0; i < m_numChannels; ++i) {
        const SoundInstance *instance = LookupLocked(m_channels[i]);
        if (!instance || !SameEventName(instance->m_eventName, fullEventName)) continue;
        if (objectId.IsValid() && !instance->m_objectId.Equals(objectId)) continue;
        ++count;
    }
    m_mutex.Unlock();
    return count;
}

int SoundSystem::NumInstancesOfEvent(SoundObjectId objectId, const char *fullEventName)
{
    int count = 0;
    m_mutex.Lock();
    for (int i = 0; i < m_instances.Size(); ++i) {
        if (!m_instances.ValidIndex(i)) continue;
        const SoundInstance *instance = m_instances.GetData(i);
        if (!SameEventName(instance->m_eventName, fullEventName)) continue;
        if (objectId.IsValid() && !instance->m_objectId.Equals(objectId)) continue;
        ++count;
    }
    m_mutex.Unlock();
    return count;
}

bool SoundSystem::IsMusicChannel(int channel) const
{
    return channel >= m_numChannels - m_numMusicChannels && channel < m_numChannels;
}

// --- audio thread -------------------------------------------------------------------

bool SoundSystem::MixerCallback(int channel, signed short *buffer, unsigned int count, int *tail)
{
    SoundSystem *system = g_soundSystem;
    if (!system) return false;
    if (!system->m_channels || channel < 0 || channel >= system->m_numChannels) {
        SoundLibrary3d::WriteSilence(buffer, count);
        return false;
    }

    // The entry only changes under the output's lock, which the caller
    // holds; the instance behind it is checked under m_mutex.
    const SoundInstanceId id = system->m_channels[channel];
    system->m_mutex.Lock();
    SoundInstance *instance = system->LookupLocked(id);
    if (instance) instance->SetMixerLock();
    system->m_mutex.Unlock();

    if (!instance || !instance->m_cursor) {
        SoundLibrary3d::WriteSilence(buffer, count);
        if (instance) {
            system->m_mutex.Lock();
            instance->ClearMixerLock();
            system->m_mutex.Unlock();
        }
        return false;
    }

    const bool stereo = system->IsMusicChannel(channel);
    unsigned int got = (unsigned int)std::max(instance->m_cursor->Read(buffer, (int)count, stereo), 0);
    if (got < count) {
        const int loopType = instance->PlayedLoopType();
        if (loopType == SoundInstance::Loop || loopType == SoundInstance::LoopADSR) {
            while (got < count && instance->AdvanceLoop()) {
                const int more = instance->m_cursor->Read(buffer + got, (int)(count - got), stereo);
                // An empty (or refused) sample gives nothing however often
                // it starts again: the rest of this call stays silent.
                if (more <= 0) break;
                got += (unsigned int)more;
            }
            SoundLibrary3d::WriteSilence(buffer + got, count - got);
        } else {
            const unsigned int filled = count - got;
            SoundLibrary3d::WriteSilence(buffer + got, filled);
            if (tail) {
                if (got > 0) {
                    const int channelTail = g_soundLibrary3d ? g_soundLibrary3d->GetChannelTail(channel) : 0;
                    *tail = channelTail - (int)filled;
                } else {
                    *tail -= (int)filled;
                    if (*tail <= 0) instance->ReleaseExhausted();
                }
            }
        }
    }

    system->m_mutex.Lock();
    instance->ClearMixerLock();
    system->m_mutex.Unlock();
    return true;
}

// --- per frame ------------------------------------------------------------------------

void SoundSystem::DeletePendingInstances()
{
    LList<SoundInstance *> ready;
    int waiting = 0;
    m_mutex.Lock();
    for (int i = 0; i < m_pendingDeletes.Size();) {
        SoundInstance *instance = m_pendingDeletes.GetData(i);
        if (instance->IsMixerLocked()) {
            ++waiting;
            ++i;
        } else {
            m_pendingDeletes.RemoveData(i);
            ready.PutData(instance);
        }
    }
    m_mutex.Unlock();

    for (int i = 0; i < waiting; ++i) LogWrite("Failed to remove pending audio instance.\n");
    for (int i = 0; i < ready.Size(); ++i) LogWrite("Removed pending audio instance.\n");
    // Deleted outside m_mutex: a destructor asks the registry.
    ready.EmptyAndDelete();
}

void SoundSystem::Advance()
{
    if (!m_channels) return;
    DeletePendingInstances();

    const double now = SoundTime();
    if (now < m_timeSync) return;
    // Timed from this update: missed updates are not made up.
    m_timeSync = now + UPDATE_PERIOD;

    SoundProfileSection section("SoundSystem");
    OutputLock lock;
    UpdateChannels();
}

int SoundSystem::FindBestChannel(bool music)
{
    const int first = music ? m_numChannels - m_numMusicChannels : 0;
    const int end = music ? m_numChannels : m_numChannels - m_numMusicChannels;
    for (int channel = first; channel < end; ++channel) {
        if (!GetChannelInstance(channel)) return channel;
    }
    // Every channel is busy: the weakest playing sound gives way, whatever
    // the newcomer's own priority.
    int found = -1;
    float lowest = UNDISPLACEABLE;
    for (int channel = first; channel < end; ++channel) {
        const SoundInstance *instance = GetChannelInstance(channel);
        if (instance && instance->m_priority < lowest) {
            lowest = instance->m_priority;
            found = channel;
        }
    }
    return found;
}

void SoundSystem::UpdateChannels()
{
    // What the audio thread asked for since the last update: re-triggered
    // copies and the next samples of groups.
    for (int channel = 0; channel < m_numChannels; ++channel) {
        SoundInstance *instance = GetChannelInstance(channel);
        if (instance) instance->ServeLoopRequests();
    }

    if (m_propagateBlueprints) {
        SoundProfileSection section("Propagate Blueprints");
        PropagateBlueprintsLocked(false);
    }

    LList<SoundInstance *> instances;
    CollectInstances(&instances);
    {
        SoundProfileSection section("Allocate Sorted Array");
        if (instances.Size() > m_sortedCapacity) {
            int capacity = m_sortedCapacity;
            while (capacity < instances.Size()) capacity *= 2;
            delete[] m_sorted;
            m_sorted = new SoundInstanceId[capacity];
            m_sortedCapacity = capacity;
        }
    }

    int numSorted = 0;
    {
        SoundProfileSection section("Perceived Volumes");
        for (int i = 0; i < instances.Size(); ++i) {
            SoundInstance *instance = instances.GetData(i);
            // A one-shot waits three updates for a channel and goes in the
            // fourth.
            if (!instance->IsPlaying() && instance->PlayedLoopType() == SoundInstance::PlayOnce) {
                --instance->m_timeToLive;
            }
            if (instance->m_timeToLive < 0) {
                RemoveInstance(instance);
            } else if (instance->PlayedPositionType() == SoundInstance::Type3DAttachedToObject &&
                       !instance->ChooseObject().IsValid()) {
                RemoveInstance(instance);
            } else {
                instance->CalculatePerceivedVolume();
                m_sorted[numSorted++] = instance->m_id;
            }
        }
    }

    {
        SoundProfileSection section("Sort Samples");
        m_mutex.Lock();
        std::sort(m_sorted, m_sorted + numSorted, [this](const SoundInstanceId &a, const SoundInstanceId &b) {
            return LookupLocked(a)->m_perceivedVolume > LookupLocked(b)->m_perceivedVolume;
        });
        m_mutex.Unlock();
    }

    // Music waiting for a channel starts all at once; of the other waiting
    // sounds only the one with the highest priority starts in this update.
    LList<SoundInstance *> startList;
    {
        SoundProfileSection section("Recalculate Priorities");
        BTree<float> factors;
        SoundInstance *best = nullptr;
        float bestPriority = 0.0f;
        for (int i = 0; i < numSorted; ++i) {
            SoundInstance *instance = GetInstance(m_sorted[i]);
            const char *name = instance->m_eventName ? instance->m_eventName : "";
            BTree<float> *factor = factors.LookupTree(name);
            if (factor) {
                instance->m_priority = instance->m_perceivedVolume * factor->m_value;
                factor->m_value *= REPEAT_FACTOR;
            } else {
                instance->m_priority = instance->m_perceivedVolume;
                factors.PutData(name, REPEAT_FACTOR);
            }
            if (instance->IsPlaying()) continue;
            if (instance->PlayedPositionType() == SoundInstance::TypeMusic) {
                startList.PutData(instance);
            } else if (instance->m_priority > bestPriority) {
                bestPriority = instance->m_priority;
                best = instance;
            }
        }
        if (best) startList.PutData(best);
    }

    for (int i = 0; i < startList.Size(); ++i) {
        SoundInstance *instance = startList.GetData(i);
        int channel;
        {
            SoundProfileSection section("Find best Channel");
            channel = FindBestChannel(instance->PlayedPositionType() == SoundInstance::TypeMusic);
        }
        // An empty range: the sound keeps waiting.
        if (channel < 0) continue;
        {
            SoundProfileSection section("Stop Old Sound");
            SoundInstance *old = GetChannelInstance(channel);
            if (old) {
                if (old->PlayedLoopType() == SoundInstance::PlayOnce) RemoveInstance(old);
                else old->StopPlaying();
            }
        }
        {
            SoundProfileSection section("Start New Sound");
            if (instance->StartPlaying(channel)) m_channels[channel] = instance->m_id;
            else RemoveInstance(instance);
        }
        {
            SoundProfileSection section("Reset Channel");
            g_soundLibrary3d->ResetChannel(channel);
        }
    }

    {
        SoundProfileSection section("Advance All Channels");
        for (int channel = 0; channel < m_numChannels; ++channel) {
            SoundInstance *instance = GetChannelInstance(channel);
            if (!instance || !instance->Advance()) continue;
            SoundProfileSection shutdown("Shutdown Sound");
            RemoveInstance(instance);
        }
    }

    {
        SoundProfileSection section("UpdateListener");
        Vector3f position, front, up, velocity;
        if (GetSoundSystemInterface().GetCameraPosition(position, front, up, velocity)) {
            if (SoundPreference("SoundSwapStereo", 0) == 0) up = -up;
            g_soundLibrary3d->SetListenerPosition(position, front, up, velocity);
        }
    }

    {
        SoundProfileSection section("SoundLibrary3d Advance");
        g_soundLibrary3d->Advance();
    }
}
