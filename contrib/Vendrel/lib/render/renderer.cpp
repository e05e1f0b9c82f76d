/*
 * Immediate-mode OpenGL drawing for a 2D screen whose coordinates run from the top-left in points.
 * Points become pixels through the window manager's high-DPI scales. The renderer records the
 * blend mode and factors it sets, so text drawing can switch to additive blending and put them
 * back afterwards. Fonts are looked up as bitmap files, with a language-specific file preferred,
 * and the current font falls back to the default font. Screenshots read the frame buffer back into
 * a bitmap file.
 */
#include "render/renderer.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <vector>

#include "filesys/disk_files.h"
#include "jorrel/window_manager.h"
#include "misc/hi_res_time.h"
#include "misc/language_table.h"
#include "misc/string_utils.h"
#include "misc/user_paths.h"
#include "resource/bitmap.h"
#include "resource/bitmap_font.h"
#include "resource/image.h"
#include "resource/resource.h"

Renderer *g_renderer = nullptr;

namespace {

// Shifts every projection by a fraction of a point so that integer
// coordinates land inside pixels rather than on their edges.
const double PIXEL_OFFSET = 0.325;

// Returned for a null font name and for a font with no spacing entry.
const float DEFAULT_FONT_SPACING = 0.05f;
const int FONT_PATH_SIZE = 512;
// Formatted text longer than 1023 characters is cut off by vsnprintf.
const int TEXT_BUFFER_SIZE = 1024;
const int SCREENSHOT_PATH_SIZE = 2048;

// w and h are the screen size in points; sx and sy turn points into pixels.
struct ScreenMetrics
{
    int w, h;
    float sx, sy;
};

ScreenMetrics Screen()
{
    // Without a window manager the size is zero, so SetupFor2D sets an empty viewport and
    // SaveScreenshot gives up.
    ScreenMetrics m = {0, 0, 1.0f, 1.0f};
    if (g_windowManager) {
        m.w = g_windowManager->m_screenW;
        m.h = g_windowManager->m_screenH;
        m.sx = g_windowManager->m_highDPIScaleX;
        m.sy = g_windowManager->m_highDPIScaleY;
    }
    return m;
}

void SetColour(const Colour &colour)
{
    glColor4ub(colour.m_r, colour.m_g, colour.m_b, colour.m_a);
}

void Vertex(const Colour &colour, float x, float y)
{
    SetColour(colour);
    glVertex2f(x, y);
}

// The old copy is freed before the new one is taken; the destructor frees the same fields with
// delete[].
void ReplaceString(char **target, const char *value)
{
    delete[] *target;
    *target = CopyString(value);
}

// Binds the picture's texture (uploading it on its first draw) with the
// filters its mipmapping calls for, and enables texturing.
void BindImage(Image *image)
{
    const int texture = image->GetTextureID();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The mipmap filter is used only for images with mipmaps, because a texture that lacks mip
    // levels is incomplete under it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    image->m_mipmapping ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
}

long FileSize(const char *path)
{
    struct stat info;
    // -1 when the file cannot be examined, which never equals the size SaveScreenshot expects.
    return stat(path, &info) == 0 ? (long)info.st_size : -1;
}

} // namespace

// The recorded blend state (off, with factors one and zero) is OpenGL's own default, so the record
// matches a fresh context until something is set.
Renderer::Renderer()
    : m_defaultFontName(nullptr), m_defaultFontFilename(nullptr), m_defaultFontLanguageSpecific(false),
      m_currentFontName(nullptr), m_currentFontFilename(nullptr), m_currentFontLanguageSpecific(false),
      m_fontVFlip(false), m_fontFixedWidth(false), m_negative(false), m_alpha(1.0f),
      m_blendMode(BLEND_MODE_OFF), m_blendSrcFactor(GL_ONE), m_blendDstFactor(GL_ZERO)
{
}

Renderer::~Renderer()
{
    delete[] m_defaultFontName;
    delete[] m_defaultFontFilename;
    delete[] m_currentFontName;
    delete[] m_currentFontFilename;
}

// --- projection and state ----------------------------------------------------

