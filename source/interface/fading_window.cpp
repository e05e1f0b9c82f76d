/*
 * Provides panels that fade while the pointer is elsewhere. Each Render steps the alpha from the
 * pointer, the mouse button and the frame time. It then draws the gradient background, the border,
 * the child buttons and a side shadow, all scaled by that alpha. Geometry is stored as dotted text
 * under a preference key, and on load it is clamped to the window's minimum size and to the
 * screen.
 */
#include "interface/fading_window.h"

#include <cstdio>

#include "interface/components/style_drawing.h"
#include "jorrel/input_manager.h"
#include "jorrel/window_manager.h"
#include "korvex.h"
#include "misc/preferences.h"
#include "render/renderer.h"
#include "render/style_table.h"
#include "wyvarn/wyvarn.h"

namespace {

// Only the alpha channel changes: for example, 200 at a fade of 0.5 becomes 100.
Colour Faded(Colour colour, float alpha)
{
    colour.m_a = (unsigned char)((float)colour.m_a * alpha);
    return colour;
}

// Four integers and nothing after them; a trailing character or a fifth
// field means the text is not ours.
bool ParseGeometry(const char *text, int *x, int *y, int *w, int *h)
{
    if (!text) return false;
    char rest = '\0';
    return sscanf(text, "%d.%d.%d.%d%c", x, y, w, h, &rest) == 4;
}

}  // namespace

FadingWindow::FadingWindow(const char *name)
    : InterfaceWindow(name),
      m_alpha(1.0f)
{
}

void FadingWindow::UpdateAlpha(bool pointerOver, bool buttonHeld, float frameTime)
{
    if (pointerOver) {
        // With a frame of 0.1 s, the alpha rises by 0.02 while the pointer is over the window and
        // falls by 0.1 otherwise.
        m_alpha += 0.2f * frameTime;
        if (buttonHeld) m_alpha = 1.0f;
    } else {
        m_alpha -= frameTime;
    }
    if (m_alpha < 0.0f) m_alpha = 0.0f;
    if (m_alpha > 1.0f) m_alpha = 1.0f;
}

void FadingWindow::Render(bool hasFocus)
{
    bool pointerOver = false;
    bool held = false;
    if (g_inputManager) {
        // This is true only when this window is the one the window system finds at the pointer, so
        // a window covering it lets it fade.
        pointerOver = WyvGetWindowAt(g_inputManager->m_mouseX, g_inputManager->m_mouseY) == this;
        held = g_inputManager->m_lmb;
    }
    UpdateAlpha(pointerOver, held, g_advanceTime);

    const float x = (float)m_x;
    const float y = (float)m_y;
    const float w = (float)m_w;
    const float h = (float)m_h;

    g_renderer->SetClip(m_x, m_y, m_w, m_h);

    const Style *background = g_styleTable->GetStyle("WindowBackground");
    g_renderer->RectFillGradient(x, y, w, h, Faded(g_styleTable->GetPrimaryColour("WindowBackground"), m_alpha),
                                 Faded(g_styleTable->GetSecondaryColour("WindowBackground"), m_alpha),
                                 background ? background->m_horizontal : true);
    g_renderer->Rect(x, y, w - 1.0f, h - 1.0f, Faded(g_styleTable->GetPrimaryColour("WindowOuterBorder"), m_alpha),
                     1.0f);

    // Children take this window's alpha in place of the renderer's global alpha, not multiplied
    // with it. The global alpha is restored so other windows keep theirs.
    const float globalAlpha = g_renderer->m_alpha;
    g_renderer->m_alpha = m_alpha;
    WyvWindow::Render(hasFocus);
    g_renderer->m_alpha = globalAlpha;

    g_renderer->ResetClip();

    // The shadow along the right edge is drawn after the clip is reset so it can fall outside the
    // window. It weakens with both alphas.
    RenderShadow(m_x + m_w, m_y, m_h, m_w, 10, 0.4f * g_renderer->m_alpha * m_alpha);
}

void FadingWindow::SaveProperties(const char *key)
{
    if (!g_preferences || !key) return;
    char text[64];
    snprintf(text, sizeof(text), "%d.%d.%d.%d", m_x, m_y, m_w, m_h);
    g_preferences->SetString(key, text);
}

void FadingWindow::LoadProperties(const char *key)
{
    if (!g_preferences || !key) return;
    int x = 0, y = 0, w = 0, h = 0;
    if (!ParseGeometry(g_preferences->GetString(key, nullptr), &x, &y, &w, &h)) return;

    // The default size is the smallest the window draws properly in.
    if (w < m_minW) w = m_minW;
    if (h < m_minH) h = m_minH;

    // A geometry saved on a larger screen (or edited by hand) must still
    // leave the whole window reachable on this one.
    if (g_windowManager) {
        const int screenW = g_windowManager->m_screenW;
        const int screenH = g_windowManager->m_screenH;
        // The window is shrunk to the screen only if the screen can still hold the minimum. For
        // example, w 1000 on an 800 px screen with a minimum of 300 becomes 800, and x then clamps
        // to 0.
        if (w > screenW && screenW >= m_minW) w = screenW;
        if (h > screenH && screenH >= m_minH) h = screenH;
        // The window is pulled left and up so it ends on screen. The clamps to 0 below win if it
        // is still wider or taller than the screen.
        if (x > screenW - w) x = screenW - w;
        if (y > screenH - h) y = screenH - h;
    }
    if (x < 0) x = 0;
    if (y < 0) y = 0;

    m_w = w;
    m_h = h;
    SetPosition(x, y);
}
