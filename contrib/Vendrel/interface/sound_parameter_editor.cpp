/*
 * Edits one sound parameter. A SoundParameterButton shows the setting as text and, when released,
 * opens a SoundParameterEditor for the same parameter with the button's output range. The editor
 * binds menus straight to the parameter's fields for its kind, linked property and update kind,
 * adds a smoothing field, and fills the rest with a SoundParameterGraph. Each frame the graph
 * first pulls the parameter's values into range, then draws the axes, the setting and the live
 * state of the editor's sound, and last applies the mouse, so an edit shows on the next frame. No
 * window owns the parameter; the editor closes once IsLiveSoundParameter rejects it.
 */
#include "interface/sound_parameter_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "interface/components/input_field.h"
#include "interface/sound_editor_window.h"
#include "jorrel/input_manager.h"
#include "render/renderer.h"
#include "sound/sound_instance.h"
#include "sound/sound_library_2d.h"
#include "sound/sound_parameter.h"
#include "sound/sound_system.h"
#include "sound/sound_system_interface.h"
#include "wyvarn/wyvarn.h"

namespace {

const Colour WHITE(255, 255, 255, 255);
const Colour GRID(60, 60, 70, 255);
const Colour FIXED_LINE(178, 204, 255, 178);
const Colour BAND(128, 128, 255, 77);
const Colour BAND_EDGE(128, 128, 255, 178);
const Colour LINK_LINE(128, 128, 255, 230);
const Colour LIVE_SMOOTHED(128, 255, 128, 191);
const Colour LIVE_CURRENT(128, 255, 128, 89);

float Clamp(float value, float low, float high)
{
    // The bounds may come in either order: Clamp(-1, 10, 0) gives 0 and Clamp(12, 10, 0) gives 10.
    return std::min(std::max(value, std::min(low, high)), std::max(low, high));
}

void AddMenu(WyvWindow *window, DropDownMenu *menu, const char *name, int x, int y, int w, int *field,
             const char *(*optionName)(int), int count)
{
    menu->SetProperties(name, x, y, w, 18, name, " ", false, false);
    // Option values are the indices 0 to count - 1, so the bound field holds the index that
    // optionName named.
    for (int i = 0; i < count; ++i) menu->AddOption(optionName(i), i);
    window->RegisterButton(menu);
    menu->RegisterInt(field);
}

} // namespace

// --- SoundParameterButton ---------------------------------------------------------------

SoundParameterButton::SoundParameterButton()
    : m_parameter(nullptr), m_low(0.0f), m_high(1.0f)
{
}

void SoundParameterButton::Describe(char *buffer, size_t size) const
{
    if (!buffer || size == 0) return;
    const SoundParameter *p = m_parameter;
    const int type = p ? p->m_type : -1;
    if (type == SoundParameter::TypeFixedValue) {
        snprintf(buffer, size, "Fixed at %2.2f", p->GetOutput());
    } else if (type == SoundParameter::TypeRangedRandom) {
        snprintf(buffer, size, "From %2.2f to %2.2f", p->m_outputLower, p->m_outputUpper);
    } else if (type == SoundParameter::TypeLinked) {
        const char *property = SoundParameter::GetPropertyName(p->m_link);
        snprintf(buffer, size, "Linked To %s", property ? property : "[???]");
    } else {
        snprintf(buffer, size, "[???]");
    }
}

void SoundParameterButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    if (g_renderer) {
        // The value area starts 100 pixels into the button, leaving the caption on the left
        // uncovered.
        const float x = (float)realX + 100.0f;
        const float w = (float)m_w - 100.0f;
        const float y = (float)realY;
        const float h = (float)m_h;
        g_renderer->RectFill(x, y, w, h, Colour(25, 0, 0, 128));
        g_renderer->Line(x, y, x + w, y, Colour(0, 0, 0, 255));
        g_renderer->Line(x, y, x, y + h, Colour(0, 0, 0, 255));
        g_renderer->Line(x + w, y, x + w, y + h, Colour(230, 77, 77, 77));
        g_renderer->Line(x, y + h, x + w, y + h, Colour(100, 34, 34, 150));
    }
    TextButton::Render(realX, realY, highlighted, clicked);
    if (!g_renderer) return;

    char text[300];
    Describe(text, sizeof(text));
    const bool ranged = m_parameter && m_parameter->m_type == SoundParameter::TypeRangedRandom;
    // The description is right-aligned, 5 pixels from the edge for a ranged parameter and 10 for
    // the others.
    g_renderer->TextRightSimple(realX + m_w - (ranged ? 5 : 10), realY + 4, WHITE, 12, text);
}

