/*
 * Runs one playing sound that was copied from an event's template. Copy and UpdateFromBlueprint
 * take the template's settings, parameters and DSP effects. On the main thread, StartPlaying sets
 * up a channel, and Advance then drives the volume envelope, frequency, effects and position on
 * each update. AdvanceLoop, in the audio-thread section, restarts or swaps the sample cursor and
 * leaves requests in m_wantsNewSample, m_retriggerDue and m_spentCursor, which ServeLoopRequests
 * carries out on the main thread. A looping sample group keeps its next cursor opened ahead in
 * m_nextCursor, so the swap itself opens nothing.
 */
#include "sound/sound_instance.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "math/random_number.h"
#include "misc/debug_utils.h"
#include "misc/string_utils.h"
#include "sound/sample_cache.h"
#include "sound/sound_blueprint_manager.h"
#include "sound/sound_clock.h"
#include "sound/sound_library_3d.h"
#include "sound/sound_local.h"
#include "sound/sound_stream_decoder.h"
#include "sound/sound_system.h"

namespace {

// Each table is indexed by its enum's values, so the order must follow the enum; TableName guards
// the range.
const char *const s_positionTypeNames[SoundInstance::NumPositionTypes] = {
    "2D", "3DStationary", "3DAttachedToObject", "InEditor", "Music", "3DRandom"};
const char *const s_instanceTypeNames[SoundInstance::NumInstanceTypes] = {
    "Polyphonic", "MonophonicRandom", "MonophonicNearest"};
const char *const s_loopTypeNames[SoundInstance::NumLoopTypes] = {"PlayOnce", "Loop", "LoopADSR"};
const char *const s_sourceTypeNames[SoundInstance::NumSourceTypes] = {"Sample", "SampleGroupRandom"};

// Treats times and envelope fractions this close to a value as equal to it.
const float EPSILON = 1e-6f;

// The envelope and loop times: "0" stands for none.
bool IsTimeSet(double time)
{
    // A value of 0.0000005 counts as unset, so m_restartTime at 0.0 means no restart is pending.
    return fabs(time) >= EPSILON;
}

// Truncates to SOUND_NAME_SIZE - 1 characters; a null name gives an empty string.
void CopyName(char (&out)[SOUND_NAME_SIZE], const char *name)
{
    snprintf(out, sizeof(out), "%s", name ? name : "");
}

// Parameter values come from the sound files: a value beyond the int range
// (or NaN) must not reach a conversion that is undefined for it.
int TruncateToInt(float value)
{
    // NaN is the only value that compares unequal to itself.
    if (!(value == value)) return 0;
    // 2147483520 is the largest float below 2^31, so any value from there up clamps instead of
    // converting.
    if (value >= 2147483520.0f) return INT_MAX;
    // -2^31 is exactly INT_MIN, so the lower bound is exact.
    if (value <= -2147483648.0f) return INT_MIN;
    return (int)value;
}

// Null before the sound system exists; callers check for it.
SoundBlueprintManager *Blueprints()
{
    return g_soundSystem ? &g_soundSystem->m_blueprints : nullptr;
}

bool ValidChannel(int channel)
{
    // The channel table must exist and the index must lie in it; -1, the value used when not
    // playing, fails this.
    return g_soundSystem && g_soundSystem->m_channels && channel >= 0 && channel < g_soundSystem->m_numChannels;
}

Vector3f CameraPosition()
{
    Vector3f position, front, up, velocity;
    // Only the position is used; front, up and velocity are discarded.
    GetSoundSystemInterface().GetCameraPosition(position, front, up, velocity);
    return position;
}

const char *TableName(const char *const *names, int count, int index)
{
    // Null for an index outside the table; GetDescription prints "?" for that.
    return index >= 0 && index < count ? names[index] : nullptr;
}

} // namespace

// --- ids ----------------------------------------------------------------------------

int SoundInstanceId::NextUniqueId()
{
    // Atomic so that ids handed out on different threads never collide; the first id is 1.
    static std::atomic<int> s_lastId{0};
    return ++s_lastId;
}

// --- effects ------------------------------------------------------------------------

DspEffectInstance::DspEffectInstance()
    : m_type(-1), m_parent(nullptr)
{
}