void Renderer::SetupFor2D()
{
    const ScreenMetrics s = Screen();
    const double w = (double)(float)s.w;
    const double h = (double)(float)s.h;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Passing h as the bottom and 0 as the top makes y grow downwards, so (0, 0) is the top-left
    // corner.
    gluOrtho2D(-PIXEL_OFFSET, w - PIXEL_OFFSET, h - PIXEL_OFFSET, -PIXEL_OFFSET);
    glMatrixMode(GL_MODELVIEW);
    // The viewport is in pixels: a 1280 by 720 point screen at scale 2 gets 2560 by 1440.
    glViewport(0, 0, (int)((float)s.w * s.sx), (int)((float)s.h * s.sy));
}

void Renderer::SetViewport(int x, int y, int w, int h, float left, float right, float bottom, float top)
{
    const ScreenMetrics s = Screen();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D((double)left - PIXEL_OFFSET, (double)right - PIXEL_OFFSET,
               (double)bottom - PIXEL_OFFSET, (double)top - PIXEL_OFFSET);
    glMatrixMode(GL_MODELVIEW);
    // OpenGL counts viewport rows from the bottom: on a 720 point screen, y 100 with h 200 starts
    // 420 points up, then both are scaled to pixels.
    glViewport((int)((float)x * s.sx), (int)((float)(s.h - y - h) * s.sy),
               (int)((float)w * s.sx), (int)((float)h * s.sy));
}

// Every factor change in this file goes through here, so m_blendSrcFactor and m_blendDstFactor
// always hold what DrawText must restore.
void Renderer::ApplyBlendFactors(int srcFactor, int dstFactor)
{
    m_blendSrcFactor = srcFactor;
    m_blendDstFactor = dstFactor;
    glBlendFunc((GLenum)srcFactor, (GLenum)dstFactor);
}

void Renderer::SetBlendMode(int mode)
{
    // The mode is recorded before the switch, so an unknown mode is stored although it changes
    // nothing in OpenGL.
    m_blendMode = mode;
    switch (mode) {
    case BLEND_MODE_OFF:
        glDisable(GL_BLEND);
        break;
    case BLEND_MODE_NORMAL:
        ApplyBlendFactors(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        break;
    case BLEND_MODE_ADDITIVE:
        ApplyBlendFactors(GL_SRC_ALPHA, GL_ONE);
        glEnable(GL_BLEND);
        break;
    case BLEND_MODE_SUBTRACTIVE:
        ApplyBlendFactors(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR);
        glEnable(GL_BLEND);
        break;
    default:
        break;
    }
}

void Renderer::SetNormalBlend()
{
    // m_blendMode is left as it was, so DrawText still goes by the last mode set through
    // SetBlendMode or SetFont.
    ApplyBlendFactors(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
}

void Renderer::SetBlendFunc(int srcFactor, int dstFactor)
{
    ApplyBlendFactors(srcFactor, dstFactor);
}

void Renderer::SetDepthBuffer(bool enabled, bool clearNow)
{
    if (enabled) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    } else {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    }
    if (clearNow) {
        // With depth writes off the clear would be masked away; the caller
        // asked for a cleared buffer either way.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        // Puts the depth mask back to match enabled once the clear is done.
        glDepthMask(enabled ? GL_TRUE : GL_FALSE);
    }
}

void Renderer::ClearScreen(bool clearColour, bool clearDepth)
{
    GLbitfield mask = 0;
    if (clearColour) mask |= GL_COLOR_BUFFER_BIT;
    if (clearDepth) mask |= GL_DEPTH_BUFFER_BIT;
    // With neither buffer requested no clear is issued.
    if (mask) glClear(mask);
}

void Renderer::SetClip(int x, int y, int w, int h)
{
    const ScreenMetrics s = Screen();
    // Flipped to bottom-up rows and scaled as in SetViewport; the scissor test stays on until
    // ResetClip.
    glScissor((int)((float)x * s.sx), (int)((float)(s.h - y - h) * s.sy),
              (int)((float)w * s.sx), (int)((float)h * s.sy));
    glEnable(GL_SCISSOR_TEST);
}

void Renderer::ResetClip()
{
    glDisable(GL_SCISSOR_TEST);
}

// --- shapes --------------------------------------------------------------------

void Renderer::Rect(float x, float y, float w, float h, const Colour &colour, float lineWidth)
{
    // The line width stays set for whatever is drawn afterwards.
    glLineWidth(lineWidth);
    SetColour(colour);
    glBegin(GL_LINE_LOOP);
    glVertex2f(x, y);
    glVertex2f(x + w, y);
    glVertex2f(x + w, y + h);
    glVertex2f(x, y + h);
    glEnd();
}

void Renderer::RectFill(float x, float y, float w, float h, const Colour &colour)
{
    RectFillCorners(x, y, w, h, colour, colour, colour, colour);
}

// Corners go clockwise on screen from the top-left, and each corner takes its own colour.
void Renderer::RectFillCorners(float x, float y, float w, float h, const Colour &topLeft,
                               const Colour &topRight, const Colour &bottomRight, const Colour &bottomLeft)
{
    glBegin(GL_QUADS);
    Vertex(topLeft, x, y);
    Vertex(topRight, x + w, y);
    Vertex(bottomRight, x + w, y + h);
    Vertex(bottomLeft, x, y + h);
    glEnd();
}

void Renderer::RectFillGradient(float x, float y, float w, float h, const Colour &colour1,
                                const Colour &colour2, bool horizontal)
{
    if (horizontal) {
        // Horizontal puts colour1 along the top edge and colour2 along the bottom, so the colour
        // changes from top to bottom; otherwise it changes from left to right.
        RectFillCorners(x, y, w, h, colour1, colour1, colour2, colour2);
    } else {
        RectFillCorners(x, y, w, h, colour1, colour2, colour2, colour1);
    }
}

void Renderer::Line(float x1, float y1, float x2, float y2, const Colour &colour, float lineWidth)
{
    glLineWidth(lineWidth);
    SetColour(colour);
    glBegin(GL_LINES);
    glVertex2f(x1, y1);
    glVertex2f(x2, y2);
    glEnd();
}

namespace {

// The angle of vertex i of n, computed in double and rounded to single
// before its sine and cosine, so every build places the points alike.
float CircleAngle(int i, int points)
{
    return (float)((double)i * 2.0 * M_PI / (double)points);
}

} // namespace

void Renderer::Circle(float x, float y, float radius, int points, const Colour &colour, float lineWidth)
{
    // A count of zero or less draws nothing, and this also avoids dividing by zero in CircleAngle.
    if (points <= 0) return;
    glLineWidth(lineWidth);
    SetColour(colour);
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < points; ++i) {
        const float a = CircleAngle(i, points);
        glVertex2f(x + radius * cosf(a), y + radius * sinf(a));
    }
    glEnd();
}

