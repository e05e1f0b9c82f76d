/*
 * Keeps each decoded sound sample in a name-keyed table and hands out cursors that read from it.
 * Acquire opens and decodes the file on first request, then wraps the shared decoder in a new
 * cursor. Each cursor adds one to the decoder's cursor count and takes it off again in its
 * destructor. Release, reached through Delete, Clear and the destructor, frees a decoder at once
 * when no cursor holds it. Otherwise it only marks the decoder released, and the last cursor to go
 * frees it.
 */
#include "sound/sample_cache.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "filesys/file_system.h"
#include "misc/debug_utils.h"
#include "sound/sound_stream_decoder.h"

SampleCache *g_sampleCache = nullptr;

// --- cursor -------------------------------------------------------------------------

SampleCursor::SampleCursor()
    : m_position(-1), m_sample(nullptr), m_stereoOut(false)
{
}

SampleCursor::SampleCursor(SoundStreamDecoder *sample)
    : m_position(0), m_sample(sample), m_stereoOut(sample && sample->m_channels == 2)
{
    if (m_sample) ++m_sample->m_cursors;
}

SampleCursor::~SampleCursor()
{
    if (!m_sample) return;
    --m_sample->m_cursors;
    // This is the other half of Release: a decoder the cache already let go is freed by whichever
    // of its cursors is destroyed last.
    if (m_sample->m_released && m_sample->m_cursors <= 0) delete m_sample;
}

// Positions count output samples, so a stereo sample read as mono ends at
// half its stored count and a mono one read as stereo at twice.
int SampleCursor::Read(signed short *destination, int n, bool stereoOut)
{
    if (!m_sample || n <= 0 || m_position < 0) return 0;
    m_stereoOut = stereoOut;
    // The max with 0 keeps count from going negative when the position lies past the end. For
    // example, with 500 output samples, position 480 and n = 64, count is 20.
    const int count = std::min(std::max(m_sample->OutputSamples(stereoOut) - m_position, 0), n);
    if (count == 0) return 0;
    m_sample->Read(destination, m_position, count, stereoOut);
    m_position += count;
    return count;
}

void SampleCursor::Restart()
{
    m_position = 0;
}

int SampleCursor::Remaining() const
{
    if (!m_sample) return -1;
    return m_sample->OutputSamples(m_stereoOut) - m_position;
}

double SampleCursor::RemainingSeconds() const
{
    if (!m_sample || m_sample->m_frequency <= 0) return -1.0;
    // In stereo layout Remaining counts interleaved values, so it is halved to frames before
    // dividing by the rate: 88200 left at 44100 Hz stereo gives 1.0 second.
    return (double)Remaining() / m_sample->m_frequency / (m_stereoOut ? 2 : 1);
}

// --- cache --------------------------------------------------------------------------

SampleCache::SampleCache() = default;

SampleCache::~SampleCache()
{
    Clear();
}

void SampleCache::Release(SoundStreamDecoder *sample)
{
    // Flagging instead of deleting leaves the decoder to the destructor of its last cursor.
    if (sample->m_cursors <= 0) delete sample;
    else sample->m_released = true;
}

SampleCursor *SampleCache::Acquire(const char *name)
{
    SoundStreamDecoder *sample = m_samples.GetData(name);
    if (!sample) {
        char path[512];
        const int length = snprintf(path, sizeof(path), "data/sounds/%s.ogg", name);
        BinaryReader *reader = nullptr;
        // A name too long for the path buffer, or no file system, leaves reader null and takes the
        // failure path below.
        if (length > 0 && length < (int)sizeof(path) && g_fileSystem) reader = g_fileSystem->OpenBinaryReader(path);
        if (!reader || !reader->IsOpen()) {
            delete reader;
            FatalError("Failed to open sound stream decoder : %s", name);
        }
        sample = new SoundStreamDecoder(reader);
        // Kept even when empty: the file is read and reported once, not on
        // every play.
        if (sample->Result() != SoundDecodeOk) {
            LogWrite("Sound %s rejected : %s\n", name, SoundDecodeResultText(sample->Result()));
        }
        m_samples.PutData(name, sample);
    }
    return new SampleCursor(sample);
}

SoundStreamDecoder *SampleCache::Find(const char *name) const
{
    return m_samples.GetData(name);
}

void SampleCache::Delete(const char *name)
{
    const int index = m_samples.GetIndex(name);
    if (index == -1) return;
    SoundStreamDecoder *sample = m_samples[index];
    // The name is removed before Release, so a later Find or Acquire can no longer reach a decoder
    // that may be freed.
    m_samples.RemoveData(name);
    Release(sample);
}

void SampleCache::Clear()
{
    for (unsigned int i = 0; i < m_samples.Size(); ++i) {
        if (m_samples.ValidIndex((int)i)) Release(m_samples[i]);
    }
    // Release has already freed or flagged each decoder, so this only drops the table's pointers.
    m_samples.Empty();
}

int SampleCache::MemoryUsage() const
{
    long long bytes = 0;
    for (unsigned int i = 0; i < m_samples.Size(); ++i) {
        // Two bytes per 16-bit sample; the sum is kept in 64 bits and clamped to INT_MAX on
        // return.
        if (m_samples.ValidIndex((int)i)) bytes += (long long)m_samples[i]->m_samples * 2;
    }
    return (int)std::min(bytes, (long long)INT_MAX);
}
