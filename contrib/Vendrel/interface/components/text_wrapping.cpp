/*
 * Splits a copied text into lines at its newlines and, when asked, wraps over-wide lines at
 * spaces. Build walks the copy, ending each newline-separated segment in place with '\0'. It
 * stores a segment as is, or hands it to WrapLine, which fills each line greedily chunk by chunk
 * and cuts the copy again. Every entry of m_lines points into m_text, so the lines are valid only
 * as long as the object lives.
 */
#include "interface/components/text_wrapping.h"

#include <cstring>

#include "misc/string_utils.h"
#include "render/renderer.h"

WrappedText::WrappedText(const char *text, bool wrap, float width, float fontSize)
    : m_text(nullptr)
{
    if (!text || width <= 0.0f) return;
    BitmapFont *font = g_renderer ? g_renderer->GetBitmapFont() : nullptr;
    // The font is looked up once here and captured, with the size, in the measure used for every
    // line.
    Build(text, wrap, width, [font, fontSize](const char *part, unsigned int count) {
        return g_renderer->GetTextWidthFirst(part, count, font, fontSize);
    });
}

WrappedText::WrappedText(const char *text, bool wrap, float width, const TextMeasure &measure)
    : m_text(nullptr)
{
    if (!text || width <= 0.0f) return;
    Build(text, wrap, width, measure);
}

WrappedText::~WrappedText()
{
    m_lines.Empty();
    delete[] m_text;
}

void WrappedText::Build(const char *text, bool wrap, float width, const TextMeasure &measure)
{
    m_text = CopyString(text);

    char *line = m_text;
    for (;;) {
        char *newline = strchr(line, '\n');
        if (newline) *newline = '\0';

        // A line is measured only when wrapping is on; unwrapped text keeps each newline segment
        // whole.
        if (wrap && measure(line, (unsigned int)strlen(line)) > width) WrapLine(line, width, measure);
        else                                                           m_lines.PutDataAtEnd(line);

        if (!newline) break;
        line = newline + 1;
    }
}

void WrappedText::WrapLine(char *line, float width, const TextMeasure &measure)
{
    char *start = line;
    while (*start) {
        char *space = strchr(start, ' ');
        if (!space) {
            m_lines.PutDataAtEnd(start);
            return;
        }

        // The first chunk runs to the first space and is always taken, so a
        // word wider than the line still makes a line of its own. Each
        // further chunk carries its leading space.
        float used = measure(start, (unsigned int)(space - start));
        char *end = space;
        while (*end) {
            char *next = strchr(end + 1, ' ');
            char *chunkEnd = next ? next : end + strlen(end);
            const float chunk = measure(end, (unsigned int)(chunkEnd - end));
            // The test uses >=, so a chunk that would exactly fill the width starts the next line:
            // with width 100 and used 60, a chunk of 40 breaks.
            if (used + chunk >= width) break;
            used += chunk;
            end = chunkEnd;
        }

        m_lines.PutDataAtEnd(start);
        // The rest of the line fit, so the current line ends at the segment's own end.
        if (!*end) return;
        *end = '\0';
        start = end + 1;
        while (*start == ' ') ++start;
    }
}