void Renderer::CircleFill(float x, float y, float radius, int points, const Colour &colour)
{
    if (points <= 0) return;
    SetColour(colour);
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(x, y);
    for (int i = 0; i < points; ++i) {
        const float a = CircleAngle(i, points);
        glVertex2f(x + radius * cosf(a), y + radius * sinf(a));
    }
    // Repeats the rim point at angle zero so that the fan's last triangle closes the circle.
    glVertex2f(x + radius, y);
    glEnd();
}

void Renderer::BeginLines(const Colour &colour, float lineWidth)
{
    glLineWidth(lineWidth);
    SetColour(colour);
    // The loop is left open: vertices follow through LineVertex, and EndLines must close it before
    // any other OpenGL call that is not allowed between begin and end.
    glBegin(GL_LINE_LOOP);
}

void Renderer::LineVertex(float x, float y)
{
    glVertex2f(x, y);
}

void Renderer::EndLines()
{
    glEnd();
}

// --- pictures --------------------------------------------------------------------

void Renderer::Blit(Image *image, float x, float y, float w, float h, const Colour &colour)
{
    if (!image || image->Width() <= 0 || image->Height() <= 0) return;
    // The texture coordinates are inset by one texel on each side; for a 64 pixel wide image, u
    // runs from 1/64 to 63/64.
    const float texelW = 1.0f / (float)image->Width();
    const float texelH = 1.0f / (float)image->Height();
    BindImage(image);
    SetColour(colour);
    glBegin(GL_QUADS);
    // The quad's top edge takes v near 1, so the texture's last row is drawn at the top of the
    // screen.
    glTexCoord2f(texelW, 1.0f - texelH);
    glVertex2f(x, y);
    glTexCoord2f(1.0f - texelW, 1.0f - texelH);
    glVertex2f(x + w, y);
    glTexCoord2f(1.0f - texelW, texelH);
    glVertex2f(x + w, y + h);
    glTexCoord2f(texelW, texelH);
    glVertex2f(x, y + h);
    glEnd();
    // Texturing is turned off again so that later shapes are drawn untextured.
    glDisable(GL_TEXTURE_2D);
}

