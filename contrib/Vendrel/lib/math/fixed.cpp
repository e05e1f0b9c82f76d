#include "math/fixed.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>

// Reached only when the scaled angle does not fit an int, where the bare
// conversion would be undefined and builds could disagree. A finite angle is
// reduced exactly (fmod is exact), which for angles in range would give the
// same step as the int path; a non-finite one has no sine and reports -1.
int Fixed::SineStepOutOfRange(double scaled)
{
    if (!std::isfinite(scaled)) return -1;
    return static_cast<int>(std::fmod(scaled, 4096.0));
}

Fixed Fixed::NotANumber()
{
    return Raw(std::numeric_limits<double>::quiet_NaN());
}

std::ostream &operator<<(std::ostream &stream, const Fixed &value)
{
    // The pattern is formatted apart so the stream's own flags stay as the
    // caller left them for the value.
    char pattern[24];
    std::snprintf(pattern, sizeof pattern, "0x%" PRIx64, value.Bits());
    return stream << pattern << '(' << value.DoubleValue() << ')';
}
