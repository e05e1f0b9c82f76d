/*
 * Builds paths to the generated Ogg fixtures, reads whole files into byte vectors, and assembles
 * little-endian RIFF/WAVE files in memory. Put16 and Put32 write the integer fields. Chunk
 * prefixes a body with its four-character id and 32-bit length. FormatChunk fills the PCM format
 * body, and RiffWave wraps a list of chunks after "WAVE". Wav16 and Wav8 join a format chunk and a
 * data chunk into a complete file.
 */
#ifndef _included_sound_test_support_h
#define _included_sound_test_support_h

// Samples for the sound tests: the generator's Oggs (written at build time
// under KORVEX_SOUND_FIXTURES, laid out as "data/sounds/<name>.ogg") and WAV
// files built byte by byte.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

typedef std::vector<unsigned char> Bytes;

// The folder that holds "data/sounds/"; ends with '/'.
inline std::string SoundFixtureRoot()
{
    return std::string(KORVEX_SOUND_FIXTURES) + "/";
}

inline std::string SoundFixturePath(const std::string &name)
{
    // For example, name "click" gives "<root>/data/sounds/click.ogg".
    return SoundFixtureRoot() + "data/sounds/" + name + ".ogg";
}

inline Bytes ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened leaves the stream failed, so the result is an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void PutText(Bytes *out, const char *text)
{
    // Copies exactly four characters and no terminator, so ids must be four characters long, as in
    // "fmt " with its trailing space.
    out->insert(out->end(), text, text + 4);
}

inline void Put16(Bytes *out, int value)
{
    // Low byte first, keeping only 16 bits: 0x1234 is written as 0x34, 0x12.
    out->push_back((unsigned char)(value & 0xff));
    out->push_back((unsigned char)((value >> 8) & 0xff));
}

inline void Put32(Bytes *out, uint32_t value)
{
    Put16(out, (int)(value & 0xffff));
    Put16(out, (int)(value >> 16));
}

inline Bytes Chunk(const char *id, const Bytes &body)
{
    Bytes out;
    PutText(&out, id);
    Put32(&out, (uint32_t)body.size());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Bytes FormatChunk(int tag, int channels, int frequency, int bits)
{
    Bytes body;
    Put16(&body, tag);
    Put16(&body, channels);
    Put32(&body, (uint32_t)frequency);
    // Byte rate, then block align: 44100 Hz, 2 channels and 16 bits give 176400 and 4.
    Put32(&body, (uint32_t)(frequency * channels * bits / 8));
    Put16(&body, channels * bits / 8);
    Put16(&body, bits);
    return Chunk("fmt ", body);
}

inline Bytes RiffWave(const std::vector<Bytes> &chunks)
{
    Bytes inner;
    PutText(&inner, "WAVE");
    for (const Bytes &chunk : chunks) inner.insert(inner.end(), chunk.begin(), chunk.end());
    Bytes out;
    PutText(&out, "RIFF");
    // The RIFF size counts "WAVE" and every chunk but not the 8-byte RIFF header itself.
    Put32(&out, (uint32_t)inner.size());
    out.insert(out.end(), inner.begin(), inner.end());
    return out;
}

inline Bytes Wav16(int channels, int frequency, const std::vector<int16_t> &samples)
{
    Bytes data;
    // Samples are written in the order given, so multi-channel data must already be interleaved.
    for (int16_t s : samples) Put16(&data, s);
    return RiffWave({FormatChunk(1, channels, frequency, 16), Chunk("data", data)});
}

inline Bytes Wav8(int channels, int frequency, const Bytes &samples)
{
    return RiffWave({FormatChunk(1, channels, frequency, 8), Chunk("data", samples)});
}

#endif
