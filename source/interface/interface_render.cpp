/*
 * Draws the interface's overlay, mouse pointer and tooltips. Render composes the overlay items
 * through ComposeOverlay and only then draws them, so composing and the connection watch inside it
 * still run when no renderer exists. RenderMouse draws a bitmap chosen from the window library's
 * current cursor type. The tooltip callback measures wrapped text, places the box with
 * PlaceTooltip and fades it in with hover time.
 */
#include <cstdio>

#include "app/app.h"
#include "interface/components/interface_clock.h"
#include "interface/components/style_drawing.h"
#include "interface/components/text_wrapping.h"
#include "interface/interface.h"
#include "jorrel/input_manager.h"
#include "jorrel/window_manager.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "render/renderer.h"
#include "render/style_table.h"
#include "resource/image.h"
#include "resource/resource.h"
#include "wyvarn/wyvarn.h"

namespace {

// Scales only the alpha byte, so a colour with alpha 200 times 0.5 becomes alpha 100.
Colour TimesAlpha(Colour colour, float alpha)
{
    colour.m_a = (unsigned char)((float)colour.m_a * alpha);
    return colour;
}

}  // namespace

void Interface::Render()
{
    // Composed before the renderer check, so the connection watch inside ComposeOverlay runs every
    // frame, even without a renderer.
    ComposeOverlay(ReadNetState(), InterfaceTime());
    if (!g_renderer) return;

    g_renderer->SetBlendMode(BLEND_MODE_NORMAL);
    // The overlay font is the default for items; an item marked m_defaultFont switches to the
    // renderer's default and back for its own text only.
    g_renderer->SetFont("kremlin");
    for (int i = 0; i < m_numOverlay; ++i) {
        const OverlayItem &item = m_overlay[i];
        if (item.m_kind == OverlayItem::SQUARE) {
            g_renderer->RectFill(item.m_x, item.m_y, item.m_size, item.m_size, item.m_colour);
            continue;
        }
        if (item.m_defaultFont) g_renderer->SetFont();
        if (item.m_kind == OverlayItem::TEXT_CENTRE) {
            g_renderer->TextCentreSimple(item.m_x, item.m_y, item.m_colour, item.m_size, item.m_text);
        } else {
            g_renderer->TextSimple(item.m_x, item.m_y, item.m_colour, item.m_size, item.m_text);
        }
        if (item.m_defaultFont) g_renderer->SetFont("kremlin");
    }
    // Leaves the renderer on its default font for the windows drawn after.
    g_renderer->SetFont();
}

void Interface::RenderMouse()
{
    if (!g_app || !g_app->IsMouseCursorVisible() || !g_renderer || !g_resource || !g_inputManager) return;
    // An unknown cursor bitmap falls back to the plain arrow, and nothing is drawn when that is
    // missing too.
    Image *image = g_resource->GetImage(MouseCursorBitmap(WyvGetMouseCursorType()));
    if (!image) image = g_resource->GetImage("gui/mouse.bmp");
    if (!image) return;
    g_renderer->SetBlendMode(BLEND_MODE_NORMAL);
    // The image is drawn 8 pixels up and left of the pointer position.
    g_renderer->BlitNatural(image, (float)(g_inputManager->m_mouseX - 8), (float)(g_inputManager->m_mouseY - 8),
                            Colour(255, 255, 255, 255));
}

void PlaceTooltip(int mouseX, int mouseY, float width, float height, float screenW, float screenH, float *x,
                  float *y)
{
    *x = (float)mouseX + 10.0f;
    *y = (float)mouseY + 20.0f;
    // Flipped to the left only when the box would pass the right edge: pointer x 700, width 150,
    // screen 800 gives 710 + 150 = 860 > 800, so x becomes 700 - 150 - 10 = 540.
    if (*x + width > screenW) *x = (float)mouseX - width - 10.0f;
    if (*y + height > screenH) *y = (float)mouseY - height - 10.0f;
}

void InterfaceTooltipCallback(WyvWindow *window, WyvButton *button, float secondsHovered)
{
    (void)window;
    if (!button || secondsHovered <= 0.8f || !g_renderer || !g_styleTable || !g_inputManager) return;
    // A missing preference reads as -1, so tooltips show unless the setting is exactly 0.
    if (!g_preferences || g_preferences->GetInt("InterfaceTooltips", -1) == 0) return;
    if (!button->m_tooltip || button->m_tooltip[1] == '\0' || button->m_tooltip[0] == '\0') return;

    // Fades in after 0.8 seconds of hovering: at 1.0 seconds strength is 0.4, and it reaches the
    // 0.9 cap at 1.25 seconds.
    float strength = (secondsHovered - 0.8f) * 2.0f;
    if (strength < 0.0f) strength = 0.0f;
    if (strength > 0.9f) strength = 0.9f;

    const Style *fontStyle = g_styleTable->GetStyle("FontTooltip");
    const float size = fontStyle ? fontStyle->m_size : 12.0f;
    SelectStyleFont(fontStyle);

    const char *text = TranslateText(button->m_tooltip, button->m_tooltipIsPhrase);
    // Lines wrap at 200 pixels; the box is then as wide as the widest wrapped line plus 5 pixels
    // of margin on each side.
    WrappedText wrapped(text, true, 200.0f, size);
    float widest = 0.0f;
    for (int i = 0; i < wrapped.m_lines.Size(); ++i) {
        const float width = g_renderer->TextWidth(wrapped.m_lines.GetData(i), size);
        if (width > widest) widest = width;
    }
    const float width = widest + 10.0f;
    // Each line takes the glyph size plus 2 pixels, with 4 more in total: three lines at size 12
    // give 3 * 14 + 4 = 46.
    const float height = (float)wrapped.m_lines.Size() * (size + 2.0f) + 4.0f;
    float x = 0.0f;
    float y = 0.0f;
    // Without a window manager the screen size passes as zero, so both flips always apply.
    PlaceTooltip(g_inputManager->m_mouseX, g_inputManager->m_mouseY, width, height,
                 g_windowManager ? (float)g_windowManager->m_screenW : 0.0f,
                 g_windowManager ? (float)g_windowManager->m_screenH : 0.0f, &x, &y);

    const Colour top = TimesAlpha(g_styleTable->GetPrimaryColour("TooltipBackground"), strength);
    const Colour bottom = TimesAlpha(g_styleTable->GetSecondaryColour("TooltipBackground"), strength);
    g_renderer->RectFillCorners(x, y, width, height, top, top, bottom, bottom);
    g_renderer->Rect(x, y, width, height, TimesAlpha(g_styleTable->GetPrimaryColour("TooltipBorder"), strength), 1.0f);
    const Colour fontColour = TimesAlpha(g_styleTable->GetPrimaryColour("FontTooltip"), strength);
    for (int i = 0; i < wrapped.m_lines.Size(); ++i) {
        g_renderer->TextSimple(x + 5.0f, y + 2.0f + (float)i * (size + 2.0f), fontColour, size,
                               wrapped.m_lines.GetData(i));
    }
    RestoreDefaultFont();
    // The shadow runs down the box's right edge, at half the renderer's current alpha.
    RenderShadow((int)(x + width + 0.5f), (int)y, (int)(height + 0.5f), (int)width, 10, 0.5f * g_renderer->m_alpha);
}
