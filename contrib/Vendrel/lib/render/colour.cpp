/*
 * Channel arithmetic and text conversion for Colour. Integer operators wrap each channel through
 * Set's low-byte masks, float operators wrap through TruncatedLowByte, and the clamped variants
 * saturate at 255 instead. The binary operators copy the left side and reuse the compound ones, so
 * the two forms cannot disagree. Hex text goes through GetData, so the digit pairs follow the
 * channel order red, green, blue, alpha.
 */
#include "render/colour.h"

#include <cmath>
#include <cstring>

#include "misc/debug_utils.h"

namespace {

// Truncates towards zero and keeps the low byte, as an int conversion
// followed by a byte store would, but defined for every float: a product
// far outside the int range or NaN must not be undefined behaviour.
unsigned char TruncatedLowByte(float value)
{
    if (std::isnan(value)) return 0;
    // Example: 300.7 truncates to 300, which wraps to 44; -1.5 truncates to -1, whose fmod is -1,
    // and adding 256 gives 255.
    double wrapped = std::fmod(std::trunc((double)value), 256.0);
    if (wrapped < 0.0) wrapped += 256.0;
    return (unsigned char)(int)wrapped;
}

// Only lowercase digits count; 'A' to 'F' give -1, so LoadFromHex rejects uppercase text.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

Colour::Colour() : m_r(0), m_g(0), m_b(0), m_a(255) {}

Colour::Colour(int r, int g, int b, int a)
{
    Set(r, g, b, a);
}

Colour::Colour(uint32_t rgba)
{
    Set(rgba);
}

void Colour::Set(int r, int g, int b, int a)
{
    // Masking keeps the low byte of any int: 300 becomes 44 and -1 becomes 255.
    m_r = (unsigned char)(r & 0xff);
    m_g = (unsigned char)(g & 0xff);
    m_b = (unsigned char)(b & 0xff);
    m_a = (unsigned char)(a & 0xff);
}

void Colour::Set(uint32_t rgba)
{
    m_r = (unsigned char)((rgba >> 24) & 0xff);
    m_g = (unsigned char)((rgba >> 16) & 0xff);
    m_b = (unsigned char)((rgba >> 8) & 0xff);
    m_a = (unsigned char)(rgba & 0xff);
}

Colour Colour::operator+(const Colour &other) const
{
    Colour result(*this);
    result += other;
    return result;
}

Colour Colour::operator-(const Colour &other) const
{
    Colour result(*this);
    result -= other;
    return result;
}

Colour &Colour::operator+=(const Colour &other)
{
    // The sums are formed in int and wrapped by Set, so 200 plus 100 gives 44, not 255.
    Set(m_r + other.m_r, m_g + other.m_g, m_b + other.m_b, m_a + other.m_a);
    return *this;
}

Colour &Colour::operator-=(const Colour &other)
{
    // A negative difference wraps, so 10 minus 20 gives 246.
    Set(m_r - other.m_r, m_g - other.m_g, m_b - other.m_b, m_a - other.m_a);
    return *this;
}

Colour Colour::operator*(float f) const
{
    Colour result(*this);
    result *= f;
    return result;
}

Colour Colour::operator/(float d) const
{
    Colour result(*this);
    result /= d;
    return result;
}

Colour &Colour::operator*=(float f)
{
    m_r = TruncatedLowByte((float)m_r * f);
    m_g = TruncatedLowByte((float)m_g * f);
    m_b = TruncatedLowByte((float)m_b * f);
    m_a = TruncatedLowByte((float)m_a * f);
    return *this;
}

Colour &Colour::operator/=(float d)
{
    // Division is multiplication by the reciprocal, so d of 4 scales each byte by 0.25 with the
    // same truncation and wrap.
    const float reciprocal = 1.0f / d;
    return *this *= reciprocal;
}

bool Colour::operator==(const Colour &other) const
{
    return m_r == other.m_r && m_g == other.m_g && m_b == other.m_b && m_a == other.m_a;
}

bool Colour::operator!=(const Colour &other) const
{
    return !(*this == other);
}

void Colour::WriteHex(char *buffer) const
{
    static const char DIGITS[] = "0123456789abcdef";
    const unsigned char *bytes = GetData();
    for (int i = 0; i < 4; ++i) {
        // The high nibble comes first, so opaque red (255, 0, 0, 255) writes "ff0000ff".
        buffer[i * 2] = DIGITS[bytes[i] >> 4];
        buffer[i * 2 + 1] = DIGITS[bytes[i] & 0x0f];
    }
    buffer[8] = '\0';
}

void Colour::LoadFromHex(const char *text)
{
    // strnlen reads at most nine characters, so a longer string is rejected without being scanned
    // to its end.
    bool valid = text && strnlen(text, 9) == 8;
    for (int i = 0; valid && i < 8; ++i) valid = HexDigit(text[i]) >= 0;
    if (!valid) {
        LogWrite("Error parsing colour hex '%s'\n", text ? text : "");
        return;
    }

    unsigned char *bytes = GetData();
    for (int i = 0; i < 4; ++i) {
        // Example: "ff8000c0" sets red 255, green 128, blue 0 and alpha 192.
        bytes[i] = (unsigned char)(HexDigit(text[i * 2]) * 16 + HexDigit(text[i * 2 + 1]));
    }
}

void Colour::AddWithClamp(const Colour &other)
{
    const float k = (float)other.m_a / 255.0f;
    unsigned char *own = GetData();
    const unsigned char *theirs = other.GetData();
    for (int i = 0; i < 3; ++i) {
        // The added value is truncated: a red of 100 at alpha 128 adds 50, so a red of 200 becomes
        // 250, and adding a red of 200 at full alpha clamps to 255.
        int value = own[i] + (int)((float)theirs[i] * k);
        if (value < 0) value = 0;
        if (value > 255) value = 255;
        own[i] = (unsigned char)value;
    }
}

void Colour::MultiplyWithClamp(float f)
{
    unsigned char *bytes = GetData();
    for (int i = 0; i < 4; ++i) {
        float value = (float)bytes[i] * f;
        // Only the top is clamped: f of 2 turns 200 into 255, while a negative product still
        // wraps, so -10 becomes 246.
        if (value > 255.0f) value = 255.0f;
        bytes[i] = TruncatedLowByte(value);
    }
}
