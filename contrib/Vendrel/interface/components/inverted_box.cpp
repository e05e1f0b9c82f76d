/*
 * Draws a sunken panel: a "BoxBackground" gradient framed in "BoxBorder" colours; the highlight
 * and press states are ignored.
 */
#include "interface/components/inverted_box.h"

#include "interface/components/style_drawing.h"

void InvertedBox::Render(int realX, int realY, bool, bool)
{
    const float x = (float)realX;
    const float y = (float)realY;
    const float w = (float)m_w;
    const float h = (float)m_h;

    FillStyleGradient(x, y, w, h, "BoxBackground");
    DrawStyleBorder(x, y, w, h, "BoxBorder");
}
