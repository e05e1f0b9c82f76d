// Synthesises the game's samples and writes them as Ogg Vorbis files.
//
//   korvex_sounds <set> <output folder>
//
// Set "fixtures": the small samples the tests decode and play.
// Set "game": the game's own samples, packed into sounds.dat: interface
// clicks and ticks, alarms and a siren, sonar, depth charge, explosions,
// the bunker's hum and two music loops. Effects are mono; the music is
// stereo, as the mixer's music channels play it.
//
// Every sound is computed here, nothing is recorded. The stream serial of
// each file and the seed of every noise source are fixed, so running the
// generator again writes the same bytes. Sounds keep headroom below full
// scale: the encoder's ringing must not clip.

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const double PI = 3.14159265358979323846;

// A small generator of our own, so the noise does not depend on the C
// library's rand().
class NoiseSource
{
public:
    explicit NoiseSource(uint32_t seed) : m_state(seed) {}

    // -1 .. 1
    double Next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return (double)(m_state >> 8) / (double)(1u << 23) - 1.0;
    }

private:
    uint32_t m_state;
};

// Frames of interleaved samples in -1 .. 1.
struct Sound
{
    int channels;
    int rate;
    std::vector<float> samples;

    int Frames() const { return (int)samples.size() / channels; }
};

// A short linear rise and fall, so a sample starts and ends without a click.
double Fade(int frame, int frames, int rate)
{
    const int edge = rate / 100;
    if (frame < edge) return (double)frame / edge;
    if (frame >= frames - edge) return (double)(frames - 1 - frame) / edge;
    return 1.0;
}

Sound Tone(int rate, double seconds, const std::vector<double> &frequencies, double amplitude)
{
    Sound sound;
    sound.channels = (int)frequencies.size();
    sound.rate = rate;
    const int frames = (int)(rate * seconds);
    sound.samples.resize((size_t)frames * sound.channels);
    for (int i = 0; i < frames; ++i) {
        const double fade = Fade(i, frames, rate);
        for (int c = 0; c < sound.channels; ++c) {
            const double phase = 2.0 * PI * frequencies[c] * i / rate;
            sound.samples[(size_t)i * sound.channels + c] = (float)(amplitude * fade * sin(phase));
        }
    }
    return sound;
}

Sound NoiseBurst(int rate, double seconds, uint32_t seed, double amplitude)
{
    Sound sound;
    sound.channels = 1;
    sound.rate = rate;
    const int frames = (int)(rate * seconds);
    sound.samples.resize(frames);
    NoiseSource noise(seed);
    for (int i = 0; i < frames; ++i) {
        const double decay = exp(-6.0 * i / frames);
        sound.samples[i] = (float)(amplitude * decay * Fade(i, frames, rate) * noise.Next());
    }
    return sound;
}

bool WritePages(FILE *file, ogg_stream_state *stream, bool flush)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(stream, &page) : ogg_stream_pageout(stream, &page)) {
        if (fwrite(page.header, 1, page.header_len, file) != (size_t)page.header_len) return false;
        if (fwrite(page.body, 1, page.body_len, file) != (size_t)page.body_len) return false;
    }
    return true;
}

bool WriteOgg(const std::string &path, const Sound &sound, int serial, float quality)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) return false;

    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, sound.channels, sound.rate, quality) != 0) {
        vorbis_info_clear(&info);
        fclose(file);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", path.substr(path.find_last_of('/') + 1).c_str());

    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // The audio starts on a page of its own, as players expect.
    bool ok = WritePages(file, &stream, true);

    const int frames = sound.Frames();
    int done = 0;
    ogg_int64_t pageStart = 0;
    bool ended = false;
    while (ok && !ended) {
        const int chunk = std::min(1024, frames - done);
        if (chunk > 0) {
            float **buffer = vorbis_analysis_buffer(&dsp, chunk);
            for (int i = 0; i < chunk; ++i) {
                for (int c = 0; c < sound.channels; ++c) {
                    buffer[c][i] = sound.samples[(size_t)(done + i) * sound.channels + c];
                }
            }
            vorbis_analysis_wrote(&dsp, chunk);
            done += chunk;
        } else {
            vorbis_analysis_wrote(&dsp, 0);
            ended = true;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                // A page holds at most a quarter of a second, so damage to
                // one page loses little of a sample.
                const bool pageFull = packet.granulepos - pageStart >= sound.rate / 4;
                if (pageFull) pageStart = packet.granulepos;
                ok = ok && WritePages(file, &stream, pageFull);
            }
        }
    }
    ok = ok && WritePages(file, &stream, true);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    if (fclose(file) != 0) ok = false;
    return ok;
}

