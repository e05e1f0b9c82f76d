#ifndef _included_sound_instance_h
#define _included_sound_instance_h

// One sound of one event: the template an event blueprint holds, or a live
// copy that the sound system made when the event was triggered and that
// waits for a mixer channel, plays, or fades out.
//
// Threads: everything here runs on the main thread, inside the sound
// system's channel update (which holds the output's lock) or before the
// instance can be reached from a channel. The audio thread, holding the
// output's lock and with the instance marked, only reads the cursor,
// rewinds it, swaps in the next sample that the main thread opened ahead
// and sets the request flags below; the sound system acts on the requests
// in its next channel update. So no world query, random draw, file access
// or fatal error ever happens on the audio thread. Whatever the audio
// thread writes is read elsewhere only under the output's lock.

#include "math/vector3.h"
#include "sound/sound_parameter.h"
#include "sound/sound_system_interface.h"
#include "zorbin/llist.h"

class SampleCursor;
class SoundInstance;

// A registry slot and a unique id; invalid is (-1, -1).
class SoundInstanceId
{
public:
    int m_index;
    int m_uniqueId;

    SoundInstanceId() : m_index(-1), m_uniqueId(-1) {}
    SoundInstanceId(int index, int uniqueId) : m_index(index), m_uniqueId(uniqueId) {}

    void SetInvalid()
    {
        m_index = -1;
        m_uniqueId = -1;
    }
    bool IsValid() const { return m_index != -1 || m_uniqueId != -1; }
    bool operator==(const SoundInstanceId &other) const
    {
        return m_index == other.m_index && m_uniqueId == other.m_uniqueId;
    }
    bool operator!=(const SoundInstanceId &other) const { return !(*this == other); }

    // A process-wide counter, incremented before use: the first id is 1.
    static int NextUniqueId();
};

// The effect that an instance asks its channel for: a type (an index of the
// effect blueprints) and one parameter per value the effect may take.
class DspEffectInstance
{
public:
    static constexpr int NUM_PARAMS = 13;

    DspEffectInstance();

    void SetParent(SoundInstance *parent) { m_parent = parent; }
    // Evaluates the parameters and sends them to the parent's channel.
    void Update();

    int m_type;                          // -1 at construction
    SoundParameter m_params[NUM_PARAMS];
    SoundInstance *m_parent;             // not owned
};

class SoundInstance
{
public:
    // Position types, as stored in "data/sounds.txt".
    enum
    {
        Type2D,
        Type3DStationary,
        Type3DAttachedToObject,
        TypeInEditor,
        TypeMusic,
        Type3DRandom,
        NumPositionTypes
    };

    // Instance types.
    enum
    {
        Polyphonic,
        MonophonicRandom,
        MonophonicNearest,
        NumInstanceTypes
    };

    // Loop types.
    enum
    {
        PlayOnce,
        Loop,
        LoopADSR,
        NumLoopTypes
    };

    // Source types.
    enum
    {
        Sample,
        SampleGroupRandom,
        NumSourceTypes
    };

    // Envelope states.
    enum
    {
        StateAttack,
        StateSustain,
        StateRelease
    };

    SoundInstance();
    // Lets the cached sample go when nothing else plays it (stereo samples
    // only: music is large), then frees the cursor, effects and ids.
    ~SoundInstance();

    SoundInstance(const SoundInstance &) = delete;
    SoundInstance &operator=(const SoundInstance &) = delete;

    // --- set-up -----------------------------------------------------------------
    void SetEventName(const char *objectType, const char *eventName);
    // Takes what the source plays and how, not where: position, objects, time
    // to live and envelope stay this instance's own.
    void Copy(SoundInstance *source);
    // Re-applies m_blueprint to a live instance; with restart (or when what
    // it plays changed) the instance leaves its channel and starts afresh.
    void UpdateFromBlueprint(bool restart);
    // False only for a group sound whose group no longer exists.
    bool HasValidSource();

    static const char *GetPositionTypeName(int type);
    static const char *GetInstanceTypeName(int type);
    static const char *GetLoopTypeName(int type);
    static const char *GetSourceTypeName(int type);

    // One line for the statistics window, in a buffer the next call
    // overwrites.
    const char *GetDescription();

