#include "resource/bitmap_font.h"

#include <GL/gl.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "filesys/file_system.h"
#include "misc/string_utils.h"
#include "render/texture.h"
#include "resource/bitmap.h"

namespace {

const float CELL = 0.0625f;

// Every glyph spans at least the middle tenth of its cell, so an empty one
// (the space) still advances the pen.
const float MIN_LEFT = 0.028125f;
const float MIN_RIGHT = 0.034375f;

// A pixel counts as part of the glyph only when clearly lit: the soft edges
// of anti-aliased glyphs do not widen them.
const int LIT_THRESHOLD = 64;

// The sheet's rows are sampled a little below their cell so that filtering
// does not pick up the bottom of the glyph above.
const float ROW_OFFSET = 0.002f;

const float FIXED_ADVANCE_TRIM = 0.55f;

bool IsLit(const Colour &c)
{
    return c.m_r > LIT_THRESHOLD && c.m_g > LIT_THRESHOLD && c.m_b > LIT_THRESHOLD;
}

} // namespace

BitmapFont::BitmapFont(const char *dataPath)
    : m_filename(CopyString(dataPath)), m_bitmap(nullptr), m_textureID(-1), m_loaded(false),
      m_verticalFlip(false), m_spacing(0.05f), m_fixedWidth(false)
{
    for (int b = 0; b < 256; ++b) {
        m_glyphLeft[b] = MIN_LEFT;
        m_glyphRight[b] = MIN_RIGHT;
    }

    BinaryReader *reader = g_fileSystem && dataPath ? g_fileSystem->OpenBinaryReader(dataPath) : nullptr;
    if (reader && reader->IsOpen()) {
        m_bitmap = new Bitmap(reader, ExtensionPart(dataPath));
        // An empty picture holds no glyphs and could not become a texture.
        if (m_bitmap->m_width > 0 && m_bitmap->m_height > 0) {
            m_loaded = true;
            Measure();
        } else {
            delete m_bitmap;
            m_bitmap = nullptr;
        }
    }
    delete reader;
}

BitmapFont::~BitmapFont()
{
    DeleteTexture(m_textureID);
    delete m_bitmap;
    delete[] m_filename;
}

void BitmapFont::Measure()
{
    const int width = m_bitmap->m_width;
    const int height = m_bitmap->m_height;
    const int cellW = (int)(width * CELL);
    const int cellH = (int)(height * CELL);

    for (int b = 0; b < 256; ++b) {
        float left = 1.0f;
        float right = 0.0f;
        if (cellW > 0 && cellH > 0) {
            const int cellX = (b % 16) * cellW;
            const int topRow = height - 1 - (b / 16) * cellH;
            for (int cx = 0; cx < cellW; ++cx) {
                const float u = (float)cx * CELL / (float)cellW;
                for (int k = 0; k < cellH; ++k) {
                    if (IsLit(m_bitmap->GetPixel(cellX + cx, topRow - k))) {
                        if (u < left) left = u;
                        if (u > right) right = u;
                    }
                }
            }
        }
        // The right margin is one pixel of the picture's height, not its
        // width; font sheets are square, where the two agree.
        left -= 1.0f / (float)width;
        right += 1.0f / (float)height;
        m_glyphLeft[b] = left < MIN_LEFT ? left : MIN_LEFT;
        m_glyphRight[b] = right > MIN_RIGHT ? right : MIN_RIGHT;
    }
}

void BitmapFont::EnsureTexture()
{
    if (m_textureID >= 0 || !m_bitmap) return;
    m_textureID = (int)UploadTexture(*m_bitmap, true);
    glBindTexture(GL_TEXTURE_2D, m_textureID);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // The measurements are all that text needs from the pixels.
    delete m_bitmap;
    m_bitmap = nullptr;
}

float BitmapFont::GetGlyphTexX(unsigned char b) const
{
    float u = (float)(b % 16) * CELL;
    if (!m_fixedWidth) u += m_glyphLeft[b];
    return u;
}

float BitmapFont::GetGlyphTexY(unsigned char b) const
{
    return 1.0f - (float)(b / 16) * CELL - CELL - ROW_OFFSET;
}

float BitmapFont::GetGlyphTexWidth(unsigned char b) const
{
    return m_fixedWidth ? CELL : m_glyphRight[b] - m_glyphLeft[b];
}

void BitmapFont::Draw(const char *text, float x, float y, float size)
{
    if (!m_loaded || !text) return;
    EnsureTexture();

    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_textureID);
    glBegin(GL_QUADS);
    for (const unsigned char *p = (const unsigned char *)text; *p; ++p) {
        const unsigned char b = *p;
        const float u0 = GetGlyphTexX(b);
        const float w = GetGlyphTexWidth(b);
        const float vLow = GetGlyphTexY(b);
        const float vHigh = vLow + CELL;
        const float top = m_verticalFlip ? vLow : vHigh;
        const float bottom = m_verticalFlip ? vHigh : vLow;
        const float q = w * 16.0f * size;

        glTexCoord2f(u0, top);
        glVertex2f(x, y);
        glTexCoord2f(u0 + w, top);
        glVertex2f(x + q, y);
        glTexCoord2f(u0 + w, bottom);
        glVertex2f(x + q, y + size);
        glTexCoord2f(u0, bottom);
        glVertex2f(x, y + size);

        x += q + m_spacing * size;
        if (m_fixedWidth) x -= FIXED_ADVANCE_TRIM * size;
    }
    glEnd();
    glPopAttrib();
}

void BitmapFont::DrawFormatted(float x, float y, float size, float alignment, float widthSize,
                               const char *format, va_list args)
{
    char buffer[512];
    vsnprintf(buffer, sizeof(buffer), format, args);
    if (alignment != 0.0f) x -= GetTextWidth(buffer, widthSize) * alignment;
    Draw(buffer, x, y, size);
}

void BitmapFont::DrawText(float x, float y, float size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    DrawFormatted(x, y, size, 0.0f, size, format, args);
    va_end(args);
}

void BitmapFont::DrawTextRight(float x, float y, float size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    DrawFormatted(x, y, size, 1.0f, size, format, args);
    va_end(args);
}

void BitmapFont::DrawTextCentre(float x, float y, float size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    // Measured at the absolute size so that a negative size still centres on x.
    DrawFormatted(x, y, size, 0.5f, size < 0.0f ? -size : size, format, args);
    va_end(args);
}

float BitmapFont::GetTextWidth(const char *text, float size) const
{
    return text ? GetTextWidth(text, (unsigned int)strlen(text), size) : 0.0f;
}

float BitmapFont::GetTextWidth(const char *text, unsigned int count, float size) const
{
    float width = 0.0f;
    const unsigned char *p = (const unsigned char *)text;
    for (unsigned int i = 0; i < count && p[i]; ++i) {
        if (m_fixedWidth) {
            width += m_spacing * size + size - FIXED_ADVANCE_TRIM * size;
        } else {
            const unsigned char b = p[i];
            width += m_spacing * size + (m_glyphRight[b] - m_glyphLeft[b]) * 16.0f * size;
        }
    }
    return width;
}