// Each value is first evaluated for the parent sound's object, then packed and sent to the
// channel's filter.
void DspEffectInstance::Update()
{
    if (m_parent) {
        for (SoundParameter &param : m_params) m_parent->UpdateParameter(param);
    }

    SoundBlueprintManager *blueprints = Blueprints();
    DspBlueprint *dspBlueprint = blueprints ? blueprints->GetDspBlueprint(m_type) : nullptr;
    EngineAssert(dspBlueprint);

    // Each value travels as 32 bits: a float, or the bits of an int for the
    // parameters the blueprint declares as whole numbers (switches).
    float values[NUM_PARAMS];
    // Carried across iterations: an index past the blueprint's declared parameters, where
    // GetParameter returns null, keeps the type of the last declared one. For example, with three
    // declared parameters, slots 3 to 12 take the type of parameter 2. Before any declared
    // parameter, the type is float.
    int dataType = DspBlueprintParameter::DataTypeFloat;
    for (int i = 0; i < NUM_PARAMS; ++i) {
        int type = 0;
        if (dspBlueprint->GetParameter(i, nullptr, nullptr, nullptr, &type)) dataType = type;
        const float output = m_params[i].GetOutput();
        if (dataType == DspBlueprintParameter::DataTypeFloat) {
            values[i] = output;
        } else if (dataType == DspBlueprintParameter::DataTypeInt) {
            // A switch output of 2.7 is sent as the int 2, with its bits stored in the float slot.
            const int whole = TruncateToInt(output);
            memcpy(&values[i], &whole, sizeof(whole));
        } else {
            FatalError("Unknown datatype");
        }
    }
    // Nothing is sent unless the parent holds a valid channel, so an effect can be updated while
    // its sound is not playing.
    if (m_parent && ValidChannel(m_parent->m_channelIndex) && g_soundLibrary3d) {
        g_soundLibrary3d->UpdateFilter(m_parent->m_channelIndex, m_type, values);
    }
}

// --- set-up -------------------------------------------------------------------------

SoundInstance::SoundInstance()
    : m_positionType(Type3DAttachedToObject), m_instanceType(Polyphonic), m_loopType(PlayOnce),
      m_sourceType(Sample), m_timeToLive(0), m_minDistance(100.0f), m_volume(7.0f), m_attack(0.0f),
      m_sustain(0.0f), m_release(0.0f), m_envelopeState(StateAttack), m_stateStartTime(SoundTime()),
      m_channelVolume(0.0f), m_perceivedVolume(0.0f), m_frequency(1.0f), m_loopDelay(0.0f),
      m_restartTime(0.0), m_newLoop(true), m_priority(128.0f), m_channelIndex(-1), m_cursor(nullptr),
      m_nextCursor(nullptr), m_spentCursor(nullptr), m_blueprint(nullptr), m_eventName(nullptr),
      m_wantsNewSample(false), m_retriggerDue(false), m_mixerLock(false)
{
    CopyName(m_soundName, "[???]");
    m_sampleName[0] = '\0';
    m_nextSampleName[0] = '\0';
    // Evaluated with input 0 so that every output is defined before a template is copied in.
    m_volume.Evaluate(0.0f);
    m_attack.Evaluate(0.0f);
    m_sustain.Evaluate(0.0f);
    m_release.Evaluate(0.0f);
    m_frequency.Evaluate(0.0f);
    m_loopDelay.Evaluate(0.0f);
}

namespace {

// Music samples are large: one that nothing else plays or holds leaves the
// cache with the last cursor of a sound that goes.
void ReleaseCursor(SampleCursor *cursor, const char *name)
{
    // A cursor with no sample, or a sample without a name, is just deleted.
    if (cursor && cursor->m_sample && g_sampleCache && name[0]) {
        SoundStreamDecoder *sample = cursor->m_sample;
        // The sample leaves the cache only if the cache entry is this very decoder, has two
        // channels, this is its last cursor, and no channel plays the name.
        if (g_sampleCache->Find(name) == sample && sample->m_channels == 2 && sample->m_cursors == 1 &&
            (!g_soundSystem || g_soundSystem->CountChannelsPlayingSample(name) == 0)) {
            g_sampleCache->Delete(name);
        }
    }
    delete cursor;
}

} // namespace

SoundInstance::~SoundInstance()
{
    // Runs first, so that m_sampleName names m_cursor's sample before that cursor is released
    // under it.
    SettleTrackChange();
    // The sample opened ahead first: when it is the one playing too, the
    // playing cursor is then the last on it.
    ReleaseCursor(m_nextCursor, m_nextSampleName);
    ReleaseCursor(m_cursor, m_sampleName);
    m_dspFx.EmptyAndDelete();
    delete[] m_eventName;
}

// Builds "objectType eventName". For "tank" and "fire", the length is 4 + 4 + 2 = 10, which covers
// the space and the terminator.
void SoundInstance::SetEventName(const char *objectType, const char *eventName)
{
    delete[] m_eventName;
    const size_t length = strlen(objectType ? objectType : "") + strlen(eventName ? eventName : "") + 2;
    m_eventName = new char[length];
    snprintf(m_eventName, length, "%s %s", objectType ? objectType : "", eventName ? eventName : "");
}

