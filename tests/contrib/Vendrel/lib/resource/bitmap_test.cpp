/*
 * Tests Bitmap's pixel storage, BMP reading and writing, drawing and filters. BmpFile and the
 * Put16 and Put32 helpers build little-endian BMP files byte by byte, so each test can set one
 * header field wrong and check the BmpResult that LoadBmpFromMemory returns. The tests also check
 * that a refused file leaves the bitmap empty. Loading through the constructor with a reader
 * instead ends the program on bad data, which the death tests check by message. The last test
 * loads every unit picture from the packed main.dat and checks its colours.
 */
#include "resource/bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "filesys/binary_reader.h"
#include "filesys/file_system.h"
#include "test_support.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// Writes the low byte first, as every BMP field is little-endian.
void Put16(Bytes &out, uint32_t value)
{
    out.push_back(value & 0xff);
    out.push_back((value >> 8) & 0xff);
}

void Put32(Bytes &out, uint32_t value)
{
    // The low half goes first, so 78 is written as 0x4e, 0, 0, 0.
    Put16(out, value & 0xffff);
    Put16(out, value >> 16);
}

// A BMP with the 40-byte header. The palette and pixel bytes are appended as
// given; the data offset is 54 plus the palette unless told otherwise.
struct BmpFile
{
    int32_t width = 1;
    int32_t height = 1;
    int bitsPerPixel = 24;
    uint32_t compression = 0;
    uint32_t headerSize = 40;
    Bytes palette;
    Bytes pixels;
    // A value of −1 lets Build work the offset out; tests set it to announce a palette larger than
    // the one present.
    int64_t dataOffset = -1;

    Bytes Build() const
    {
        Bytes out;
        // Without an override the offset is 54, the 14-byte file header plus the 40-byte info
        // header, plus the palette.
        const uint32_t offset = dataOffset >= 0 ? (uint32_t)dataOffset : 54 + (uint32_t)palette.size();
        out.push_back('B');
        out.push_back('M');
        // The size field counts 54 header bytes plus palette and pixels, even when dataOffset is
        // overridden.
        Put32(out, 54 + (uint32_t)(palette.size() + pixels.size()));
        Put32(out, 0);
        Put32(out, offset);
        // Left settable so a test can present a header size the loader does not know.
        Put32(out, headerSize);
        Put32(out, (uint32_t)width);
        Put32(out, (uint32_t)height);
        Put16(out, 1);
        Put16(out, bitsPerPixel);
        Put32(out, compression);
        Put32(out, (uint32_t)pixels.size());
        Put32(out, 2835);
        Put32(out, 2835);
        // These stay zero, so the loader has to size the palette from the data offset, as
        // PaletteSizeFollowsTheDataOffset checks.
        Put32(out, 0);
        Put32(out, 0);
        out.insert(out.end(), palette.begin(), palette.end());
        out.insert(out.end(), pixels.begin(), pixels.end());
        return out;
    }
};

// Palette entries blue, green, red, unused; entry i is (i, 2i, 3i).
Bytes Palette(int entries)
{
    Bytes out;
    for (int i = 0; i < entries; ++i) {
        out.push_back((unsigned char)(3 * i));
        out.push_back((unsigned char)(2 * i));
        out.push_back((unsigned char)i);
        // The fourth byte is non-zero, so a loader that took it as alpha would fail the
        // comparisons against PaletteColour's 255.
        out.push_back(0xee);
    }
    return out;
}

Colour PaletteColour(int i)
{
    return Colour(i, 2 * i, 3 * i, 255);
}

BmpResult Load(Bitmap &bitmap, const Bytes &bytes)
{
    return bitmap.LoadBmpFromMemory(bytes.data(), bytes.size());
}

