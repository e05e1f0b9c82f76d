#include "sound/sound_library_2d_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "misc/debug_utils.h"
#include "misc/hi_res_time.h"
#include "misc/preferences.h"

namespace {

const int BYTES_PER_FRAME = 4;

// The capture block: 0.05 s of sound at up to 100000 Hz.
const int CAPTURE_BLOCK_BYTES = 20000;

// The capture clock outlives the output, so a later capture catches up from
// where the last one stopped.
double s_nextCaptureTime = -1.0;

int ReadPreference(const char *key, int defaultValue)
{
    return g_preferences ? g_preferences->GetInt(key, defaultValue) : defaultValue;
}

int HeldPreference(const char *key, int defaultValue, int minimum, int maximum)
{
    const int value = ReadPreference(key, defaultValue);
    const int held = std::min(std::max(value, minimum), maximum);
    if (held != value) LogWrite("%s %d is out of range: using %d\n", key, value, held);
    return held;
}

} // namespace

SoundLibrary2dSDL::SoundLibrary2dSDL()
    : m_callback(nullptr), m_callbackContext(nullptr), m_captureFile(nullptr),
      m_mixFrequency(44100), m_bufferFrames(2000), m_device(0), m_audioInitialised(false)
{
    if (g_soundLibrary2d) FatalError("SoundLibrary2dSDL already exists");

    // The mixer sizes its buffers from these and the capture block holds
    // 0.05 s of the mix frequency, so a preference outside what they take is
    // held to the nearest value they do.
    m_mixFrequency = HeldPreference("SoundMixFreq", 44100, MIN_FREQUENCY, MAX_FREQUENCY);
    m_bufferFrames = HeldPreference("SoundBufferSize", 2000, MIN_BUFFER_FRAMES, MAX_BUFFER_FRAMES);

    LogWrite("Initialising SDL Audio\n");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogWrite("Failed to open audio output device: \"%s\"\nRunning without sound\n", SDL_GetError());
        return;
    }
    m_audioInitialised = true;

    SDL_AudioSpec desired;
    memset(&desired, 0, sizeof(desired));
    desired.freq = m_mixFrequency;
    desired.format = AUDIO_S16LSB;
    desired.channels = 2;
    desired.samples = (Uint16)m_bufferFrames;
    desired.callback = AudioCallback;
    desired.userdata = this;

    // No changes allowed: SDL converts and rebuffers to exactly this format
    // and request size, so every request carries the frames the mixer was
    // sized for, whatever the device itself runs at.
    SDL_AudioSpec obtained;
    memset(&obtained, 0, sizeof(obtained));
    m_device = SDL_OpenAudioDevice(nullptr, 0, &desired, &obtained, 0);
    if (m_device == 0) {
        LogWrite("Failed to open audio output device: \"%s\"\nRunning without sound\n", SDL_GetError());
        return;
    }

    LogWrite("Frequency: %d\nFormat: %d\nChannels: %d\nSamples: %d\n", obtained.freq, obtained.format,
             obtained.channels, obtained.samples);
    LogWrite("Size of Stereo Sample: %u\n", (unsigned int)BYTES_PER_FRAME);
    m_bufferFrames = obtained.samples;

    // With Sound 0 the device stays paused for good: nothing is heard and the
    // mix is never asked for.
    if (ReadPreference("Sound", 1) != 0) SDL_PauseAudioDevice(m_device, 0);
}

SoundLibrary2dSDL::~SoundLibrary2dSDL()
{
    LogWrite("Destructing SoundLibrary2dSDL class... ");
    // Closing waits for a running callback, so nothing calls into this
    // object afterwards.
    if (m_device != 0) SDL_CloseAudioDevice(m_device);
    m_device = 0;
    if (m_audioInitialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    LogWrite("done.\n");
    if (m_captureFile) fclose(m_captureFile);
}

bool SoundLibrary2dSDL::IsDeviceOpen() const
{
    return m_device != 0;
}

void SoundLibrary2dSDL::AudioCallback(void *userData, unsigned char *stream, int length)
{
    SoundLibrary2dSDL *self = static_cast<SoundLibrary2dSDL *>(userData);
    if (length <= 0) return;
    const unsigned int frames = (unsigned int)length / BYTES_PER_FRAME;

    self->m_lock.Lock();
    if (self->m_callback) {
        self->m_callback(self->m_callbackContext, reinterpret_cast<signed short *>(stream), frames);
    } else {
        // SDL hands over whatever the buffer held before: without a mix it
        // must still be silence.
        memset(stream, 0, (size_t)frames * BYTES_PER_FRAME);
    }
    self->m_lock.Unlock();
    memset(stream + (size_t)frames * BYTES_PER_FRAME, 0, (size_t)length % BYTES_PER_FRAME);
}

void SoundLibrary2dSDL::SetMixCallback(SoundMixCallback callback, void *context)
{
    m_lock.Lock();
    m_callback = callback;
    m_callbackContext = context;
    m_lock.Unlock();
}

void SoundLibrary2dSDL::PumpCapture()
{
    if (!m_captureFile || !m_callback) return;
    if (s_nextCaptureTime < 0.0) s_nextCaptureTime = HighResTime();
    if (HighResTime() <= s_nextCaptureTime) return;

    // One block per call at most: a late capture catches up block by block.
    signed short block[CAPTURE_BLOCK_BYTES / sizeof(signed short)];
    memset(block, 0, sizeof(block));
    const unsigned int frames = (unsigned int)(m_mixFrequency / 20.0);
    m_callback(m_callbackContext, block, frames);
    fwrite(block, BYTES_PER_FRAME, frames, m_captureFile);
    s_nextCaptureTime += 0.05;
}

void SoundLibrary2dSDL::BeginCapture(const char *path)
{
    if (m_captureFile) fclose(m_captureFile);
    m_captureFile = fopen(path, "wb");
    if (!m_captureFile) FatalError("Couldn't create wave outout file %s", path);
}

void SoundLibrary2dSDL::EndCapture()
{
    if (!m_captureFile) return;
    fclose(m_captureFile);
    m_captureFile = nullptr;
}