void Renderer::BlitNatural(Image *image, float x, float y, const Colour &colour)
{
    if (!image) return;
    // One point per image pixel.
    Blit(image, x, y, (float)image->Width(), (float)image->Height(), colour);
}

void Renderer::BlitRotated(Image *image, float x, float y, float halfWidth, float halfHeight,
                           const Colour &colour, float angle)
{
    // x and y are the centre; each corner is rotated by angle radians about it, with texture
    // insets like Blit's.
    if (!image || image->Width() <= 0 || image->Height() <= 0) return;
    const float texelW = 1.0f / (float)image->Width();
    const float texelH = 1.0f / (float)image->Height();
    const float c = cosf(angle);
    const float s = sinf(angle);
    const float corners[4][2] = {
        {-halfWidth, halfHeight}, {halfWidth, halfHeight}, {halfWidth, -halfHeight}, {-halfWidth, -halfHeight}};
    const float texture[4][2] = {
        {texelW, 1.0f - texelH}, {1.0f - texelW, 1.0f - texelH}, {1.0f - texelW, texelH}, {texelW, texelH}};

    BindImage(image);
    SetColour(colour);
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        const float u = corners[i][0];
        const float v = corners[i][1];
        glTexCoord2f(texture[i][0], texture[i][1]);
        glVertex2f(x + (u * c - v * s), y + (u * s + v * c));
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

// --- fonts -------------------------------------------------------------------------

std::string Renderer::GetFontFilename(const char *name, const char *language, bool *languageSpecific)
{
    // An explicit language wins; otherwise the language table's current language is used, and
    // without either only the plain file is tried.
    const char *lang = language;
    if (!lang && g_languageTable && g_languageTable->GetCurrentLanguage()) {
        lang = g_languageTable->GetCurrentLanguage()->m_name;
    }

    char path[FONT_PATH_SIZE];
    if (lang) {
        // Example: name "title" with language "xx" tries "fonts/title_xx.bmp", and falls back to
        // "fonts/title.bmp" when the resources lack it.
        snprintf(path, sizeof(path), "fonts/%s_%s.bmp", name, lang);
        if (g_resource && g_resource->DoesFileExist(path)) {
            if (languageSpecific) *languageSpecific = true;
            return path;
        }
    }
    if (languageSpecific) *languageSpecific = false;
    snprintf(path, sizeof(path), "fonts/%s.bmp", name);
    return path;
}

void Renderer::SetDefaultFont(const char *name, const char *language)
{
    // The current font is cleared so that GetBitmapFont falls back to this default until SetFont
    // chooses another.
    ReplaceString(&m_currentFontName, nullptr);
    ReplaceString(&m_currentFontFilename, nullptr);
    m_currentFontLanguageSpecific = false;

    ReplaceString(&m_defaultFontName, name);
    if (name) {
        std::string path = GetFontFilename(name, language, &m_defaultFontLanguageSpecific);
        ReplaceString(&m_defaultFontFilename, path.c_str());
    } else {
        // A null name leaves no default font at all.
        ReplaceString(&m_defaultFontFilename, nullptr);
        m_defaultFontLanguageSpecific = false;
    }
}

void Renderer::SetFontSpacing(const char *fontName, float spacing)
{
    if (!fontName) return;
    // The tree keeps duplicates side by side; replace, do not add.
    m_fontSpacings.RemoveData(fontName);
    m_fontSpacings.PutData(fontName, spacing);
}

float Renderer::GetFontSpacing(const char *fontName)
{
    if (!fontName) return DEFAULT_FONT_SPACING;
    // Returns the node for the name, or null when no spacing is stored.
    BTree<float> *node = m_fontSpacings.LookupTree(fontName);
    return node ? node->m_value : DEFAULT_FONT_SPACING;
}

void Renderer::SetFont(const char *name, bool vFlip, bool negative, bool fixedWidth, const char *language)
{
    // When only a language is given, the current name is kept so that its file can be looked up
    // again in that language; with both null, the current font is cleared and the default applies.
    if (name || !language) ReplaceString(&m_currentFontName, nullptr);
    ReplaceString(&m_currentFontFilename, nullptr);
    m_currentFontLanguageSpecific = false;

    if (name) {
        ReplaceString(&m_currentFontName, name);
        std::string path = GetFontFilename(name, language, &m_currentFontLanguageSpecific);
        ReplaceString(&m_currentFontFilename, path.c_str());
    } else if (language) {
        // With no current font, the default font's name is taken, so a change of language also
        // reaches text drawn in the default font.
        if (!m_currentFontName && m_defaultFontName) ReplaceString(&m_currentFontName, m_defaultFontName);
        if (m_currentFontName) {
            std::string path = GetFontFilename(m_currentFontName, language, &m_currentFontLanguageSpecific);
            ReplaceString(&m_currentFontFilename, path.c_str());
        }
    }

    m_fontVFlip = vFlip;
    m_negative = negative;
    m_fontFixedWidth = fixedWidth;

    // Negative text subtracts from what is behind it; other text goes back
    // to normal blending, which its own drawing then turns additive.
    if (negative) {
        m_blendMode = BLEND_MODE_SUBTRACTIVE;
        ApplyBlendFactors(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR);
    } else {
        m_blendMode = BLEND_MODE_NORMAL;
        ApplyBlendFactors(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    // Blending is switched on even if it was off before, since text relies on it.
    glEnable(GL_BLEND);
}

void Renderer::SetFont(const char *name, const char *language)
{
    // Keeps the flip, negative and fixed-width settings from the last full SetFont.
    SetFont(name, m_fontVFlip, m_negative, m_fontFixedWidth, language);
}

bool Renderer::IsFontLanguageSpecific()
{
    // Follows the same fallback as GetBitmapFont, so the flag belongs to the font that will
    // actually be drawn.
    if (g_resource) {
        if (m_currentFontFilename && g_resource->GetBitmapFont(m_currentFontFilename)) {
            return m_currentFontLanguageSpecific;
        }
        if (m_defaultFontFilename && g_resource->GetBitmapFont(m_defaultFontFilename)) {
            return m_defaultFontLanguageSpecific;
        }
    }
    return false;
}

BitmapFont *Renderer::GetBitmapFont()
{
    if (!g_resource) return nullptr;
    // The name used for spacing follows the file that loaded, so a default font gets its own
    // spacing entry.
    const char *name = m_currentFontName;
    BitmapFont *font = m_currentFontFilename ? g_resource->GetBitmapFont(m_currentFontFilename) : nullptr;
    if (!font) {
        name = m_defaultFontName;
        font = m_defaultFontFilename ? g_resource->GetBitmapFont(m_defaultFontFilename) : nullptr;
    }
    if (!font) return nullptr;

    // One font object serves every caller: its settings are made afresh for
    // each use.
    font->SetSpacing(GetFontSpacing(name));
    font->SetVerticalFlip(m_fontVFlip);
    font->SetFixedWidth(m_fontFixedWidth);
    return font;
}

// --- text -------------------------------------------------------------------------

void Renderer::DrawText(float x, float y, const Colour &colour, float size, const char *text, float alignment)
{
    if (!text) return;
    BitmapFont *font = GetBitmapFont();
    if (!font) return;
    // Alignment is the fraction of the width moved left: with a width of 80, 0.5 starts the text
    // 40 points left of x.
    if (alignment != 0.0f) x -= font->GetTextWidth(text, size) * alignment;

    SetColour(colour);
    if (m_blendMode == BLEND_MODE_SUBTRACTIVE) {
        // Negative text is drawn with the subtractive factors that SetFont set.
        font->Draw(text, x, y, size);
        return;
    }
    // Glyphs are light on black: adding them is what shows them over any
    // background, so ordinary text is additive whatever mode is set.
    const int src = m_blendSrcFactor;
    const int dst = m_blendDstFactor;
    ApplyBlendFactors(GL_SRC_ALPHA, GL_ONE);
    font->Draw(text, x, y, size);
    // The caller's factors are restored, so the additive switch does not leak into later drawing.
    ApplyBlendFactors(src, dst);
}

void Renderer::TextSimple(float x, float y, const Colour &colour, float size, const char *text)
{
    DrawText(x, y, colour, size, text, 0.0f);
}

void Renderer::TextCentreSimple(float x, float y, const Colour &colour, float size, const char *text)
{
    DrawText(x, y, colour, size, text, 0.5f);
}

void Renderer::TextRightSimple(float x, float y, const Colour &colour, float size, const char *text)
{
    DrawText(x, y, colour, size, text, 1.0f);
}

void Renderer::DrawTextFormatted(float x, float y, const Colour &colour, float size, float alignment,
                                 const char *format, va_list args)
{
    char buffer[TEXT_BUFFER_SIZE];
    // The argument list is used once, here; the variadic callers call va_end after this returns.
    vsnprintf(buffer, sizeof(buffer), format, args);
    DrawText(x, y, colour, size, buffer, alignment);
}

void Renderer::Text(float x, float y, const Colour &colour, float size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    DrawTextFormatted(x, y, colour, size, 0.0f, format, args);
    va_end(args);
}

void Renderer::TextCentre(float x, float y, const Colour &colour, float size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    DrawTextFormatted(x, y, colour, size, 0.5f, format, args);
    va_end(args);
}

void Renderer::TextRight(float x, float y, const Colour &colour, float size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    DrawTextFormatted(x, y, colour, size, 1.0f, format, args);
    va_end(args);
}

float Renderer::TextWidth(const char *text, float size)
{
    BitmapFont *font = GetBitmapFont();
    // -1 means no font could be loaded, which is never a real width.
    if (!font) return -1.0f;
    return font->GetTextWidth(text, size);
}

float Renderer::GetTextWidthFirst(const char *text, unsigned int count, BitmapFont *font, float size)
{
    if (!font) return -1.0f;
    // The font is passed in, so the renderer's current font, spacing and flip settings play no
    // part.
    return font->GetTextWidth(text, count, size);
}

// --- screenshots -------------------------------------------------------------------

std::string Renderer::GetScreenshotDirectory()
{
    return UserPicturesDirectory();
}

bool Renderer::SaveScreenshot()
{
    const double start = HighResTime();

    const std::string directory = GetScreenshotDirectory();
    if (!CreateDirectoryPath(directory)) {
        LogWrite("Screenshot failed: cannot create the folder %s\n", directory.c_str());
        return false;
    }

    const ScreenMetrics s = Screen();
    // The capture size in pixels matches the viewport that SetupFor2D sets.
    const int w = (int)((float)s.w * s.sx);
    const int h = (int)((float)s.h * s.sy);
    if (w <= 0 || h <= 0) {
        LogWrite("Screenshot failed: no window\n");
        return false;
    }

    std::vector<unsigned char> block((size_t)w * (size_t)h * 3);
    // Packing rows to one byte keeps them tight; with the default four-byte packing a 5 pixel row
    // would take 16 bytes, not 15, and the row offsets below would drift.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, block.data());

    // The frame buffer's first row is its bottom row, and so is a bitmap's.
    Bitmap bitmap(w, h);
    bitmap.Clear(Colour(0, 0, 0, 255));
    for (int r = 0; r < h; ++r) {
        const unsigned char *row = block.data() + (size_t)r * (size_t)w * 3;
        for (int c = 0; c < w; ++c) {
            bitmap.PutPixel(c, r, Colour(row[c * 3], row[c * 3 + 1], row[c * 3 + 2], 255));
        }
    }

    char path[SCREENSHOT_PATH_SIZE];
    // Picks the first number not yet used for today's date, so earlier screenshots are never
    // overwritten; beyond 99 the number simply grows longer.
    for (int n = 1;; ++n) {
        // The date is read for every try: a run of screenshots over midnight
        // starts again at 01 for the new day.
        time_t now = time(nullptr);
        struct tm local;
        localtime_r(&now, &local);
        snprintf(path, sizeof(path), "%s/screenshot %02d-%02d-%02d %02d.bmp", directory.c_str(),
                 local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, n);
        if (!FileExists(path)) break;
    }

    // Writing a bitmap ends the program when the file cannot be created; a
    // screenshot is not worth that, so the file is tried first.
    FILE *probe = fopen(path, "wb");
    if (!probe) {
        LogWrite("Screenshot failed: cannot create %s\n", path);
        return false;
    }
    fclose(probe);
    bitmap.SaveBmp(path);

    // Each row is padded to a multiple of four bytes, so 5 pixels (15 bytes) take 16; the file is
    // expected to be 54 bytes plus these rows, and any other size is treated as a failed write.
    const long rowBytes = ((long)w * 3 + 3) / 4 * 4;
    if (FileSize(path) != 54 + rowBytes * h) {
        LogWrite("Screenshot failed: could not write %s\n", path);
        return false;
    }
    // The path is remembered only when the file has the expected size.
    m_lastScreenshot = path;
    LogWrite("Screenshot %dms\n", (int)((HighResTime() - start) * 1000.0));
    return true;
}
