#include "sound/sound_library_3d_software.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "jorrel/input_manager.h"
#include "misc/debug_utils.h"
#include "sound/dsp_effects.h"
#include "sound/sound_library_2d.h"

namespace {

// Channel buffers, in pieces of the mix: a positional channel holds three
// times the frames of a piece, a music channel fifteen (stereo, so seven and
// a half frames a frame).
const unsigned int POSITIONAL_BUFFER_PIECES = 3;
const unsigned int MUSIC_BUFFER_PIECES = 15;
// Within these, a channel may play this many times faster than the mix.
const unsigned int POSITIONAL_MAX_SPEED = 3;
const unsigned int MUSIC_MAX_SPEED = 7;

const float MUSIC_GAIN = 0.9f;
const float RAMP_THRESHOLD = 0.003f;
const float PEAK = 32766.0f;

} // namespace

SoundLibrary3dSoftware::SoundLibrary3dSoftware()
    : m_output(g_soundLibrary2d), m_channels(nullptr), m_leftAccumulator(nullptr),
      m_rightAccumulator(nullptr), m_accumulatorFrames(0), m_listenerFront(1.0f, 0.0f, 0.0f),
      m_listenerUp(0.0f, 1.0f, 0.0f), m_listenerSide(0.0f, 0.0f, 0.0f), m_rememberedMasterVolume(0)
{
    m_rememberedMasterVolume = GetMasterVolume();
    if (!m_output) FatalError("SoundLibrary2d must be initialised before SoundLibrary3d");
    m_accumulatorFrames = (unsigned int)std::max(m_output->BufferFrames(), 1);
    m_leftAccumulator = new float[m_accumulatorFrames]();
    m_rightAccumulator = new float[m_accumulatorFrames]();
    EnableCallback(true);
}

SoundLibrary3dSoftware::~SoundLibrary3dSoftware()
{
    // Taking the callback away waits for a running mix, so nothing below
    // meets the audio thread.
    EnableCallback(false);
    FreeChannels();
    delete[] m_leftAccumulator;
    delete[] m_rightAccumulator;
}

void SoundLibrary3dSoftware::FreeChannels()
{
    SoftwareChannel *channels = m_channels.exchange(nullptr);
    if (!channels) return;
    for (int i = 0; i < m_numChannels; ++i) {
        for (SoftwareChannel::EffectSlot &slot : channels[i].m_effects) delete slot.m_effect;
        delete[] channels[i].m_buffer;
    }
    delete[] channels;
    m_numChannels = 0;
}

void SoundLibrary3dSoftware::Initialise(int mixFrequency, int numChannels, int numMusicChannels, bool)
{
    // The table is published once; building a second one under a running mix
    // would pull the first away from under it.
    EngineAssert(m_channels.load() == nullptr);
    m_mixFrequency = mixFrequency;

    long long power = 1;
    while (power < numChannels) power *= 2;
    if (numChannels <= 0 || power != numChannels) FatalError("Num channels must be a power of 2");

    // Music takes at most half of the channels, so effects always keep the
    // other half.
    const int musicLimit = numChannels / 2;
    const int music = std::min(std::max(numMusicChannels, 0), musicLimit);
    if (music != numMusicChannels) {
        LogWrite("SoundMusicChannels %d held to %d (at most half of %d channels)\n", numMusicChannels, music,
                 numChannels);
    }

    SoftwareChannel *channels = new SoftwareChannel[numChannels];
    for (int i = 0; i < numChannels; ++i) {
        SoftwareChannel &c = channels[i];
        for (SoftwareChannel::EffectSlot &slot : c.m_effects) {
            slot.m_order = -1;
            slot.m_effect = nullptr;
        }
        c.m_isMusic = i >= numChannels - music;
        c.m_capacity = m_accumulatorFrames * (c.m_isMusic ? MUSIC_BUFFER_PIECES : POSITIONAL_BUFFER_PIECES);
        c.m_buffer = new signed short[c.m_capacity]();
        c.m_silent = true;
        c.m_frequency = 1;
        c.m_volume = 0.0f;
        c.m_minDistance = 0.1f;
        c.m_position = Vector3f(0.0f, 0.0f, 0.0f);
        c.m_3dMode = 0;
        c.m_prevLeftGain = 0.0f;
        c.m_prevRightGain = 0.0f;
        c.m_rampPending = true;
        c.m_fetched = 0;
    }
    m_numChannels = numChannels;
    m_numMusicChannels = music;
    m_channels.store(channels, std::memory_order_release);
}

