#include "sound/sound_stream_decoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "filesys/binary_reader.h"
#include "misc/debug_utils.h"

// The buffer is filled by copying little-endian bytes straight in.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "16-bit samples are stored as read");

namespace {

// --- the reader as libvorbisfile's data source ----------------------------------

size_t OggRead(void *buffer, size_t size, size_t count, void *source)
{
    if (size == 0) return 0;
    BinaryReader *reader = static_cast<BinaryReader *>(source);
    const size_t bytes = size * count;
    const unsigned int ask = (unsigned int)std::min(bytes, (size_t)0x7fffffff);
    const int got = reader->ReadBytes(ask, static_cast<unsigned char *>(buffer));
    return got > 0 ? (size_t)got / size : 0;
}

int OggSeek(void *source, ogg_int64_t offset, int origin)
{
    if (offset < -0x7fffffffLL || offset > 0x7fffffffLL) return -1;
    return static_cast<BinaryReader *>(source)->Seek((long)offset, origin);
}

// The decoder owns the reader and deletes it itself.
int OggClose(void *)
{
    return 0;
}

long OggTell(void *source)
{
    return static_cast<BinaryReader *>(source)->Tell();
}

long BytesLeft(BinaryReader *reader, long end)
{
    const long here = reader->Tell();
    return here < 0 || here > end ? 0 : end - here;
}

} // namespace

const char *SoundDecodeResultText(SoundDecodeResult result)
{
    switch (result) {
    case SoundDecodeOk:               return "ok";
    case SoundDecodeUnknownFormat:    return "unknown sound file format";
    case SoundDecodeNotWave:          return "not a RIFF WAVE file";
    case SoundDecodeUnsupportedWave:  return "not 8- or 16-bit PCM in one or two channels";
    case SoundDecodeDataBeforeFormat: return "sample data before the format";
    case SoundDecodeNoData:           return "no sample data";
    case SoundDecodeOggCorrupt:       return "Ogg Vorbis headers corrupt";
    case SoundDecodeOggEmpty:         return "Ogg Vorbis stream without samples";
    case SoundDecodeUnsupportedOgg:   return "Ogg Vorbis stream not in one or two channels";
    case SoundDecodeTooLong:          return "longer than a sound may be";
    case SoundDecodeDamaged:          return "damaged sample data";
    }
    return "unknown result";
}

SoundStreamDecoder::SoundStreamDecoder(BinaryReader *reader)
    : m_reader(reader), m_oggStream(nullptr), m_bitsPerSample(0), m_format(FormatNone), m_channels(0),
      m_frequency(0), m_samples(0), m_buffer(nullptr), m_decoded(0), m_cursors(0), m_released(false),
      m_result(SoundDecodeOk)
{
    EngineAssert(reader);
    snprintf(m_fileName, sizeof(m_fileName), "%s", reader->FileName());

    const char *extension = reader->Extension();
    if (strcasecmp(extension, "wav") == 0) {
        m_format = FormatWav;
        m_result = ReadWavHeader();
    } else if (strcasecmp(extension, "ogg") == 0) {
        m_format = FormatOgg;
        m_result = OpenOgg();
    } else {
        m_result = SoundDecodeUnknownFormat;
    }

    // A file the decoder does not take is an empty sample. An empty one has
    // nothing to decode: its file closes at once.
    if (m_result != SoundDecodeOk) {
        m_format = FormatNone;
        m_samples = 0;
    }
    if (m_samples == 0) Close();
}

SoundStreamDecoder::~SoundStreamDecoder()
{
    Close();
    free(m_buffer);
}

void SoundStreamDecoder::Close()
{
    if (m_oggStream) {
        ov_clear(m_oggStream);
        free(m_oggStream);
        m_oggStream = nullptr;
    }
    delete m_reader;
    m_reader = nullptr;
}