struct Entry
{
    const char *name;
    Sound sound;
};

std::vector<Entry> Fixtures()
{
    std::vector<Entry> entries;
    // The tests measure the pitch and the peak of this one as it plays.
    entries.push_back({"tone440_mono", Tone(44100, 1.0, {440.0}, 0.5)});
    // A different tone on each side, at half the usual rate.
    entries.push_back({"chord_stereo", Tone(22050, 0.5, {330.0, 660.0}, 0.4)});
    entries.push_back({"noise_mono", NoiseBurst(22050, 0.25, 0x4b6f7276u, 0.3)});
    return entries;
}

// --- the game's sounds ---------------------------------------------------------------

const int EFFECT_RATE = 22050;
const int MUSIC_RATE = 44100;

// Seconds of silence to be drawn into, at a rate, in one or two channels.
Sound Blank(int rate, double seconds, int channels = 1)
{
    Sound sound;
    sound.channels = channels;
    sound.rate = rate;
    sound.samples.assign((size_t)(rate * seconds) * channels, 0.0f);
    return sound;
}

// Scales the sound so that its loudest sample reaches peak: every recipe
// ends at the same headroom whatever its sum of parts.
void Normalise(Sound &sound, double peak)
{
    float largest = 0.0f;
    for (float s : sound.samples) largest = std::max(largest, std::fabs(s));
    if (largest <= 0.0f) return;
    const float factor = (float)(peak / largest);
    for (float &s : sound.samples) s *= factor;
}

// Fades the first and last edge seconds, so a one-shot starts and ends
// without a click. A strike that is over within a hundredth of a second
// gets a much shorter edge, or the fade would take it away.
void FadeEnds(Sound &sound, double edge = 0.01)
{
    const int frames = sound.Frames();
    const int edgeFrames = std::max(1, (int)(edge * sound.rate));
    for (int i = 0; i < frames; ++i) {
        double fade = 1.0;
        if (i < edgeFrames) fade = (double)i / edgeFrames;
        else if (i >= frames - edgeFrames) fade = (double)(frames - 1 - i) / edgeFrames;
        for (int c = 0; c < sound.channels; ++c) sound.samples[(size_t)i * sound.channels + c] *= (float)fade;
    }
}

// A one-pole low-pass over a run of values, in place.
void LowPass(std::vector<double> &values, int rate, double cutoff)
{
    const double a = 1.0 - exp(-2.0 * PI * cutoff / rate);
    double state = 0.0;
    for (double &v : values) {
        state += a * (v - state);
        v = state;
    }
}

std::vector<double> Noise(int count, uint32_t seed)
{
    NoiseSource noise(seed);
    std::vector<double> values(count);
    for (double &v : values) v = noise.Next();
    return values;
}

// A decaying sine: a click, a tick, a ping.
void AddStrike(Sound &sound, double start, double frequency, double amplitude, double decay)
{
    const int from = (int)(start * sound.rate);
    for (int i = from; i < sound.Frames(); ++i) {
        const double t = (double)(i - from) / sound.rate;
        const double value = amplitude * exp(-t / decay) * sin(2.0 * PI * frequency * t);
        for (int c = 0; c < sound.channels; ++c) sound.samples[(size_t)i * sound.channels + c] += (float)value;
    }
}

Sound Click(double seconds, double frequency, double decay, uint32_t seed)
{
    Sound sound = Blank(EFFECT_RATE, seconds);
    AddStrike(sound, 0.0, frequency, 1.0, decay);
    const std::vector<double> noise = Noise(sound.Frames(), seed);
    for (int i = 0; i < sound.Frames(); ++i) {
        sound.samples[i] += (float)(0.4 * noise[i] * exp(-(double)i / sound.rate / (decay * 0.4)));
    }
    FadeEnds(sound, 0.0005);
    Normalise(sound, 0.6);
    return sound;
}

Sound Tick(double frequency, double decay)
{
    Sound sound = Blank(EFFECT_RATE, 0.07);
    AddStrike(sound, 0.0, frequency, 1.0, decay);
    AddStrike(sound, 0.0, frequency * 2.0, 0.4, decay * 0.5);
    FadeEnds(sound, 0.0005);
    Normalise(sound, 0.5);
    return sound;
}

