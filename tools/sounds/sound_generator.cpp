// Synthesises the game's samples and writes them as Ogg Vorbis files.
//
//   korvex_sounds <set> <output folder>
//
// Set "fixtures": the small samples the tests decode and play.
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

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || strcmp(argv[1], "fixtures") != 0) {
        fprintf(stderr, "usage: %s fixtures <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[2];
    // Fixed serials: one per file, in table order.
    int serial = 0x4b560001;
    for (const Entry &entry : Fixtures()) {
        const std::string path = folder + "/" + entry.name + ".ogg";
        if (!WriteOgg(path, entry.sound, serial++, 0.4f)) {
            fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
            return 1;
        }
    }
    return 0;
}
