/*
 * Two random streams built from the functions declared in the header. The synchronised one keeps a
 * 624-word MT19937 state and a read position as file statics: SyncRandomSeed fills the words and
 * moves the position to the end, SyncRandom regenerates the whole block when the position runs out
 * and then tempers one word per call, and the Fixed helpers turn 31-bit draws into ranges. The
 * free stream is one atomic seed advanced by a multiply-add step and shared by FreeRandom and its
 * float helpers. FastRandom runs the same step on a seed of its own, and Random derives float
 * draws from any Get.
 */
#include "math/random_number.h"

#include <atomic>
#include <ctime>

// --- synchronised stream ----------------------------------------------------------

namespace {

const int MIDDLE_OFFSET = 397;
const uint64_t TWIST_CONSTANT = 0x9908B0DFull;
const uint64_t UPPER_MASK = 0x80000000ull;
const uint64_t LOWER_MASK = 0x7FFFFFFFull;
const uint64_t WORD_MASK = 0xFFFFFFFFull;
// One past the last valid position, so SyncRandom can tell "never seeded" (625) from "block used
// up" (624).
const int NEVER_SEEDED = SYNC_RANDOM_STATE_WORDS + 1;

// The nearest double to 1 / 2147483647 (pattern 0x3E00000000200000).
const double RECIPROCAL_31 = 0x1.00000002p-31;

uint64_t s_state[SYNC_RANDOM_STATE_WORDS];
int s_position = NEVER_SEEDED;

void Regenerate()
{
    // Words are replaced in place in ascending order, so once i + MIDDLE_OFFSET wraps past the end
    // (i >= 227) the step reads words already regenerated in this pass; this order is part of the
    // sequence.
    for (int i = 0; i < SYNC_RANDOM_STATE_WORDS; ++i) {
        uint64_t y = (s_state[i] & UPPER_MASK) | (s_state[(i + 1) % SYNC_RANDOM_STATE_WORDS] & LOWER_MASK);
        s_state[i] = s_state[(i + MIDDLE_OFFSET) % SYNC_RANDOM_STATE_WORDS] ^ (y >> 1) ^ ((y & 1) ? TWIST_CONSTANT : 0);
    }
}

// 31 bits of the next draw as a Fixed (exact).
Fixed Draw31()
{
    return Fixed(static_cast<int>(SyncRandom() & 0x7FFFFFFFu));
}

} // namespace

void SyncRandomSeed(uint64_t seed)
{
    // Only the low 32 bits reach the state, so seeds 7 and 0x100000007 give the same stream.
    uint64_t s = seed == ~0ull ? 5489 : (seed & WORD_MASK);
    s_state[0] = s;
    for (int i = 1; i < SYNC_RANDOM_STATE_WORDS; ++i) {
        uint64_t previous = s_state[i - 1];
        s_state[i] = (1812433253ull * (previous ^ (previous >> 30)) + static_cast<uint64_t>(i)) & WORD_MASK;
    }
    // With the position at the end, the first draw regenerates the block before it reads word 0.
    s_position = SYNC_RANDOM_STATE_WORDS;
}