std::string AsString(const Bytes &bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST(Bitmap, NewBitmapIsOpaqueBlackAndEmptyOneIsMinusOne)
{
    Bitmap empty;
    EXPECT_EQ(empty.m_width, -1);
    EXPECT_EQ(empty.m_height, -1);
    EXPECT_EQ(empty.m_pixels, nullptr);

    Bitmap bitmap(3, 2);
    for (int y = 0; y < 2; ++y) {
        // Row y of m_lines points into the single m_pixels block at y × width.
        EXPECT_EQ(bitmap.m_lines[y], bitmap.m_pixels + y * 3);
        for (int x = 0; x < 3; ++x) EXPECT_EQ(bitmap.GetPixel(x, y), Colour());
    }

    bitmap.PutPixel(2, 1, Colour(1, 2, 3, 4));
    // The copy owns its own pixels, so the later change to bitmap does not reach it.
    Bitmap copy(bitmap);
    bitmap.PutPixel(2, 1, Colour(9, 9, 9, 9));
    EXPECT_EQ(copy.GetPixel(2, 1), Colour(1, 2, 3, 4));
}

TEST(Bitmap, ClippedAccessIgnoresPointsOutside)
{
    Bitmap bitmap(2, 2);
    bitmap.Clear(Colour(5, 5, 5, 5));
    // One point past each edge: reads there give a default Colour, and writes are dropped.
    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {2, 0}, {0, 2}};
    for (const auto &point : outside) {
        EXPECT_EQ(bitmap.GetPixelClipped(point.first, point.second), Colour());
        bitmap.PutPixelClipped(point.first, point.second, Colour(1, 1, 1, 1));
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bitmap.m_pixels[i], Colour(5, 5, 5, 5));
    bitmap.PutPixelClipped(1, 1, Colour(1, 1, 1, 1));
    EXPECT_EQ(bitmap.GetPixelClipped(1, 1), Colour(1, 1, 1, 1));
}

TEST(Bitmap, TwentyFourBitFileRoundTripsByteForByte)
{
    // 3 × 2: rows of 9 pixel bytes and 3 padding bytes, 78 bytes in all,
    // laid out exactly as SaveBmp writes it.
    BmpFile file;
    file.width = 3;
    file.height = 2;
    // 24-bit pixels are stored blue, green, red, so the first three bytes 1, 2, 3 load as
    // Colour(3, 2, 1, 255). The 9 bytes of each row are padded to 12, and 54 + 24 = 78.
    file.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0,
                   10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0};
    const Bytes original = file.Build();
    ASSERT_EQ(original.size(), 78u);

    TempDir dir;
    WriteWholeFile(dir.File("in.bmp"), AsString(original));
    BinaryFileReader reader(dir.File("in.bmp").c_str());
    ASSERT_TRUE(reader.IsOpen());
    Bitmap bitmap(&reader, "BMP");

    ASSERT_EQ(bitmap.m_width, 3);
    ASSERT_EQ(bitmap.m_height, 2);
    EXPECT_EQ(bitmap.GetPixel(0, 0), Colour(3, 2, 1, 255));     // first file row is the bottom
    EXPECT_EQ(bitmap.GetPixel(2, 1), Colour(18, 17, 16, 255));

    EXPECT_TRUE(bitmap.SaveBmp(dir.File("out.bmp").c_str()));
    const std::string written = ReadWholeFile(dir.File("out.bmp"));
    EXPECT_EQ(written, AsString(original));
    ASSERT_EQ(written.size(), 78u);
    // Byte 2 is the low byte of the file size field.
    EXPECT_EQ((unsigned char)written[2], 78);
}

TEST(Bitmap, SaveIntoAMissingFolderFailsWithoutEndingTheProgram)
{
    TempDir dir;
    Bitmap bitmap(2, 2);
    testing::internal::CaptureStderr();
    // The failure is reported through the return value and a message on stderr, and no file is
    // left behind.
    EXPECT_FALSE(bitmap.SaveBmp(dir.File("no/such/folder/shot.bmp").c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to create bitmap"), std::string::npos);
    EXPECT_FALSE(FileExists(dir.File("no/such/folder/shot.bmp")));
}

TEST(Bitmap, EightBitRowsSkipTheirPadding)
{
    // Width 5: five index bytes and three padding bytes per row. The padding
    // holds indices that would show if it were taken for pixels.
    BmpFile file;
    file.width = 5;
    file.height = 2;
    file.bitsPerPixel = 8;
    file.palette = Palette(256);
    // Five index bytes are padded to eight; the 99s in the padding would show up as wrong colours
    // if read as pixels.
    file.pixels = {1, 2, 3, 4, 5, 99, 99, 99,
                   6, 7, 8, 9, 255, 99, 99, 99};
    // 54 header bytes, 256 four-byte entries (1024), then two rows of 8 bytes.
    ASSERT_EQ(file.Build().size(), 1078u + 16u);

    Bitmap bitmap;
    ASSERT_EQ(Load(bitmap, file.Build()), BmpOk);
    const int expected[2][5] = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 255}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 5; ++x) EXPECT_EQ(bitmap.GetPixel(x, y), PaletteColour(expected[y][x]));
    }
}

