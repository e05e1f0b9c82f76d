#ifndef _included_sound_library_3d_software_h
#define _included_sound_library_3d_software_h

#include <atomic>

#include "sound/sound_library_3d.h"

class DspEffect;
class SoundLibrary2d;

// One mixer channel; the mixer owns its buffer and effects.
struct SoftwareChannel
{
    struct EffectSlot
    {
        int m_order;            // place in the last EnableFilters list, -1 when empty
        DspEffect *m_effect;    // owned; null for types without an effect
    };

    EffectSlot m_effects[SoundLibrary3d::NUM_EFFECT_TYPES];
    signed short *m_buffer;     // filled by the sound system, processed in place
    unsigned int m_capacity;    // samples
    bool m_isMusic;
    bool m_silent;
    unsigned int m_frequency;   // Hz of the channel's samples
    float m_volume;             // 0..10
    float m_minDistance;
    Vector3f m_position;
    int m_3dMode;
    float m_prevLeftGain;
    float m_prevRightGain;
    bool m_rampPending;
    unsigned int m_fetched;     // samples fetched for the current mix step
};

// The software mixer: fetches every channel's samples from the sound
// system, runs its effects, resamples it to the mix frequency by nearest
// sample, weights it with a left and a right gain and sums all channels; a
// sum whose peak exceeds 32766 is scaled down to that peak.
class SoundLibrary3dSoftware : public SoundLibrary3d
{
public:
    // Needs g_soundLibrary2d, whose mix callback it becomes.
    SoundLibrary3dSoftware();
    ~SoundLibrary3dSoftware() override;

    void Initialise(int mixFrequency, int numChannels, int numMusicChannels, bool hw3d) override;
    void EnableCallback(bool enabled) override;
    void SetMasterVolume(int volume) override;

    bool Hw3dSupported() override { return false; }
    int GetMaxChannels() override { return 64; }
    int GetCPUOverhead() override { return 1; }
    float GetChannelStatus(int) override { return 1.0f; }
    int GetChannelTail(int) override { return 0; }
    float GetChannelVolume(int channel) override;
    float GetChannelFactor(int) override { return 1.0f; }

    void ResetChannel(int channel) override;
    void SetChannel3DMode(int channel, int mode) override;
    void SetChannelPosition(int channel, const Vector3f &position, const Vector3f &velocity) override;
    void SetChannelFrequency(int channel, unsigned int frequency) override;
    void SetChannelMinDistance(int channel, float minDistance) override;
    void SetChannelVolume(int channel, float volume) override;

    void EnableFilters(int channel, int count, const int *types) override;
    void UpdateFilter(int channel, int type, const float *params) override;
    void DisableFilters(int channel) override;

    void SetListenerPosition(const Vector3f &position, const Vector3f &front,
                             const Vector3f &up, const Vector3f &velocity) override;

    // The focus rule (silent while the window lacks the input focus), then
    // the output's capture.
    void Advance() override;

    void StartRecordToFile(const char *path) override;
    void StopRecordToFile() override;

    // Fills frameCount interleaved stereo frames. A request longer than the
    // output's buffer is mixed in pieces of at most that size.
    void Mix(signed short *frames, unsigned int frameCount);

    // The channel's left and right gains for the next mix.
    void ChannelGains(const SoftwareChannel &channel, float *left, float *right) const;

    // The highest frequency a channel plays at: what its buffer holds for
    // one piece of the mix. Faster channels are held to it.
    unsigned int MaxChannelFrequency(bool music) const;

private:
    static void MixEntry(void *context, signed short *frames, unsigned int frameCount);
    void MixPiece(SoftwareChannel *channels, int numChannels, signed short *frames, unsigned int n);
    SoftwareChannel &Channel(int channel);
    void FreeChannels();

    SoundLibrary2d *m_output;
    // Published once complete, so a mix that runs meanwhile sees either no
    // table or the whole of it.
    std::atomic<SoftwareChannel *> m_channels;
    float *m_leftAccumulator;
    float *m_rightAccumulator;
    unsigned int m_accumulatorFrames;
    Vector3f m_listenerFront;
    Vector3f m_listenerUp;
    Vector3f m_listenerSide;
    int m_rememberedMasterVolume;
};

#endif
