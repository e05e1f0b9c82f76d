/*
 * Pins down Fixed, a double kept with its four lowest bits cleared, by exact bit patterns. The
 * tests cover rounding after each operation, comparisons that treat near values as equal, clamped
 * integer conversion and the Newton square root. They also cover table-driven sine and arcsine
 * with wrapping and clamping, guards for non-finite and huge angles, and the printed form. Pattern
 * and FromPattern move between a double and its bits without conversion, and AngleOfStep builds
 * angles that fall inside a sine step.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>

#include "math/fixed.h"

namespace {

uint64_t Pattern(double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

double FromPattern(uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The angle whose scaled value lands in the middle of sine step k.
Fixed AngleOfStep(double k)
{
    // One full turn is 4096 steps, since step 4096 repeats step 0. The added half puts the scaled
    // angle in the middle of step k, away from either boundary.
    return Fixed((k + 0.5) / Fixed::SINE_SCALE);
}

const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
const double INFINITE = std::numeric_limits<double>::infinity();

} // namespace

TEST(FixedRounding, ClearsTheFourLowestBitsOfEveryResult)
{
    struct Case {
        const char *what;
        Fixed value;
        uint64_t expected;
    };
    // Every expected pattern ends in a zero hex digit. The int and float cases show that values
    // already clear of those bits pass unchanged.
    const Case cases[] = {
        {"double 0.1", Fixed(0.1), 0x3FB9999999999990ull},
        {"negative truncates towards zero", Fixed(-0.1), 0xBFB9999999999990ull},
        {"hundredths", Fixed::Hundredths(5), 0x3FA9999999999990ull},
        {"int exact", Fixed(INT_MIN), Pattern(-2147483648.0)},
        {"float exact", Fixed(0.1f), Pattern(static_cast<double>(0.1f))},
        {"sum", Fixed(1) + Fixed(0.1), Pattern(1.1) & Fixed::ROUNDING_MASK},
        {"quotient", Fixed(1) / Fixed(3), Pattern(1.0 / 3.0) & Fixed::ROUNDING_MASK},
        {"product with int operand", Fixed(0.1) * 3, Pattern(FromPattern(0x3FB9999999999990ull) * 3.0) & Fixed::ROUNDING_MASK},
        {"stored pattern re-rounded", Fixed::FromBits(0x3FF000000000000Full), 0x3FF0000000000000ull},
        {"unary minus flips the sign only", -Fixed(0.1), 0xBFB9999999999990ull},
        {"division by zero", Fixed(1) / Fixed(0), Pattern(INFINITE)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.value.Bits(), c.expected) << c.what;
    }

    // Each compound operator must round its own result, so after the chain the lowest four bits
    // are still zero.
    Fixed compound = 1;
    compound += 0.1;
    compound *= 3;
    compound -= 1;
    compound /= 7;
    EXPECT_EQ(compound.Bits() & 0xF, 0u);
    // 0/0 stays NaN after the mask is applied.
    EXPECT_TRUE(std::isnan((Fixed(0) / Fixed(0)).DoubleValue()));
}

TEST(FixedComparison, UsesTheToleranceOnTheUnroundedDifference)
{
    struct Case {
        double a, b;
        bool less, greater, lessEqual, greaterEqual, equal;
    };
    // A gap of 5e-9 counts as equal and 2e-8 as unequal, so the tolerance lies between them. <=
    // and >= hold on a near tie, while < and > need a gap beyond it.
    const Case cases[] = {
        {1.0, 1.0 + 5e-9, false, false, true, true, true},
        {1.0 + 5e-9, 1.0, false, false, true, true, true},
        {1.0, 1.0 + 2e-8, true, false, true, false, false},
        {1.0 + 2e-8, 1.0, false, true, false, true, false},
        {-3.0, 3.0, true, false, true, false, false},
        {0.0, -0.0, false, false, true, true, true},
    };
    for (const Case &c : cases) {
        Fixed a(c.a), b(c.b);
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(a < b, c.less);
        EXPECT_EQ(a > b, c.greater);
        EXPECT_EQ(a <= b, c.lessEqual);
        EXPECT_EQ(a >= b, c.greaterEqual);
        EXPECT_EQ(a == b, c.equal);
        EXPECT_EQ(a != b, !c.equal);
    }
}

TEST(FixedComparison, MinAndMaxGiveTheSecondArgumentOnANearTie)
{
    Fixed one(1), nearlyOne(1.0 + 5e-9), two(2);
    // On a near tie neither value is greater, so the second argument comes back in either order.
    EXPECT_EQ(Fixed::Max(one, nearlyOne).Bits(), nearlyOne.Bits());
    EXPECT_EQ(Fixed::Max(nearlyOne, one).Bits(), one.Bits());
    EXPECT_EQ(Fixed::Min(one, nearlyOne).Bits(), nearlyOne.Bits());
    EXPECT_EQ(Fixed::Min(nearlyOne, one).Bits(), one.Bits());
    EXPECT_EQ(Fixed::Max(one, two).Bits(), two.Bits());
    EXPECT_EQ(Fixed::Min(two, one).Bits(), one.Bits());
}

TEST(FixedConversion, IntValueTruncatesAndNeverConvertsOutOfRange)
{
    struct Case {
        double value;
        int expected;
    };
    const Case cases[] = {
        {-2.7, -2}, {2.9999, 2}, {0.5, 0}, {-2147483648.0, INT_MIN}, {2147483647.0, INT_MAX},
        {1e12, INT_MAX}, {-1e12, INT_MIN}, {INFINITE, INT_MAX}, {-INFINITE, INT_MIN},
        {NOT_A_NUMBER, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Fixed(c.value).IntValue(), c.expected) << c.value;
    }
    // The float conversion starts from the rounded bits, not from the original 0.1.
    EXPECT_EQ(static_cast<float>(Fixed(0.1)), static_cast<float>(FromPattern(0x3FB9999999999990ull)));
    EXPECT_FALSE(Fixed(INFINITE).IsFinite());
    EXPECT_FALSE(Fixed(NOT_A_NUMBER).IsFinite());
    EXPECT_TRUE(Fixed(-1e300).IsFinite());
}

TEST(FixedSqrt, FollowsTheNewtonIterationToTheBit)
{
    struct Case {
        int x;
        double expected;
    };
    // The results sit slightly below the true root (1 gives 0.9999957...), so they are matched to
    // the iteration's exact output.
    const Case cases[] = {
        {0, 0.0},
        {1, 0.9999957038118428},
        {2, 1.4142134298529179},
        {4, 1.9999914076236855},
        {100, 9.999963926546855},
        {32400, 179.99996832261604},
    };
    for (const Case &c : cases) {
        Fixed root = Fixed::Sqrt(Fixed(c.x));
        EXPECT_EQ(root.Bits(), Pattern(c.expected)) << "sqrt " << c.x;
    }
}

TEST(FixedSine, QuarterEdgesAndSymmetry)
{
    struct Case {
        int step;
        double expected;
    };
    // Steps 1024 to 2047 mirror the first quarter (1124 reads entry 924, which is 2048-1124). The
    // second half negates the first, and step 4096 and beyond wrap to the start.
    const Case cases[] = {
        {0, 0.0},
        {100, FIXED_SINE_TABLE[100]},
        {1023, FIXED_SINE_TABLE[1023]},
        {1024, 1.0},
        {1124, FIXED_SINE_TABLE[924]},
        {2048, -0.0},
        {2148, -FIXED_SINE_TABLE[100]},
        {3072, -1.0},
        {3172, -FIXED_SINE_TABLE[924]},
        {4095, -FIXED_SINE_TABLE[1]},
        {4096, 0.0},
        {4096 * 3 + 1024, 1.0},
    };
    for (const Case &c : cases) {
        Fixed angle = AngleOfStep(c.step);
        EXPECT_EQ(Fixed::Sin(angle).Bits(), Pattern(c.expected)) << "step " << c.step;
        // For every step, the sine of the negated angle must equal the negated sine to the bit.
        EXPECT_EQ(Fixed::Sin(-angle).Bits(), (-Fixed::Sin(angle)).Bits()) << "step " << c.step;
    }

    // Within the tolerance a negative angle is not negative: entry 0.
    EXPECT_EQ(Fixed::Sin(Fixed(-5e-9)).Bits(), 0u);
    // The single-precision pi/2 scales to 1023.99998, one step short of 1.
    EXPECT_EQ(Fixed::Cos(Fixed(0)).Bits(), Pattern(FIXED_SINE_TABLE[1023]));
    EXPECT_EQ(Fixed::Cos(Fixed(Fixed::HALF_PI)).Bits(), 0u);
}

TEST(FixedArcsine, TableBoundaryAndClamp)
{
    // HALF_PI is not the table's pi/2 from entry 1024 but a pattern with many low zero bits, and
    // Asin clamps to it.
    const uint64_t halfPi = 0x3FF921FB60000000ull;
    EXPECT_EQ(Pattern(Fixed::HALF_PI), halfPi);
    EXPECT_EQ(Pattern(Fixed::SINE_SCALE), 0x40845F3060000000ull);

    struct Case {
        double x;
        uint64_t expected;
    };
    // Inputs at or past 1 in magnitude, including those within the tolerance of 1 and the
    // infinities, clamp to plus or minus HALF_PI. 1-2e-8 is far enough below 1 to read entry 1023.
    const Case cases[] = {
        {1.0, halfPi},
        {1.5, halfPi},
        {1.0 - 5e-9, halfPi},
        {1.0 - 2e-8, Pattern(FIXED_ARCSINE_TABLE[1023])},
        {-1.0, halfPi | 0x8000000000000000ull},
        {0.5, Pattern(FIXED_ARCSINE_TABLE[512])},
        {-0.5, Pattern(FIXED_ARCSINE_TABLE[512]) | 0x8000000000000000ull},
        {-5e-9, 0u},
        {INFINITE, halfPi},
        {-INFINITE, halfPi | 0x8000000000000000ull},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Fixed::Asin(Fixed(c.x)).Bits(), c.expected) << "asin " << c.x;
    }
    EXPECT_EQ(Fixed::Acos(Fixed(1)).Bits(), 0u);
    EXPECT_EQ(Fixed::Acos(Fixed(0)).Bits(), halfPi);
}

// Without the guards these would index outside a table or convert a value
// that does not fit an int (undefined, and different between builds).
TEST(FixedTrigonometry, NonFiniteAndHugeArgumentsStaySafe)
{
    // NaN and infinite angles give NaN from both sine and cosine instead of a table read.
    for (double bad : {NOT_A_NUMBER, INFINITE, -INFINITE}) {
        EXPECT_TRUE(std::isnan(Fixed::Sin(Fixed(bad)).DoubleValue())) << bad;
        EXPECT_TRUE(std::isnan(Fixed::Cos(Fixed(bad)).DoubleValue())) << bad;
    }
    EXPECT_TRUE(std::isnan(Fixed::Asin(Fixed(NOT_A_NUMBER)).DoubleValue()));
    EXPECT_TRUE(std::isnan(Fixed::Acos(Fixed(NOT_A_NUMBER)).DoubleValue()));

    // Beyond the int range the step is reduced exactly, as the int path
    // would have done had it fitted.
    Fixed beyond = AngleOfStep(4096.0 * 600000 + 1024);
    ASSERT_GE((beyond * Fixed(Fixed::SINE_SCALE)).DoubleValue(), 2147483648.0);
    EXPECT_EQ(Fixed::Sin(beyond).Bits(), Pattern(1.0));
    EXPECT_EQ(Fixed::Sin(-beyond).Bits(), Pattern(-1.0));
    // For these huge arguments, only a result within [-1, 1] is required.
    for (double huge : {1e300, -1e300, 4e9}) {
        double s = Fixed::Sin(Fixed(huge)).DoubleValue();
        EXPECT_TRUE(s >= -1.0 && s <= 1.0) << huge;
    }
}

TEST(FixedPrinting, WritesPatternAndValue)
{
    struct Case {
        double value;
        const char *expected;
    };
    const Case cases[] = {
        {1.0, "0x3ff0000000000000(1)"},
        {0.0, "0x0(0)"},
        {-0.5, "0xbfe0000000000000(-0.5)"},
        {0.1, "0x3fb9999999999990(0.1)"},
    };
    for (const Case &c : cases) {
        std::ostringstream stream;
        stream << Fixed(c.value);
        EXPECT_EQ(stream.str(), c.expected);
    }
}
