#include "resource/bitmap_font.h"

#include <gtest/gtest.h>

#include <string>

#include "filesys/disk_files.h"
#include "filesys/file_system.h"
#include "resource/bitmap.h"
#include "test_support.h"

// Measuring needs only the pixels, so these run without a window.

namespace {

const int SHEET = 256;   // 16-pixel cells
const int CELL = 16;

// Lights columns [firstColumn, lastColumn] of one pixel row of a glyph's
// cell; row is counted from the top of the cell, as the sheet is laid out.
void LightGlyph(Bitmap *sheet, int glyph, int firstColumn, int lastColumn, int row, const Colour &colour)
{
    const int cellX = (glyph % 16) * CELL;
    const int cellTop = SHEET - 1 - (glyph / 16) * CELL;
    for (int cx = firstColumn; cx <= lastColumn; ++cx) sheet->PutPixel(cellX + cx, cellTop - row, colour);
}

class BitmapFontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MakeDirs("data/fonts");
        g_fileSystem = &m_fileSystem;
    }

    void TearDown() override { g_fileSystem = nullptr; }

    BitmapFont *LoadSheet(const Bitmap &sheet)
    {
        sheet.SaveBmp("data/fonts/test.bmp");
        return new BitmapFont("data/fonts/test.bmp");
    }

    TempDir m_dir;
    ScopedChdir m_chdir{m_dir.Path()};
    FileSystem m_fileSystem;
};

} // namespace

TEST_F(BitmapFontTest, GlyphEdgesComeFromTheLitColumnsOfTheirOwnCell)
{
    const Colour white(255, 255, 255, 255);
    Bitmap sheet(SHEET, SHEET);
    // 'A' lit in columns 4-11 of its top row, 'B' in its bottom row only;
    // the cell below 'A' ('Q') and the cell right of it ('B') must not leak in.
    LightGlyph(&sheet, 'A', 4, 11, 0, white);
    LightGlyph(&sheet, 'B', 2, 13, CELL - 1, white);
    LightGlyph(&sheet, 'Q', 0, 15, 0, white);
    // Dim pixels (64 and below in any channel) are not part of a glyph.
    LightGlyph(&sheet, 'C', 0, 15, 5, Colour(64, 255, 255, 255));
    LightGlyph(&sheet, 'C', 7, 8, 6, white);

    BitmapFont *font = LoadSheet(sheet);
    ASSERT_TRUE(font->IsLoaded());

    struct Case
    {
        unsigned char glyph;
        int firstColumn, lastColumn;
    };
    const Case cases[] = {{'A', 4, 11}, {'B', 2, 13}, {'Q', 0, 15}, {'C', 7, 8}};
    for (const Case &c : cases) {
        const float left = c.firstColumn * 0.0625f / CELL - 1.0f / SHEET;
        const float right = c.lastColumn * 0.0625f / CELL + 1.0f / SHEET;
        const float expectedLeft = left < 0.028125f ? left : 0.028125f;
        const float expectedRight = right > 0.034375f ? right : 0.034375f;
        EXPECT_FLOAT_EQ(font->GetGlyphTexX(c.glyph), (c.glyph % 16) * 0.0625f + expectedLeft) << c.glyph;
        EXPECT_FLOAT_EQ(font->GetGlyphTexWidth(c.glyph), expectedRight - expectedLeft) << c.glyph;
    }
    // The worked figure: columns 4 to 11 of a 16-pixel cell give a quad
    // 0.5625 x size wide.
    EXPECT_NEAR(font->GetGlyphTexWidth('A') * 16.0f, 0.5625f, 1e-6f);
    delete font;
}

TEST_F(BitmapFontTest, WidthsAddGlyphsAndSpacing)
{
    Bitmap sheet(SHEET, SHEET);
    LightGlyph(&sheet, 'A', 4, 11, 3, Colour(255, 255, 255, 255));
    BitmapFont *font = LoadSheet(sheet);

    const float size = 10.0f;
    const float a = 0.5625f * size + 0.05f * size;
    const float space = 0.1f * size + 0.05f * size;   // an empty glyph spans its middle tenth
    EXPECT_FLOAT_EQ(font->GetTextWidth("", size), 0.0f);
    EXPECT_NEAR(font->GetTextWidth(" ", size), space, 1e-5f);
    EXPECT_NEAR(font->GetTextWidth("A A", size), 2 * a + space, 1e-4f);
    EXPECT_NEAR(font->GetTextWidth("A A", 2, size), a + space, 1e-4f);
    EXPECT_FLOAT_EQ(font->GetTextWidth("A A", 0, size), 0.0f);
    // A count past the end of the text stops at its end.
    EXPECT_NEAR(font->GetTextWidth("A", 5, size), a, 1e-5f);

    font->SetSpacing(0.0f);
    EXPECT_NEAR(font->GetTextWidth("A", size), 0.5625f * size, 1e-5f);

    // Fixed width: every glyph advances (0.45 + spacing) x size.
    font->SetSpacing(0.05f);
    font->SetFixedWidth(true);
    EXPECT_NEAR(font->GetTextWidth("A A", size), 3 * 0.5f * size, 1e-4f);
    EXPECT_FLOAT_EQ(font->GetGlyphTexWidth('A'), 0.0625f);
    EXPECT_FLOAT_EQ(font->GetGlyphTexX('A'), 0.0625f);   // the whole cell, from its left edge
    delete font;
}

TEST_F(BitmapFontTest, RowsAreSampledFromTheTopOfThePicture)
{
    Bitmap sheet(SHEET, SHEET);
    BitmapFont *font = LoadSheet(sheet);
    EXPECT_FLOAT_EQ(font->GetGlyphTexY(0), 1.0f - 0.0625f - 0.002f);
    EXPECT_FLOAT_EQ(font->GetGlyphTexY(255), 1.0f - 15 * 0.0625f - 0.0625f - 0.002f);
    delete font;
}

TEST_F(BitmapFontTest, AMissingFileIsNotALoadedFont)
{
    BitmapFont font("data/fonts/nothing.bmp");
    EXPECT_FALSE(font.IsLoaded());
}

// The sheets the build renders and packs: every font the game names loads
// and is set proportionally.
TEST(ShippedFontSheets, EachFontLoadsWithProportionalGlyphs)
{
    FileSystem fileSystem;
    fileSystem.LoadArchive(KORVEX_BINARY_DIR "/main.dat");
    g_fileSystem = &fileSystem;

    for (const char *name : {"zerothre", "kremlin", "bitlow", "lucon"}) {
        std::string path = std::string("data/fonts/") + name + ".bmp";
        BitmapFont font(path.c_str());
        ASSERT_TRUE(font.IsLoaded()) << path;
        EXPECT_GT(font.GetTextWidth("W", 10.0f), font.GetTextWidth("i", 10.0f)) << name;
        EXPECT_GT(font.GetTextWidth("M", 10.0f), font.GetTextWidth(".", 10.0f) * 1.5f) << name;
        // Blank and control glyphs keep the narrow middle band.
        EXPECT_NEAR(font.GetTextWidth(" ", 10.0f), 1.5f, 1e-4f) << name;
        EXPECT_NEAR(font.GetTextWidth("\x01", 10.0f), 1.5f, 1e-4f) << name;
        // Latin-1 letters are there too.
        EXPECT_GT(font.GetTextWidth("\xc4", 10.0f), 3.0f) << name;
        // No glyph reaches beyond its cell.
        for (int b = 0; b < 256; ++b) EXPECT_LE(font.GetGlyphTexWidth((unsigned char)b), 0.0625f) << name << b;
    }
    g_fileSystem = nullptr;
}