TEST(Bitmap, FourBitRowsUseHighNibbleFirstAndSkipTheirPadding)
{
    // Width 5: three bytes (the last low nibble unused) and one padding byte.
    BmpFile file;
    file.width = 5;
    file.height = 2;
    file.bitsPerPixel = 4;
    file.palette = Palette(16);
    // The high nibble comes first: 0x12 gives indices 1 then 2, and 0x5f gives 5 with its f
    // unused. The 2.5 bytes of each row are padded to 4.
    file.pixels = {0x12, 0x34, 0x5f, 0xff,
                   0x67, 0x89, 0xaf, 0xff};

    Bitmap bitmap;
    ASSERT_EQ(Load(bitmap, file.Build()), BmpOk);
    const int expected[2][5] = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 5; ++x) EXPECT_EQ(bitmap.GetPixel(x, y), PaletteColour(expected[y][x]));
    }
}

TEST(Bitmap, PaletteSizeFollowsTheDataOffset)
{
    // Offset 54: no palette, every index is opaque black.
    BmpFile noPalette;
    noPalette.bitsPerPixel = 8;
    // Offset 54 leaves room for no entries, so index 7 has none to look up.
    noPalette.pixels = {7, 0, 0, 0};
    Bitmap bitmap;
    ASSERT_EQ(Load(bitmap, noPalette.Build()), BmpOk);
    EXPECT_EQ(bitmap.GetPixel(0, 0), Colour(0, 0, 0, 255));

    // The 12-byte header: three-byte entries, (offset - 26) / 3 of them.
    Bytes core = {'B', 'M'};
    Put32(core, 0);
    Put32(core, 0);
    // A 14-byte file header plus the 12-byte core header makes 26, so (32 − 26) / 3 = 2 entries.
    Put32(core, 26 + 3 * 2);
    Put32(core, 12);
    Put16(core, 2);   // width
    Put16(core, 1);   // height
    Put16(core, 1);
    Put16(core, 8);
    core.insert(core.end(), {30, 20, 10, 3, 2, 1});   // two entries, blue first
    // Indices 1 and 0 for the two pixels, padded to four bytes.
    core.insert(core.end(), {1, 0, 0, 0});
    ASSERT_EQ(Load(bitmap, core), BmpOk);
    // Index 1 is the entry {3, 2, 1}, read blue first, so it loads as (1, 2, 3); index 0 is {30,
    // 20, 10}, which gives (10, 20, 30).
    EXPECT_EQ(bitmap.GetPixel(0, 0), Colour(1, 2, 3, 255));
    EXPECT_EQ(bitmap.GetPixel(1, 0), Colour(10, 20, 30, 255));
}

TEST(Bitmap, OnlyTheLastRowMayLackItsPadding)
{
    BmpFile file;
    file.width = 1;
    file.height = 2;
    // Each 3-byte row pads to 4: the first row is complete, and the second has only its 3 pixel
    // bytes.
    file.pixels = {1, 2, 3, 0, 4, 5, 6};   // last row unpadded
    Bitmap bitmap;
    ASSERT_EQ(Load(bitmap, file.Build()), BmpOk);
    EXPECT_EQ(bitmap.GetPixel(0, 1), Colour(6, 5, 4, 255));
}