// A tone with odd harmonics, a little like a square wave, from start for
// length seconds.
void AddBuzz(Sound &sound, double start, double length, double frequency, double amplitude)
{
    const int from = (int)(start * sound.rate);
    const int to = std::min(sound.Frames(), (int)((start + length) * sound.rate));
    for (int i = from; i < to; ++i) {
        const double t = (double)(i - from) / sound.rate;
        double value = 0.0;
        for (int h = 1; h <= 7; h += 2) value += sin(2.0 * PI * frequency * h * t) / h;
        // Each tone rises and falls in 5 ms.
        const double edge = std::min(1.0, std::min(t, (double)(to - i) / sound.rate) / 0.005);
        sound.samples[(size_t)i * sound.channels] += (float)(amplitude * edge * value);
    }
}

Sound ErrorBuzz()
{
    Sound sound = Blank(EFFECT_RATE, 0.25);
    AddBuzz(sound, 0.0, 0.25, 180.0, 1.0);
    AddBuzz(sound, 0.0, 0.25, 183.0, 0.6);
    FadeEnds(sound);
    Normalise(sound, 0.45);
    return sound;
}

// The alert level drops: a two-tone klaxon, three times.
Sound Klaxon()
{
    Sound sound = Blank(EFFECT_RATE, 1.8);
    for (int k = 0; k < 3; ++k) {
        AddBuzz(sound, k * 0.6, 0.28, 660.0, 1.0);
        AddBuzz(sound, k * 0.6 + 0.3, 0.28, 440.0, 1.0);
    }
    FadeEnds(sound);
    Normalise(sound, 0.5);
    return sound;
}

// A launch somewhere in the world: a siren that rises and falls.
Sound Siren()
{
    Sound sound = Blank(EFFECT_RATE, 4.0);
    double phase = 0.0;
    const int frames = sound.Frames();
    for (int i = 0; i < frames; ++i) {
        const double t = (double)i / sound.rate;
        const double frequency = 600.0 - 300.0 * cos(2.0 * PI * t / 4.0);
        phase += 2.0 * PI * frequency / sound.rate;
        const double swell = std::min(1.0, std::min(t, 4.0 - t) / 0.4);
        sound.samples[i] = (float)(swell * (sin(phase) + 0.3 * sin(2.0 * phase) + 0.15 * sin(3.0 * phase)));
    }
    FadeEnds(sound);
    Normalise(sound, 0.5);
    return sound;
}

// The end of a game: three falling bell tones.
Sound FallingBells()
{
    Sound sound = Blank(EFFECT_RATE, 3.2);
    const double notes[] = {523.25, 392.0, 261.63};
    for (int k = 0; k < 3; ++k) {
        AddStrike(sound, k * 0.9, notes[k], 1.0, 0.7);
        AddStrike(sound, k * 0.9, notes[k] * 2.76, 0.3, 0.25);
        AddStrike(sound, k * 0.9, notes[k] * 5.4, 0.1, 0.1);
    }
    FadeEnds(sound);
    Normalise(sound, 0.55);
    return sound;
}

// A submarine's ping and its echo.
Sound SonarPing()
{
    Sound sound = Blank(EFFECT_RATE, 1.6);
    AddStrike(sound, 0.0, 1250.0, 1.0, 0.35);
    AddStrike(sound, 0.45, 1250.0, 0.3, 0.3);
    // The first 5 ms rise, so the ping does not crack.
    for (int i = 0; i < EFFECT_RATE / 200; ++i) sound.samples[i] *= (float)i / (EFFECT_RATE / 200);
    FadeEnds(sound);
    Normalise(sound, 0.55);
    return sound;
}

// A dull thump under water and the bubbles after it.
Sound DepthCharge()
{
    Sound sound = Blank(EFFECT_RATE, 1.5);
    std::vector<double> noise = Noise(sound.Frames(), 0x64637267u);
    LowPass(noise, sound.rate, 500.0);
    double phase = 0.0;
    for (int i = 0; i < sound.Frames(); ++i) {
        const double t = (double)i / sound.rate;
        phase += 2.0 * PI * (40.0 + 50.0 * exp(-t / 0.08)) / sound.rate;
        const double bubbles = 0.5 + 0.5 * sin(2.0 * PI * 9.0 * t);
        sound.samples[i] =
            (float)(exp(-t / 0.25) * sin(phase) + 2.5 * noise[i] * exp(-t / 0.5) * bubbles);
    }
    FadeEnds(sound);
    Normalise(sound, 0.6);
    return sound;
}