// m_blueprint is set to the source at the end, so a later UpdateFromBlueprint follows edits to
// that template.
void SoundInstance::Copy(SoundInstance *source)
{
    CopyName(m_soundName, source->m_soundName);
    m_positionType = source->m_positionType;
    m_instanceType = source->m_instanceType;
    m_loopType = source->m_loopType;
    m_sourceType = source->m_sourceType;
    m_minDistance = source->m_minDistance;
    delete[] m_eventName;
    m_eventName = source->m_eventName ? CopyString(source->m_eventName) : nullptr;

    // The volume comes with its state; the others keep this instance's
    // outputs, so that smoothing goes on from them.
    m_volume = source->m_volume;
    TakeParameters(source);

    // Effects are copied only while the "SoundDSP" preference is not 0; it defaults to 1.
    if (SoundPreference("SoundDSP", 1) != 0) {
        for (int i = 0; i < source->m_dspFx.Size(); ++i) {
            DspEffectInstance *effect = new DspEffectInstance();
            effect->SetParent(this);
            TakeEffect(effect, source->m_dspFx.GetData(i));
            m_dspFx.PutData(effect);
        }
    }
    m_blueprint = source;
}

// Follows edits made to the template while this copy lives. A different effect count, effect type
// or sound name forces a restart, because the channel's filters and sample were set up for the old
// ones.
void SoundInstance::UpdateFromBlueprint(bool restart)
{
    SoundInstance *blueprint = m_blueprint;
    if (!blueprint) return;

    if (blueprint->m_dspFx.Size() != m_dspFx.Size()) restart = true;
    for (int i = 0; !restart && i < m_dspFx.Size(); ++i) {
        if (blueprint->m_dspFx.GetData(i)->m_type != m_dspFx.GetData(i)->m_type) restart = true;
    }
    if (strcmp(blueprint->m_soundName, m_soundName) != 0) {
        CopyName(m_soundName, blueprint->m_soundName);
        restart = true;
    }

    // A restart stops the channel and drops every cursor, so the next StartPlaying opens the new
    // sample from scratch.
    if (restart) {
        StopPlaying();
        DropAheadCursors();
        delete m_cursor;
        m_cursor = nullptr;
        m_wantsNewSample = false;
    }

    // A new minimum distance reaches the mixer at once if the sound is playing outside music.
    if (blueprint->m_minDistance != m_minDistance) {
        m_minDistance = blueprint->m_minDistance;
        if (IsPlaying() && PlayedPositionType() != TypeMusic && g_soundLibrary3d) {
            g_soundLibrary3d->SetChannelMinDistance(m_channelIndex, m_minDistance);
        }
    }
    m_loopType = blueprint->m_loopType;
    m_sourceType = blueprint->m_sourceType;
    m_instanceType = blueprint->m_instanceType;
    // A sound that no longer loops through a group has no next sample.
    if (PlayedLoopType() != Loop || m_sourceType != SampleGroupRandom) DropAheadCursors();

    m_volume.Copy(blueprint->m_volume);
    TakeParameters(blueprint);

    // Grows or shrinks the effect list to the template's length, then takes each effect's type and
    // values by position.
    while (m_dspFx.Size() < blueprint->m_dspFx.Size()) {
        DspEffectInstance *effect = new DspEffectInstance();
        effect->SetParent(this);
        m_dspFx.PutData(effect);
    }
    while (m_dspFx.Size() > blueprint->m_dspFx.Size()) {
        const int last = m_dspFx.Size() - 1;
        delete m_dspFx.GetData(last);
        m_dspFx.RemoveData(last);
    }
    for (int i = 0; i < m_dspFx.Size(); ++i) TakeEffect(m_dspFx.GetData(i), blueprint->m_dspFx.GetData(i));
}

// The definitions of all but the volume (each keeps its output, for
// smoothing); then all six are evaluated afresh.
void SoundInstance::TakeParameters(const SoundInstance *source)
{
    m_attack.Copy(source->m_attack);
    m_sustain.Copy(source->m_sustain);
    m_release.Copy(source->m_release);
    m_frequency.Copy(source->m_frequency);
    m_loopDelay.Copy(source->m_loopDelay);
    // Evaluating all six also evaluates the volume, whose definition was set just before by the
    // caller.
    UpdateParameter(m_frequency);
    UpdateParameter(m_volume);
    UpdateParameter(m_attack);
    UpdateParameter(m_sustain);
    UpdateParameter(m_release);
    UpdateParameter(m_loopDelay);
}

// Another effect's type and values, state included, each value then
// evaluated for this sound.
void SoundInstance::TakeEffect(DspEffectInstance *effect, const DspEffectInstance *from)
{
    effect->m_type = from->m_type;
    for (int p = 0; p < DspEffectInstance::NUM_PARAMS; ++p) {
        effect->m_params[p] = from->m_params[p];
        UpdateParameter(effect->m_params[p]);
    }
}

