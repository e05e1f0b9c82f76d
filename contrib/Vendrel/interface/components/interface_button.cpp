/*
 * Draws the styled push button and supplies the colour that subclasses use for their arrows.
 * Render fills a gradient chosen by the press state, frames it and centres the caption in the
 * "FontButton" style. It then casts a shadow to the right of and below the button. CloseButton
 * removes its parent window when the mouse is released.
 */
#include "interface/components/interface_button.h"

#include "interface/components/style_drawing.h"
#include "misc/debug_utils.h"
#include "render/renderer.h"
#include "render/style_table.h"
#include "wyvarn/wyvarn.h"

void InterfaceButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    const float x = (float)realX;
    const float y = (float)realY;
    const float w = (float)m_w;
    const float h = (float)m_h;

    // A press takes priority over highlighting.
    const char *body = clicked ? "ButtonClicked" : highlighted ? "ButtonHighlighted" : "ButtonBackground";
    FillStyleGradient(x, y, w, h, body);

    DrawButtonBorder(x, y, w, h);

    const Style *buttonFont = g_styleTable->GetStyle("FontButton");
    EngineAssert(buttonFont);
    char caption[STYLED_TEXT_SIZE];
    PrepareStyledText(m_caption, m_captionIsPhrase, buttonFont->m_uppercase, caption,
                      sizeof(caption));
    SelectStyleFont(buttonFont);
    // The text is centred horizontally, and raised by half the font size so that its middle sits
    // on the button's middle.
    g_renderer->TextCentreSimple((float)(realX + m_w / 2),
                                 (float)(realY + m_h / 2) - buttonFont->m_size * 0.5f,
                                 ButtonArrowColour(), buttonFont->m_size, caption);
    RestoreDefaultFont();

    // RenderShadow takes the top-right corner, so this shadow fades over 4 pixels at 30% of the
    // current alpha.
    RenderShadow(realX + m_w, realY, m_h, m_w, 4, g_renderer->m_alpha * 0.3f);
}

void CloseButton::MouseUp()
{
    if (m_parent) WyvRemoveWindow(m_parent->m_name);
}

Colour ButtonArrowColour()
{
    return g_styleTable->GetPrimaryColour("FontButton");
}
