// Renders a font sheet: the 256 glyphs of the Latin-1 byte values in a
// 16 x 16 grid (byte b in column b % 16, row b / 16, row 0 at the top), light
// glyphs on black, written as an 8-bit grey BMP.
//
//   korvex_font_sheet font.ttf output.bmp [sheet size in pixels, default 512]
//
// The game measures each glyph's lit columns when it loads the sheet, so a
// glyph only has to sit inside its cell; it is centred there. The control
// codes (0-31, 127-159) stay empty.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The game samples each row slightly below its cell and filters the
// texture, so glyphs keep clear of the cell's top and bottom edges.
const int VERTICAL_MARGIN = 2;
const int HORIZONTAL_MARGIN = 1;

bool IsControlCode(int b)
{
    return b < 32 || (b >= 127 && b < 160);
}

void Put16(std::vector<unsigned char> *out, uint32_t value)
{
    out->push_back(value & 0xff);
    out->push_back((value >> 8) & 0xff);
}

void Put32(std::vector<unsigned char> *out, uint32_t value)
{
    Put16(out, value & 0xffff);
    Put16(out, value >> 16);
}

// 40-byte header, 256 grey palette entries, rows bottom first. The width is
// a multiple of 16, so rows need no padding.
bool WriteGreyBmp(const std::string &path, const std::vector<unsigned char> &pixels, int size)
{
    const uint32_t paletteBytes = 256 * 4;
    const uint32_t offset = 14 + 40 + paletteBytes;
    const uint32_t imageBytes = (uint32_t)size * (uint32_t)size;
    std::vector<unsigned char> out;
    out.reserve(offset + imageBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(&out, offset + imageBytes);
    Put32(&out, 0);
    Put32(&out, offset);
    Put32(&out, 40);
    Put32(&out, (uint32_t)size);
    Put32(&out, (uint32_t)size);
    Put16(&out, 1);
    Put16(&out, 8);
    Put32(&out, 0);
    Put32(&out, imageBytes);
    Put32(&out, 2835);
    Put32(&out, 2835);
    Put32(&out, 256);
    Put32(&out, 0);
    for (int i = 0; i < 256; ++i) {
        out.push_back((unsigned char)i);
        out.push_back((unsigned char)i);
        out.push_back((unsigned char)i);
        out.push_back(0);
    }
    for (int row = size - 1; row >= 0; --row) {
        out.insert(out.end(), pixels.begin() + (size_t)row * size, pixels.begin() + (size_t)(row + 1) * size);
    }

    // Written beside the target and renamed, so the build never packs half a
    // sheet.
    const std::string temp = path + ".tmp";
    FILE *file = fopen(temp.c_str(), "wb");
    if (!file) return false;
    bool ok = fwrite(out.data(), 1, out.size(), file) == out.size();
    ok = fclose(file) == 0 && ok;
    if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) remove(temp.c_str());
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3 || argc > 4) {
        fprintf(stderr, "usage: %s font.ttf output.bmp [sheet size]\n", argv[0]);
        return 2;
    }
    const int size = argc == 4 ? atoi(argv[3]) : 512;
    if (size < 128 || size > 4096 || size % 16 != 0) {
        fprintf(stderr, "%s: the sheet size must be a multiple of 16 from 128 to 4096\n", argv[0]);
        return 2;
    }
    const int cell = size / 16;

    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0) {
        fprintf(stderr, "%s: cannot start FreeType\n", argv[0]);
        return 1;
    }
    if (FT_New_Face(library, argv[1], 0, &face) != 0) {
        fprintf(stderr, "%s: cannot open the font %s\n", argv[0], argv[1]);
        FT_Done_FreeType(library);
        return 1;
    }

    // The whole line, ascender to descender, fills the cell less its
    // margins: text drawn size points high then shows the font's own line.
    const int usable = cell - 2 * VERTICAL_MARGIN;
    const long lineUnits = (long)face->ascender - (long)face->descender;
    const int pixelSize = (int)((long)usable * face->units_per_EM / lineUnits);
    FT_Set_Pixel_Sizes(face, 0, (FT_UInt)pixelSize);
    const int baseline = VERTICAL_MARGIN + (int)((long)face->ascender * pixelSize / face->units_per_EM);

    std::vector<unsigned char> pixels((size_t)size * size, 0);
    int rendered = 0;
    for (int b = 0; b < 256; ++b) {
        if (IsControlCode(b)) continue;
        // Latin-1 byte values are their own code points.
        if (FT_Load_Char(face, (FT_ULong)b, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
        const FT_Bitmap &glyph = face->glyph->bitmap;
        if (glyph.pixel_mode != FT_PIXEL_MODE_GRAY) continue;

        const int cellX = (b % 16) * cell;
        const int cellY = (b / 16) * cell;
        const int left = cellX + (cell - (int)glyph.width) / 2;
        const int top = cellY + baseline - face->glyph->bitmap_top;
        for (unsigned int gy = 0; gy < glyph.rows; ++gy) {
            const int y = top + (int)gy;
            if (y < cellY + VERTICAL_MARGIN || y >= cellY + cell - VERTICAL_MARGIN) continue;
            for (unsigned int gx = 0; gx < glyph.width; ++gx) {
                const int x = left + (int)gx;
                if (x < cellX + HORIZONTAL_MARGIN || x >= cellX + cell - HORIZONTAL_MARGIN) continue;
                pixels[(size_t)y * size + x] = glyph.buffer[gy * glyph.pitch + gx];
            }
        }
        ++rendered;
    }

    FT_Done_Face(face);
    FT_Done_FreeType(library);

    if (rendered == 0) {
        fprintf(stderr, "%s: the font %s has none of the glyphs\n", argv[0], argv[1]);
        return 1;
    }
    if (!WriteGreyBmp(argv[2], pixels, size)) {
        fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