// A single sample always counts as valid; a group must exist under the sound's name.
bool SoundInstance::HasValidSource()
{
    if (m_sourceType != SampleGroupRandom) return true;
    SoundBlueprintManager *blueprints = Blueprints();
    return blueprints && blueprints->GetSampleGroup(m_soundName) != nullptr;
}

const char *SoundInstance::GetPositionTypeName(int type)
{
    return TableName(s_positionTypeNames, NumPositionTypes, type);
}

const char *SoundInstance::GetInstanceTypeName(int type)
{
    return TableName(s_instanceTypeNames, NumInstanceTypes, type);
}

const char *SoundInstance::GetLoopTypeName(int type)
{
    return TableName(s_loopTypeNames, NumLoopTypes, type);
}

const char *SoundInstance::GetSourceTypeName(int type)
{
    return TableName(s_sourceTypeNames, NumSourceTypes, type);
}

int SoundInstance::PlayedLoopType() const
{
    // A loop type outside the table, as a broken file may give, plays once.
    return m_loopType >= 0 && m_loopType < NumLoopTypes ? m_loopType : PlayOnce;
}

// A position type the files do not know is placed in the world where it was
// triggered, as the channel set-up treats it.
int SoundInstance::PlayedPositionType() const
{
    return m_positionType >= 0 && m_positionType < NumPositionTypes ? m_positionType : Type3DStationary;
}

// Returns a static buffer, so each call overwrites the text of the previous one.
const char *SoundInstance::GetDescription()
{
    static char s_description[256];

    char soundName[16];
    char sampleName[16];
    const char *names[2] = {m_soundName, m_sampleName};
    char *cut[2] = {soundName, sampleName};
    for (int i = 0; i < 2; ++i) {
        // A name longer than 15 characters shows as its first 13 followed by "..". A 20-character
        // name, for example, shows as 15 characters.
        if (strlen(names[i]) > 15) snprintf(cut[i], 16, "%.13s..", names[i]);
        else snprintf(cut[i], 16, "%s", names[i]);
    }

    char volume[32];
    const float channelVolume =
        ValidChannel(m_channelIndex) && g_soundLibrary3d ? g_soundLibrary3d->GetChannelVolume(m_channelIndex) : 0.0f;
    snprintf(volume, sizeof(volume), "%2.2f", channelVolume);
    char effects[16];
    if (m_dspFx.Size() > 0) snprintf(effects, sizeof(effects), "fx%d", m_dspFx.Size());
    else snprintf(effects, sizeof(effects), "   ");

    const char *loopName = GetLoopTypeName(m_loopType);
    const char *positionName =
        m_positionType == Type3DAttachedToObject ? "3DAttached" : GetPositionTypeName(m_positionType);
    // Shows -1.0s when no sample is open.
    const double remaining = m_cursor ? m_cursor->RemainingSeconds() : -1.0;
    snprintf(s_description, sizeof(s_description), "%-15s %-15s %4s   %s  %-12s  %-14s %2.1fs", soundName,
             sampleName, volume, effects, loopName ? loopName : "?", positionName ? positionName : "?",
             remaining);
    return s_description;
}

// --- playing ------------------------------------------------------------------------

bool SoundInstance::StartPlaying(int channel)
{
    // The unset name, or a name the file left empty, never plays.
    if (strstr(m_soundName, "???") || m_soundName[0] == '\0') return false;
    // The profile sections time the stream opening separately from the rest of the start.
    SoundProfileSection section("StartPlaying");
    {
        SoundProfileSection open("OpenStream");
        // The cursor is opened or restarted before the channel set-up, so SendFrequency below
        // knows the sample's rate.
        OpenStream(false);
    }

    SoundLibrary3d *mixer = g_soundLibrary3d;
    m_channelIndex = channel;
    const int position = PlayedPositionType();
    // Mode 1 for screen-fixed, editor and random positions, mode 0 for world positions; music
    // leaves the mode and position as they are.
    if (position == Type2D || position == TypeInEditor || position == Type3DRandom) {
        mixer->SetChannel3DMode(channel, 1);
    } else if (position != TypeMusic) {
        mixer->SetChannel3DMode(channel, 0);
    }
    if (position != TypeMusic) {
        mixer->SetChannelMinDistance(channel, m_minDistance);
        UpdatePosition();
        mixer->SetChannelPosition(channel, m_position, m_velocity);
    }
    UpdateParameter(m_frequency);
    SendFrequency();
    UpdateVolume();
    // Opens the group's next sample ahead only now, once m_cursor exists.
    PrepareNextSample();

    const int count = m_dspFx.Size();
    if (count > 0) {
        // At most 64 effect types are passed, which matches MAX_EFFECTS in the blueprint manager.
        int types[64];
        int used = 0;
        for (int i = 0; i < count && used < 64; ++i) {
            DspEffectInstance *effect = m_dspFx.GetData(i);
            effect->SetParent(this);
            types[used++] = effect->m_type;
        }
        mixer->EnableFilters(channel, used, types);
    }
    return true;
}