TEST(Bitmap, MalformedFilesAreRejectedAndLeaveTheBitmapEmpty)
{
    struct Case { const char *what; Bytes bytes; BmpResult expected; };
    std::vector<Case> cases;

    BmpFile good;
    good.width = 3;
    good.height = 2;
    good.pixels.assign(24, 0x40);

    {
        // 257 entries are more than an 8-bit index can reach.
        BmpFile f = good;   // 257 four-byte entries would overrun the palette
        f.bitsPerPixel = 8;
        f.palette = Palette(257);
        f.pixels.assign(8, 0);
        cases.push_back({"oversized palette", f.Build(), BmpPaletteTooLarge});
    }
    {
        BmpFile f = good;
        // Assigned to the int64_t field, the value stays positive, so Build writes an offset with
        // every bit set.
        f.dataOffset = 0xffffffffu;
        cases.push_back({"offset announcing a huge palette", f.Build(), BmpPaletteTooLarge});
    }
    {
        Bytes core = {'B', 'M'};
        Put32(core, 0);
        Put32(core, 0);
        Put32(core, 26 + 3 * 257);
        Put32(core, 12);
        Put16(core, 1);
        Put16(core, 1);
        Put16(core, 1);
        Put16(core, 8);
        core.resize(core.size() + 3 * 257 + 4, 0);
        cases.push_back({"oversized three-byte palette", core, BmpPaletteTooLarge});
    }
    {
        BmpFile f = good;
        f.height = -2;
        cases.push_back({"negative height", f.Build(), BmpBadSize});
    }
    {
        BmpFile f = good;
        f.width = -3;
        cases.push_back({"negative width", f.Build(), BmpBadSize});
    }
    {
        BmpFile f = good;
        f.width = 100000;
        f.height = 100000;
        // 100000 × 100000 = 10^10, well past the 2^31 − 1 an int holds.
        cases.push_back({"more pixels than an int can index", f.Build(), BmpBadSize});
    }
    {
        // Empty rows take no bytes: only the header could limit them.
        BmpFile f = good;
        f.width = 0;
        // Width 0 makes every row zero bytes long, so with no pixel data only a size check can
        // stop 0x7fffffff rows.
        f.height = 0x7fffffff;
        f.pixels.clear();
        cases.push_back({"rows without pixels", f.Build(), BmpBadSize});
    }
    {
        // Large enough to fail the test under the sanitizer if it were
        // allocated before the data was measured.
        BmpFile f = good;
        f.width = 40000;
        f.height = 40000;
        // 40000 × 40000 = 1.6e9 pixels still fits an int, so only the shortage of pixel bytes can
        // refuse it.
        cases.push_back({"huge size over a few bytes", f.Build(), BmpTruncatedPixels});
    }
    {
        BmpFile f = good;
        // Rows of 3 pixels are 9 bytes padded to 12. The first row takes 12 and the unpadded last
        // row still needs 9, 21 in all, one more than the 20 given.
        f.pixels.resize(20);
        cases.push_back({"truncated pixel data", f.Build(), BmpTruncatedPixels});
    }
    {
        BmpFile f = good;
        f.bitsPerPixel = 32;
        cases.push_back({"32 bits per pixel", f.Build(), BmpUnsupportedDepth});
    }
    {
        BmpFile f = good;
        f.compression = 1;
        cases.push_back({"compressed", f.Build(), BmpCompressed});
    }
    {
        BmpFile f = good;
        f.headerSize = 108;
        cases.push_back({"unknown header size", f.Build(), BmpUnknownHeader});
    }
    {
        Bytes b = good.Build();
        // The 40-byte info header would end at byte 54.
        b.resize(30);
        cases.push_back({"file ends inside the header", b, BmpTruncatedHeader});
    }
    {
        BmpFile f = good;
        f.bitsPerPixel = 8;
        // Offset 1078 announces 256 four-byte entries but only 25 follow; running out inside the
        // palette counts as a truncated header.
        f.dataOffset = 1078;
        f.palette = Palette(25);
        f.pixels.clear();
        cases.push_back({"file ends inside the palette", f.Build(), BmpTruncatedHeader});
    }
    {
        Bytes b = good.Build();
        b[0] = 'P';
        cases.push_back({"wrong magic", b, BmpNotBmp});
    }
    cases.push_back({"empty", Bytes(), BmpNotBmp});
    cases.push_back({"one byte", Bytes{'B'}, BmpNotBmp});

    for (const Case &c : cases) {
        // The bitmap starts at 2 × 2, so the checks below show that a refused load also drops the
        // old pixels.
        Bitmap bitmap(2, 2);
        // The block is copied to its exact size so the sanitizer sees any
        // read past its end.
        std::vector<unsigned char> exact(c.bytes);
        // An empty vector passes nullptr with size 0 rather than its data() pointer.
        EXPECT_EQ(bitmap.LoadBmpFromMemory(exact.empty() ? nullptr : exact.data(), exact.size()),
                  c.expected)
            << c.what;
        EXPECT_EQ(bitmap.m_width, -1) << c.what;
        EXPECT_EQ(bitmap.m_height, -1) << c.what;
        EXPECT_EQ(bitmap.m_pixels, nullptr) << c.what;
    }
}