// Every size in the header is held to the bytes the file has left, so a
// lying header can neither skip nor claim beyond the end.
SoundDecodeResult SoundStreamDecoder::ReadWavHeader()
{
    const long start = m_reader->Tell();
    m_reader->Seek(0, 2);
    const long end = m_reader->Tell();
    m_reader->Seek(start, 0);
    m_reader->m_eof = false;
    if (start < 0 || end < start) return SoundDecodeNotWave;

    unsigned char riff[12];
    if (m_reader->ReadBytes(sizeof(riff), riff) != (int)sizeof(riff) || memcmp(riff, "RIFF", 4) != 0 ||
        memcmp(riff + 8, "WAVE", 4) != 0) {
        return SoundDecodeNotWave;
    }

    bool haveFormat = false;
    for (;;) {
        if (BytesLeft(m_reader, end) < 8) return SoundDecodeNoData;
        unsigned char id[4];
        m_reader->ReadBytes(sizeof(id), id);
        uint32_t size = (uint32_t)m_reader->ReadInt32();

        if (memcmp(id, "fmt ", 4) == 0) {
            if (size < 16 || BytesLeft(m_reader, end) < 16) return SoundDecodeUnsupportedWave;
            const int tag = m_reader->ReadInt16();
            const int channels = m_reader->ReadInt16();
            const int frequency = m_reader->ReadInt32();
            m_reader->ReadInt32();   // byte rate
            m_reader->ReadInt16();   // block alignment
            const int bits = m_reader->ReadInt16() & 0xff;
            if (tag != 1 || (channels != 1 && channels != 2) || frequency <= 0 || (bits != 8 && bits != 16)) {
                return SoundDecodeUnsupportedWave;
            }
            m_channels = channels;
            m_frequency = frequency;
            m_bitsPerSample = (unsigned char)bits;
            haveFormat = true;
            size -= 16;
        } else if (memcmp(id, "data", 4) == 0) {
            // Without the format there is no frame size to count with.
            if (!haveFormat) return SoundDecodeDataBeforeFormat;
            const int64_t bytes = std::min((int64_t)size, (int64_t)BytesLeft(m_reader, end));
            const int64_t frames = bytes / (m_bitsPerSample * m_channels / 8);
            if (frames * m_channels > MAX_SAMPLES) return SoundDecodeTooLong;
            m_samples = (int)(frames * m_channels);
            return SoundDecodeOk;
        }

        // The rest of the chunk; no alignment byte follows an odd size.
        if ((int64_t)size > (int64_t)BytesLeft(m_reader, end)) return SoundDecodeNoData;
        if (size > 0) m_reader->Seek((long)size, 1);
    }
}

SoundDecodeResult SoundStreamDecoder::OpenOgg()
{
    m_oggStream = static_cast<OggVorbis_File *>(calloc(1, sizeof(OggVorbis_File)));
    ov_callbacks callbacks;
    callbacks.read_func = OggRead;
    callbacks.seek_func = OggSeek;
    callbacks.close_func = OggClose;
    callbacks.tell_func = OggTell;
    const int result = ov_open_callbacks(m_reader, m_oggStream, nullptr, 0, callbacks);
    if (result != 0) {
        // A failed open has cleared the stream state itself.
        free(m_oggStream);
        m_oggStream = nullptr;
        LogWrite("Ogg file corrupt %s (result = %d)\n", m_fileName, result);
        return SoundDecodeOggCorrupt;
    }

    const vorbis_info *info = ov_info(m_oggStream, -1);
    if (!info || (info->channels != 1 && info->channels != 2) || info->rate <= 0 || info->rate > 0x7fffffff) {
        return SoundDecodeUnsupportedOgg;
    }
    m_channels = info->channels;
    m_frequency = (int)info->rate;

    const ogg_int64_t frames = ov_pcm_total(m_oggStream, -1);
    if (frames <= 0) return SoundDecodeOggEmpty;
    if (frames > MAX_SAMPLES / m_channels) return SoundDecodeTooLong;
    m_samples = (int)frames * m_channels;
    return SoundDecodeOk;
}

int SoundStreamDecoder::Decode(int n)
{
    if (!m_reader || n <= 0) return 0;
    if (!m_buffer) {
        // calloc: a long sample's pages stay untouched until decoded into,
        // and whatever is never decoded reads as silence.
        m_buffer = static_cast<signed short *>(calloc((size_t)std::max(m_samples, 1), sizeof(signed short)));
        if (!m_buffer) {
            LogWrite("Out of memory for sound %s (%d samples)\n", m_fileName, m_samples);
            m_samples = 0;
            Close();
            return 0;
        }
    }

    int result = 0;
    if (m_format == FormatOgg) result = DecodeOgg(n);
    else if (m_format == FormatWav) result = DecodeWav(n);
    m_decoded += result;
    return result;
}

