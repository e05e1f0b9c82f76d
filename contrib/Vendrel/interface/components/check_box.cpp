/*
 * Draws a bordered input box with a cross when its bound byte is nonzero, and flips that byte's
 * lowest bit on each mouse release; an unbound box draws empty and ignores clicks.
 */
#include "interface/components/check_box.h"

#include "interface/components/style_drawing.h"
#include "render/renderer.h"
#include "render/style_table.h"

CheckBox::CheckBox() : m_value(nullptr)
{
}

void CheckBox::RegisterBool(unsigned char *flag)
{
    m_value = flag;
}

void CheckBox::RegisterBool(bool *flag)
{
    m_value = reinterpret_cast<unsigned char *>(flag);
}

void CheckBox::MouseUp()
{
    if (m_value) *m_value ^= 1;
}

void CheckBox::Render(int realX, int realY, bool, bool)
{
    const float x = (float)realX;
    const float y = (float)realY;
    const float w = (float)m_w;
    const float h = (float)m_h;

    g_renderer->RectFill(x, y, w, h, g_styleTable->GetPrimaryColour("InputBackground"));
    const Colour border = g_styleTable->GetSecondaryColour("InputBorder");
    DrawBoxBorder(x, y, w, h, border, border);

    // Any nonzero byte shows the cross, not only 1.
    if (m_value && *m_value) {
        const Colour cross(255, 255, 255, 180);
        // The two diagonals are inset 4 pixels from each corner.
        g_renderer->Line(x + 4.0f, y + 4.0f, x + w - 4.0f, y + h - 4.0f, cross, 1.0f);
        g_renderer->Line(x + 4.0f, y + h - 4.0f, x + w - 4.0f, y + 4.0f, cross, 1.0f);
    }
}
