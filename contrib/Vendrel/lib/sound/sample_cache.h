#ifndef _included_sample_cache_h
#define _included_sample_cache_h

// Every sample is decoded once and kept under its sound name; a playing
// sound reads it through a cursor of its own.
//
// The cache itself runs on the main thread and takes no lock; cursors read
// (and so decode) on the audio thread inside the mix. A decoder outlives
// every cursor on it: the cache letting a sample go (Delete, Clear) frees it
// only once no cursor reads it any more, so a playing sound, or one waiting
// to be deleted, never reads freed memory. Cursors are made and deleted on
// the main thread only.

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
    // Frees the sample when the cache let it go and this was its last cursor.
    ~SampleCursor();

    SampleCursor(const SampleCursor &) = delete;
    SampleCursor &operator=(const SampleCursor &) = delete;

    // Copies up to n samples (interleaved stereo, or mono) and moves on;
    // returns how many came, 0 at the end.
    int Read(signed short *destination, int n, bool stereoOut);
    void Restart();
    // Samples left to read, counted in the layout of the last Read (before
    // any, the sample's own); -1 without a sample.
    int Remaining() const;
    // The time left to play at the sample's own rate, in the layout of the
    // last Read; -1 without a sample (or one without a rate).
    double RemainingSeconds() const;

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

    // The cached sample of that name, or null.
    SoundStreamDecoder *Find(const char *name) const;

    // Let the sample, or every sample, go (see above).
    void Delete(const char *name);
    void Clear();

    // Bytes held by the decoded buffers.
    int MemoryUsage() const;

    SampleCache(const SampleCache &) = delete;
    SampleCache &operator=(const SampleCache &) = delete;

private:
    static void Release(SoundStreamDecoder *sample);

    HashTable<SoundStreamDecoder *> m_samples;
};

extern SampleCache *g_sampleCache;

#endif