void SoundParameterButton::MouseUp()
{
    if (!m_parameter) return;
    // The button's m_low and m_high become the output range of the editor's plot.
    SoundParameterEditor *editor = new SoundParameterEditor(m_caption, m_parameter, m_low, m_high);
    // The size is set before the window is registered; Create lays its controls out from m_w and
    // m_h.
    editor->SetSize(400, 400);
    WyvRegisterWindow(editor, m_parent);
}

// --- SoundParameterEditor ---------------------------------------------------------------

SoundParameterEditor::SoundParameterEditor(const char *name, SoundParameter *parameter, float low, float high)
    : InterfaceWindow(name, nullptr, false), m_parameter(parameter), m_low(low), m_high(high)
{
}

void SoundParameterEditor::Create()
{
    InterfaceWindow::Create();
    if (!m_parameter) return;

    // The name "ParameterType" is what LinkTypeMenu looks up to decide whether it is shown.
    AddMenu(this, new DropDownMenu(false), "ParameterType", 10, 30, 150, &m_parameter->m_type,
            SoundParameter::GetTypeName, SoundParameter::NumTypes);

    LinkTypeMenu *link = new LinkTypeMenu();
    link->SetProperties("LinkType", 10, 50, 150, 18, "LinkType", " ", false, false);
    LList<const char *> properties;
    GetSoundSystemInterface().ListProperties(&properties);
    // The option value is the property's position in the listing, and that value is what m_link
    // receives.
    for (int i = 0; i < properties.Size(); ++i) link->AddOption(properties.GetData(i), i);
    RegisterButton(link);
    link->RegisterInt(&m_parameter->m_link);

    // Smoothing steps by 0.05 and stays within 0 to 0.99.
    CreateValueControl("SmoothFactor", 170, 30, m_w - 180, 18, INPUT_FIELD_TYPE_FLOAT, &m_parameter->m_smooth, 0.05f,
                       0.0f, 0.99f);
    AddMenu(this, new UpdateTypeMenu(), "UpdateType", 170, 50, m_w - 180, &m_parameter->m_updateType,
            SoundParameter::GetUpdateTypeName, SoundParameter::NumUpdateTypes);

    SoundParameterGraph *graph = new SoundParameterGraph();
    // The graph takes the window's width less 20 and everything below y 70 except 10 pixels at the
    // foot.
    graph->SetProperties("graph", 10, 70, m_w - 20, m_h - 80, "  ", " ", false, false);
    graph->SetParameter(m_parameter, m_low, m_high);
    RegisterButton(graph);
}

void SoundParameterEditor::Update()
{
    if (!IsLiveSoundParameter(m_parameter)) WyvRemoveWindow(m_name);
}

// --- LinkTypeMenu -----------------------------------------------------------------------

bool LinkTypeMenu::IsActive() const
{
    // Goes by the type menu's current selection, found by name in the same window, rather than by
    // the parameter itself.
    DropDownMenu *type = m_parent ? dynamic_cast<DropDownMenu *>(m_parent->GetButton("ParameterType")) : nullptr;
    return type && type->GetSelectionValue() == SoundParameter::TypeLinked;
}

void LinkTypeMenu::Render(int realX, int realY, bool highlighted, bool clicked)
{
    // While the parameter is not linked the menu is neither drawn nor opened.
    if (IsActive()) DropDownMenu::Render(realX, realY, highlighted, clicked);
}

void LinkTypeMenu::MouseUp()
{
    if (IsActive()) DropDownMenu::MouseUp();
}

// --- SoundParameterGraph ----------------------------------------------------------------

SoundParameterGraph::SoundParameterGraph()
    : m_parameter(nullptr), m_outputLow(0.0f), m_outputHigh(1.0f), m_inputLow(0.0f), m_inputHigh(1.0f),
      m_linear(true)
{
}

void SoundParameterGraph::SetParameter(SoundParameter *parameter, float low, float high)
{
    m_parameter = parameter;
    m_outputLow = low;
    m_outputHigh = high;
}

void SoundParameterGraph::ValueToScreen(float output, float input, float *x, float *y) const
{
    const float bottom = (float)m_h - 40.0f;
    // Output runs along x from 50 to m_w - 20. With m_w 380 and outputs 0 to 1, output 0.5 gives t
    // 0.5 and x 205. With m_linear false, the square root spreads the low end: t 0.25 becomes 0.5.
    // Negative t is floored at 0 first.
    float t = (output - m_outputLow) / (m_outputHigh - m_outputLow);
    if (!m_linear) t = sqrtf(std::max(t, 0.0f));
    if (x) *x = 50.0f + ((float)m_w - 70.0f) * t;
    // Input runs upward from y m_h - 40 to y 30. With m_h 320 and inputs 0 to 1, input 0.25 lands
    // at 280 - 0.25 × 250 = 217.5.
    if (y) *y = bottom + (input - m_inputLow) / (m_inputHigh - m_inputLow) * (30.0f - bottom);
}

