#ifndef _included_sound_library_2d_sdl_h
#define _included_sound_library_2d_sdl_h

#include <cstdio>

#include "sound/sound_library_2d.h"

// The SDL output device. Construction opens it from the preferences
// SoundMixFreq, SoundBufferSize and Sound; a machine without a usable device
// runs silent rather than stopping (logged).
class SoundLibrary2dSDL : public SoundLibrary2d
{
public:
    SoundLibrary2dSDL();
    ~SoundLibrary2dSDL() override;

    void SetMixCallback(SoundMixCallback callback, void *context) override;
    void PumpCapture() override;
    void BeginCapture(const char *path) override;
    void EndCapture() override;
    int BufferFrames() override { return m_bufferFrames; }
    int SampleRate() override { return m_mixFrequency; }

    // Whether a device is open (false when the machine had none).
    bool IsDeviceOpen() const;

    // The frequency and buffer limits a preference is held to.
    static constexpr int MIN_FREQUENCY = 8000;
    static constexpr int MAX_FREQUENCY = 100000;
    static constexpr int MIN_BUFFER_FRAMES = 64;
    static constexpr int MAX_BUFFER_FRAMES = 16384;

private:
    static void AudioCallback(void *userData, unsigned char *stream, int length);

    SoundMixCallback m_callback;
    void *m_callbackContext;
    FILE *m_captureFile;
    int m_mixFrequency;
    int m_bufferFrames;
    unsigned int m_device;      // 0 while no device is open
    bool m_audioInitialised;    // this object holds a reference on SDL's audio subsystem
};

#endif
