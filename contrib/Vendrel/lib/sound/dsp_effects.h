#ifndef _included_dsp_effects_h
#define _included_dsp_effects_h

// Small filters the mixer runs in place over a channel's freshly fetched
// 16-bit samples, before resampling. Process runs on the audio thread and
// allocates nothing: every buffer is made in the constructor.
//
// Conversions truncate toward zero at each step, as the sounds were tuned
// with; every output sample stays inside the 16-bit range.

class DspEffect
{
public:
    explicit DspEffect(int sampleRate);
    virtual ~DspEffect();

    // Each effect reads the first one to three values.
    virtual void SetParameters(const float *params) = 0;
    virtual void Process(signed short *samples, unsigned int count) = 0;

    DspEffect(const DspEffect &) = delete;
    DspEffect &operator=(const DspEffect &) = delete;

protected:
    int m_sampleRate;
};

// Resonant low-pass biquad. Parameters: cutoff control, resonance control,
// output gain. The coefficients assume 44100 Hz whatever the rate.
class DspResLowPass : public DspEffect
{
public:
    explicit DspResLowPass(int sampleRate);
    void SetParameters(const float *params) override;
    void Process(signed short *samples, unsigned int count) override;

    float m_x1, m_x2, m_y1, m_y2;
    float m_b0, m_b1, m_b2, m_a1, m_a2;
    float m_cosW, m_sinW;
    float m_gain;
};

// Parameter: bit depth; 16 or more leaves the samples alone.
class DspBitCrusher : public DspEffect
{
public:
    explicit DspBitCrusher(int sampleRate);
    void SetParameters(const float *params) override;
    void Process(signed short *samples, unsigned int count) override;

    float m_bitDepth;
};

// Amplitude modulation by a triangle or square wave. Parameters: depth in
// percent, rate in Hz, square-wave switch (its 32 bits: any set bit is on).
class DspGargle : public DspEffect
{
public:
    explicit DspGargle(int sampleRate);
    void SetParameters(const float *params) override;
    void Process(signed short *samples, unsigned int count) override;

    float m_depth;
    float m_rate;
    float m_phase;          // 0..2, one period
    int m_squareWave;
};

// Parameters: wet level in percent, delay in ms, feedback in percent. The
// delay line holds 3 seconds; a delay is held to 1 sample .. 3 seconds.
class DspEcho : public DspEffect
{
public:
    explicit DspEcho(int sampleRate);
    ~DspEcho() override;
    void SetParameters(const float *params) override;
    void Process(signed short *samples, unsigned int count) override;

    // The delay line length in samples for a delay in ms.
    int DelaySamples(float delayMs) const;

    float *m_line;
    int m_lineLength;       // 3 seconds of the sample rate
    float m_wet;
    float m_delay;
    float m_feedback;
    int m_position;
};

// Six-tap recursive reverberation on its own output; no parameters.
class DspReverb : public DspEffect
{
public:
    static constexpr int NUM_TAPS = 6;

    explicit DspReverb(int sampleRate);
    ~DspReverb() override;
    void SetParameters(const float *params) override;
    void Process(signed short *samples, unsigned int count) override;

    signed short *m_history;
    int m_historyLength;    // 3 seconds of the sample rate
    int m_position;
    int m_tapDelays[NUM_TAPS];
    float m_tapGains[NUM_TAPS];

private:
    signed short Step(signed short input, const signed short *taps[NUM_TAPS]);
};

// Slew-rate limiter over interleaved pairs. Parameter: amount in percent.
class DspSmoother : public DspEffect
{
public:
    explicit DspSmoother(int sampleRate);
    void SetParameters(const float *params) override;
    void Process(signed short *samples, unsigned int count) override;

    float m_amount;
};

#endif
