#ifndef _included_sound_library_3d_h
#define _included_sound_library_3d_h

// The mixer interface: channels with a position, a frequency, a volume and
// DSP effects, mixed into the stereo output. The last few channels are music
// channels, which carry interleaved stereo and are not placed.
//
// Everything but the mix runs on the main thread; the sound system changes
// channels while holding the output's lock, so a mix never sees a channel
// half changed. The setters take no lock themselves.

#include <atomic>

#include "math/vector3.h"

// The sound system's sample source for one channel: writes exactly count
// samples (zeros where it has none) and answers whether the channel
// produced sound. The mixer sets *tail to -1 before every call. Runs on the
// audio thread.
typedef bool (*SoundChannelCallback)(int channel, signed short *buffer, unsigned int count, int *tail);

class SoundLibrary3d
{
public:
    // Effect types 0..14; the mixer makes effects for 9..13.
    static constexpr int NUM_EFFECT_TYPES = 15;

    enum
    {
        EffectResLowPass = 9,
        EffectBitCrusher = 10,
        EffectGargle = 11,
        EffectEcho = 12,
        EffectReverb = 13
    };

    SoundLibrary3d();
    virtual ~SoundLibrary3d();

    virtual void Initialise(int mixFrequency, int numChannels, int numMusicChannels, bool hw3d) = 0;
    virtual void EnableCallback(bool enabled);

    // 0..255; anything else ends the program.
    virtual int GetMasterVolume();
    virtual void SetMasterVolume(int volume);

    virtual bool Hw3dSupported() = 0;
    virtual int GetMaxChannels() = 0;
    virtual int GetCPUOverhead() = 0;
    virtual float GetChannelStatus(int channel) = 0;
    virtual int GetChannelTail(int channel) = 0;
    virtual float GetChannelVolume(int channel) = 0;
    virtual float GetChannelFactor(int channel) = 0;

    // The next buffer of the channel may ramp from the gains of the last.
    virtual void ResetChannel(int channel) = 0;
    // 1 for sounds placed relative to the listener (2-D, in the editor,
    // random), 0 for sounds placed in the world.
    virtual void SetChannel3DMode(int channel, int mode) = 0;
    virtual void SetChannelPosition(int channel, const Vector3f &position, const Vector3f &velocity) = 0;
    virtual void SetChannelFrequency(int channel, unsigned int frequency) = 0;
    virtual void SetChannelMinDistance(int channel, float minDistance) = 0;
    virtual void SetChannelVolume(int channel, float volume) = 0;   // 0..10

    virtual void EnableFilters(int channel, int count, const int *types) = 0;
    virtual void UpdateFilter(int channel, int type, const float *params) = 0;
    virtual void DisableFilters(int channel) = 0;

    virtual void SetListenerPosition(const Vector3f &position, const Vector3f &front,
                                     const Vector3f &up, const Vector3f &velocity) = 0;

    virtual void PostInitialise(float value);
    // The sound system calls it at the end of its channel work, holding the
    // output's lock.
    virtual void Advance() = 0;

    virtual void StartRecordToFile(const char *path);
    virtual void StopRecordToFile();

    int GetNumChannels() const { return m_numChannels; }
    int GetNumMusicChannels() const { return m_numMusicChannels; }
    int GetMixFrequency() const { return m_mixFrequency; }
    bool IsHw3dActive() const { return m_hw3dActive; }
    void SetMixerCallback(SoundChannelCallback callback) { m_mixerCallback.store(callback); }

    static void WriteSilence(signed short *buffer, unsigned int count);

    SoundLibrary3d(const SoundLibrary3d &) = delete;
    SoundLibrary3d &operator=(const SoundLibrary3d &) = delete;

protected:
    int m_numChannels;
    int m_numMusicChannels;
    int m_mixFrequency;
    // Stored as (v - 255) * 32. The main thread changes it and the audio
    // thread reads it in every mix.
    std::atomic<int> m_masterVolume;
    Vector3f m_listenerPosition;
    // Installed on the main thread, possibly while a mix runs.
    std::atomic<SoundChannelCallback> m_mixerCallback;
    bool m_hw3dActive;
};

extern SoundLibrary3d *g_soundLibrary3d;

#endif