TEST(BitmapDeathTest, LoadingABrokenDataFileEndsTheProgramWithItsReason)
{
    struct Case { const char *what; Bytes bytes; const char *message; };
    BmpFile deep;
    deep.bitsPerPixel = 32;
    deep.pixels.assign(4, 0);
    BmpFile compressed;
    compressed.compression = 1;
    compressed.pixels.assign(4, 0);
    BmpFile bigPalette;
    bigPalette.bitsPerPixel = 8;
    bigPalette.palette = Palette(300);
    bigPalette.pixels.assign(4, 0);
    Bytes notBmp = compressed.Build();
    // Only the second magic byte is changed, leaving the rest of a file that would otherwise reach
    // the compression check.
    notBmp[1] = 'X';
    Bytes shortHeader = compressed.Build();
    shortHeader.resize(40);

    const Case cases[] = {
        {"32-bit", deep.Build(), "Abort : 'Error reading bitmap'"},
        {"compressed", compressed.Build(), "infoheader.biCompression == BMP_RGB"},
        {"big palette", bigPalette.Build(), "Abort : 'Error reading bitmap'"},
        {"not a bmp", notBmp, "fileheader->bfType == 19778"},
        {"short header", shortHeader, "!_in->m_eof"},
    };
    TempDir dir;
    for (const Case &c : cases) {
        // The constructor that reads through a reader ends the program instead of returning a
        // BmpResult, and each case expects its own message.
        EXPECT_DEATH(
            {
                ScopedChdir chdir(dir.Path());
                BinaryDataReader reader(c.bytes.data(), (uint32_t)c.bytes.size(), "broken.bmp");
                Bitmap bitmap(&reader, "bmp");
            },
            c.message)
            << c.what;
    }

    const Bytes good = BmpFile().Build();
    // A well-formed file still ends the program when the type given is not a BMP.
    EXPECT_DEATH(
        {
            ScopedChdir chdir(dir.Path());
            BinaryDataReader reader(good.data(), (uint32_t)good.size(), "picture.png");
            Bitmap bitmap(&reader, "png");
        },
        "stricmp");
}

TEST(Bitmap, DrawLineSetsTheStartButNotTheEnd)
{
    typedef std::set<std::pair<int, int>> Points;
    struct Case { int x1, y1, x2, y2; Points expected; };
    const Case cases[] = {
        // Five steps of (0.6, 0.8), truncated.
        {0, 0, 3, 4, {{0, 0}, {1, 1}, {1, 2}, {2, 3}}},
        {2, 2, 2, 2, {}},
        {4, 1, 0, 1, {{4, 1}, {3, 1}, {2, 1}, {1, 1}}},
        // Clipped at the picture's edges.
        {-2, 0, 7, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
    };
    const Colour ink(255, 255, 255, 255);
    for (const Case &c : cases) {
        Bitmap bitmap(5, 5);
        bitmap.DrawLine(c.x1, c.y1, c.x2, c.y2, ink);
        Points set;
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 5; ++x) {
                if (bitmap.GetPixel(x, y) == ink) set.insert({x, y});
            }
        }
        EXPECT_EQ(set, c.expected) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    }
}

TEST(Bitmap, BilinearUsesTheLastColumnAsItsOwnRightNeighbour)
{
    Bitmap bitmap(2, 1);
    bitmap.PutPixel(0, 0, Colour(0, 0, 0, 7));
    bitmap.PutPixel(1, 0, Colour(200, 100, 50, 7));
    // Output alpha is 255 whatever the inputs hold. At 1.5 the last column blends with itself, so
    // its colour comes back unchanged.
    EXPECT_EQ(bitmap.GetBilinear(1.5f, 0.0f), Colour(200, 100, 50, 255));
    EXPECT_EQ(bitmap.GetBilinear(0.5f, 0.0f), Colour(100, 50, 25, 255));
    // A quarter of the way: 200 × 0.25 = 50, 100 × 0.25 = 25, and 50 × 0.25 = 12.5 is truncated to
    // 12.
    EXPECT_EQ(bitmap.GetBilinear(0.25f, 0.0f), Colour(50, 25, 12, 255));
}

