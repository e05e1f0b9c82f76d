/*
 * Draws the styled window and builds its stock controls. Render clips to the window, then paints
 * the title bar, body, borders, title and resize grip. The base class then draws the buttons, and
 * the shadow and focus frame go outside the clip. CreateValueControl and RemoveValueControl build
 * and tear down a field and its two arrows, which they find again by names derived from the
 * field's name.
 */
#include "interface/components/interface_window.h"

#include <cstdio>

#include "interface/components/button_names.h"
#include "interface/components/input_field.h"
#include "interface/components/interface_button.h"
#include "interface/components/style_drawing.h"
#include "jorrel/window_manager.h"
#include "misc/debug_utils.h"
#include "render/renderer.h"
#include "render/style_table.h"
#include "wyvarn/wyvarn.h"

namespace {

// One more than the longest name, for the NUL.
const int SCROLLER_NAME_SIZE = WYV_MAX_NAME_LENGTH + 1;

}  // namespace

InterfaceWindow::InterfaceWindow(const char *name, const char *title, bool titleIsPhrase)
    : WyvWindow(WyvGenerateUniqueWindowName(name), title, titleIsPhrase)
{
}

void InterfaceWindow::Create()
{
    CloseButton *close = new CloseButton();
    // The 13x13 close button sits 4 pixels from the top and right edges: 4 + 13 = 17.
    close->SetProperties("Close", m_w - 17, 4, 13, 13, " ", "tooltip_close_window", false, true);
    RegisterButton(close);
}

void InterfaceWindow::Render(bool hasFocus)
{
    const float x = (float)m_x;
    const float y = (float)m_y;
    const float w = (float)m_w;
    const float h = (float)m_h;

    // Everything up to the base class's button drawing is clipped to the window's own rectangle.
    g_renderer->SetClip(m_x, m_y, m_w, m_h);

    // The title bar is 20 pixels tall; the body starts under it and stops one pixel short of the
    // bottom edge.
    FillStyleGradient(x, y, w, 20.0f, "WindowTitleBar");
    FillStyleGradient(x, y + 20.0f, w, h - 21.0f, "WindowBackground");

    const Colour outer = g_styleTable->GetPrimaryColour("WindowOuterBorder");
    g_renderer->Rect(x, y, w - 1.0f, h - 1.0f, outer, 1.0f);
    g_renderer->Rect(x + 1.0f, y + 20.0f, w - 4.0f, h - 22.0f,
                     g_styleTable->GetPrimaryColour("WindowInnerBorder"), 1.0f);

    const Style *titleFont = g_styleTable->GetStyle("FontWindowTitle");
    EngineAssert(titleFont);
    char title[STYLED_TEXT_SIZE];
    PrepareStyledText(m_title, m_titleIsPhrase, titleFont->m_uppercase, title, sizeof(title));
    SelectStyleFont(titleFont);
    g_renderer->TextSimple(x + 10.0f, y + 11.0f - titleFont->m_size * 0.5f,
                           g_styleTable->GetPrimaryColour("FontWindowTitle"), titleFont->m_size,
                           title);
    RestoreDefaultFont();

    // Two diagonal strokes in the bottom-right corner form the resize grip.
    g_renderer->Line(x + w - 2.0f, y + h - 12.0f, x + w - 12.0f, y + h - 2.0f, outer, 1.0f);
    g_renderer->Line(x + w - 2.0f, y + h - 8.0f, x + w - 8.0f, y + h - 2.0f, outer, 1.0f);

    WyvWindow::Render(hasFocus);

    // The clip is lifted first, because the shadow and the focus frame lie outside the window's
    // rectangle.
    g_renderer->ResetClip();

    RenderShadow(m_x + m_w, m_y, m_h, m_w, 15, g_renderer->m_alpha * 0.7f);

    if (hasFocus) {
        g_renderer->SetBlendMode(BLEND_MODE_NORMAL);
        // The focus frame runs 2 pixels outside the window on every side, in translucent white.
        g_renderer->Rect(x - 2.0f, y - 2.0f, w + 3.0f, h + 3.0f, Colour(255, 255, 255, 100), 1.0f);
    }
}

