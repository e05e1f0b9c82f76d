#ifndef _included_bitmap_font_h
#define _included_bitmap_font_h

#include <cstdarg>

#include "misc/debug_utils.h"

class Bitmap;

// Text from one picture of 256 glyphs, one per byte value, in a 16 x 16 grid
// (byte b in column b % 16, row b / 16, row 0 at the top of the picture),
// light glyphs on black. Each glyph's lit width is measured once at load, so
// text is set proportionally unless fixed width is asked for.
//
// Measuring needs only the pixels; the texture is uploaded on the first
// draw, after which the pixels are dropped.
class BitmapFont
{
public:
    // dataPath is a full data path ("data/fonts/zerothre.bmp"). A file that
    // cannot be opened leaves a font that IsLoaded denies; the resource
    // cache hands such a font to nobody.
    explicit BitmapFont(const char *dataPath);
    ~BitmapFont();

    BitmapFont(const BitmapFont &) = delete;
    BitmapFont &operator=(const BitmapFont &) = delete;

    bool IsLoaded() const { return m_loaded; }
    const char *GetFilename() const { return m_filename; }

    void SetSpacing(float spacing) { m_spacing = spacing; }
    float GetSpacing() const { return m_spacing; }
    void SetVerticalFlip(bool flip) { m_verticalFlip = flip; }
    void SetFixedWidth(bool fixedWidth) { m_fixedWidth = fixedWidth; }

    // Top-left corner at (x, y) in a y-down projection; glyphs size high.
    // The text is drawn as it stands: it is never a format.
    void Draw(const char *text, float x, float y, float size);

    // Format into at most 511 characters, then draw.
    void DrawText(float x, float y, float size, const char *format, ...) KORVEX_PRINTF(5, 6);
    void DrawTextRight(float x, float y, float size, const char *format, ...) KORVEX_PRINTF(5, 6);
    void DrawTextCentre(float x, float y, float size, const char *format, ...) KORVEX_PRINTF(5, 6);

    // The distance the drawing advances, the spacing after the last glyph
    // included.
    float GetTextWidth(const char *text, float size) const;
    // The width of the first count bytes; the caller keeps count within the
    // text.
    float GetTextWidth(const char *text, unsigned int count, float size) const;

    float GetGlyphTexX(unsigned char b) const;
    float GetGlyphTexY(unsigned char b) const;
    float GetGlyphTexWidth(unsigned char b) const;

private:
    void Measure();
    // Draws the formatted text with x moved left by alignment times its width
    // measured at widthSize.
    void DrawFormatted(float x, float y, float size, float alignment, float widthSize,
                       const char *format, va_list args) KORVEX_PRINTF(7, 0);
    void EnsureTexture();

    char *m_filename;
    Bitmap *m_bitmap;        // owned until the texture is made
    int m_textureID;         // -1 until the first draw
    bool m_loaded;
    bool m_verticalFlip;
    float m_spacing;
    bool m_fixedWidth;
    float m_glyphLeft[256];
    float m_glyphRight[256];
};

#endif
