#include "sound/dsp_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

typedef std::vector<signed short> Samples;

// Runs the effect over the samples in pieces, as the mixer hands them over
// buffer by buffer; the effect's state must carry across.
void ProcessInPieces(DspEffect *effect, Samples *samples, unsigned int piece)
{
    for (size_t start = 0; start < samples->size(); start += piece) {
        const unsigned int count = (unsigned int)std::min<size_t>(piece, samples->size() - start);
        effect->Process(samples->data() + start, count);
    }
}

Samples Impulse(size_t length, signed short value)
{
    Samples samples(length, 0);
    samples[0] = value;
    return samples;
}

float IntBits(int value)
{
    float f;
    memcpy(&f, &value, sizeof(f));
    return f;
}

} // namespace

TEST(DspBitCrusherTest, QuantisesToStepsOfItsDepth)
{
    struct Case
    {
        float depth;
        signed short input;
        signed short expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {8.0f, 1000, 768},       // step 256
        {8.0f, -1000, -768},     // toward zero
        {0.5f, 1000, 0},         // one level
        {0.5f, -32768, 0},
        {16.0f, 1000, 1000},     // full depth leaves the sound alone
        {16.0f, -32768, -32768},
        {1.0f, -32768, -32767},  // held to the 16-bit range
        {-3.0f, 12345, 0},       // no levels at all would divide by zero: one level
        {nan, 1000, 1000},
    };
    for (const Case &c : cases) {
        DspBitCrusher crusher(22050);
        const float params[3] = {c.depth, 0.0f, 0.0f};
        crusher.SetParameters(params);
        signed short sample = c.input;
        crusher.Process(&sample, 1);
        EXPECT_EQ(sample, c.expected) << "depth " << c.depth << " input " << c.input;
    }
}

TEST(DspEchoTest, RepeatsAnImpulseAtTheDelayWithFeedback)
{
    DspEcho echo(22050);
    const float params[3] = {50.0f, 200.0f, 50.0f};
    echo.SetParameters(params);
    Samples samples = Impulse(8821, 10000);
    ProcessInPieces(&echo, &samples, 1000);

    EXPECT_EQ(samples[0], 5000);
    EXPECT_EQ(samples[4410], 5000);
    EXPECT_EQ(samples[8820], 2500);
    int others = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (i != 0 && i != 4410 && i != 8820 && samples[i] != 0) ++others;
    }
    EXPECT_EQ(others, 0);
}

// The line holds three seconds: a delay of 0 or beyond three seconds is held
// to 1 sample or to three seconds, and nothing is read or written outside the
// line (the sanitizer build watches).
TEST(DspEchoTest, DelaysOutsideTheLineAreHeldToIt)
{
    struct Case
    {
        float delayMs;
        size_t echoAt;
    };
    const Case cases[] = {
        {0.0f, 1},
        {-250.0f, 1},
        {std::numeric_limits<float>::quiet_NaN(), 1},
        {5000.0f, 3 * 8000},
        {3000.0f, 3 * 8000},
    };
    for (const Case &c : cases) {
        DspEcho echo(8000);
        const float params[3] = {50.0f, c.delayMs, 0.0f};
        echo.SetParameters(params);
        Samples samples = Impulse(4 * 8000, 10000);
        ProcessInPieces(&echo, &samples, 4096);
        EXPECT_EQ(samples[0], 5000) << c.delayMs;
        EXPECT_EQ(samples[c.echoAt], 5000) << c.delayMs;
    }
}

TEST(DspEchoTest, ALongerDelayStartsFromSilence)
{
    // Fill 50 slots of the line, shorten the delay to 10 slots, then lengthen
    // it again: slots 10 to 49 come back into use and must not play what the
    // first delay left there.
    DspEcho echo(1000);
    const float longDelay[3] = {100.0f, 50.0f, 0.0f};   // all wet, no feedback
    const float shortDelay[3] = {100.0f, 10.0f, 0.0f};
    echo.SetParameters(longDelay);
    Samples loud(50, 20000);
    ProcessInPieces(&echo, &loud, 50);
    echo.SetParameters(shortDelay);
    Samples quiet(20, 0);
    ProcessInPieces(&echo, &quiet, 20);

    echo.SetParameters(longDelay);
    Samples again(50, 0);
    ProcessInPieces(&echo, &again, 50);
    for (size_t i = 10; i < again.size(); ++i) EXPECT_EQ(again[i], 0) << i;
}

