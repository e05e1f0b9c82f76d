#include "sound/dsp_effects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const double PI = 3.14159265358979323846;

// Truncates toward zero after holding the value to low..high. The effects'
// parameters come from data files, so a NaN or an infinity can reach here:
// NaN gives 0, and nothing outside the range reaches the integer conversion.
inline int TruncHeld(float value, int low, int high)
{
    if (value >= (float)high) return high;
    if (value > (float)low) return (int)value;
    if (value != value) return 0;
    return low;
}

} // namespace

// The echo line and the reverb history hold 3 seconds of the rate, so the
// rate is kept where that stays a sensible allocation.
DspEffect::DspEffect(int sampleRate)
    : m_sampleRate(std::min(std::max(sampleRate, 1), 384000))
{
}

DspEffect::~DspEffect() = default;

// --- resonant low-pass --------------------------------------------------------

// The constructor's coefficients are a 1000 Hz cutoff with Q 1 at 44100 Hz.
DspResLowPass::DspResLowPass(int sampleRate)
    : DspEffect(sampleRate), m_x1(0.0f), m_x2(0.0f), m_y1(0.0f), m_y2(0.0f),
      m_b0(0.0047304286f), m_b1(0.0094608571f), m_b2(0.0047304286f),
      m_a1(-1.8484969f), m_a2(0.8674186f), m_cosW(0.98986745f), m_sinW(0.14199431f), m_gain(1.0f)
{
}

void DspResLowPass::SetParameters(const float *params)
{
    const double cutoff = exp(params[0] / 3850.0 + 4.7);
    const double q = exp(0.25 * params[1]) - 1.0;
    m_gain = params[2];

    // fmax and fmin pass over a NaN, so a NaN control gives the limit.
    const double w = 2.0 * PI * fmin(0.499, fmax(0.00001, cutoff) / 44100.0);
    const double cosW = cos(w);
    const double sinW = sin(w);
    const double alpha = sinW / (2.0 * fmax(0.00001, q));
    const double k = 1.0 / (1.0 + alpha);
    m_cosW = (float)cosW;
    m_sinW = (float)sinW;
    m_b0 = (float)(k * (1.0 - cosW) / 2.0);
    m_b1 = (float)(k * (1.0 - cosW));
    m_b2 = m_b0;
    m_a1 = (float)(k * (-2.0 * cosW));
    m_a2 = (float)(k * (1.0 - alpha));
}

void DspResLowPass::Process(signed short *samples, unsigned int count)
{
    for (unsigned int i = 0; i < count; ++i) {
        const float x = samples[i];
        const float y = m_b0 * x + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
        samples[i] = (signed short)TruncHeld(y * m_gain, -32765, 32765);
        m_x2 = m_x1;
        m_x1 = x;
        m_y2 = m_y1;
        m_y1 = y;
    }
    // Keeps the history from decaying into denormal numbers, which are slow.
    m_y1 += 1e-26f;
}

// --- bit crusher ----------------------------------------------------------------

DspBitCrusher::DspBitCrusher(int sampleRate)
    : DspEffect(sampleRate), m_bitDepth(16.0f)
{
}

void DspBitCrusher::SetParameters(const float *params)
{
    m_bitDepth = params[0];
}

void DspBitCrusher::Process(signed short *samples, unsigned int count)
{
    // Also a NaN depth leaves the sound alone.
    if (!(m_bitDepth < 16.0f)) return;
    // A depth below 0 would give no levels at all (and a division by zero):
    // one level is the least there is, which silences the sound.
    int levels = 1;
    if (m_bitDepth >= 0.0f) levels = std::max(1, (int)powf(2.0f, m_bitDepth));
    const int step = 65536 / levels;
    const float stepF = (float)step;
    for (unsigned int i = 0; i < count; ++i) {
        const int quantised = step * (int)(samples[i] / stepF);
        samples[i] = (signed short)std::min(std::max(quantised, -32767), 32767);
    }
}

// --- gargle -----------------------------------------------------------------------

DspGargle::DspGargle(int sampleRate)
    : DspEffect(sampleRate), m_depth(50.0f), m_rate(20.0f), m_phase(0.0f), m_squareWave(0)
{
}

