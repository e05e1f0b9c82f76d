#ifndef _included_sample_cache_h
#define _included_sample_cache_h

// Every sample is decoded once and kept under its sound name; a playing
// sound reads it through a cursor of its own.
//
// The cache itself runs on the main thread and takes no lock; cursors read
// (and so decode) on the audio thread inside the mix. The sound system makes
// sure no decoder goes while a mix reads it.

#include "zorbin/hash_table.h"

class SoundStreamDecoder;

// A read position on a cached sample; the sample is not owned.
class SampleCursor
{
public:
    int m_position;                 // in output samples; -1 in the empty cursor
    SoundStreamDecoder *m_sample;   // null in the empty cursor

    SampleCursor();
    explicit SampleCursor(SoundStreamDecoder *sample);

    // Copies up to n samples (interleaved stereo, or mono) and moves on;
    // returns how many came, 0 at the end.
    int Read(signed short *destination, int n, bool stereoOut);
    void Restart();
    // Samples left to read, counted in the layout of the last Read (before
    // any, the sample's own); -1 without a sample.
    int Remaining() const;

private:
    bool m_stereoOut;
};

class SampleCache
{
public:
    SampleCache();
    ~SampleCache();

    // A new cursor at the start of "data/sounds/<name>.ogg", loaded on first
    // use; names compare without regard to case. A missing file ends the
    // program. A file that does not decode is logged once and stays cached
    // as an empty (silent) sample.
    SampleCursor *Acquire(const char *name);

    void Delete(const char *name);
    void Clear();

    // Bytes held by the decoded buffers.
    int MemoryUsage() const;

    SampleCache(const SampleCache &) = delete;
    SampleCache &operator=(const SampleCache &) = delete;

private:
    HashTable<SoundStreamDecoder *> m_samples;
};

extern SampleCache *g_sampleCache;

#endif