void SoundParameterGraph::ScreenToValue(float x, float y, float *output, float *input) const
{
    const float bottom = (float)m_h - 40.0f;
    // Inverts ValueToScreen, squaring t when the scale is not linear. It assumes x ≥ 50, which
    // HandleMouse ensures.
    float t = (x - 50.0f) / ((float)m_w - 70.0f);
    if (!m_linear) t = t * t;
    if (output) *output = m_outputLow + (m_outputHigh - m_outputLow) * t;
    if (input) *input = m_inputLow + (m_inputHigh - m_inputLow) * (y - bottom) / (30.0f - bottom);
}

void SoundParameterGraph::UpdateRanges()
{
    // The input range is reset every call, so it follows a change of kind or of linked property.
    m_inputLow = 0.0f;
    m_inputHigh = 1.0f;
    if (!m_parameter) return;
    SoundParameter &p = *m_parameter;
    if (p.m_type == SoundParameter::TypeLinked) {
        const char *property = SoundParameter::GetPropertyName(p.m_link);
        float low = 0.0f;
        float high = 1.0f;
        // A property's range is taken only when it is known and not empty; otherwise input stays 0
        // to 1.
        if (property && GetSoundSystemInterface().GetPropertyRange(property, &low, &high) && high != low) {
            m_inputLow = low;
            m_inputHigh = high;
        }
    }
    // Stored values are written back clamped, so switching to a property with range 0 to 10 turns
    // an input bound of 50 into 10 for good.
    p.m_inputLower = Clamp(p.m_inputLower, m_inputLow, m_inputHigh);
    p.m_inputUpper = Clamp(p.m_inputUpper, m_inputLow, m_inputHigh);
    p.m_outputLower = Clamp(p.m_outputLower, m_outputLow, m_outputHigh);
    p.m_outputUpper = Clamp(p.m_outputUpper, m_outputLow, m_outputHigh);
}

void SoundParameterGraph::HandleMouse(int realX, int realY)
{
    if (!m_parameter || !g_inputManager) return;
    const int mx = g_inputManager->m_mouseX - realX;
    const int my = g_inputManager->m_mouseY - realY;
    // The 50 pixels left of the plot hold the input labels and take no clicks.
    if (mx < 0 || my < 0 || mx > m_w || my > m_h || mx < 50) return;
    // Not through a window that lies over the plot.
    if (WyvGetWindowAt(g_inputManager->m_mouseX, g_inputManager->m_mouseY) != m_parent) return;
    const bool left = g_inputManager->m_lmb;
    const bool right = g_inputManager->m_rmb;
    if (!left && !right) return;

    float output = 0.0f;
    float input = 0.0f;
    ScreenToValue((float)mx, (float)my, &output, &input);
    // A drag past the plot's edge stops at the range limit instead of leaving it.
    output = Clamp(output, m_outputLow, m_outputHigh);
    input = Clamp(input, m_inputLow, m_inputHigh);

    SoundParameter &p = *m_parameter;
    // Left sets the first value. For a ranged or linked parameter it pushes the upper output up to
    // match, so with 0.2 to 0.5, a click at 0.7 makes both 0.7.
    if (left) {
        if (p.m_type == SoundParameter::TypeFixedValue) {
            p.m_outputLower = output;
        } else if (p.m_type == SoundParameter::TypeRangedRandom) {
            p.m_outputLower = output;
            p.m_outputUpper = std::max(p.m_outputUpper, output);
        } else if (p.m_type == SoundParameter::TypeLinked) {
            p.m_inputLower = input;
            p.m_outputLower = output;
            p.m_outputUpper = std::max(p.m_outputUpper, output);
        }
    }
    // Right sets the second value and pulls the lower output down to match. A fixed parameter has
    // no second value, so right does nothing to it. When both buttons are held, left is applied
    // first.
    if (right) {
        if (p.m_type == SoundParameter::TypeRangedRandom) {
            p.m_outputUpper = output;
            p.m_outputLower = std::min(p.m_outputLower, output);
        } else if (p.m_type == SoundParameter::TypeLinked) {
            p.m_inputUpper = input;
            p.m_outputUpper = output;
            p.m_outputLower = std::min(p.m_outputLower, output);
        }
    }
    // A linked parameter's output depends on its input, so it is evaluated by DrawLiveState
    // against the editor's sound instead.
    if (p.m_type == SoundParameter::TypeFixedValue || p.m_type == SoundParameter::TypeRangedRandom) {
        p.Evaluate(0.0f);
    }
}