void DspGargle::SetParameters(const float *params)
{
    m_depth = params[0];
    m_rate = params[1];
    // The switch travels as the 32 bits of an integer in a float slot: copied
    // as bits, never converted, so any set bit (also -0.0) switches it on.
    memcpy(&m_squareWave, &params[2], sizeof(m_squareWave));
}

void DspGargle::Process(signed short *samples, unsigned int count)
{
    const float step = m_rate * 2.0f / (float)m_sampleRate;
    const float d = m_depth / 100.0f;
    for (unsigned int i = 0; i < count; ++i) {
        const float s = samples[i];
        if (m_squareWave != 0) {
            if (m_phase >= 1.0f) samples[i] = 0;
        } else if (m_phase < 1.0f) {
            samples[i] = (signed short)TruncHeld(s * m_phase * d + (1.0f - d) * s, -32767, 32767);
        } else {
            samples[i] = (signed short)TruncHeld((2.0f - m_phase) * s * d + (1.0f - d) * s, -32767, 32767);
        }
        m_phase += step;
        if (m_phase >= 2.0f) {
            m_phase -= 2.0f;
            // A rate beyond the sample rate steps more than a period at once.
            if (m_phase >= 2.0f) m_phase = fmodf(m_phase, 2.0f);
        } else if (!(m_phase >= 0.0f)) {
            // A negative rate runs backwards; NaN starts again.
            m_phase = m_phase < 0.0f ? fmodf(m_phase, 2.0f) + 2.0f : 0.0f;
            if (m_phase >= 2.0f) m_phase = 0.0f;
        }
    }
}

// --- echo -----------------------------------------------------------------------

DspEcho::DspEcho(int sampleRate)
    : DspEffect(sampleRate), m_line(nullptr), m_lineLength(3 * m_sampleRate),
      m_wet(50.0f), m_delay(200.0f), m_feedback(50.0f), m_position(0)
{
    m_line = new float[m_lineLength]();
}

DspEcho::~DspEcho()
{
    delete[] m_line;
}

// The line holds 3 seconds, and a length of 0 would leave no slot to read:
// a delay is held to 1 sample .. 3 seconds.
int DspEcho::DelaySamples(float delayMs) const
{
    const double samples = (double)m_sampleRate * (delayMs * 0.001);
    if (!(samples >= 1.0)) return 1;
    if (samples >= m_lineLength) return m_lineLength;
    return (int)samples;
}

void DspEcho::SetParameters(const float *params)
{
    const int oldLength = DelaySamples(m_delay);
    const int newLength = DelaySamples(params[1]);
    // Slots that a longer delay brings back into use hold old sound.
    if (newLength > oldLength) {
        std::fill(m_line + oldLength, m_line + newLength, 0.0f);
    }
    m_wet = params[0];
    m_delay = params[1];
    m_feedback = params[2];
}

void DspEcho::Process(signed short *samples, unsigned int count)
{
    const int length = DelaySamples(m_delay);
    const float w = m_wet / 100.0f;
    const float f = m_feedback / 100.0f;
    if (m_position >= length) m_position = 0;
    for (unsigned int i = 0; i < count; ++i) {
        const float s = samples[i];
        const float o = m_line[m_position];
        samples[i] = (signed short)TruncHeld(w * o + (1.0f - w) * s, -32766, 32766);
        // The input, not the output, is fed back.
        m_line[m_position] = o * f + s;
        if (++m_position >= length) m_position = 0;
    }
}

// --- reverb ---------------------------------------------------------------------

DspReverb::DspReverb(int sampleRate)
    : DspEffect(sampleRate), m_history(nullptr), m_historyLength(3 * m_sampleRate), m_position(0)
{
    static const double TAP_SECONDS[NUM_TAPS] = {0.0011, 0.003, 0.011, 0.019, 0.029, 0.046};
    static const float TAP_GAINS[NUM_TAPS] = {0.36f, 0.25f, 0.34f, 0.23f, 0.32f, 0.21f};
    m_history = new signed short[m_historyLength]();
    for (int i = 0; i < NUM_TAPS; ++i) {
        m_tapDelays[i] = (int)(m_sampleRate * TAP_SECONDS[i]);
        m_tapGains[i] = TAP_GAINS[i];
    }
}