    // --- playing (main thread) ------------------------------------------------------
    bool StartPlaying(int channel);
    // The step of every channel update while it holds its channel; true once
    // the sound has finished.
    bool Advance();
    void StopPlaying();
    bool IsPlaying() const;
    // forced: stopped from outside, so a re-triggering sound makes no copy.
    void BeginRelease(bool forced);

    bool UpdateVolume();
    void UpdatePosition();
    SoundObjectId ChooseObject();
    void CalculatePerceivedVolume();
    // Opens the next sample (a group draws afresh, or takes the sample drawn
    // ahead) or, with restartOnly or for a single sample, rewinds the one
    // open.
    void OpenStream(bool restartOnly);
    // Carries out what the audio thread asked for or did since the last
    // update (a new sample of the group, a re-triggered copy, a change of
    // track), then opens the group's next sample ahead.
    void ServeLoopRequests();
    // A looping group sound opens its next sample before the one playing
    // runs out, so that the audio thread changes track without a gap.
    void PrepareNextSample();
    // Lets go of the sample opened ahead (and of a cursor the audio thread
    // left behind), so that the next change of track draws afresh.
    void DropAheadCursors();
    // Evaluates one parameter of this instance; false when it was not its
    // turn (once a loop, and this is no new loop).
    bool UpdateParameter(SoundParameter &parameter);

    // --- audio thread (output lock held, instance marked) ------------------------------
    // The sample ran out on a looping sound: rewinds, swaps in the sample
    // opened ahead, or asks for a new one; true when there is something to
    // read now.
    bool AdvanceLoop();
    // A one-shot whose sample is exhausted begins to fade.
    void ReleaseExhausted();

    void SetMixerLock() { m_mixerLock = true; }
    void ClearMixerLock() { m_mixerLock = false; }
    bool IsMixerLocked() const { return m_mixerLock; }

    // The kinds below with a value outside their table play as the first
    // kind of the table.
    int PlayedLoopType() const;
    int PlayedPositionType() const;

    SoundInstanceId m_id;
    char m_soundName[256];          // sample, or group for SampleGroupRandom
    char m_sampleName[256];         // the sample opened last
    int m_positionType;
    int m_instanceType;
    int m_loopType;
    int m_sourceType;
    int m_timeToLive;               // updates a waiting one-shot may still wait
    float m_minDistance;

    SoundParameter m_volume;        // 0..10
    SoundParameter m_attack;        // seconds
    SoundParameter m_sustain;       // seconds; 0 until released, < 0 before the end
    SoundParameter m_release;       // seconds
    int m_envelopeState;
    double m_stateStartTime;
    float m_channelVolume;          // 0..10, the envelope's current volume
    float m_perceivedVolume;
    SoundParameter m_frequency;     // factor on the sample's own rate
    SoundParameter m_loopDelay;     // seconds
    double m_restartTime;           // a loop delay or pending re-trigger began; 0 none
    bool m_newLoop;                 // the stream has just (re)opened

    Vector3f m_position;
    Vector3f m_velocity;
    LList<SoundObjectId> m_objectIds;
    SoundObjectId m_objectId;

    float m_priority;
    int m_channelIndex;
    SampleCursor *m_cursor;         // owned
    // A looping group sound's next sample, opened ahead on the main thread;
    // the audio thread moves it to m_cursor and the cursor it ran out of to
    // m_spentCursor, which the main thread deletes in its next update.
    SampleCursor *m_nextCursor;     // owned
    char m_nextSampleName[256];
    SampleCursor *m_spentCursor;    // owned
    SoundInstance *m_blueprint;     // the template copied from; not owned
    LList<DspEffectInstance *> m_dspFx;
    char *m_eventName;              // owned: object type, blank, event name

    // Requests of the audio thread, served by ServeLoopRequests.
    bool m_wantsNewSample;          // a group sound's sample ran out
    bool m_retriggerDue;            // a re-triggering sound's delay is over

private:
    void TakeParameters(const SoundInstance *source);
    void TakeEffect(DspEffectInstance *effect, const DspEffectInstance *from);
    void StartRelease(bool forced);
    void Retrigger();
    void SendFrequency();
    // Draws a sample of the group (or takes the sound name itself) into
    // name and opens it.
    SampleCursor *OpenSample(char (&name)[256]);
    // Finishes a change of track the audio thread made: the spent cursor
    // goes and the name follows the sample now playing.
    void SettleTrackChange();

    bool m_mixerLock;               // changed only under the system's m_mutex
};

#endif
