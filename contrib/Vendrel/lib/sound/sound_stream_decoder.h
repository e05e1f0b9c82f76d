#ifndef _included_sound_stream_decoder_h
#define _included_sound_stream_decoder_h

// Decodes one WAV (PCM) or Ogg Vorbis file, whole, into a buffer of 16-bit
// samples, piece by piece as reads need them; once everything is decoded
// the file is closed and later reads copy from memory.
//
// Sound files are outside input (mods bring their own): a file the decoder
// cannot take gives a result other than SoundDecodeOk and an empty sample,
// and damage found later while decoding ends the decoding there. Either way
// the sample plays as silence where it has no sound; no read ever leaves
// the stored samples.

#include <cstdint>

class BinaryReader;
struct OggVorbis_File;

enum SoundDecodeResult
{
    SoundDecodeOk,
    SoundDecodeUnknownFormat,       // the file name ends neither in wav nor in ogg
    SoundDecodeNotWave,             // no "RIFF" ... "WAVE" header
    SoundDecodeUnsupportedWave,     // not PCM, not 1 or 2 channels, not 8 or 16 bits
    SoundDecodeDataBeforeFormat,    // a "data" chunk before any "fmt " chunk
    SoundDecodeNoData,              // no "data" chunk
    SoundDecodeOggCorrupt,          // the Ogg Vorbis headers cannot be read
    SoundDecodeOggEmpty,            // an Ogg Vorbis stream without samples
    SoundDecodeUnsupportedOgg,      // not 1 or 2 channels, or no sample rate
    SoundDecodeTooLong,             // more samples than a sound may have
    SoundDecodeDamaged              // decoding met damage and stopped there
};

const char *SoundDecodeResultText(SoundDecodeResult result);

class SoundStreamDecoder
{
public:
    enum
    {
        FormatNone,
        FormatWav,
        FormatOgg
    };

    // The most samples (all channels counted) a sound may have: 12 minutes
    // of stereo at 44100 Hz.
    static constexpr int MAX_SAMPLES = 1 << 26;

    // Takes the reader and reads the header by the reader's file extension.
    explicit SoundStreamDecoder(BinaryReader *reader);
    ~SoundStreamDecoder();

    // Decodes up to n more samples; returns how many came.
    int Decode(int n);

    // Copies count output samples from position on, decoding first as
    // needed. stereoOut gives interleaved pairs (a mono sample twice), else
    // mono (a stereo pair averaged). Positions count output samples; the
    // caller keeps position + count within OutputSamples(stereoOut).
    void Read(signed short *destination, int position, int count, bool stereoOut);

    // The length of the sample in output samples for a layout.
    int OutputSamples(bool stereoOut) const;

    // The header's result, or SoundDecodeDamaged once decoding met damage.
    SoundDecodeResult Result() const { return m_result; }
    // Everything the file will give is decoded and the file is closed.
    bool IsComplete() const { return m_reader == nullptr; }

    BinaryReader *m_reader;             // owned; null once complete
    OggVorbis_File *m_oggStream;        // owned; null for WAV and once complete
    unsigned char m_bitsPerSample;      // 8 or 16 for WAV, 0 for Ogg
    int m_format;
    int m_channels;
    int m_frequency;
    int m_samples;                      // frames x channels
    signed short *m_buffer;             // m_samples long once allocated, silent where undecoded
    int m_decoded;

    // Kept by the sample cache: the cursors reading this sample, and whether
    // the cache has let it go. A sample the cache let go lives on until its
    // last cursor goes (main thread only).
    int m_cursors;
    bool m_released;

    SoundStreamDecoder(const SoundStreamDecoder &) = delete;
    SoundStreamDecoder &operator=(const SoundStreamDecoder &) = delete;

private:
    SoundDecodeResult ReadWavHeader();
    SoundDecodeResult OpenOgg();
    int DecodeOgg(int n);
    int DecodeWav(int n);
    // Closes the file for good: decoded everything, or nothing more will come.
    void Close();
    void DecodeUpTo(int decoded);

    SoundDecodeResult m_result;
    char m_fileName[256];
};

#endif