int SoundStreamDecoder::DecodeOgg(int n)
{
    // Whole frames only: libvorbisfile refuses a request shorter than one.
    int remaining = std::min(n + (n % m_channels), m_samples - m_decoded);
    const int wanted = remaining;
    char *write = reinterpret_cast<char *>(m_buffer + m_decoded);
    while (remaining > 0) {
        int link = 0;
        const long got = ov_read(m_oggStream, write, remaining * 2, 0, 2, 1, &link);
        if (got == 0) {
            // The stream ends before its announced length: the rest stays
            // silent.
            Close();
            break;
        }
        const vorbis_info *info = got > 0 ? ov_info(m_oggStream, link) : nullptr;
        if (got < 0 || got > remaining * 2 || !info || info->channels != m_channels) {
            // A hole, a damaged packet or a chained stream of another layout:
            // decoding ends here and nothing written moves backwards.
            LogWrite("Ogg file corrupt %s: decoding stopped after %d of %d samples\n", m_fileName,
                     m_decoded + (wanted - remaining), m_samples);
            m_result = SoundDecodeDamaged;
            Close();
            break;
        }
        remaining -= (int)(got / 2);
        write += got;
    }
    return wanted - remaining;
}

int SoundStreamDecoder::DecodeWav(int n)
{
    const int count = std::min(n, m_samples - m_decoded);
    if (count <= 0) return 0;
    signed short *write = m_buffer + m_decoded;

    if (m_bitsPerSample == 16) {
        const int got = m_reader->ReadBytes((unsigned int)count * 2, reinterpret_cast<unsigned char *>(write));
        const int samples = std::max(got, 0) / 2;
        if (samples < count) {
            // The file is shorter than its "data" size: the half sample read
            // last is dropped and the rest stays silent.
            write[samples] = 0;
            Close();
        }
        return samples;
    }

    // 8-bit WAV is unsigned: 128 is silence.
    int done = 0;
    unsigned char bytes[4096];
    while (done < count) {
        const int ask = std::min(count - done, (int)sizeof(bytes));
        const int got = std::max(m_reader->ReadBytes((unsigned int)ask, bytes), 0);
        for (int i = 0; i < got; ++i) write[done + i] = (signed short)(uint16_t)(((unsigned int)bytes[i] << 8) ^ 0x8000u);
        done += got;
        if (got < ask) {
            Close();
            break;
        }
    }
    return done;
}

void SoundStreamDecoder::DecodeUpTo(int decoded)
{
    decoded = std::min(decoded, m_samples);
    if (decoded > m_decoded && m_reader) Decode(decoded - m_decoded);
    if (m_decoded >= m_samples) Close();
}

int SoundStreamDecoder::OutputSamples(bool stereoOut) const
{
    if (m_channels == 1 && stereoOut) return m_samples * 2;
    if (m_channels == 2 && !stereoOut) return m_samples / 2;
    return m_samples;
}

void SoundStreamDecoder::Read(signed short *destination, int position, int count, bool stereoOut)
{
    if (count <= 0) return;
    // Reads stay inside the stored samples, in whichever layout they are
    // counted: what lies beyond comes back as silence.
    const int available = position < 0 ? 0 : std::max(OutputSamples(stereoOut) - position, 0);
    const int copy = std::min(count, available);
    if (copy < count) memset(destination + copy, 0, (size_t)(count - copy) * sizeof(signed short));
    if (copy <= 0) return;

    const int stored = (m_channels == 1 && stereoOut)    ? (position + copy - 1) / 2 + 1
                       : (m_channels == 2 && !stereoOut) ? 2 * (position + copy)
                                                         : position + copy;
    DecodeUpTo(stored);
    if (!m_buffer || stored > m_samples) {
        // Nothing could be held in memory for it.
        memset(destination, 0, (size_t)copy * sizeof(signed short));
        return;
    }

    if (m_channels == 1 && stereoOut) {
        for (int i = 0; i < copy; ++i) destination[i] = m_buffer[(position + i) / 2];
    } else if (m_channels == 2 && !stereoOut) {
        for (int i = 0; i < copy; ++i) {
            const int pair = 2 * (position + i);
            destination[i] = (signed short)(int)((m_buffer[pair] + m_buffer[pair + 1]) * 0.5);
        }
    } else {
        memcpy(destination, m_buffer + position, (size_t)copy * sizeof(signed short));
    }
}