TEST(DspReverbTest, TapsSitAtTheirDelaysAndTheDirectSoundIsScaled)
{
    DspReverb reverb(22050);
    const int expectedTaps[DspReverb::NUM_TAPS] = {24, 66, 242, 418, 639, 1014};
    for (int i = 0; i < DspReverb::NUM_TAPS; ++i) EXPECT_EQ(reverb.m_tapDelays[i], expectedTaps[i]);

    Samples samples = Impulse(2000, 10000);
    ProcessInPieces(&reverb, &samples, 300);
    EXPECT_EQ(samples[0], 2300);
    // The first tap hears the stored 2300 at 0.36, then the output scale 0.67.
    EXPECT_EQ(samples[24], 554);
    EXPECT_EQ(samples[23], 0);
    EXPECT_NE(samples[66], 0);
}

// The reverb works four samples at a time where it can and one at a time
// at the ends of its ring: both must give the same samples, also across the
// ring's wrap.
TEST(DspReverbTest, GivesTheSameSamplesWhateverThePieceSize)
{
    Samples input(3 * 8000 + 5000);
    unsigned int seed = 99;
    for (signed short &s : input) {
        seed = seed * 1664525u + 1013904223u;
        s = (signed short)(seed >> 16);
    }
    Samples one = input;
    Samples many = input;
    DspReverb single(8000);
    DspReverb pieces(8000);
    ProcessInPieces(&single, &one, 1);
    ProcessInPieces(&pieces, &many, 1023);
    EXPECT_EQ(one, many);
    for (signed short s : many) ASSERT_LE(std::abs((int)s), 32766);
}

TEST(DspResLowPassTest, PassesAConstantAndClipsItsOutput)
{
    DspResLowPass lowPass(44100);
    Samples samples(44100, 1000);
    ProcessInPieces(&lowPass, &samples, 512);
    for (size_t i = 40000; i < samples.size(); ++i) {
        ASSERT_LE(std::abs(samples[i] - 1000), 1) << i;
    }

    // The resonance overshoots a full-scale step: the output is held at
    // 32765.
    DspResLowPass resonant(44100);
    const float params[3] = {5000.0f, 20.0f, 1.0f};
    resonant.SetParameters(params);
    Samples step(2000, 32767);
    ProcessInPieces(&resonant, &step, 512);
    int clipped = 0;
    for (signed short s : step) {
        ASSERT_LE(std::abs((int)s), 32765);
        if (s == 32765) ++clipped;
    }
    EXPECT_GT(clipped, 0);
}

// The switch arrives as the bits of an integer in a float slot; converting
// the float instead of copying its bits would read 1 as 0.
TEST(DspGargleTest, SquareWaveSilencesTheSecondHalfOfEachPeriod)
{
    struct Case
    {
        float switchValue;
        bool square;
    };
    const Case cases[] = {
        {IntBits(0), false},
        {IntBits(1), true},
        {-0.0f, true},
        {1.0f, true},
    };
    for (const Case &c : cases) {
        DspGargle gargle(22050);
        const float params[3] = {100.0f, 20.0f, c.switchValue};
        gargle.SetParameters(params);
        Samples samples(2205, 1000);
        ProcessInPieces(&gargle, &samples, 100);
        if (c.square) {
            // One period is 1102.5 samples.
            EXPECT_EQ(samples[0], 1000);
            EXPECT_EQ(samples[551], 1000);
            EXPECT_EQ(samples[552], 0);
            EXPECT_EQ(samples[1102], 0);
            EXPECT_EQ(samples[1103], 1000);
        } else {
            // A full-depth triangle: silent at the start, full at the middle.
            EXPECT_EQ(samples[0], 0);
            EXPECT_GT(samples[551], 990);
            EXPECT_LT(samples[1102], 10);
        }
    }
}

TEST(DspSmootherTest, LimitsTheStepOfEachSideOfAPair)
{
    DspSmoother smoother(22050);
    const float params[3] = {90.0f, 0.0f, 0.0f};   // at most 320 a step
    smoother.SetParameters(params);
    Samples samples = {0, 0, 1000, -1000, 1000, -1000, 7};
    smoother.Process(samples.data(), (unsigned int)samples.size());
    const Samples expected = {0, 0, 320, -320, 640, -640, 7};
    EXPECT_EQ(samples, expected);
}
