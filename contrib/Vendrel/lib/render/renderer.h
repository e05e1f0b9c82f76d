#ifndef _included_renderer_h
#define _included_renderer_h

#include <cstdarg>
#include <string>

#include "misc/debug_utils.h"
#include "render/colour.h"
#include "zorbin/btree.h"

class BitmapFont;
class Image;

// Blend modes of Renderer::SetBlendMode.
enum
{
    BLEND_MODE_OFF = 0,
    BLEND_MODE_NORMAL = 1,
    BLEND_MODE_ADDITIVE = 2,
    BLEND_MODE_SUBTRACTIVE = 3
};

// The program's one drawing interface: immediate-mode OpenGL in a 2-D
// projection whose units are window points, y growing downwards. It keeps
// the font selection and the blend state that text depends on; every other
// piece of OpenGL state is set by each call. Window points become drawable
// pixels through the window manager's scale factors wherever OpenGL counts
// pixels (viewport, scissor box, frame-buffer reads).
//
// Making a renderer touches no OpenGL state, so the style table can use its
// fade factor without a window.
class Renderer
{
public:
    Renderer();
    virtual ~Renderer();

    Renderer(const Renderer &) = delete;
    Renderer &operator=(const Renderer &) = delete;

    // Projection and state.
    void SetupFor2D();
    void SetViewport(int x, int y, int w, int h, float left, float right, float bottom, float top);
    void SetBlendMode(int mode);
    void SetNormalBlend();
    void SetBlendFunc(int srcFactor, int dstFactor);
    void SetDepthBuffer(bool enabled, bool clearNow);
    void ClearScreen(bool clearColour, bool clearDepth);
    void SetClip(int x, int y, int w, int h);
    void ResetClip();
    void Shutdown() {}

    // Shapes.
    void Rect(float x, float y, float w, float h, const Colour &colour, float lineWidth = 1.0f);
    void RectFill(float x, float y, float w, float h, const Colour &colour);
    void RectFillCorners(float x, float y, float w, float h, const Colour &topLeft,
                         const Colour &topRight, const Colour &bottomRight, const Colour &bottomLeft);
    void RectFillGradient(float x, float y, float w, float h, const Colour &colour1,
                          const Colour &colour2, bool horizontal);
    void Line(float x1, float y1, float x2, float y2, const Colour &colour, float lineWidth = 1.0f);
    void Circle(float x, float y, float radius, int points, const Colour &colour, float lineWidth = 1.0f);
    void CircleFill(float x, float y, float radius, int points, const Colour &colour);
    void BeginLines(const Colour &colour, float lineWidth = 1.0f);
    void LineVertex(float x, float y);
    void EndLines();

    // Pictures; the texture is uploaded on the first draw. One whole texel
    // is left out on every side, so clamped edges never blend in the border.
    void Blit(Image *image, float x, float y, float w, float h, const Colour &colour);
    void BlitNatural(Image *image, float x, float y, const Colour &colour);
    void BlitRotated(Image *image, float x, float y, float halfWidth, float halfHeight,
                     const Colour &colour, float angle);

    // Fonts. Names are font names ("kremlin"); the file is "fonts/<name>.bmp"
    // or its language variant "fonts/<name>_<language>.bmp" when present.
    void SetDefaultFont(const char *name, const char *language = nullptr);
    void SetFontSpacing(const char *fontName, float spacing);
    float GetFontSpacing(const char *fontName);
    void SetFont(const char *name, bool vFlip, bool negative, bool fixedWidth, const char *language);
    void SetFont(const char *name = nullptr, const char *language = nullptr);
    bool IsFontLanguageSpecific();
    BitmapFont *GetBitmapFont();

    // Text with its top-left corner at (x, y), glyphs size high. The Simple
    // forms draw the text as it stands; the others format first (at most
    // 1023 characters) and never treat the result as a format again.
    void TextSimple(float x, float y, const Colour &colour, float size, const char *text);
    void TextCentreSimple(float x, float y, const Colour &colour, float size, const char *text);
    void TextRightSimple(float x, float y, const Colour &colour, float size, const char *text);
    void Text(float x, float y, const Colour &colour, float size, const char *format, ...) KORVEX_PRINTF(6, 7);
    void TextCentre(float x, float y, const Colour &colour, float size, const char *format, ...) KORVEX_PRINTF(6, 7);
    void TextRight(float x, float y, const Colour &colour, float size, const char *format, ...) KORVEX_PRINTF(6, 7);

    // Widths in points; -1 when no font loads.
    float TextWidth(const char *text, float size);
    float GetTextWidthFirst(const char *text, unsigned int count, BitmapFont *font, float size);

    // Writes the frame as "screenshot <date> NN.bmp" into the pictures
    // folder, creating the folder when missing. A screenshot that cannot be
    // written is logged and answered false; it never ends the program.
    bool SaveScreenshot();
    std::string GetScreenshotDirectory();
    // The path the last successful SaveScreenshot wrote.
    const std::string &LastScreenshotPath() const { return m_lastScreenshot; }

    // The data path of a font's file, and whether it is the language
    // variant. language null means the language table's current language.
    std::string GetFontFilename(const char *name, const char *language, bool *languageSpecific);

    char *m_defaultFontName;
    char *m_defaultFontFilename;
    bool m_defaultFontLanguageSpecific;
    char *m_currentFontName;
    char *m_currentFontFilename;
    bool m_currentFontLanguageSpecific;
    bool m_fontVFlip;
    bool m_fontFixedWidth;
    bool m_negative;
    BTree<float> m_fontSpacings;
    float m_alpha;          // global fade; the style table scales style alphas by it
    int m_blendMode;
    int m_blendSrcFactor;
    int m_blendDstFactor;

private:
    void ApplyBlendFactors(int srcFactor, int dstFactor);
    void DrawText(float x, float y, const Colour &colour, float size, const char *text, float alignment);
    void DrawTextFormatted(float x, float y, const Colour &colour, float size, float alignment,
                           const char *format, va_list args) KORVEX_PRINTF(7, 0);

    std::string m_lastScreenshot;
};

extern Renderer *g_renderer;

#endif