void SoundLibrary3dSoftware::EnableCallback(bool enabled)
{
    if (enabled) m_output->SetMixCallback(MixEntry, this);
    else m_output->SetMixCallback(nullptr, nullptr);
}

void SoundLibrary3dSoftware::SetMasterVolume(int volume)
{
    m_rememberedMasterVolume = volume;
    SoundLibrary3d::SetMasterVolume(volume);
}

SoftwareChannel &SoundLibrary3dSoftware::Channel(int _channel)
{
    EngineAssert(_channel >= 0);
    EngineAssert(_channel < m_numChannels);
    return m_channels.load(std::memory_order_relaxed)[_channel];
}

float SoundLibrary3dSoftware::GetChannelVolume(int channel)
{
    return Channel(channel).m_volume;
}

void SoundLibrary3dSoftware::ResetChannel(int channel)
{
    Channel(channel).m_rampPending = true;
}

void SoundLibrary3dSoftware::SetChannel3DMode(int _channel, int mode)
{
    EngineAssert(_channel >= 0);
    Channel(_channel).m_3dMode = mode;
}

void SoundLibrary3dSoftware::SetChannelPosition(int _channel, const Vector3f &position, const Vector3f &)
{
    EngineAssert(_channel >= 0);
    Channel(_channel).m_position = position;
}

void SoundLibrary3dSoftware::SetChannelFrequency(int _channel, unsigned int frequency)
{
    EngineAssert(_channel >= 0);
    Channel(_channel).m_frequency = frequency;
}

void SoundLibrary3dSoftware::SetChannelMinDistance(int _channel, float minDistance)
{
    EngineAssert(_channel >= 0);
    Channel(_channel).m_minDistance = minDistance;
}

void SoundLibrary3dSoftware::SetChannelVolume(int _channel, float volume)
{
    EngineAssert(_channel >= 0);
    Channel(_channel).m_volume = volume;
}

void SoundLibrary3dSoftware::EnableFilters(int channel, int count, const int *types)
{
    if (count <= 0) FatalError("Bad argument passed to EnableFilters");
    SoftwareChannel &c = Channel(channel);
    for (int i = 0; i < count; ++i) {
        const int type = types[i];
        // Types come from the sound files: one that names no effect slot is
        // passed over.
        if (type < 0 || type >= NUM_EFFECT_TYPES) {
            LogWrite("EnableFilters: no effect type %d\n", type);
            continue;
        }
        SoftwareChannel::EffectSlot &slot = c.m_effects[type];
        slot.m_order = i;
        DspEffect *effect = nullptr;
        switch (type) {
        case EffectResLowPass: effect = new DspResLowPass(m_mixFrequency); break;
        case EffectBitCrusher: effect = new DspBitCrusher(m_mixFrequency); break;
        case EffectGargle: effect = new DspGargle(m_mixFrequency); break;
        case EffectEcho: effect = new DspEcho(m_mixFrequency); break;
        case EffectReverb: effect = new DspReverb(m_mixFrequency); break;
        default: break;
        }
        delete slot.m_effect;
        slot.m_effect = effect;
    }
}

void SoundLibrary3dSoftware::UpdateFilter(int channel, int type, const float *params)
{
    if (type < 0 || type >= NUM_EFFECT_TYPES) return;
    DspEffect *effect = Channel(channel).m_effects[type].m_effect;
    if (effect) effect->SetParameters(params);
}

void SoundLibrary3dSoftware::DisableFilters(int channel)
{
    for (SoftwareChannel::EffectSlot &slot : Channel(channel).m_effects) {
        slot.m_order = -1;
        delete slot.m_effect;
        slot.m_effect = nullptr;
    }
}

void SoundLibrary3dSoftware::SetListenerPosition(const Vector3f &position, const Vector3f &front,
                                                 const Vector3f &up, const Vector3f &)
{
    m_listenerPosition = position;
    m_listenerFront = front;
    m_listenerUp = up;
    m_listenerSide = Vector3f(up.y * front.z - up.z * front.y, up.z * front.x - up.x * front.z,
                                 up.x * front.y - up.y * front.x);
}