void SoundParameterGraph::Render(int realX, int realY, bool highlighted, bool clicked)
{
    InvertedBox::Render(realX, realY, highlighted, clicked);
    if (!m_parameter) return;
    // Done before drawing, so the plot never shows values outside its ranges.
    UpdateRanges();

    if (g_renderer) {
        const float gx = (float)realX;
        const float gy = (float)realY;
        const SoundParameter &p = *m_parameter;
        const bool linked = p.m_type == SoundParameter::TypeLinked;
        if (m_parent) g_renderer->TextCentreSimple(gx + m_w / 2.0f, gy + m_h - 10, WHITE, 16, m_parent->m_name);
        if (linked) {
            const char *property = SoundParameter::GetPropertyName(p.m_link);
            g_renderer->TextSimple(gx + 10, gy + 10, WHITE, 16, property ? property : "[???]");
        }

        // Axes and grid.
        float x1, x2, y0, yLow, yHigh;
        ValueToScreen(m_outputLow, 0.0f, &x1, &y0);
        ValueToScreen(m_outputHigh, 0.0f, &x2, nullptr);
        ValueToScreen(m_outputLow, m_inputLow, nullptr, &yLow);
        ValueToScreen(m_outputLow, m_inputHigh, nullptr, &yHigh);
        // Eleven grid lines mark tenths of the output range, spanning the full input height.
        for (int k = 0; k <= 10; ++k) {
            float gxk;
            ValueToScreen(m_outputLow + (m_outputHigh - m_outputLow) * k / 10.0f, 0.0f, &gxk, nullptr);
            g_renderer->Line(gx + gxk, gy + yLow, gx + gxk, gy + yHigh, GRID);
        }
        g_renderer->Line(gx + x1, gy + y0, gx + x2, gy + y0, WHITE);
        g_renderer->TextCentre(gx + x1, gy + y0 + 20, WHITE, 10, "%2.2f", m_outputLow);
        g_renderer->TextCentre(gx + x2, gy + y0 + 20, WHITE, 10, "%2.2f", m_outputHigh);
        if (linked) {
            float ax;
            ValueToScreen(0.0f, 0.0f, &ax, nullptr);
            g_renderer->Line(gx + ax, gy + yLow, gx + ax, gy + yHigh, WHITE);
            g_renderer->TextRight(gx + ax - 3, gy + yHigh, WHITE, 10, "%2.2f", m_inputHigh);
            g_renderer->TextRight(gx + ax - 3, gy + yLow - 10, WHITE, 10, "%2.2f", m_inputLow);
        }
        DrawSetting(realX, realY);
        DrawLiveState(realX, realY);
    }
    // Edits come after drawing, so they appear on the next frame.
    HandleMouse(realX, realY);
}