TEST(Bitmap, BlitScalesTheSourceRectangle)
{
    Bitmap source(2, 2);
    source.PutPixel(0, 0, Colour(1, 0, 0, 255));
    source.PutPixel(1, 0, Colour(2, 0, 0, 255));
    source.PutPixel(0, 1, Colour(3, 0, 0, 255));
    source.PutPixel(1, 1, Colour(4, 0, 0, 255));

    Bitmap dest(5, 5);
    // The 2 × 2 source is stretched onto a 4 × 4 area starting at (1,1), so each source pixel
    // covers a 2 × 2 block; pixels outside that area keep their default colour.
    dest.Blit(0, 0, 2, 2, &source, 1, 1, 4, 4, false);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(dest.GetPixel(x + 1, y + 1), source.GetPixel(x / 2, y / 2)) << x << "," << y;
        }
    }
    EXPECT_EQ(dest.GetPixel(0, 0), Colour());
}

TEST(BitmapDeathTest, BlitOutsideTheDestinationEndsTheProgram)
{
    Bitmap source(2, 2);
    Bitmap dest(4, 4);
    TempDir dir;
    EXPECT_DEATH(
        {
            ScopedChdir chdir(dir.Path());
            dest.Blit(0, 0, 2, 2, &source, 3, 0, 2, 2, false);
        },
        "_destX \\+ _destW <= m_width");
    // Below the origin the destination rows do not exist either.
    EXPECT_DEATH(
        {
            ScopedChdir chdir(dir.Path());
            dest.Blit(0, 0, 2, 2, &source, 0, -1, 2, 2, false);
        },
        "_destY >= 0");
}

TEST(Bitmap, BlurAveragesTheEightNeighboursAndKeepsTheEdge)
{
    Bitmap bitmap(3, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) bitmap.PutPixel(x, y, Colour(8 * (x + 3 * y), 100, 0, 9));
    }
    bitmap.Blur();
    // Neighbours 0+8+16+24+40+48+56+64 = 256, times 0.125; the centre's own 32 takes no part.
    EXPECT_EQ(bitmap.GetPixel(1, 1), Colour(32, 100, 0, 255));
    // Edge pixels keep their colour and their alpha of 9; only the interior pixel gets alpha 255.
    EXPECT_EQ(bitmap.GetPixel(0, 0), Colour(0, 100, 0, 9));
    EXPECT_EQ(bitmap.GetPixel(2, 2), Colour(64, 100, 0, 9));

    // With two columns no pixel has a neighbour on both sides, so every pixel counts as edge and
    // nothing changes.
    Bitmap narrow(2, 3);
    narrow.Clear(Colour(5, 6, 7, 8));
    narrow.Blur();
    EXPECT_EQ(narrow.GetPixel(1, 1), Colour(5, 6, 7, 8));
}

TEST(Bitmap, GlowSpreadsAPointAndLeavesTheRestTransparent)
{
    Bitmap bitmap(11, 11);
    bitmap.Clear(Colour(0, 0, 0, 255));
    bitmap.PutPixel(5, 5, Colour(255, 255, 255, 255));
    bitmap.ApplyGlow(1.0f);

    // Horizontal: 255 × 7a = 93 at the centre, 255 × 2a = 26 two away.
    // Vertical: 93 × 14a = 68 at the centre, 93 × 4a = 19 two above,
    // 26 × 14a = 19 two to the side.
    EXPECT_EQ(bitmap.GetPixel(5, 5), Colour(68, 68, 68, 255));
    EXPECT_EQ(bitmap.GetPixel(5, 3), Colour(19, 19, 19, 255));
    EXPECT_EQ(bitmap.GetPixel(3, 5), Colour(19, 19, 19, 255));
    EXPECT_EQ(bitmap.GetPixel(5, 7), bitmap.GetPixel(5, 3));
    // Pixels the glow does not reach end fully transparent, even though the picture was cleared to
    // opaque black. (5,8), three below the point, is already outside the glow.
    EXPECT_EQ(bitmap.GetPixel(0, 0), Colour(0, 0, 0, 0));
    EXPECT_EQ(bitmap.GetPixel(5, 8), Colour(0, 0, 0, 0));
}