// The channel rate is the template factor times the sample's own rate. A factor of 1.5 on a 22050
// Hz sample gives 33075; with no sample open, the rate is 0.
void SoundInstance::SendFrequency()
{
    if (!ValidChannel(m_channelIndex) || !g_soundLibrary3d) return;
    const int rate = m_cursor && m_cursor->m_sample ? m_cursor->m_sample->m_frequency : 0;
    float hertz = m_frequency.GetOutput() * (float)rate;
    // The factor comes from the files: a negative or absurd one must not
    // reach the unsigned conversion.
    if (!(hertz > 0.0f)) hertz = 0.0f;
    // Keeps the value below the unsigned int limit before the conversion.
    if (hertz > 4.0e9f) hertz = 4.0e9f;
    g_soundLibrary3d->SetChannelFrequency(m_channelIndex, (unsigned int)hertz);
}

// Returns true once the release has ended; the rest of the update is then skipped.
bool SoundInstance::Advance()
{
    if (UpdateVolume()) return true;
    UpdateParameter(m_frequency);
    SendFrequency();
    for (int i = 0; i < m_dspFx.Size(); ++i) m_dspFx.GetData(i)->Update();
    UpdatePosition();
    // The audio thread reads the loop delay as it stands: it is evaluated
    // here, where world queries and random draws may happen.
    UpdateParameter(m_loopDelay);
    // Cleared after one update, so once-per-loop parameters are evaluated only in the first update
    // of each loop.
    m_newLoop = false;
    return false;
}

// Filters are disabled only if the sound has effects. Every channel entry still holding this id is
// then cleared, not only the one m_channelIndex named.
void SoundInstance::StopPlaying()
{
    if (IsPlaying()) {
        if (m_dspFx.Size() > 0 && g_soundLibrary3d) g_soundLibrary3d->DisableFilters(m_channelIndex);
        m_channelIndex = -1;
    }
    // An instance that never was registered names no channel; its invalid
    // id must not be taken for the free channels' entries, which the audio
    // thread reads.
    if (!g_soundSystem || !g_soundSystem->m_channels || !m_id.IsValid()) return;
    for (int i = 0; i < g_soundSystem->m_numChannels; ++i) {
        if (g_soundSystem->m_channels[i] == m_id) g_soundSystem->m_channels[i].SetInvalid();
    }
}

// The channel's entry must still hold this id; a channel index alone is not enough, since another
// sound may have taken that channel.
bool SoundInstance::IsPlaying() const
{
    return ValidChannel(m_channelIndex) && m_id.IsValid() && g_soundSystem->m_channels[m_channelIndex] == m_id;
}

// For LoopADSR, a zero loop delay retriggers at once, so a copy begins its attack while this one
// fades. Any other delay records the time that AdvanceLoop counts the delay from.
void SoundInstance::StartRelease(bool forced)
{
    const double now = SoundTime();
    m_envelopeState = StateRelease;
    m_stateStartTime = now;
    if (PlayedLoopType() == LoopADSR && !forced) {
        if (fabsf(m_loopDelay.GetOutput()) < EPSILON) Retrigger();
        else m_restartTime = now;
    }
}

// A forced release of a LoopADSR sound cancels any pending restart and retrigger, so the sound
// ends instead of repeating; an already-running release is not restarted.
void SoundInstance::BeginRelease(bool forced)
{
    if (m_envelopeState != StateRelease) StartRelease(forced);
    if (PlayedLoopType() == LoopADSR && forced) {
        m_restartTime = 0.0;
        m_retriggerDue = false;
    }
}

// Enters the release without any retrigger and without the LoopADSR checks; it does nothing while
// the sound is already releasing.
void SoundInstance::ReleaseExhausted()
{
    if (m_envelopeState == StateRelease) return;
    m_envelopeState = StateRelease;
    m_stateStartTime = SoundTime();
}

void SoundInstance::Retrigger()
{
    // Without a sound system, no copy is made.
    if (g_soundSystem) g_soundSystem->DuplicateInstance(this);
}

