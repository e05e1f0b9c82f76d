// One device request of the software mixer under a full game load: 441
// frames (10 ms at 44.1 kHz) of 64 channels, 60 of them positional at half,
// equal and one and a half times the mix rate, each with a low-pass or an
// echo and every eighth also a reverb, and 4 music channels. The audio thread
// shares the cores with the simulation and the software renderer, and also
// decodes first plays: a request must cost under 200 us (2% of its 10 ms).

#include <benchmark/benchmark.h>

#include <vector>

#include "sound/sound_library_2d.h"
#include "sound/sound_library_3d_software.h"

namespace {

const int RATE = 44100;
const int BUFFER_FRAMES = 1024;
const int CHANNELS = 64;
const int MUSIC_CHANNELS = 4;
const unsigned int REQUEST = 441;

class BenchOutput : public SoundLibrary2d
{
public:
    void SetMixCallback(SoundMixCallback callback, void *context) override
    {
        m_callback = callback;
        m_context = context;
    }
    void PumpCapture() override {}
    void BeginCapture(const char *) override {}
    void EndCapture() override {}
    int BufferFrames() override { return BUFFER_FRAMES; }
    int SampleRate() override { return RATE; }

    SoundMixCallback m_callback = nullptr;
    void *m_context = nullptr;
};

// Sound for every channel: a fixed stretch of noise, copied as the sound
// system copies decoded samples.
std::vector<signed short> s_source;

bool SupplyChannel(int, signed short *buffer, unsigned int count, int *)
{
    for (unsigned int i = 0; i < count; ++i) buffer[i] = s_source[i];
    return true;
}

void BM_MixOneRequest(benchmark::State &state)
{
    s_source.resize(16 * BUFFER_FRAMES);
    unsigned int seed = 12345;
    for (signed short &s : s_source) {
        seed = seed * 1664525u + 1013904223u;
        s = (signed short)((int)(seed >> 16) - 32768) / 4;
    }

    BenchOutput output;
    g_soundLibrary2d = &output;
    SoundLibrary3dSoftware mixer;
    mixer.Initialise(RATE, CHANNELS, MUSIC_CHANNELS, false);
    mixer.SetMasterVolume(255);
    mixer.SetMixerCallback(SupplyChannel);
    mixer.SetListenerPosition(Vector3f(0, 0, 50), Vector3f(0, 0, 1), Vector3f(0, -1, 0),
                              Vector3f(0, 0, 0));

    const unsigned int rates[3] = {RATE / 2, RATE, RATE * 3 / 2};
    const float lowPass[3] = {8000.0f, 2.0f, 1.0f};
    const float echo[3] = {30.0f, 150.0f, 40.0f};
    for (int i = 0; i < CHANNELS; ++i) {
        mixer.SetChannelVolume(i, 4.0f + (i % 7));
        mixer.SetChannelFrequency(i, i < CHANNELS - MUSIC_CHANNELS ? rates[i % 3] : RATE);
        if (i >= CHANNELS - MUSIC_CHANNELS) continue;
        mixer.SetChannel3DMode(i, 0);
        mixer.SetChannelMinDistance(i, 5.0f);
        mixer.SetChannelPosition(i, Vector3f(-90.0f + 3.0f * i, 40.0f - 1.5f * i, 0.0f), Vector3f(0, 0, 0));
        int types[2] = {i % 2 == 0 ? SoundLibrary3d::EffectResLowPass : SoundLibrary3d::EffectEcho,
                        SoundLibrary3d::EffectReverb};
        mixer.EnableFilters(i, i % 8 == 0 ? 2 : 1, types);
        mixer.UpdateFilter(i, types[0], i % 2 == 0 ? lowPass : echo);
    }

    std::vector<signed short> frames(2 * REQUEST);
    for (auto _ : state) {
        output.m_callback(output.m_context, frames.data(), REQUEST);
        benchmark::DoNotOptimize(frames.data());
        benchmark::ClobberMemory();
    }
    g_soundLibrary2d = nullptr;
}

} // namespace

BENCHMARK(BM_MixOneRequest)->Unit(benchmark::kMicrosecond);
