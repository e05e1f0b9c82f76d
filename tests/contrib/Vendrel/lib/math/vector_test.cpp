/*
 * Checks Vector3 over Fixed bit for bit; every component operation rounds, so the order of
 * operations shows in the result. Also checks the float types Vector3f and Vector2 against their
 * equality thresholds, zero-length fallbacks and conversions. ExpectSameBits compares all three
 * Fixed components by bit pattern rather than through Fixed's tolerant ==.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "math/vector2.h"
#include "math/vector3.h"

namespace {

typedef Vector3<Fixed> FixedVector;

void ExpectSameBits(const FixedVector &actual, const FixedVector &expected)
{
    EXPECT_EQ(actual.x.Bits(), expected.x.Bits());
    EXPECT_EQ(actual.y.Bits(), expected.y.Bits());
    EXPECT_EQ(actual.z.Bits(), expected.z.Bits());
}

} // namespace

// Each sum rounds, so grouping changes the bits; the first pair is summed
// first by every peer.
TEST(Vector3Fixed, DotProductAddsInTheSharedOrder)
{
    // The kept step at 1 is 2^-48, so 1+0.75*2^-48 rounds back to 1. The two small parts summed
    // first make 1.5*2^-48, which survives as one step.
    const double quarterStep = std::ldexp(0.75, -48);   // below the kept precision at 1
    FixedVector a(Fixed(1), Fixed(quarterStep), Fixed(quarterStep));
    FixedVector ones(1, 1, 1);
    ASSERT_NE((Fixed(1) + (Fixed(quarterStep) + Fixed(quarterStep))).Bits(), Fixed(1).Bits());

    // With (1+q)+q, each sum rounds back to 1, so a result of exactly 1 shows that the first pair
    // was added first.
    EXPECT_EQ((a * ones).Bits(), Fixed(1).Bits());
    EXPECT_EQ(a.MagSquared().Bits(), Fixed(1).Bits());
}

TEST(Vector3Fixed, ArithmeticCrossAndLength)
{
    FixedVector a(1, 2, 3), b(4, -5, 6);
    ExpectSameBits(a + b, FixedVector(5, -3, 9));
    ExpectSameBits(a - b, FixedVector(-3, 7, -3));
    ExpectSameBits(-a, FixedVector(-1, -2, -3));
    ExpectSameBits(a * Fixed(0.1), FixedVector(Fixed(1) * Fixed(0.1), Fixed(2) * Fixed(0.1), Fixed(3) * Fixed(0.1)));
    // 3/3 is exactly 1, unlike the other two components.
    ExpectSameBits(a / 3, FixedVector(Fixed(1) / 3, Fixed(2) / 3, Fixed(1)));
    // (2*6-3*(-5), 3*4-1*6, 1*(-5)-2*4) gives (27, 6, -13).
    ExpectSameBits(a ^ b, FixedVector(27, 6, -13));
    ExpectSameBits(FixedVector(1, 0, 0) ^ FixedVector(0, 1, 0), FixedVector(0, 0, 1));

    // Adding b, removing a, doubling and halving return exactly to b, because every intermediate
    // value is a small integer.
    FixedVector c = a;
    c += b;
    c -= a;
    c *= 2;
    c /= 2;
    ExpectSameBits(c, b);

    EXPECT_EQ(FixedVector(3, 4, 12).MagSquared().Bits(), Fixed(169).Bits());
    // Mag goes through Fixed::Sqrt, whose Newton result for 169 need not be exactly 13.
    EXPECT_EQ(FixedVector(3, 4, 12).Mag().Bits(), Fixed::Sqrt(Fixed(169)).Bits());
}

TEST(Vector3Fixed, NormaliseUsesTheRoundedReciprocalAndFallsBackToUnitZ)
{
    FixedVector v(3, 0, 4);
    v.Normalise();
    // Normalise multiplies each component by the rounded reciprocal of Fixed::Sqrt instead of
    // dividing, and the expected vector repeats those steps.
    Fixed reciprocal = Fixed(1) / Fixed::Sqrt(Fixed(25));
    ExpectSameBits(v, FixedVector(Fixed(3) * reciprocal, Fixed(0), Fixed(4) * reciprocal));

    // Squared lengths within the tolerance of zero have no direction.
    for (FixedVector shortVector : {FixedVector(0, 0, 0), FixedVector(Fixed(5e-5), Fixed(0), Fixed(0))}) {
        // 5e-5 squared is 2.5e-9, within the tolerance of zero, so this vector also becomes
        // (0,0,1).
        shortVector.Normalise();
        ExpectSameBits(shortVector, FixedVector(0, 0, 1));
    }
}

TEST(Vector3Fixed, RotateAroundUsesTheTableSineAndCosine)
{
    FixedVector v(1, 0, 0);
    v.RotateAround(FixedVector(0, 0, 1), Fixed(Fixed::HALF_PI));
    // The scaled angle is 1023.99998: one step short of 1, and a cosine of 0.
    ExpectSameBits(v, FixedVector(Fixed(0), Fixed(FIXED_SINE_TABLE[1023]), Fixed(0)));

    FixedVector onAxis(0, 0, 2);
    onAxis.RotateAround(FixedVector(0, 0, 1), Fixed(0.7));
    // A vector lying on the axis is unchanged; here it is compared with the tolerant == rather
    // than bit for bit.
    EXPECT_TRUE(onAxis == FixedVector(0, 0, 2));

    FixedVector w(1, 0, 0);
    w.RotateAround(FixedVector(0, 0, 1), -Fixed(Fixed::HALF_PI));
    // A negative angle gives the negated table value in y.
    EXPECT_EQ(w.y.Bits(), (-Fixed(FIXED_SINE_TABLE[1023])).Bits());
}

TEST(Vector3Equality, FixedToleranceAndFloatThreshold)
{
    // Fixed vectors apply the tolerance per component: 5e-9 apart is equal and 2e-8 is not.
    // Vector3f draws its line somewhere between 5e-7 and 1e-5.
    EXPECT_TRUE(FixedVector(Fixed(1), Fixed(2), Fixed(3)) == FixedVector(Fixed(1 + 5e-9), Fixed(2), Fixed(3)));
    EXPECT_TRUE(FixedVector(Fixed(1), Fixed(2), Fixed(3)) != FixedVector(Fixed(1), Fixed(2), Fixed(3 + 2e-8)));

    EXPECT_TRUE(Vector3f(1, 2, 3) == Vector3f(1.0f + 5e-7f, 2, 3));
    EXPECT_TRUE(Vector3f(1, 2, 3) != Vector3f(1, 2, 3.00001f));
}

TEST(Vector3Conversion, BetweenSimulationAndFloat)
{
    FixedVector simulation(Fixed(0.1), Fixed(-2), Fixed(1e10));
    Vector3f drawn = simulation;
    // The float component comes from the rounded double value, not from the original 0.1.
    EXPECT_EQ(drawn.x, static_cast<float>(Fixed(0.1).DoubleValue()));
    EXPECT_EQ(drawn.y, -2.0f);
    EXPECT_EQ(drawn.z, 1e10f);

    FixedVector back = Vector3f(0.1f, 3.5f, -1.0f);
    EXPECT_EQ(back.x.DoubleValue(), static_cast<double>(0.1f));
    EXPECT_EQ(back.y.DoubleValue(), 3.5);

    Vector3f f(3, 4, 0);
    f.Normalise();
    EXPECT_EQ(f.x, 3.0f * (1.0f / 5.0f));
    Vector3f zero;
    zero.Normalise();
    EXPECT_TRUE(zero == Vector3f(0, 0, 1));
}

TEST(Vector2, TakesTheHorizontalPlaneOfAVector3)
{
    // The Vector2 takes x and z of the Vector3 and drops y.
    Vector2 v(Vector3f(1, 2, 3));
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 3.0f);
    v = Vector3f(4, 5, 6);
    EXPECT_EQ(v.x, 4.0f);
    EXPECT_EQ(v.y, 6.0f);
    const float *data = v.GetData();
    EXPECT_EQ(data[0], 4.0f);
    EXPECT_EQ(data[1], 6.0f);
}

TEST(Vector2, ArithmeticAndProducts)
{
    Vector2 a(1, 2), b(3, -4);
    EXPECT_TRUE(a + b == Vector2(4, -2));
    EXPECT_TRUE(a - b == Vector2(-2, 6));
    EXPECT_TRUE(-a == Vector2(-1, -2));
    EXPECT_TRUE(a * 2 == Vector2(2, 4));
    // a*b is the dot product 3-8=-5, and a^b is the 2D cross product 1*(-4)-2*3=-10.
    EXPECT_EQ(a * b, -5.0f);
    EXPECT_EQ(a ^ b, -10.0f);

    // Division multiplies by the reciprocal: the bits show which.
    Vector2 divided = Vector2(1, 1) / 3.0f;
    EXPECT_EQ(divided.x, 1.0f * (1.0f / 3.0f));
    Vector2 c(1, 1);
    c /= 3.0f;
    EXPECT_EQ(c.y, 1.0f * (1.0f / 3.0f));

    // Vector2 equality puts its threshold between 5e-8 and 5e-7.
    EXPECT_TRUE(Vector2(1, 1) == Vector2(1 + 5e-8f, 1));
    EXPECT_TRUE(Vector2(1, 1) != Vector2(1 + 5e-7f, 1));
    Vector2 z(7, 8);
    z.Zero();
    EXPECT_TRUE(z == Vector2());
}

TEST(Vector2, NormaliseAndSetLengthOfZeroAndNonZeroVectors)
{
    Vector2 v(3, 4);
    v.Normalise();
    EXPECT_TRUE(v == Vector2(0.6f, 0.8f));
    Vector2 zero;
    zero.Normalise();
    // A zero vector normalises to (0,1), not to NaN.
    EXPECT_TRUE(zero == Vector2(0, 1));

    Vector2 w(3, 4);
    // (3,4) has length 5, so setting length 10 doubles it to (6,8).
    w.SetLength(10);
    EXPECT_TRUE(w == Vector2(6, 8));
    // No direction to stretch: stays zero instead of becoming NaN.
    Vector2 none;
    none.SetLength(10);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
}