// Steps the envelope. The states can chain within one call, from attack into sustain into release,
// because each block tests the state the one before may just have set.
bool SoundInstance::UpdateVolume()
{
    UpdateParameter(m_attack);
    UpdateParameter(m_sustain);
    UpdateParameter(m_release);
    UpdateParameter(m_volume);

    const double now = SoundTime();
    const float volume = m_volume.GetOutput();
    float level = 0.0f;
    bool finished = false;

    if (m_envelopeState == StateAttack) {
        const float attack = m_attack.GetOutput();
        // With an attack of 2 s, 0.5 s elapsed and volume 8, the fraction is 0.25 and the level 2.
        // An attack of 0 goes straight to full volume.
        float fraction = attack > 0.0f ? (float)((now - m_stateStartTime) / attack) : 1.0f;
        if (!(fraction < 1.0f)) fraction = 1.0f;
        level = volume * fraction;
        if (fabsf(fraction - 1.0f) < EPSILON) {
            m_envelopeState = StateSustain;
            m_stateStartTime = now;
        }
    }
    if (m_envelopeState == StateSustain) {
        level = volume;
        const float sustain = m_sustain.GetOutput();
        bool release = false;
        // A positive sustain is a duration. A negative one releases once the sample's remaining
        // seconds drop to its size: -0.5 releases with 0.4 s left, and with no cursor at once.
        // Zero sustains with no end.
        if (sustain > 0.0f) {
            release = now >= m_stateStartTime + sustain;
        } else if (sustain < 0.0f) {
            const double remaining = m_cursor ? m_cursor->RemainingSeconds() : -1.0;
            release = remaining <= fabsf(sustain);
        }
        if (release) StartRelease(false);
    }
    if (m_envelopeState == StateRelease) {
        const float releaseTime = m_release.GetOutput();
        float fraction = releaseTime > 0.0f ? (float)((now - m_stateStartTime) / releaseTime) : 1.0f;
        if (!(fraction < 1.0f)) fraction = 1.0f;
        level = (1.0f - fraction) * volume;
        // The sound counts as finished only at the end of the fade with no restart time or
        // retrigger pending, so a LoopADSR copy stays alive until its repeat has been handed on.
        finished = fabsf(fraction - 1.0f) < EPSILON && !IsTimeSet(m_restartTime) && !m_retriggerDue;
    }

    // Clamps to 0..10; NaN becomes 0.
    if (!(level > 0.0f)) level = 0.0f;
    if (level > 10.0f) level = 10.0f;
    m_channelVolume = level;
    if (ValidChannel(m_channelIndex) && g_soundLibrary3d) {
        g_soundLibrary3d->SetChannelVolume(m_channelIndex, m_channelVolume);
    }
    return finished;
}

void SoundInstance::UpdatePosition()
{
    SoundLibrary3d *mixer = ValidChannel(m_channelIndex) ? g_soundLibrary3d : nullptr;
    switch (PlayedPositionType()) {
    case Type2D:
    case TypeMusic:
        m_position = Vector3f(0.0f, 0.0f, 0.0f);
        m_velocity = Vector3f(0.0f, 0.0f, 0.0f);
        return;

    case Type3DStationary:
        return;

    // The sound follows whichever object ChooseObject picks; when none is left, it becomes
    // stationary at its last position and fades out, cancelling any LoopADSR repeat as a forced
    // release does.
    case Type3DAttachedToObject: {
        const SoundObjectId id = ChooseObject();
        if (id.IsValid()) {
            GetSoundSystemInterface().GetObjectPosition(id, m_position, m_velocity);
            if (mixer) mixer->SetChannelPosition(m_channelIndex, m_position, m_velocity);
            return;
        }
        // The objects are gone: the sound stays where it was and fades.
        m_positionType = Type3DStationary;
        m_velocity = Vector3f(0.0f, 0.0f, 0.0f);
        if (mixer) mixer->SetChannelPosition(m_channelIndex, m_position, m_velocity);
        if (m_envelopeState != StateRelease) {
            m_envelopeState = StateRelease;
            m_stateStartTime = SoundTime();
            if (PlayedLoopType() == LoopADSR) {
                m_restartTime = 0.0;
                m_retriggerDue = false;
            }
        }
        return;
    }

    case TypeInEditor: {
        const Vector3f editor = g_soundSystem ? g_soundSystem->m_editorPosition : Vector3f();
        // The height is dropped, so the sound sits at the editor position's x and z on the ground
        // plane.
        m_position = Vector3f(editor.x, 0.0f, editor.z);
        m_velocity = Vector3f(0.0f, 0.0f, 0.0f);
        if (mixer) mixer->SetChannelPosition(m_channelIndex, m_position, m_velocity);
        return;
    }

    case Type3DRandom:
        // A new random position is drawn only when a new loop begins, so the sound holds still
        // within one repetition.
        if (!m_newLoop) return;
        m_position.x = FreeRandomSignedFloat(500.0f);
        m_position.y = FreeRandomSignedFloat(500.0f);
        m_position.z = FreeRandomSignedFloat(500.0f);
        m_velocity = Vector3f(0.0f, 0.0f, 0.0f);
        if (mixer) mixer->SetChannelPosition(m_channelIndex, m_position, m_velocity);
        return;

    default:
        return;
    }
}

