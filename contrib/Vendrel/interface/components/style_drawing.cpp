/*
 * Gives the controls their shared drawing steps, all read from the global style table and
 * renderer. These are two-colour gradients and frames, input wells, font selection and
 * restoration, and translated and cut text. They also include a smoothly shaded drop shadow and
 * single triangles drawn straight through OpenGL. Callers that select a style font are expected to
 * call RestoreDefaultFont once their text is drawn.
 */
#include "interface/components/style_drawing.h"

#include <GL/gl.h>
#include <cctype>
#include <cstring>
#include <strings.h>

#include "misc/language_table.h"
#include "render/renderer.h"
#include "render/style_table.h"

const char *TranslateText(const char *text, bool isPhrase)
{
    if (!text) return "";
    // Without a language table, a phrase id is shown as it stands.
    if (isPhrase && g_languageTable) return LOOKUP_PHRASE(text);
    return text;
}

void FillStyleGradient(float x, float y, float w, float h, const char *styleName)
{
    const Style *style = g_styleTable->GetStyle(styleName);
    const bool horizontal = style ? style->m_horizontal : true;
    g_renderer->RectFillGradient(x, y, w, h, g_styleTable->GetPrimaryColour(styleName),
                                 g_styleTable->GetSecondaryColour(styleName), horizontal);
}

void DrawBoxBorder(float x, float y, float w, float h, const Colour &light, const Colour &dark)
{
    // The top and left edges are light and the right and bottom edges are dark.
    g_renderer->Line(x, y, x + w, y, light, 1.0f);
    g_renderer->Line(x, y, x, y + h, light, 1.0f);
    g_renderer->Line(x + w, y, x + w, y + h, dark, 1.0f);
    g_renderer->Line(x, y + h, x + w, y + h, dark, 1.0f);
}

void DrawStyleBorder(float x, float y, float w, float h, const char *styleName)
{
    const Colour light = g_styleTable->GetPrimaryColour(styleName);
    const Colour dark = g_styleTable->GetSecondaryColour(styleName);
    DrawBoxBorder(x, y, w, h, light, dark);
}

void DrawButtonBorder(float x, float y, float w, float h)
{
    // Buttons draw their dark bottom edge before the right one; the corner
    // pixel they share blends in that order.
    const Colour light = g_styleTable->GetPrimaryColour("ButtonBorder");
    const Colour dark = g_styleTable->GetSecondaryColour("ButtonBorder");
    g_renderer->Line(x, y, x + w, y, light, 1.0f);
    g_renderer->Line(x, y, x, y + h, light, 1.0f);
    g_renderer->Line(x, y + h, x + w, y + h, dark, 1.0f);
    g_renderer->Line(x + w, y, x + w, y + h, dark, 1.0f);
}

void DrawInputBox(float x, float y, float w, float h)
{
    g_renderer->RectFill(x, y, w, h, g_styleTable->GetPrimaryColour("InputBackground"));
    DrawStyleBorder(x, y, w, h, "InputBorder");
}

void SelectStyleFont(const Style *style)
{
    const char *name = style->m_fontName;
    // A null name asks the renderer for its default font.
    if (strcasecmp(name, "default") == 0) name = nullptr;
    g_renderer->SetFont(name, false, style->m_negative, false, nullptr);
}

void RestoreDefaultFont()
{
    g_renderer->SetFont(nullptr, false, false, false, nullptr);
}

void PrepareStyledText(const char *text, bool isPhrase, bool uppercase, char *buffer,
                       size_t bufferSize)
{
    // A zero-sized buffer has no room even for the NUL, so nothing is written.
    if (bufferSize == 0) return;
    const char *source = TranslateText(text, isPhrase);
    // The length is capped at bufferSize - 1, so the text and its NUL always fit: a 1024-byte
    // buffer holds at most 1023 bytes.
    size_t length = strnlen(source, bufferSize - 1);
    memcpy(buffer, source, length);
    buffer[length] = '\0';
    if (uppercase) {
        for (size_t i = 0; i < length; ++i) {
            // The cast keeps bytes above 127 from reaching toupper as negative values.
            buffer[i] = (char)toupper((unsigned char)buffer[i]);
        }
    }
}

void RenderShadow(int x, int y, int h, int w, int size, float alpha)
{
    const Colour dark(0, 0, 0, (int)(alpha * 255.0f));
    const Colour clear(0, 0, 0, 0);
    const float fx = (float)x;
    const float fy = (float)y;
    const float fs = (float)size;

    // Smooth shading blends the corner colours, so each strip fades from dark to clear.
    glShadeModel(GL_SMOOTH);
    // This strip runs down the right side, from size pixels below the top to the bottom edge,
    // fading rightwards.
    g_renderer->RectFillCorners(fx, fy + fs, fs, (float)(h - size), dark, clear, clear, dark);
    // The corner square fades from its top-left corner only.
    g_renderer->RectFillCorners(fx, fy + (float)h, fs, fs, dark, clear, clear, clear);
    // The bottom strip starts size pixels in from the box's left edge and fades downwards.
    g_renderer->RectFillCorners(fx - (float)w + fs, fy + (float)h, (float)(w - size), fs, dark,
                                dark, clear, clear);
}

void FillTriangle(float x1, float y1, float x2, float y2, float x3, float y3,
                  const Colour &colour)
{
    // These are immediate-mode calls, drawn in whatever GL state the renderer has left.
    glColor4ub(colour.m_r, colour.m_g, colour.m_b, colour.m_a);
    glBegin(GL_TRIANGLES);
    glVertex2f(x1, y1);
    glVertex2f(x2, y2);
    glVertex2f(x3, y3);
    glEnd();
}