// A nuclear blast at a distance: a low roar that dies away over seconds.
Sound Explosion(uint32_t seed, double cutoff, double length)
{
    Sound sound = Blank(EFFECT_RATE, length);
    std::vector<double> noise = Noise(sound.Frames(), seed);
    LowPass(noise, sound.rate, cutoff);
    LowPass(noise, sound.rate, cutoff * 1.5);
    for (int i = 0; i < sound.Frames(); ++i) {
        const double t = (double)i / sound.rate;
        const double attack = std::min(1.0, t / 0.012);
        const double thump = exp(-t / 0.3) * sin(2.0 * PI * 38.0 * t);
        sound.samples[i] = (float)(attack * (8.0 * noise[i] * exp(-t / (length * 0.3)) + 0.6 * thump));
    }
    FadeEnds(sound);
    Normalise(sound, 0.7);
    return sound;
}

// The ventilation and mains hum of the bunker, as a loop: every partial
// fits a whole number of periods into its length, and the noise wraps round
// by blending its end into its start, so the loop has no seam.
Sound BunkerHum()
{
    const double seconds = 8.0;
    Sound sound = Blank(EFFECT_RATE, seconds);
    const int frames = sound.Frames();
    const int blend = EFFECT_RATE / 2;
    std::vector<double> noise = Noise(frames + blend, 0x68756d21u);
    LowPass(noise, sound.rate, 300.0);
    for (int i = 0; i < blend; ++i) {
        const double w = (double)i / blend;
        noise[i] = w * noise[i] + (1.0 - w) * noise[frames + i];
    }
    for (int i = 0; i < frames; ++i) {
        const double t = (double)i / sound.rate;
        const double hum = 0.5 * sin(2.0 * PI * 50.0 * t) + 0.25 * sin(2.0 * PI * 100.0 * t) +
                           0.12 * sin(2.0 * PI * 150.0 * t);
        const double breath = 0.8 + 0.2 * sin(2.0 * PI * t / seconds);
        sound.samples[i] = (float)(hum + 6.0 * breath * noise[i]);
    }
    Normalise(sound, 0.4);
    return sound;
}

double NoteFrequency(int semitonesFromA)
{
    return 440.0 * pow(2.0, semitonesFromA / 12.0);
}

// One note of the music in both channels: a soft rise and fall within its
// own slot, with pan 0 (left) .. 1 (right).
void AddNote(Sound &sound, double start, double length, double frequency, double amplitude, double pan,
             double brightness)
{
    const int from = (int)(start * sound.rate);
    const int to = std::min(sound.Frames(), (int)((start + length) * sound.rate));
    const double rise = std::min(0.5, length * 0.3);
    for (int i = from; i < to; ++i) {
        const double t = (double)(i - from) / sound.rate;
        const double left = (double)(to - i) / sound.rate;
        const double envelope = std::min(1.0, t / rise) * std::min(1.0, left / rise);
        const double phase = 2.0 * PI * frequency * t;
        const double value = amplitude * envelope *
                             (sin(phase) + brightness * sin(2.0 * phase) + brightness * 0.5 * sin(3.0 * phase));
        sound.samples[(size_t)i * 2] += (float)(value * (1.0 - pan));
        sound.samples[(size_t)i * 2 + 1] += (float)(value * pan);
    }
}

