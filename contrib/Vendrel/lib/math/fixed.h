#ifndef _included_fixed_h
#define _included_fixed_h

// The number type of the lock-step simulation. Every peer must reach the same
// bits tick after tick, so each value is a double whose four lowest pattern
// bits are cleared after every operation: the tiny differences that compilers
// and libraries may leave in the last bits of a result are cut away before
// they can accumulate. Comparisons use a fixed tolerance, and square root and
// trigonometry never come from the platform's maths library.

#include <cstdint>
#include <cstring>
#include <iosfwd>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Two quarter-wave tables, compiled in (fixed_tables.cpp, produced by
// tools/generate_fixed_tables.py). Entry i of the sine table is the sine of
// i * 2pi / 4096; entry i of the arcsine table the arcsine of i / 1024.
constexpr int FIXED_TABLE_SIZE = 1025;
extern const double FIXED_SINE_TABLE[FIXED_TABLE_SIZE];
extern const double FIXED_ARCSINE_TABLE[FIXED_TABLE_SIZE];

class Fixed
{
public:
    static constexpr uint64_t ROUNDING_MASK = 0xFFFFFFFFFFFFFFF0ull;
    static constexpr double TOLERANCE = 1e-8;
    // pi/2 rounded to single precision and widened (pattern 0x3FF921FB60000000),
    // not the double nearest pi/2: every peer's angles are measured with it.
    static constexpr double HALF_PI = 0x1.921fb6p+0;
    // 4096 / 2pi rounded to single precision and widened.
    static constexpr double SINE_SCALE = 0x1.45f306p+9;

    Fixed() : m_value(0.0) {}
    Fixed(int n) : m_value(Round(static_cast<double>(n))) {}
    Fixed(float f) : m_value(Round(static_cast<double>(f))) {}
    Fixed(double d) : m_value(Round(d)) {}

    // n / 100 computed in double, then rounded: how integer hundredths in the
    // unit tables become values.
    static Fixed Hundredths(int n) { return Fixed(n / 100.0); }

    // The 64-bit pattern, the form in which a value is stored and sent.
    uint64_t Bits() const
    {
        uint64_t bits;
        std::memcpy(&bits, &m_value, sizeof bits);
        return bits;
    }

    // A value from a stored or received pattern; the rounding step is applied
    // again so that foreign bits cannot break the invariant.
    static Fixed FromBits(uint64_t bits) { return Fixed(FromPattern(bits)); }

    // Truncated towards zero. Values outside the int range saturate and NaN
    // gives 0: the bare conversion would be undefined and could differ
    // between builds.
    int IntValue() const
    {
        if (m_value > -2147483649.0 && m_value < 2147483648.0) {
            return static_cast<int>(m_value);
        }
        if (m_value != m_value) return 0;
        return m_value < 0.0 ? INT32_MIN : INT32_MAX;
    }

    explicit operator float() const { return static_cast<float>(m_value); }
    explicit operator double() const { return m_value; }
    double DoubleValue() const { return m_value; }
    float FloatValue() const { return static_cast<float>(m_value); }

    // False for infinities and NaN; received values must pass this check.
    bool IsFinite() const { return (Bits() & 0x7FF0000000000000ull) != 0x7FF0000000000000ull; }

    Fixed operator-() const { return Raw(FromPattern(Bits() ^ 0x8000000000000000ull)); }

    Fixed &operator+=(const Fixed &o) { m_value = Round(m_value + o.m_value); return *this; }
    Fixed &operator-=(const Fixed &o) { m_value = Round(m_value - o.m_value); return *this; }
    Fixed &operator*=(const Fixed &o) { m_value = Round(m_value * o.m_value); return *this; }
    Fixed &operator/=(const Fixed &o) { m_value = Round(m_value / o.m_value); return *this; }

    friend Fixed operator+(const Fixed &a, const Fixed &b) { return Fixed(a.m_value + b.m_value); }
    friend Fixed operator-(const Fixed &a, const Fixed &b) { return Fixed(a.m_value - b.m_value); }
    friend Fixed operator*(const Fixed &a, const Fixed &b) { return Fixed(a.m_value * b.m_value); }
    friend Fixed operator/(const Fixed &a, const Fixed &b) { return Fixed(a.m_value / b.m_value); }

