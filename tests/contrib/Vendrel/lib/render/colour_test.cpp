/*
 * Pins down Colour's byte-level behaviour. A Colour is four unsigned 8-bit channels stored tightly
 * as red, green, blue, alpha. Integer inputs and plain arithmetic results keep only their low
 * byte, while the clamped variants saturate instead. The tests also fix the exact eight-digit
 * lowercase hex format shared by WriteHex and LoadFromHex, and show how AddWithClamp weights the
 * added colour by its alpha.
 */
#include "render/colour.h"

#include <gtest/gtest.h>

#include <string>


namespace {

::testing::AssertionResult Rgba(const Colour &c, int r, int g, int b, int a)
{
    if (c.m_r == r && c.m_g == g && c.m_b == b && c.m_a == a) return ::testing::AssertionSuccess();
    // Channels are printed through int so that the bytes show as numbers rather than characters.
    return ::testing::AssertionFailure() << "got (" << int(c.m_r) << ", " << int(c.m_g) << ", "
                                         << int(c.m_b) << ", " << int(c.m_a) << ")";
}

TEST(Colour, DefaultIsOpaqueBlackAndFourTightBytes)
{
    EXPECT_EQ(Colour(), Colour(0, 0, 0, 255));
    EXPECT_TRUE(Rgba(Colour(), 0, 0, 0, 255));

    Colour pixels[2] = {Colour(1, 2, 3, 4), Colour(5, 6, 7, 8)};
    const unsigned char *bytes = pixels[0].GetData();
    // Two adjacent Colours reading as the consecutive bytes 1 to 8 shows there is no padding
    // within or between them.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes[i], i + 1);
}

TEST(Colour, ConstructorsKeepLowBytes)
{
    // 257 keeps its low byte 1, -1 becomes 255, 512 becomes 0 and 0x1ff becomes 255.
    EXPECT_TRUE(Rgba(Colour(256 + 1, -1, 512, 0x1ff), 1, 255, 0, 255));
    // A packed value is read most significant byte first: 0xff0080c0 gives r 255, g 0, b 128, a
    // 192.
    EXPECT_TRUE(Rgba(Colour(0xff0080c0u), 255, 0, 128, 192));
    Colour c;
    c.Set(0x01020304u);
    EXPECT_TRUE(Rgba(c, 1, 2, 3, 4));
    c.Set(300, 10, 20, 30);
    EXPECT_TRUE(Rgba(c, 44, 10, 20, 30));
}

TEST(Colour, ArithmeticWrapsEveryByte)
{
    // 250 + 10 = 260 wraps to 4, and alpha 255 + 1 wraps to 0.
    EXPECT_TRUE(Rgba(Colour(250, 10, 0, 255) + Colour(10, 0, 0, 1), 4, 10, 0, 0));
    EXPECT_TRUE(Rgba(Colour(0, 10, 5, 0) - Colour(1, 20, 5, 1), 255, 246, 0, 255));

    Colour c(250, 10, 0, 255);
    c += Colour(10, 0, 0, 1);
    EXPECT_TRUE(Rgba(c, 4, 10, 0, 0));
    c -= Colour(10, 0, 0, 1);
    EXPECT_TRUE(Rgba(c, 250, 10, 0, 255));
}

TEST(Colour, ScalingTruncatesAndWrapsWhereClampedScalingSaturates)
{
    // 200 × 1.5 = 300 wraps to 44. 255 × 1.5 = 382.5 truncates to 382, then wraps to 126. In the
    // division, 51 / 2 and 255 / 2 truncate to 25 and 127.
    EXPECT_TRUE(Rgba(Colour(200, 100, 50, 255) * 1.5f, 44, 150, 75, 126));
    EXPECT_TRUE(Rgba(Colour(200, 100, 51, 255) / 2.0f, 100, 50, 25, 127));

    Colour c(200, 100, 50, 255);
    c *= 1.5f;
    EXPECT_TRUE(Rgba(c, 44, 150, 75, 126));
    // The reciprocal is taken first: 41 × (1/41 in float) lands just below 1.
    c = Colour(41, 41, 41, 41);
    c /= 41.0f;
    EXPECT_TRUE(Rgba(c, 0, 0, 0, 0));

    c = Colour(200, 100, 50, 255);
    // The clamped version saturates instead, so both 300 and 382 become 255.
    c.MultiplyWithClamp(1.5f);
    EXPECT_TRUE(Rgba(c, 255, 150, 75, 255));
}

TEST(Colour, ScalingByAnExtremeFactorStaysDefined)
{
    // Far outside the int range: the result is only required not to be
    // undefined behaviour (the sanitizer build checks that).
    Colour c = Colour(1, 2, 3, 4) * 1e30f;
    c *= -1e30f;
    c.MultiplyWithClamp(-1e30f);
    EXPECT_TRUE(Rgba(Colour(0, 0, 0, 0) * 1e30f, 0, 0, 0, 0));
}

TEST(Colour, EqualityLooksAtAllFourBytes)
{
    EXPECT_TRUE(Colour(1, 2, 3, 4) == Colour(1, 2, 3, 4));
    EXPECT_FALSE(Colour(1, 2, 3, 4) != Colour(1, 2, 3, 4));
    EXPECT_TRUE(Colour(1, 2, 3, 4) != Colour(1, 2, 3, 5));
    EXPECT_FALSE(Colour(1, 2, 3, 4) == Colour(0, 2, 3, 4));
}

TEST(Colour, HexRoundTripsExactly)
{
    char buffer[9];
    Colour(255, 0, 128, 192).WriteHex(buffer);
    EXPECT_STREQ(buffer, "ff0080c0");

    const Colour samples[] = {Colour(0, 0, 0, 0), Colour(255, 255, 255, 255), Colour(1, 16, 171, 254)};
    for (const Colour &sample : samples) {
        sample.WriteHex(buffer);
        Colour back(9, 9, 9, 9);
        back.LoadFromHex(buffer);
        EXPECT_EQ(back, sample) << buffer;
    }
}

TEST(Colour, MalformedHexLogsAndKeepsTheColour)
{
    ::testing::internal::CaptureStderr();

    struct Case { const char *text; };
    // Only exactly eight lowercase hex digits are accepted. Upper case, too few digits, a trailing
    // space, a non-hex digit, an empty string and null all leave the colour unchanged.
    const Case cases[] = {{"FF0080C0"}, {"ff0080"}, {"ff0080c0 "}, {"ff0080cg"}, {""}, {nullptr}};
    for (const Case &c : cases) {
        Colour colour(1, 2, 3, 4);
        colour.LoadFromHex(c.text);
        EXPECT_TRUE(Rgba(colour, 1, 2, 3, 4)) << (c.text ? c.text : "(null)");
    }
    const std::string text = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("Error parsing colour hex 'FF0080C0'\n"), std::string::npos);
    EXPECT_NE(text.find("Error parsing colour hex 'ff0080c0 '\n"), std::string::npos);

    Colour good;
    good.LoadFromHex("ff0080c0");
    EXPECT_TRUE(Rgba(good, 255, 0, 128, 192));
}

TEST(Colour, AddWithClampWeighsByTheOtherAlpha)
{
    struct Case { Colour own, other; Colour expected; };
    // Alpha 0 adds nothing, and alpha 255 adds the full colour, clamped at 255. The own alpha of
    // 40 is kept in every case.
    const Case cases[] = {
        {Colour(10, 20, 30, 40), Colour(255, 255, 255, 0), Colour(10, 20, 30, 40)},
        {Colour(10, 20, 30, 40), Colour(255, 255, 255, 255), Colour(255, 255, 255, 40)},
        // k = 128/255: 100 × k = 50.19 truncates to 50
        {Colour(10, 20, 30, 40), Colour(100, 200, 0, 128), Colour(60, 120, 30, 40)},
    };
    for (const Case &c : cases) {
        Colour colour = c.own;
        colour.AddWithClamp(c.other);
        EXPECT_EQ(colour, c.expected);
    }
}

}  // namespace