void SoundLibrary3dSoftware::Advance()
{
    // Silent while another window has the input focus; the volume that was
    // set last comes back with the focus.
    const bool focused = !g_inputManager || g_inputManager->m_windowHasFocus;
    if (focused) {
        if (m_rememberedMasterVolume != GetMasterVolume()) SoundLibrary3d::SetMasterVolume(m_rememberedMasterVolume);
    } else if (GetMasterVolume() != 0) {
        m_rememberedMasterVolume = GetMasterVolume();
        SoundLibrary3d::SetMasterVolume(0);
    }
    m_output->PumpCapture();
}

void SoundLibrary3dSoftware::StartRecordToFile(const char *path)
{
    m_output->BeginCapture(path);
}

void SoundLibrary3dSoftware::StopRecordToFile()
{
    m_output->EndCapture();
}

unsigned int SoundLibrary3dSoftware::MaxChannelFrequency(bool music) const
{
    const unsigned int rate = (unsigned int)std::max(m_output->SampleRate(), 1);
    return rate * (music ? MUSIC_MAX_SPEED : POSITIONAL_MAX_SPEED);
}

void SoundLibrary3dSoftware::ChannelGains(const SoftwareChannel &c, float *left, float *right) const
{
    const float exponent = m_masterVolume.load(std::memory_order_relaxed) * 0.001f - (5.0f - 0.5f * c.m_volume);
    // fmax and fmin pass over a NaN volume, which then gives the quietest.
    const float g = expf(fminf(fmaxf(exponent, -10.0f), 0.0f));

    if (c.m_isMusic) {
        *left = MUSIC_GAIN * g;
        *right = MUSIC_GAIN * g;
        return;
    }

    // Sounds in mode 1 (interface sounds, the editor, random placements) are
    // placed relative to the listener, so they stay where they were put
    // whatever the camera does.
    const Vector3f d = c.m_3dMode == 1 ? c.m_position : c.m_position - m_listenerPosition;
    const float dist = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    float l = 0.5f;
    float r = 0.5f;
    // At the listener's own position there is no direction: centred.
    if (dist > 0.0f) {
        const float along = (d.x * m_listenerSide.x + d.y * m_listenerSide.y + d.z * m_listenerSide.z) / dist;
        const float pan = (along + 1.0f) * 0.5f;
        r = pan;
        l = 1.0f - pan;
        if (dist > c.m_minDistance) {
            const float attenuation = c.m_minDistance / dist;
            l *= attenuation;
            r *= attenuation;
        }
    }
    l *= g;
    r *= g;
    // Positions come from the game; a NaN or an infinity there must not
    // reach the sum.
    if (!std::isfinite(l) || !std::isfinite(r)) l = r = 0.0f;
    *left = l;
    *right = r;
}

void SoundLibrary3dSoftware::MixEntry(void *context, signed short *frames, unsigned int frameCount)
{
    static_cast<SoundLibrary3dSoftware *>(context)->Mix(frames, frameCount);
}

void SoundLibrary3dSoftware::Mix(signed short *frames, unsigned int frameCount)
{
    SoftwareChannel *channels = m_channels.load(std::memory_order_acquire);
    if (!channels) {
        memset(frames, 0, (size_t)frameCount * 2 * sizeof(signed short));
        return;
    }
    // The accumulators and channel buffers hold one output buffer's worth;
    // a longer request (the capture asks for 0.05 s at once) is mixed in
    // pieces of that size.
    while (frameCount > 0) {
        const unsigned int n = std::min(frameCount, m_accumulatorFrames);
        MixPiece(channels, m_numChannels, frames, n);
        frames += 2 * (size_t)n;
        frameCount -= n;
    }
}