TEST(BitmapDeathTest, GlowRefusesPicturesWiderThan1024)
{
    TempDir dir;
    // ApplyGlow asserts a width between 1 and 1024, so 1025 ends the program.
    EXPECT_DEATH(
        {
            ScopedChdir chdir(dir.Path());
            Bitmap bitmap(1025, 1);
            bitmap.ApplyGlow(1.0f);
        },
        "m_width > 0 && m_width <= 1024");
}

TEST(Bitmap, MasksRewritePixels)
{
    Bitmap bitmap(3, 1);
    bitmap.PutPixel(0, 0, Colour(255, 0, 255, 255));
    bitmap.PutPixel(1, 0, Colour(255, 0, 255, 254));
    bitmap.PutPixel(2, 0, Colour(10, 20, 30, 40));
    bitmap.ApplyMagentaMask();
    // Only the exact opaque magenta is replaced, by transparent grey; alpha 254 does not match.
    EXPECT_EQ(bitmap.GetPixel(0, 0), Colour(128, 128, 128, 0));
    EXPECT_EQ(bitmap.GetPixel(1, 0), Colour(255, 0, 255, 254));

    bitmap.ConvertToAlphaMask();
    // Every pixel becomes white with its alpha taken from green: 128 from the masked grey and 20
    // from (10, 20, 30, 40).
    EXPECT_EQ(bitmap.GetPixel(0, 0), Colour(255, 255, 255, 128));
    EXPECT_EQ(bitmap.GetPixel(2, 0), Colour(255, 255, 255, 20));
}

}  // namespace

// Every picture the map draws is drawn by the build and packed into
// main.dat: units with their selection glows, stock icons, explosion, blip,
// saucer and tornado, each white and grey shapes on the masked magenta.
TEST(ShippedUnitPictures, EveryPictureLoadsFromMainDat)
{
    FileSystem fileSystem;
    fileSystem.LoadArchive(KORVEX_BINARY_DIR "/main.dat");
    // The previous global is kept and restored at the end rather than left cleared.
    FileSystem *previous = g_fileSystem;
    g_fileSystem = &fileSystem;

    const char *const units[] = {
        "city", "silo", "sam", "radarstation", "nuke", "sub", "sub_surfaced", "battleship",
        "carrier", "airbase", "fighter", "bomber", "saucer", "tornado", "depthcharge", "laser",
    };
    std::vector<std::string> names;
    for (const char *unit : units) {
        names.push_back(unit);
        names.push_back(std::string(unit) + "_blur");
    }
    for (const char *other : { "smallnuke", "smallfighter", "smallbomber", "explosion", "blip" }) {
        names.push_back(other);
    }

    for (const std::string &name : names) {
        std::string path = "data/graphics/" + name + ".bmp";
        BinaryReader *reader = fileSystem.OpenBinaryReader(path.c_str());
        ASSERT_TRUE(reader && reader->IsOpen()) << path;
        Bitmap bitmap(reader, "bmp");
        // The reader is freed as soon as the constructor returns.
        delete reader;
        ASSERT_GT(bitmap.m_width, 0) << path;
        // Every picture must be square and not empty.
        ASSERT_EQ(bitmap.m_width, bitmap.m_height) << path;

        int magenta = 0, shape = 0, coloured = 0;
        for (int y = 0; y < bitmap.m_height; ++y) {
            for (int x = 0; x < bitmap.m_width; ++x) {
                const Colour &c = bitmap.GetPixel(x, y);
                // Pixels are sorted into the magenta mask, greys where red, green and blue are
                // equal, and anything else.
                if (c.m_r == 255 && c.m_g == 0 && c.m_b == 255) ++magenta;
                else if (c.m_r == c.m_g && c.m_g == c.m_b) ++shape;
                else ++coloured;
            }
        }
        EXPECT_GT(magenta, 0) << path << ": nothing is masked out";
        // The shape must take more pixels than one row holds, so a stray line does not pass.
        EXPECT_GT(shape, bitmap.m_width) << path << ": no shape";
        EXPECT_EQ(coloured, 0) << path << ": only white, grey and magenta";
    }
    g_fileSystem = previous;
}