void SoundParameterGraph::DrawSetting(int realX, int realY)
{
    const SoundParameter &p = *m_parameter;
    const float gx = (float)realX;
    const float gy = (float)realY;
    float yLow, yHigh;
    ValueToScreen(m_outputLow, m_inputLow, nullptr, &yLow);
    ValueToScreen(m_outputLow, m_inputHigh, nullptr, &yHigh);
    // Output labels sit 10 pixels below the input-low line.
    const float labelY = gy + yLow + 10;

    if (p.m_type == SoundParameter::TypeFixedValue) {
        float x;
        ValueToScreen(p.m_outputLower, 0.0f, &x, nullptr);
        g_renderer->Line(gx + x, gy + yLow, gx + x, gy + yHigh, FIXED_LINE);
        g_renderer->TextCentre(gx + x, labelY, WHITE, 10, "%2.2f", p.m_outputLower);
    } else if (p.m_type == SoundParameter::TypeRangedRandom) {
        float xa, xb;
        ValueToScreen(p.m_outputLower, 0.0f, &xa, nullptr);
        ValueToScreen(p.m_outputUpper, 0.0f, &xb, nullptr);
        g_renderer->RectFill(gx + xa, gy + yHigh, xb - xa, yLow - yHigh, BAND);
        g_renderer->Line(gx + xa, gy + yLow, gx + xa, gy + yHigh, BAND_EDGE);
        g_renderer->Line(gx + xb, gy + yLow, gx + xb, gy + yHigh, BAND_EDGE);
        g_renderer->TextCentre(gx + xa, labelY, WHITE, 10, "%2.2f", p.m_outputLower);
        g_renderer->TextCentre(gx + xb, labelY, WHITE, 10, "%2.2f", p.m_outputUpper);
    } else if (p.m_type == SoundParameter::TypeLinked) {
        float xa, ya, xb, yb;
        ValueToScreen(p.m_outputLower, p.m_inputLower, &xa, &ya);
        ValueToScreen(p.m_outputUpper, p.m_inputUpper, &xb, &yb);
        g_renderer->Line(gx + xa, gy + ya, gx + xb, gy + yb, LINK_LINE);
        // Outside the two points the output holds: down to the input low
        // from the point of the smaller input, up to the input high from the
        // other.
        const bool firstLower = p.m_inputLower <= p.m_inputUpper;
        // Sorted by input, so the vertical lines still go the right way when the second point's
        // input is the smaller.
        const float xLowPoint = firstLower ? xa : xb;
        const float yLowPoint = firstLower ? ya : yb;
        const float xHighPoint = firstLower ? xb : xa;
        const float yHighPoint = firstLower ? yb : ya;
        g_renderer->Line(gx + xLowPoint, gy + yLowPoint, gx + xLowPoint, gy + yLow, LINK_LINE);
        g_renderer->Line(gx + xHighPoint, gy + yHighPoint, gx + xHighPoint, gy + yHigh, LINK_LINE);
        float xAxis;
        ValueToScreen(m_outputLow, 0.0f, &xAxis, nullptr);
        g_renderer->TextCentre(gx + xa, labelY, WHITE, 10, "%2.2f", p.m_outputLower);
        g_renderer->TextCentre(gx + xb, labelY, WHITE, 10, "%2.2f", p.m_outputUpper);
        // Input labels go to the left of the plot, at each point's height.
        g_renderer->TextRight(gx + xAxis - 3, gy + ya - 5, WHITE, 10, "%2.2f", p.m_inputLower);
        g_renderer->TextRight(gx + xAxis - 3, gy + yb - 5, WHITE, 10, "%2.2f", p.m_inputUpper);
    }
}

void SoundParameterGraph::EvaluateForEditorSound()
{
    if (!g_soundSystem || !m_parameter) return;
    // The audio thread marks each new loop of the sound, which a
    // once-per-loop parameter looks at: read under the output's lock, as the
    // channel updates do.
    SoundLibrary2d *output = g_soundLibrary2d;
    // The lock is held across both the lookup of the instance and the evaluation, so the instance
    // cannot change between them.
    if (output) output->Lock().Lock();
    SoundInstance *instance = g_soundSystem->GetInstance(g_soundSystem->m_editorInstanceId);
    // When the editor's sound is no longer playing, the parameter keeps its last state.
    if (instance) instance->UpdateParameter(*m_parameter);
    if (output) output->Lock().Unlock();
}

void SoundParameterGraph::DrawLiveState(int realX, int realY)
{
    SoundParameter &p = *m_parameter;
    // A fixed parameter has no live state apart from its setting, which DrawSetting already shows.
    if (p.m_type != SoundParameter::TypeRangedRandom && p.m_type != SoundParameter::TypeLinked) return;
    EvaluateForEditorSound();

    const float gx = (float)realX;
    const float gy = (float)realY;
    float yLow, yHigh;
    ValueToScreen(m_outputLow, m_inputLow, nullptr, &yLow);
    ValueToScreen(m_outputLow, m_inputHigh, nullptr, &yHigh);
    if (p.m_type == SoundParameter::TypeRangedRandom) {
        float xs, xc;
        // Two lines: the smoothed output, and the raw output it is moving toward.
        ValueToScreen(p.m_output, 0.0f, &xs, nullptr);
        ValueToScreen(p.m_rawOutput, 0.0f, &xc, nullptr);
        g_renderer->Line(gx + xs, gy + yLow, gx + xs, gy + yHigh, LIVE_SMOOTHED);
        g_renderer->Line(gx + xc, gy + yLow, gx + xc, gy + yHigh, LIVE_CURRENT);
    } else {
        float xStart, xOut, yIn;
        // The current input and output are clamped so the path stays inside the plot. It runs
        // across from the input axis at the input's height, then down to the bottom at the output.
        ValueToScreen(m_outputLow, Clamp(p.m_input, m_inputLow, m_inputHigh), &xStart, &yIn);
        ValueToScreen(Clamp(p.m_output, m_outputLow, m_outputHigh), 0.0f, &xOut, nullptr);
        g_renderer->Line(gx + xStart, gy + yIn, gx + xOut, gy + yIn, LIVE_CURRENT);
        g_renderer->Line(gx + xOut, gy + yIn, gx + xOut, gy + yLow, LIVE_CURRENT);
    }
}