// Nearest is chosen again on every call; Random when its object is gone or a loop begins; any
// other type only when its object is gone.
SoundObjectId SoundInstance::ChooseObject()
{
    if (PlayedPositionType() != Type3DAttachedToObject) return SoundObjectId();

    SoundSystemInterface &game = GetSoundSystemInterface();
    const bool exists = game.DoesObjectExist(m_objectId);
    bool choose;
    switch (m_instanceType) {
    case MonophonicNearest: choose = true; break;
    case MonophonicRandom: choose = !exists || m_newLoop; break;
    default: choose = !exists; break;
    }
    if (!choose) return m_objectId;

    // Runs from the back, so removing an id does not skip the next one.
    for (int i = m_objectIds.Size() - 1; i >= 0; --i) {
        if (!game.DoesObjectExist(m_objectIds.GetData(i))) m_objectIds.RemoveData(i);
    }
    // Nothing left to follow: the callers take the invalid id for that.
    SoundObjectId chosen;
    const int count = m_objectIds.Size();
    if (count > 0) {
        switch (m_instanceType) {
        case MonophonicRandom:
            chosen = m_objectIds.GetData(FreeRandom() % count);
            break;
        case MonophonicNearest: {
            const Vector3f camera = CameraPosition();
            // Squared distances are compared, so the start value bounds the distance to the camera
            // at about 316 units; ids without a position are skipped.
            float best = 99999.9f;
            for (int i = 0; i < count; ++i) {
                const SoundObjectId id = m_objectIds.GetData(i);
                Vector3f position, velocity;
                if (!game.GetObjectPosition(id, position, velocity)) continue;
                const float distanceSqd = (position - camera).MagSquared();
                if (distanceSqd < best) {
                    best = distanceSqd;
                    chosen = id;
                }
            }
            break;
        }
        default:
            chosen = m_objectIds.GetData(0);
            break;
        }
    }
    // Stored so that later calls keep following this object while it exists.
    m_objectId = chosen;
    return chosen;
}

// A playing sound ranks by its channel volume, any other sound by its template volume.
void SoundInstance::CalculatePerceivedVolume()
{
    const float volume = IsPlaying() ? m_channelVolume : m_volume.GetOutput();
    float perceived;
    switch (PlayedPositionType()) {
    case TypeMusic:
    case Type3DRandom:
        perceived = volume;
        break;
    case Type2D:
    case TypeInEditor:
        perceived = 10.0f;
        break;
    default: {
        const float distance = (m_position - CameraPosition()).Mag();
        // Beyond the minimum distance the volume falls as min/distance: minimum 100, distance 400
        // and volume 8 give 2.
        const float attenuation = distance > m_minDistance ? m_minDistance / distance : 1.0f;
        perceived = attenuation * volume;
        break;
    }
    }
    // Ranking sorts by this value: a NaN from a broken file would break the
    // order of the sort.
    m_perceivedVolume = perceived == perceived ? perceived : 0.0f;
}

void SoundInstance::OpenStream(bool restartOnly)
{
    // Settled first, so m_sampleName matches m_cursor before it is restarted or replaced.
    SettleTrackChange();
    m_newLoop = true;
    m_wantsNewSample = false;
    if (m_cursor) {
        // A single sample, or a plain restart, reuses the open cursor; a group replaces it with
        // another draw.
        if (restartOnly || m_sourceType != SampleGroupRandom) {
            m_cursor->Restart();
            return;
        }
        delete m_cursor;
        m_cursor = nullptr;
    }
    // The group's next sample may have been drawn ahead already.
    if (m_nextCursor && m_sourceType == SampleGroupRandom) {
        m_cursor = m_nextCursor;
        m_nextCursor = nullptr;
        CopyName(m_sampleName, m_nextSampleName);
        m_nextSampleName[0] = '\0';
        return;
    }
    m_cursor = OpenSample(m_sampleName);
}

// Draws a sample from the group, or uses the sound name itself, and writes the chosen name into
// name.
SampleCursor *SoundInstance::OpenSample(char (&name)[SOUND_NAME_SIZE])
{
    const char *chosen = m_soundName;
    if (m_sourceType == SampleGroupRandom) {
        SoundBlueprintManager *blueprints = Blueprints();
        SampleGroup *group = blueprints ? blueprints->GetSampleGroup(m_soundName) : nullptr;
        if (!group) FatalError("Failed to find Sample Group %s", m_soundName);
        int count = group->m_samples.Size();
        const int memory = SoundPreference("SoundMemoryUsage", 1);
        // Memory setting 2 halves the candidates and 3 quarters them. With 10 samples and setting
        // 3, only the first 2 can be drawn.
        if (memory == 2) count = (int)(count * 0.5f);
        else if (memory == 3) count = (int)(count * 0.25f);
        chosen = group->m_samples.GetData(FreeRandom() % (count > 0 ? count : 1));
    }
    // An empty group plays nothing: an empty cursor reads as silence, so a
    // one-shot still ends and a loop still waits for its next turn.
    if (!chosen || !chosen[0]) {
        name[0] = '\0';
        return new SampleCursor();
    }
    CopyName(name, chosen);
    // The sample cache is created on first use.
    if (!g_sampleCache) g_sampleCache = new SampleCache();
    return g_sampleCache->Acquire(name);
}

