#ifndef _included_colour_h
#define _included_colour_h

#include <cstdint>
#include <type_traits>

// Four bytes, red, green, blue, alpha, and nothing else: an array of Colour
// is a tight RGBA block that the graphics library takes as unsigned bytes.
class Colour
{
public:
    unsigned char m_r;
    unsigned char m_g;
    unsigned char m_b;
    unsigned char m_a;

public:
    Colour();                              // opaque black
    Colour(int r, int g, int b, int a = 255);   // each keeps its low byte
    explicit Colour(uint32_t rgba);        // 0xRRGGBBAA

    void Set(int r, int g, int b, int a = 255);
    void Set(uint32_t rgba);

    // Bytewise, wrapping modulo 256, alpha included.
    Colour operator+(const Colour &other) const;
    Colour operator-(const Colour &other) const;
    Colour &operator+=(const Colour &other);
    Colour &operator-=(const Colour &other);

    // Each byte times f, truncated and wrapped to its low byte, not clamped.
    Colour operator*(float f) const;
    Colour operator/(float d) const;
    Colour &operator*=(float f);
    Colour &operator/=(float d);

    bool operator==(const Colour &other) const;
    bool operator!=(const Colour &other) const;

    // The four bytes as the object's own bytes, not as m_r's address: only
    // the whole object may be read and written as an array.
    unsigned char *GetData() { return reinterpret_cast<unsigned char *>(this); }
    const unsigned char *GetData() const { return reinterpret_cast<const unsigned char *>(this); }

    // Eight lowercase hex digits and a NUL: buffer holds at least 9 bytes.
    void WriteHex(char *buffer) const;
    // Exactly eight digits 0-9 a-f; anything else logs a warning and leaves
    // the colour as it was.
    void LoadFromHex(const char *text);

    // Adds other's colour weighted by its alpha, clamped to 0..255; alpha
    // stays.
    void AddWithClamp(const Colour &other);
    void MultiplyWithClamp(float f);
};

static_assert(sizeof(Colour) == 4, "a Colour array must be a tight RGBA block");
static_assert(std::is_standard_layout<Colour>::value, "a Colour's bytes must be its channels in order");

#endif