// A slow, uneasy loop: a chord a bar, a bass under it and a few high notes,
// eight bars played twice, the high notes an octave up the second time.
// Every note ends inside the loop, so it repeats without a seam.
Sound Music(const int (&chords)[8][3], const int (&bass)[8], const int (&bells)[16], double bar)
{
    Sound sound = Blank(MUSIC_RATE, bar * 16, 2);
    for (int pass = 0; pass < 2; ++pass) {
        const double offset = pass * bar * 8;
        for (int b = 0; b < 8; ++b) {
            const double start = offset + b * bar;
            for (int v = 0; v < 3; ++v) {
                AddNote(sound, start, bar, NoteFrequency(chords[b][v]), 0.22, 0.25 + 0.25 * v, 0.15);
                // A second voice a few cents off, on the other side, for width.
                AddNote(sound, start, bar, NoteFrequency(chords[b][v]) * 1.003, 0.12, 0.75 - 0.25 * v, 0.1);
            }
            AddNote(sound, start, bar * 0.5, NoteFrequency(bass[b]), 0.35, 0.5, 0.3);
            AddNote(sound, start + bar * 0.5, bar * 0.5, NoteFrequency(bass[b] + 12 * pass), 0.28, 0.5, 0.3);
        }
        for (int k = 0; k < 16; ++k) {
            if (bells[k] == 0) continue;
            AddNote(sound, offset + k * bar * 0.5 + bar * 0.25, bar * 0.2, NoteFrequency(bells[k] + 12 * pass), 0.12,
                    (k % 3) / 2.0, 0.05);
        }
    }
    Normalise(sound, 0.6);
    return sound;
}

std::vector<Entry> GameSounds()
{
    // Semitones from the A above middle C.
    const int chordsA[8][3] = {{-12, -9, -5}, {-12, -9, -5}, {-16, -12, -9}, {-14, -10, -7},
                               {-12, -9, -5}, {-17, -12, -8}, {-14, -10, -7}, {-13, -9, -6}};
    const int bassA[8] = {-36, -36, -40, -38, -36, -41, -38, -37};
    const int bellsA[16] = {3, 0, 0, 7, 0, 0, 0, 5, 3, 0, 0, 0, 8, 0, 7, 0};
    const int chordsB[8][3] = {{-14, -11, -7}, {-14, -11, -7}, {-16, -13, -9}, {-16, -13, -9},
                               {-19, -14, -11}, {-19, -14, -11}, {-18, -14, -11}, {-17, -13, -10}};
    const int bassB[8] = {-38, -38, -40, -40, -43, -43, -42, -41};
    const int bellsB[16] = {0, 10, 0, 0, 8, 0, 0, 0, 0, 6, 0, 5, 0, 0, 3, 0};

    std::vector<Entry> entries;
    // The mixer glides a new sound in over its first output buffer (some
    // 20 to 50 ms): clicks and ticks ring on past it, or little would be
    // heard of them.
    entries.push_back({"click_a", Click(0.12, 1800.0, 0.02, 0x636c6b61u)});
    entries.push_back({"click_b", Click(0.14, 1100.0, 0.025, 0x636c6b62u)});
    entries.push_back({"tick_a", Tick(3500.0, 0.012)});
    entries.push_back({"tick_b", Tick(2600.0, 0.015)});
    entries.push_back({"alarm_error", ErrorBuzz()});
    entries.push_back({"alarm_level", Klaxon()});
    entries.push_back({"alarm_end", FallingBells()});
    entries.push_back({"siren", Siren()});
    entries.push_back({"sonar", SonarPing()});
    entries.push_back({"depthcharge", DepthCharge()});
    entries.push_back({"explosion_1", Explosion(0x65787031u, 450.0, 3.5)});
    entries.push_back({"explosion_2", Explosion(0x65787032u, 700.0, 3.0)});
    entries.push_back({"explosion_3", Explosion(0x65787033u, 320.0, 4.0)});
    entries.push_back({"bunker_hum", BunkerHum()});
    entries.push_back({"music_1", Music(chordsA, bassA, bellsA, 3.0)});
    entries.push_back({"music_2", Music(chordsB, bassB, bellsB, 3.5)});
    return entries;
}

} // namespace

int main(int argc, char **argv)
{
    const bool fixtures = argc == 3 && strcmp(argv[1], "fixtures") == 0;
    const bool game = argc == 3 && strcmp(argv[1], "game") == 0;
    if (!fixtures && !game) {
        fprintf(stderr, "usage: %s fixtures|game <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[2];
    // Fixed serials: one per file, in table order, each set from its own
    // base.
    int serial = fixtures ? 0x4b560001 : 0x4b560101;
    for (const Entry &entry : fixtures ? Fixtures() : GameSounds()) {
        const std::string path = folder + "/" + entry.name + ".ogg";
        // Music is heard for long stretches: it is kept at a higher quality.
        const float quality = entry.sound.channels == 2 && game ? 0.8f : 0.4f;
        if (!WriteOgg(path, entry.sound, serial++, quality)) {
            fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
            return 1;
        }
    }
    return 0;
}