void SoundInstance::PrepareNextSample()
{
    // Only one sample waits ahead at a time, and none while a swapped-out cursor is still
    // unsettled or nothing plays yet.
    if (m_nextCursor || m_spentCursor || !m_cursor) return;
    if (PlayedLoopType() != Loop || m_sourceType != SampleGroupRandom) return;
    m_nextCursor = OpenSample(m_nextSampleName);
}

// Completes the audio thread's cursor swap: it frees the cursor that thread left behind and moves
// the ahead name over to the playing sample.
void SoundInstance::SettleTrackChange()
{
    if (!m_spentCursor) return;
    delete m_spentCursor;
    m_spentCursor = nullptr;
    CopyName(m_sampleName, m_nextSampleName);
    m_nextSampleName[0] = '\0';
}

void SoundInstance::DropAheadCursors()
{
    SettleTrackChange();
    delete m_nextCursor;
    m_nextCursor = nullptr;
    m_nextSampleName[0] = '\0';
}

// Carries out the audio thread's requests on the main thread, then opens the next group sample so
// the next swap has one ready.
void SoundInstance::ServeLoopRequests()
{
    if (m_retriggerDue) {
        m_retriggerDue = false;
        Retrigger();
    }
    if (m_spentCursor) {
        SettleTrackChange();
        // The new sample may have a rate of its own.
        SendFrequency();
    }
    if (m_wantsNewSample) {
        OpenStream(false);
        SendFrequency();
    }
    PrepareNextSample();
}

bool SoundInstance::UpdateParameter(SoundParameter &parameter)
{
    // A once-per-loop parameter keeps its value except in the update that begins a loop; the
    // return tells whether it was evaluated.
    if (parameter.m_updateType == SoundParameter::UpdateOncePerLoop && !m_newLoop) return false;
    float input = 0.0f;
    if (parameter.m_type == SoundParameter::TypeLinked) {
        const char *property = SoundParameter::GetPropertyName(parameter.m_link);
        // A linked parameter reads its game property for the followed object; any other type is
        // evaluated with input 0.
        if (property) input = GetSoundSystemInterface().GetPropertyValue(property, m_objectId);
    }
    parameter.Evaluate(input);
    return true;
}

// --- audio thread -------------------------------------------------------------------

bool SoundInstance::AdvanceLoop()
{
    // Returns true when the cursor was restarted or swapped for a new repetition.
    if (!m_cursor) return false;
    const double now = SoundTime();
    const float delay = m_loopDelay.GetOutput();

    switch (PlayedLoopType()) {
    case Loop:
        if (m_wantsNewSample) return false;
        // With a delay of 2 s and the sample ending at 10.0, the first call records 10.0, and the
        // next repetition starts at the first call from 12.0 on.
        if (IsTimeSet(m_restartTime)) {
            if (now < m_restartTime + delay) return false;
            m_restartTime = 0.0;
        } else if (fabsf(delay) >= EPSILON) {
            // The pause between repetitions begins.
            m_restartTime = now;
            return false;
        }
        // A group goes on with the sample the main thread opened ahead;
        // without one (two changes of track within one channel update) it
        // asks for it in the next update. A single sample starts again at
        // once.
        if (m_sourceType == SampleGroupRandom) {
            // The swap waits when nothing was opened ahead or the previous swap is not yet
            // settled.
            if (!m_nextCursor || m_spentCursor) {
                m_wantsNewSample = true;
                return false;
            }
            // The old cursor is not freed here; SettleTrackChange frees it on the main thread.
            m_spentCursor = m_cursor;
            m_cursor = m_nextCursor;
            m_nextCursor = nullptr;
            m_newLoop = true;
            return true;
        }
        m_cursor->Restart();
        m_newLoop = true;
        return true;

    case LoopADSR:
        // The copy with its own attack is made in the next channel update;
        // this one keeps its sample looping while its release fades it.
        if (m_restartTime > 0.0 && now >= m_restartTime + delay) {
            m_retriggerDue = true;
            m_restartTime = 0.0;
        }
        m_cursor->Restart();
        m_newLoop = true;
        return true;

    // A sound that plays once is never restarted.
    default:
        return false;
    }
}
