#ifndef _included_text_wrapping_h
#define _included_text_wrapping_h

// A text split into lines at its newlines and, on request, wrapped at
// spaces so that no line is wider than a given width. Tooltips, popups and
// panels draw their text from it.

#include <functional>

#include "zorbin/llist.h"

// The rendered width of the first count bytes of text.
typedef std::function<float(const char *text, unsigned int count)> TextMeasure;

class WrappedText
{
public:
    // Measures with the renderer's current font at fontSize. A null text or
    // a width of 0 or less gives no lines.
    WrappedText(const char *text, bool wrap, float width, float fontSize);
    // The same with a measure of the caller's.
    WrappedText(const char *text, bool wrap, float width, const TextMeasure &measure);
    ~WrappedText();

    WrappedText(const WrappedText &) = delete;
    WrappedText &operator=(const WrappedText &) = delete;

    LList<char *> m_lines;   // point into m_text
    char *m_text;            // owned copy, each line ended in place; may be null

private:
    void Build(const char *text, bool wrap, float width, const TextMeasure &measure);
    void WrapLine(char *line, float width, const TextMeasure &measure);
};

#endif