void InterfaceWindow::CentreOnScreen()
{
    // Without a window manager the screen counts as 0 by 0, so the window's centre lands on the
    // origin.
    const float screenW = g_windowManager ? (float)g_windowManager->m_screenW : 0.0f;
    const float screenH = g_windowManager ? (float)g_windowManager->m_screenH : 0.0f;
    // For example, an 800-pixel screen and a 300-pixel window give m_x = 400 - 150 = 250.
    m_x = (int)(screenW * 0.5f - (float)m_w * 0.5f);
    m_y = (int)(screenH * 0.5f - (float)m_h * 0.5f);
}

void InterfaceWindow::CreateValueControl(const char *name, int x, int y, int w, int h, int type,
                                         void *value, float change, float minValue,
                                         float maxValue, WyvButton *callback, const char *tooltip,
                                         bool tooltipIsPhrase, bool asciiOnly)
{
    InputField *field = new InputField();

    // A string field fills the whole rectangle, and its asciiOnly flag is applied only here.
    if (type == INPUT_FIELD_TYPE_STRING) {
        field->SetProperties(name, x, y, w, h, name, tooltip, false, tooltipIsPhrase);
        field->SetAsciiOnly(asciiOnly);
        field->m_minValue = minValue;
        field->m_maxValue = maxValue;
        field->SetCallback(callback);
        field->RegisterString(static_cast<char *>(value));
        RegisterButton(field);
        return;
    }

    // The field sits between the arrows. With x = 0, w = 100 and h = 20, the left arrow covers 0
    // to 20 and the field covers 22 to 78, 56 wide. The right arrow covers 80 to 100.
    field->SetProperties(name, x + h + 2, y, w - 4 - 2 * h, h, name, tooltip, false,
                         tooltipIsPhrase);
    field->m_minValue = minValue;
    field->m_maxValue = maxValue;
    field->SetCallback(callback);
    if (type == INPUT_FIELD_TYPE_FLOAT)     field->RegisterFloat(static_cast<float *>(value));
    else if (type == INPUT_FIELD_TYPE_INT)  field->RegisterInt(static_cast<int *>(value));
    else if (type == INPUT_FIELD_TYPE_CHAR) field->RegisterChar(static_cast<unsigned char *>(value));
    RegisterButton(field);

    char scrollerName[SCROLLER_NAME_SIZE];
    InputScroller *left = new InputScroller();
    MakeButtonName(scrollerName, sizeof(scrollerName), name, " left");
    left->SetProperties(scrollerName, x, y, h, h, " ", "dialog_decrease", false, true);
    left->m_inputField = field;
    // The left arrow steps down by change and the right one steps up.
    left->m_change = -change;
    RegisterButton(left);

    InputScroller *right = new InputScroller();
    MakeButtonName(scrollerName, sizeof(scrollerName), name, " right");
    right->SetProperties(scrollerName, x + w - h, y, h, h, " ", "dialog_increase", false, true);
    right->m_inputField = field;
    right->m_change = change;
    RegisterButton(right);
}

void InterfaceWindow::RemoveValueControl(const char *name)
{
    if (!name) return;
    // The name may be the field's own, which goes with the field.
    char fieldName[SCROLLER_NAME_SIZE];
    snprintf(fieldName, sizeof(fieldName), "%s", name);

    char scrollerName[SCROLLER_NAME_SIZE];
    // The field goes first, then the arrows, whose names are rebuilt from the copied name.
    RemoveButton(fieldName);
    MakeButtonName(scrollerName, sizeof(scrollerName), fieldName, " left");
    RemoveButton(scrollerName);
    MakeButtonName(scrollerName, sizeof(scrollerName), fieldName, " right");
    RemoveButton(scrollerName);
}