uint32_t SyncRandom()
{
    if (s_position >= SYNC_RANDOM_STATE_WORDS) {
        // Not the reference default 5489: every peer relies on 0.
        if (s_position == NEVER_SEEDED) SyncRandomSeed(0);
        Regenerate();
        s_position = 0;
    }
    uint64_t y = s_state[s_position++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680ull;
    y ^= (y << 15) & 0xEFC60000ull;
    y ^= y >> 18;
    return static_cast<uint32_t>(y);
}

// In the derived draws each Fixed operation rounds, so the grouping written
// here is the definition of the value; and each draw is taken in its own
// statement so the order of draws never depends on evaluation order.

Fixed SyncRandomFloat(Fixed range)
{
    // The divisor is the largest Draw31 value, so a draw of 2147483647 gives range and 0 gives 0,
    // up to Fixed rounding.
    Fixed scale = range / Fixed(2147483647.0);
    return scale * Draw31();
}

Fixed SyncRandomSignedFloat(Fixed range)
{
    // unit runs from 0 to about 1, so subtracting 0.5 centres it; a unit of 0.5 gives 0.
    Fixed unit = Draw31() * Fixed(RECIPROCAL_31);
    return (unit - Fixed(0.5)) * range;
}

Fixed SyncRandomNormal(Fixed mean, Fixed range)
{
    // Twelve units sum to between 0 and 12, with a mean of 6.
    Fixed sum = Fixed(0) + Draw31() * Fixed(RECIPROCAL_31);
    for (int i = 1; i < 12; ++i) {
        Fixed unit = Draw31() * Fixed(RECIPROCAL_31);
        sum = unit + sum;
    }
    // Subtracting 6 and scaling by range/3 maps a sum of 9 to mean + range and a sum of 3 to mean
    // - range; a sum of 7.5 gives mean + range/2. Sums outside 3..9 are clamped.
    Fixed f = (range / Fixed(3)) * (sum - Fixed(6)) + mean;
    Fixed low = mean - range;
    Fixed high = range + mean;
    Fixed r = Fixed::Max(low, f);
    return Fixed::Min(high, r);
}

Fixed SyncRandomApplyVariance(Fixed &value, Fixed range)
{
    // With range 0.1 the factor lies in 0.9 .. 1.1; the caller's value is scaled in place and also
    // returned.
    Fixed factor = SyncRandomNormal(Fixed(0), range) + Fixed(1);
    value = factor * value;
    return value;
}

Fixed SyncRandomRange(Fixed low, Fixed high)
{
    // Uses the same divisor as SyncRandomFloat: a draw of 0 gives low and 2147483647 gives high,
    // up to rounding.
    Fixed scale = (high - low) / Fixed(2147483647.0);
    return scale * Draw31() + low;
}

uint64_t SyncRandomGetState(int i)
{
    if (i >= 0 && i < SYNC_RANDOM_STATE_WORDS) return s_state[i];
    if (i == SYNC_RANDOM_STATE_WORDS) return static_cast<uint64_t>(s_position);
    return 0;
}

void SyncRandomSetState(int i, uint64_t value)
{
    if (i >= 0 && i < SYNC_RANDOM_STATE_WORDS) {
        s_state[i] = value & WORD_MASK;
    } else if (i == SYNC_RANDOM_STATE_WORDS) {
        // A restored 625 makes the next draw reseed with 0, which replaces the restored words.
        s_position = value <= static_cast<uint64_t>(NEVER_SEEDED) ? static_cast<int>(value)
                                                                  : SYNC_RANDOM_STATE_WORDS;
    }
}

// --- unsynchronised stream ---------------------------------------------------------

namespace {

// Network threads draw too: the seed update is one atomic read-modify-write,
// so concurrent draws never tear it (who gets which value is unspecified).
std::atomic<uint64_t> s_freeSeed(1);

uint64_t NextFreeSeed(uint64_t seed)
{
    return seed * 214013ull + 2531011ull;
}

int FreeOutput(uint64_t seed)
{
    // Takes bits 16..30 of the low 32 bits, giving 0..32767. Bits above 32 that the 64-bit product
    // accumulates never reach the output, so the values match 32-bit arithmetic.
    return static_cast<int>((static_cast<uint32_t>(seed) >> 16) & 0x7FFF);
}

} // namespace

void FreeRandomSeed(uint32_t seed)
{
    s_freeSeed.store(seed, std::memory_order_relaxed);
}

int FreeRandom()
{
    uint64_t seed = s_freeSeed.load(std::memory_order_relaxed);
    uint64_t next = NextFreeSeed(seed);
    // On failure, compare_exchange_weak reloads seed with the current value and next is recomputed
    // from it; each caller returns the output of the seed it installed.
    while (!s_freeSeed.compare_exchange_weak(seed, next, std::memory_order_relaxed)) {
        next = NextFreeSeed(seed);
    }
    return FreeOutput(next);
}

float FreeRandomFloat(float range)
{
    return range * (static_cast<float>(FreeRandom()) / 32767.0f);
}

float FreeRandomSignedFloat(float range)
{
    // A draw of 0 gives +range/2 and 32767 gives -range/2, so larger draws come out more negative.
    return range * (0.5f - static_cast<float>(FreeRandom()) / 32767.0f);
}

int64_t CalendarTimeSeconds()
{
    return static_cast<int64_t>(std::time(nullptr));
}

// --- generator classes -------------------------------------------------------------

float Random::GetFloat(float x)
{
    // With FastRandom's limit of 0x8000 the ratio tops out at 32767/32768, so the result never
    // reaches x.
    return (static_cast<float>(Get()) / static_cast<float>(m_limit)) * x;
}

float Random::GetSignedFloat(float x)
{
    // Doubling x makes the result span from -x to just under x, twice the span
    // FreeRandomSignedFloat gives for the same argument.
    return (x + x) * (static_cast<float>(Get()) / static_cast<float>(m_limit) - 0.5f);
}

float Random::GetNormal(float mean, float range)
{
    float sum = 0.0f;
    // This is the float form of SyncRandomNormal: twelve ratios are summed, shifted by 6 and
    // scaled so that three units map to range, then clamped below to mean +- range.
    for (int i = 0; i < 12; ++i) sum += static_cast<float>(Get()) / static_cast<float>(m_limit);
    float u = range / 3.0f * (sum - 6.0f) + mean;
    if (u > mean + range) return mean + range;
    if (mean - range > u) return mean - range;
    return u;
}

float Random::ApplyVariance(float value, float range)
{
    // Unlike SyncRandomApplyVariance, this leaves value unchanged and returns only the scaled
    // copy.
    return (GetNormal(0.0f, range) + 1.0f) * value;
}

uint64_t FastRandom::Get()
{
    // Uses the same step and output as FreeRandom, but on this object's seed and with no atomic
    // update.
    m_seed = NextFreeSeed(m_seed);
    return static_cast<uint64_t>(FreeOutput(m_seed));
}