void SoundLibrary3dSoftware::MixPiece(SoftwareChannel *channels, int numChannels, signed short *frames,
                                      unsigned int n)
{
    const int rate = std::max(m_output->SampleRate(), 1);
    const float r = (float)n / (float)rate;
    const SoundChannelCallback callback = m_mixerCallback.load(std::memory_order_relaxed);

    // Fetch every channel's samples.
    for (int i = 0; i < numChannels; ++i) {
        SoftwareChannel &c = channels[i];
        int tail = -1;
        const unsigned int frequency = std::min(c.m_frequency, MaxChannelFrequency(c.m_isMusic));
        const float x = frequency * r;
        unsigned int count = (unsigned int)(frequency < (unsigned int)rate ? ceilf(x + 0.5f) : ceilf(x - 0.5f));
        if (c.m_isMusic) count *= 2;
        c.m_fetched = std::min(count, c.m_capacity);
        if (!callback) {
            c.m_silent = true;
            continue;
        }
        c.m_silent = !callback(i, c.m_buffer, c.m_fetched, &tail);
    }

    // Effects, in type order; a music channel's effects see only the first
    // half of its stereo samples.
    for (int i = 0; i < numChannels; ++i) {
        SoftwareChannel &c = channels[i];
        const unsigned int count = c.m_isMusic ? c.m_fetched / 2 : c.m_fetched;
        for (SoftwareChannel::EffectSlot &slot : c.m_effects) {
            if (slot.m_effect) slot.m_effect->Process(c.m_buffer, count);
        }
    }

    float *left = m_leftAccumulator;
    float *right = m_rightAccumulator;
    std::fill(left, left + n, 0.0f);
    std::fill(right, right + n, 0.0f);

    for (int i = 0; i < numChannels; ++i) {
        SoftwareChannel &c = channels[i];
        float leftGain, rightGain;
        ChannelGains(c, &leftGain, &rightGain);
        float deltaLeft = 0.0f;
        float deltaRight = 0.0f;
        if (c.m_rampPending) {
            deltaLeft = leftGain - c.m_prevLeftGain;
            deltaRight = rightGain - c.m_prevRightGain;
        }
        c.m_rampPending = false;

        if (!c.m_silent && c.m_fetched > 0) {
            const unsigned int frequency = std::min(c.m_frequency, MaxChannelFrequency(c.m_isMusic));
            const float h = (float)frequency / (float)rate;
            const signed short *buffer = c.m_buffer;
            // Every lookup stays inside what was fetched, whatever the
            // rounding of the step does on the last frame.
            const unsigned int last = c.m_fetched - 1;

            if (c.m_isMusic) {
                const unsigned int lastPair = last >= 1 ? last - 1 : 0;
                for (unsigned int j = 0; j < n; ++j) {
                    unsigned int t = (unsigned int)(2.0f * j * h);
                    t += t & 1u;
                    t = std::min(t, lastPair);
                    left[j] += leftGain * buffer[t];
                    right[j] += rightGain * buffer[std::min(t + 1, last)];
                }
            } else if (fabsf(deltaLeft) < RAMP_THRESHOLD && fabsf(deltaRight) < RAMP_THRESHOLD) {
                if (fabsf(h - 1.0f) < 0.000001f) {
                    const unsigned int end = std::min(n, c.m_fetched);
                    for (unsigned int j = 0; j < end; ++j) {
                        left[j] += leftGain * buffer[j];
                        right[j] += rightGain * buffer[j];
                    }
                } else {
                    for (unsigned int j = 0; j < n; ++j) {
                        const signed short s = buffer[std::min((unsigned int)(j * h), last)];
                        left[j] += leftGain * s;
                        right[j] += rightGain * s;
                    }
                }
            } else {
                // The first buffer after a reset glides from the old gains to
                // the new ones, so a moved sound does not click.
                float gl = c.m_prevLeftGain;
                float gr = c.m_prevRightGain;
                const float stepLeft = deltaLeft / (float)n;
                const float stepRight = deltaRight / (float)n;
                const bool inOrder = fabsf(h - 1.0f) < 0.000001f;
                for (unsigned int j = 0; j < n; ++j) {
                    const signed short s = buffer[std::min(inOrder ? j : (unsigned int)(j * h), last)];
                    left[j] += gl * s;
                    right[j] += gr * s;
                    gl += stepLeft;
                    gr += stepRight;
                }
            }
        }
        c.m_prevLeftGain = leftGain;
        c.m_prevRightGain = rightGain;
    }

    float peak = 0.0f;
    for (unsigned int j = 0; j < n; ++j) {
        peak = std::max(peak, fabsf(left[j]));
        peak = std::max(peak, fabsf(right[j]));
    }
    if (peak > PEAK) {
        // In double, so that the loudest sample lands on 32766 exactly.
        const double peakD = peak;
        for (unsigned int j = 0; j < n; ++j) {
            frames[2 * j] = (signed short)(int)(left[j] * (double)PEAK / peakD);
            frames[2 * j + 1] = (signed short)(int)(right[j] * (double)PEAK / peakD);
        }
    } else {
        for (unsigned int j = 0; j < n; ++j) {
            frames[2 * j] = (signed short)(int)left[j];
            frames[2 * j + 1] = (signed short)(int)right[j];
        }
    }
}