DspReverb::~DspReverb()
{
    delete[] m_history;
}

void DspReverb::SetParameters(const float *)
{
}

// One output sample, as the reverb was tuned: the taps in table order, an
// integer again after every tap.
inline signed short DspReverb::Step(signed short input, const signed short *taps[NUM_TAPS])
{
    int acc = 0;
    for (int t = 0; t < NUM_TAPS; ++t) acc = (int)(acc + *taps[t] * m_tapGains[t]);
    // The taps are bounded, so the sum is never NaN.
    return (signed short)std::min(std::max((int)(acc * 0.67f + input * 0.23f), -32766), 32766);
}

void DspReverb::Process(signed short *samples, unsigned int count)
{
    unsigned int i = 0;
    while (i < count) {
#if defined(__SSE2__)
        // Four samples at once wherever neither the write position nor any
        // tap wraps within them. The lanes are independent because every
        // tap reaches back at least four samples, and each lane runs the
        // same IEEE single-precision steps as the scalar code, so the result
        // is bit for bit the same.
        if (m_tapDelays[0] >= 4 && m_position >= m_tapDelays[NUM_TAPS - 1] &&
            m_position + 4 <= m_historyLength && count - i >= 4) {
            __m128i acc = _mm_setzero_si128();
            for (int t = 0; t < NUM_TAPS; ++t) {
                const __m128i history = _mm_loadl_epi64(
                    reinterpret_cast<const __m128i *>(m_history + m_position - m_tapDelays[t]));
                const __m128 tap = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(history, history), 16));
                acc = _mm_cvttps_epi32(_mm_add_ps(_mm_cvtepi32_ps(acc), _mm_mul_ps(tap, _mm_set1_ps(m_tapGains[t]))));
            }
            const __m128i in = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(samples + i));
            const __m128 input = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(in, in), 16));
            __m128 out = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(acc), _mm_set1_ps(0.67f)),
                                    _mm_mul_ps(input, _mm_set1_ps(0.23f)));
            out = _mm_min_ps(_mm_max_ps(out, _mm_set1_ps(-32766.0f)), _mm_set1_ps(32766.0f));
            const __m128i packed = _mm_packs_epi32(_mm_cvttps_epi32(out), _mm_setzero_si128());
            _mm_storel_epi64(reinterpret_cast<__m128i *>(m_history + m_position), packed);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(samples + i), packed);
            i += 4;
            m_position += 4;
            if (m_position >= m_historyLength) m_position = 0;
            continue;
        }
#endif
        const signed short *taps[NUM_TAPS];
        for (int t = 0; t < NUM_TAPS; ++t) {
            int index = m_position - m_tapDelays[t];
            if (index < 0) index += m_historyLength;
            taps[t] = m_history + index;
        }
        const signed short out = Step(samples[i], taps);
        m_history[m_position] = out;
        samples[i] = out;
        ++i;
        if (++m_position >= m_historyLength) m_position = 0;
    }
}

// --- smoother -------------------------------------------------------------------

DspSmoother::DspSmoother(int sampleRate)
    : DspEffect(sampleRate), m_amount(0.0f)
{
}

void DspSmoother::SetParameters(const float *params)
{
    m_amount = params[0];
}

void DspSmoother::Process(signed short *samples, unsigned int count)
{
    if (count <= 2) return;
    const float maxStep = (100.0f - m_amount) * 32.0f;
    int left = samples[0];
    int right = samples[1];
    for (unsigned int i = 2; i + 1 < count; i += 2) {
        float dl = (float)(samples[i] - left);
        float dr = (float)(samples[i + 1] - right);
        if (dl > maxStep) dl = maxStep;
        if (dl < -maxStep) dl = -maxStep;
        if (dr > maxStep) dr = maxStep;
        if (dr < -maxStep) dr = -maxStep;
        left = TruncHeld(left + dl, -32767, 32767);
        right = TruncHeld(right + dr, -32767, 32767);
        samples[i] = (signed short)left;
        samples[i + 1] = (signed short)right;
    }
}
