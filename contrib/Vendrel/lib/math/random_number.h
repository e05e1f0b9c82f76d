#ifndef _included_random_number_h
#define _included_random_number_h

// Two process-wide random streams with opposite duties.
//
// SyncRandom is the only randomness that may change the simulation: every
// peer seeds it with the same value and draws from it in the same order, so
// every derived draw below has a fixed order of Fixed operations that must
// not change. Main thread only.
//
// FreeRandom is for presentation (sound, visual jitter, announcement timing);
// its values differ between peers and must never reach the simulation. It
// may be drawn from any thread.

#include <cstdint>

#include "math/fixed.h"

// --- synchronised stream (MT19937) -------------------------------------------

constexpr int SYNC_RANDOM_STATE_WORDS = 624;

// The all-ones seed selects the default seed 5489; any other seed is used
// by its low 32 bits. A stream drawn before any seeding is seeded with 0.
void SyncRandomSeed(uint64_t seed);
uint32_t SyncRandom();

Fixed SyncRandomFloat(Fixed range);                 // [0, range]
Fixed SyncRandomSignedFloat(Fixed range);           // [-range/2, range/2]
Fixed SyncRandomNormal(Fixed mean, Fixed range);    // bell-shaped, clamped to mean +- range; twelve draws
Fixed SyncRandomApplyVariance(Fixed &value, Fixed range);
Fixed SyncRandomRange(Fixed low, Fixed high);       // [low, high]

// The whole stream as 625 values: the state words 0..623, then the position
// index at 624 (625 meaning never seeded). Indices outside 0..624 read 0 and
// write nothing; stored words keep 32 bits and a position outside 0..625
// becomes 624 (regenerate on the next draw), so a restored state can never
// make a draw read outside the state.
uint64_t SyncRandomGetState(int i);
void SyncRandomSetState(int i, uint64_t value);

// --- unsynchronised stream -----------------------------------------------------

void FreeRandomSeed(uint32_t seed);
int FreeRandom();                                   // 0 .. 32767
float FreeRandomFloat(float range);                 // [0, range]
float FreeRandomSignedFloat(float range);           // [-range/2, range/2]

// The current calendar time in seconds, the usual reseed of FreeRandom.
int64_t CalendarTimeSeconds();

// --- generator classes ----------------------------------------------------------

class Random
{
public:
    uint32_t m_limit;   // Get() lies in 0 .. m_limit - 1

    Random() : m_limit(0) {}
    virtual ~Random() {}
    virtual void SetSeed(uint64_t seed) = 0;
    virtual uint64_t Get() = 0;

    float GetFloat(float x);
    float GetSignedFloat(float x);
    float GetNormal(float mean, float range);
    float ApplyVariance(float value, float range);
};

// The FreeRandom step on a seed of its own.
class FastRandom : public Random
{
public:
    uint64_t m_seed;

    FastRandom() : m_seed(1) { m_limit = 0x8000; }
    void SetSeed(uint64_t seed) override { m_seed = seed; }
    uint64_t Get() override;
};

#endif