    // The difference is not rounded before it meets the tolerance.
    friend bool operator<(const Fixed &a, const Fixed &b) { return a.m_value - b.m_value <= -TOLERANCE; }
    friend bool operator>(const Fixed &a, const Fixed &b) { return a.m_value - b.m_value >= TOLERANCE; }
    friend bool operator<=(const Fixed &a, const Fixed &b) { return a.m_value - b.m_value < TOLERANCE; }
    friend bool operator>=(const Fixed &a, const Fixed &b) { return a.m_value - b.m_value > -TOLERANCE; }
    friend bool operator==(const Fixed &a, const Fixed &b)
    {
        double d = a.m_value - b.m_value;
        return d > -TOLERANCE && d < TOLERANCE;
    }
    friend bool operator!=(const Fixed &a, const Fixed &b) { return !(a == b); }

    // On a near tie the second argument wins; callers rely on which one.
    static Fixed Min(const Fixed &a, const Fixed &b) { return a < b ? a : b; }
    static Fixed Max(const Fixed &a, const Fixed &b) { return a > b ? a : b; }

    static Fixed Sqrt(const Fixed &x);
    static Fixed Sin(const Fixed &x);
    static Fixed Cos(const Fixed &x);
    static Fixed Asin(const Fixed &x);
    static Fixed Acos(const Fixed &x);

private:
    static double FromPattern(uint64_t bits)
    {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    static double Round(double d)
    {
#if defined(__SSE2__) && defined(__GNUC__)
        // The same mask applied where the value already lies: the trip
        // through an integer register costs more than the arithmetic. The
        // bare instruction leaves the register's unused upper half alone,
        // where the intrinsics would clear it first; a constant is rounded
        // below, where the compiler can fold it.
        if (!__builtin_constant_p(d)) {
            const __m128d mask = _mm_castsi128_pd(_mm_set1_epi64x(static_cast<long long>(ROUNDING_MASK)));
            __asm__("andpd %1, %0" : "+x"(d) : "x"(mask));
            return d;
        }
#endif
        {
            uint64_t bits;
            std::memcpy(&bits, &d, sizeof bits);
            return FromPattern(bits & ROUNDING_MASK);
        }
    }
    // Only for values that are already rounded or deliberately left unrounded.
    static Fixed Raw(double d)
    {
        Fixed f;
        f.m_value = d;
        return f;
    }
    static int SineStepOutOfRange(double scaled);
    static Fixed NotANumber();

    double m_value;
};

// "0x<pattern>(<value>)": for debugging only.
std::ostream &operator<<(std::ostream &stream, const Fixed &value);

// --- square root and trigonometry --------------------------------------------
// The order of every step below is shared by all peers and must not change.

inline Fixed Fixed::Sqrt(const Fixed &x)
{
    // A reciprocal square root estimate refined by two Newton steps, then
    // multiplied back by x: no division and no library call.
    Fixed h = Fixed(0.5) * x;
    int64_t shifted = static_cast<int64_t>(x.Bits()) >> 1;
    Fixed y = Raw(FromPattern(0x5FE6EB3BE0000000ull - static_cast<uint64_t>(shifted)));
    for (int i = 0; i < 2; ++i) {
        Fixed t = (h * y) * y;
        y = (Fixed(1.5) - t) * y;
    }
    return y * x;
}

inline Fixed Fixed::Sin(const Fixed &x)
{
    if (x < Fixed(0)) return -Sin(-x);
    Fixed s = x * Raw(SINE_SCALE);
    int c;
    if (s.m_value < 2147483648.0) {
        c = static_cast<int>(s.m_value) % 4096;
    } else {
        c = SineStepOutOfRange(s.m_value);
        if (c < 0) return NotANumber();
    }
    if (c <= 1023) return Raw(FIXED_SINE_TABLE[c]);
    if (c <= 2047) return Raw(FIXED_SINE_TABLE[2048 - c]);
    if (c <= 3071) return -Raw(FIXED_SINE_TABLE[c - 2048]);
    return -Raw(FIXED_SINE_TABLE[4096 - c]);
}

inline Fixed Fixed::Cos(const Fixed &x)
{
    return Sin(Raw(HALF_PI) - x);
}

inline Fixed Fixed::Asin(const Fixed &x)
{
    if (x < Fixed(0)) return -Asin(-x);
    if (x >= Fixed(1)) return Raw(HALF_PI);
    // Only NaN fails this test once the two cases above are gone.
    Fixed scaled = x * Fixed(1024);
    if (!(scaled.m_value > -1.0 && scaled.m_value < 1024.0)) return NotANumber();
    return Raw(FIXED_ARCSINE_TABLE[static_cast<int>(scaled.m_value)]);
}

inline Fixed Fixed::Acos(const Fixed &x)
{
    return Raw(HALF_PI) - Asin(x);
}

#endif
