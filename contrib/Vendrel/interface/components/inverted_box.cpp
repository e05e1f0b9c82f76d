#include "interface/components/inverted_box.h"

#include "interface/components/style_drawing.h"
#include "render/renderer.h"
#include "render/style_table.h"

void InvertedBox::Render(int realX, int realY, bool, bool)
{
    const float x = (float)realX;
    const float y = (float)realY;
    const float w = (float)m_w;
    const float h = (float)m_h;

    FillStyleGradient(x, y, w, h, "BoxBackground");
    const Colour light = g_styleTable->GetPrimaryColour("BoxBorder");
    const Colour dark = g_styleTable->GetSecondaryColour("BoxBorder");
    g_renderer->Line(x, y, x + w, y, light, 1.0f);
    g_renderer->Line(x, y, x, y + h, light, 1.0f);
    g_renderer->Line(x + w, y, x + w, y + h, dark, 1.0f);
    g_renderer->Line(x, y + h, x + w, y + h, dark, 1.0f);
}
