#include "interface/components/input_field.h"

#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "interface/components/interface_clock.h"
#include "interface/components/style_drawing.h"
#include "jorrel/input_manager.h"
#include "misc/string_utils.h"
#include "render/renderer.h"
#include "render/style_table.h"
#include "wyvarn/wyv_window.h"
#include "wyvarn/wyvarn.h"

namespace {

// Float to int without leaving the int range: bounds come from callers as
// floats, and an out-of-range conversion is undefined.
int ClampToInt(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= (double)INT_MAX) return INT_MAX;
    if (value <= (double)INT_MIN) return INT_MIN;
    return (int)value;
}

unsigned char ClampToByte(double value)
{
    const int v = ClampToInt(value);
    return (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v);
}

const char *SkipBlanks(const char *text)
{
    while (*text == ' ' || *text == '\t') ++text;
    return text;
}

// The decimal integer at the start of the text, 0 when there is none. Typed
// text can hold any number of digits, so the result is held to the int
// range rather than overflowing.
int ParseInteger(const char *text)
{
    text = SkipBlanks(text);
    const long value = strtol(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return (int)value;
}

// The decimal number at the start of the text, 0 when there is none. Only
// decimal notation counts: words such as "nan" or "inf", which a numeric
// field lets through, must not become a value.
float ParseDecimal(const char *text)
{
    text = SkipBlanks(text);
    const char *p = text;
    if (*p == '+' || *p == '-') ++p;
    int digits = 0;
    while (isdigit((unsigned char)*p)) { ++p; ++digits; }
    if (*p == '.') {
        ++p;
        while (isdigit((unsigned char)*p)) { ++p; ++digits; }
    }
    if (digits == 0) return 0.0f;
    if (*p == 'e' || *p == 'E') {
        const char *q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        if (isdigit((unsigned char)*q)) {
            while (isdigit((unsigned char)*q)) ++q;
            p = q;
        }
    }

    char number[INPUT_FIELD_TEXT_LENGTH + 1];
    const size_t length = (size_t)(p - text) < sizeof(number) - 1 ? (size_t)(p - text) : sizeof(number) - 1;
    memcpy(number, text, length);
    number[length] = '\0';
    double value = strtod(number, nullptr);
    if (value > FLT_MAX) value = FLT_MAX;
    if (value < -FLT_MAX) value = -FLT_MAX;
    return (float)value;
}

bool IsIgnoredKey(int keyCode)
{
    return keyCode == KEY_TAB || keyCode == KEY_ESC ||
           (keyCode >= KEY_LEFT && keyCode <= KEY_DOWN);
}

}  // namespace

// --- InputField ---------------------------------------------------------------

InputField::InputField()
    : m_type(INPUT_FIELD_TYPE_NONE),
      m_charValue(nullptr),
      m_intValue(nullptr),
      m_floatValue(nullptr),
      m_stringValue(nullptr),
      m_minValue(0.0f),
      m_maxValue(10000.0f),
      m_callback(nullptr),
      m_align(0),
      m_lastKeypress(0.0f),
      m_asciiOnly(false),
      m_masked(false),
      m_textPending(false)
{
    m_text[0] = '\0';
}

InputField::~InputField()
{
    if (m_masked) {
        // Only the field's own copy: the bound buffer's owner may outlive
        // the field and wipes its secret itself.
        volatile char *text = m_text;
        for (size_t i = 0; i < sizeof(m_text); ++i) text[i] = '\0';
    }
}

void InputField::WipeText()
{
    volatile char *text = m_text;
    for (size_t i = 0; i < sizeof(m_text); ++i) text[i] = '\0';
    if (m_type == INPUT_FIELD_TYPE_STRING && m_stringValue) {
        volatile char *value = m_stringValue;
        const size_t length = strlen(m_stringValue);
        for (size_t i = 0; i < length; ++i) value[i] = '\0';
    }
}

void InputField::GetShownText(char *out, size_t size) const
{
    if (size == 0) return;
    if (!m_masked) {
        snprintf(out, size, "%s", m_text);
        return;
    }
    size_t length = strlen(m_text);
    if (length > size - 1) length = size - 1;
    memset(out, '*', length);
    out[length] = '\0';
}

void InputField::RegisterChar(unsigned char *value)
{
    m_type = INPUT_FIELD_TYPE_CHAR;
    m_charValue = value;
}

void InputField::RegisterInt(int *value)
{
    m_type = INPUT_FIELD_TYPE_INT;
    m_intValue = value;
}

void InputField::RegisterFloat(float *value)
{
    m_type = INPUT_FIELD_TYPE_FLOAT;
    m_floatValue = value;
}

void InputField::RegisterString(char *buffer)
{
    m_type = INPUT_FIELD_TYPE_STRING;
    m_stringValue = buffer;
    if (m_maxValue > (float)INPUT_FIELD_STRING_LENGTH) m_maxValue = (float)INPUT_FIELD_STRING_LENGTH;
}

void InputField::SetAsciiOnly(bool asciiOnly)
{
    if (asciiOnly == m_asciiOnly) return;
    m_asciiOnly = asciiOnly;
    if (m_asciiOnly && m_type == INPUT_FIELD_TYPE_STRING && m_stringValue) {
        StripExtendedChars(m_stringValue);
    }
}

void InputField::SetCallback(WyvButton *button)
{
    m_callback = button;
}

void InputField::MakeText()
{
    m_textPending = false;
    switch (m_type) {
    case INPUT_FIELD_TYPE_CHAR:
        if (m_charValue) snprintf(m_text, sizeof(m_text), "%d", (int)*m_charValue);
        break;
    case INPUT_FIELD_TYPE_INT:
        if (m_intValue) snprintf(m_text, sizeof(m_text), "%d", *m_intValue);
        break;
    case INPUT_FIELD_TYPE_FLOAT:
        if (m_floatValue) snprintf(m_text, sizeof(m_text), "%.2f", (double)*m_floatValue);
        break;
    case INPUT_FIELD_TYPE_STRING:
        if (m_stringValue) snprintf(m_text, sizeof(m_text), "%s", m_stringValue);
        break;
    default:
        break;
    }
}

void InputField::Refresh()
{
    MakeText();
    if (m_callback) m_callback->MouseUp();
}

void InputField::ClampValue()
{
    switch (m_type) {
    case INPUT_FIELD_TYPE_CHAR:
        if (!m_charValue) break;
        if ((float)*m_charValue > m_maxValue)      *m_charValue = ClampToByte(m_maxValue);
        else if ((float)*m_charValue < m_minValue) *m_charValue = ClampToByte(m_minValue);
        break;
    case INPUT_FIELD_TYPE_INT:
        if (!m_intValue) break;
        if ((float)*m_intValue > m_maxValue)      *m_intValue = ClampToInt(m_maxValue);
        else if ((float)*m_intValue < m_minValue) *m_intValue = ClampToInt(m_minValue);
        break;
    case INPUT_FIELD_TYPE_FLOAT:
        if (!m_floatValue) break;
        if (*m_floatValue > m_maxValue)      *m_floatValue = m_maxValue;
        else if (*m_floatValue < m_minValue) *m_floatValue = m_minValue;
        break;
    case INPUT_FIELD_TYPE_STRING: {
        int limit = ClampToInt(m_maxValue);
        if (limit < 0) limit = 0;
        if ((int)strlen(m_text) > limit && limit <= INPUT_FIELD_TEXT_LENGTH) m_text[limit] = '\0';
        break;
    }
    default:
        break;
    }
}

void InputField::CopyTextToString()
{
    // The text is never longer than the string it was made from or the
    // field's maximum, both of which the caller's buffer holds.
    if (m_type == INPUT_FIELD_TYPE_STRING && m_stringValue) {
        memmove(m_stringValue, m_text, strlen(m_text) + 1);
    }
}

void InputField::CommitText()
{
    if (m_floatValue)       *m_floatValue = ParseDecimal(m_text);
    else if (m_intValue)    *m_intValue = ParseInteger(m_text);
    else if (m_stringValue) memmove(m_stringValue, m_text, strlen(m_text) + 1);
    else if (m_charValue)   *m_charValue = (unsigned char)(ParseInteger(m_text) & 0xff);
}

void InputField::WriteBack()
{
    CommitText();
    ClampValue();
    Refresh();
}

void InputField::TextEditEnded()
{
    // Strings were written at every keystroke; only typed numbers wait.
    if (m_textPending) WriteBack();
}

void InputField::MouseUp()
{
    if (m_parent) m_parent->BeginTextEdit(m_name);
}

void InputField::Keypress(int keyCode, bool, bool, bool, unsigned char ascii)
{
    m_lastKeypress = (float)InterfaceTime();

    // A '%' would turn the text into a format wherever it is printed later.
    if (ascii == '%') return;
    if (!m_parent || strcmp(m_parent->m_currentTextEdit, "None") == 0) return;
    if (IsIgnoredKey(keyCode)) return;

    if (keyCode == KEY_ENTER) {
        // ENTER writes the text back even when nothing was typed. When this
        // field holds the edit, ending it writes back (TextEditEnded), and
        // nothing of the field is touched after that call.
        m_textPending = true;
        const bool editing = strcmp(m_parent->m_currentTextEdit, m_name) == 0;
        m_parent->EndTextEdit();
        if (!editing) WriteBack();
        return;
    }

    if (keyCode == KEY_BACKSPACE) {
        const size_t length = strlen(m_text);
        if (length > 0) {
            m_text[length - 1] = '\0';
            if (m_type != INPUT_FIELD_TYPE_STRING) m_textPending = true;
        }
        if (m_type == INPUT_FIELD_TYPE_STRING) {
            CopyTextToString();
            Refresh();
        }
        return;
    }

    if (keyCode == KEY_SHIFT || keyCode == KEY_ALT) return;

    bool accepted = false;
    if (m_type == INPUT_FIELD_TYPE_INT || m_type == INPUT_FIELD_TYPE_FLOAT) accepted = true;
    if (m_type == INPUT_FIELD_TYPE_STRING) accepted = ascii < 0x80 || !m_asciiOnly;
    if (!accepted) return;

    const int length = (int)strlen(m_text);
    if (length <= INPUT_FIELD_TEXT_LENGTH - 1 && !g_keys[KEY_COMMAND] &&
        length < ClampToInt(m_maxValue)) {
        m_text[length] = (char)ascii;
        m_text[length + 1] = '\0';
        if (m_type == INPUT_FIELD_TYPE_STRING) {
            CopyTextToString();
            Refresh();
        } else if (ascii != 0) {
            m_textPending = true;
        }
    }
    ClampValue();
}

void InputField::Render(int realX, int realY, bool highlighted, bool)
{
    const float x = (float)realX;
    const float y = (float)realY;
    const float w = (float)m_w;
    const float h = (float)m_h;

    DrawInputBox(x, y, w, h);

    // Typed digits stay only while the pointer is over the field's window.
    if (!highlighted) MakeText();

    char shown[INPUT_FIELD_TEXT_LENGTH + 1];
    GetShownText(shown, sizeof(shown));
    const float textWidth = g_renderer->TextWidth(shown, 12.0f);
    float textX = m_align < 0 ? x + 5.0f : (float)(realX + m_w / 2) - textWidth * 0.5f;
    if (m_align == 1 || (m_type == INPUT_FIELD_TYPE_STRING && textWidth > w)) {
        textX = x + w - textWidth - 5.0f;
    }
    const float textY = (float)(realY + (m_h - 10) / 2);

    g_renderer->SetClip(realX, realY, m_w, m_h);
    g_renderer->TextSimple(textX, textY, Colour(255, 255, 255, 255), 12.0f, shown);

    if (m_parent && strcasecmp(WyvGetCurrentFocus(), m_parent->m_name) == 0 &&
        strcmp(m_parent->m_currentTextEdit, m_name) == 0) {
        const double now = InterfaceTime();
        if (now - floor(now) < 0.5 || now - (double)m_lastKeypress < 1.0) {
            const float caretX = textX + textWidth + 1.0f;
            g_renderer->Line(caretX, y + 2.0f, caretX, y + h - 2.0f, Colour(255, 255, 255, 255), 1.0f);
        }
    }

    g_renderer->ResetClip();
}

// --- InputScroller ------------------------------------------------------------

InputScroller::InputScroller() : m_inputField(nullptr), m_change(0.0f), m_pressTime(-1.0f)
{
}

void InputScroller::MouseDown()
{
    // The library repeats MouseDown while the press is held; only the first
    // one starts the clock. It marks a button as clicked only after that
    // first call, so nothing clicked also means a new press.
    if (m_pressTime == -1.0f || strcmp(WyvGetClickedButton(), "None") == 0) {
        m_pressTime = (float)(InterfaceTime() - 0.1);
    }
}

void InputScroller::MouseUp()
{
    m_pressTime = -1.0f;
}

void InputScroller::Render(int realX, int realY, bool highlighted, bool clicked)
{
    InterfaceButton::Render(realX, realY, highlighted, clicked);

    const float x = (float)realX;
    const float w = (float)m_w;
    const float cy = (float)(realY + m_h / 2);
    if (m_change < 0.0f) {
        FillTriangle(x + 6.0f, cy, x + 14.0f, cy - 4.0f, x + 14.0f, cy + 4.0f, ButtonArrowColour());
    } else {
        FillTriangle(x + w - 14.0f, cy - 4.0f, x + w - 6.0f, cy, x + w - 14.0f, cy + 4.0f,
                     ButtonArrowColour());
    }

    StepWhileHeld(realX, realY);
}

void InputScroller::StepWhileHeld(int realX, int realY)
{
    if (!g_inputManager) return;

    // A press released away from the arrow never reaches its MouseUp; left
    // running, the next press would step for all the time in between.
    if (!g_inputManager->m_lmb) {
        m_pressTime = -1.0f;
        return;
    }
    if (m_pressTime <= 0.0f || !m_inputField) return;
    // The field is a sibling in the same window; one taken out on its own
    // must not be reached through the pointer kept here.
    if (!m_parent || m_parent->m_buttons.FindData(m_inputField) < 0) return;

    const int mouseX = g_inputManager->m_mouseX;
    const int mouseY = g_inputManager->m_mouseY;
    if (mouseX < realX || mouseX >= realX + m_w || mouseY < realY || mouseY >= realY + m_h) return;

    const float step = g_keys[KEY_SHIFT] ? m_change * 5.0f : m_change;
    const double held = InterfaceTime() - (double)m_pressTime;
    InputField *field = m_inputField;

    if (field->m_type == INPUT_FIELD_TYPE_FLOAT && field->m_floatValue) {
        *field->m_floatValue += step * (float)held * 0.2f;
    } else if (held > 0.1) {
        if (field->m_type == INPUT_FIELD_TYPE_INT && field->m_intValue) {
            *field->m_intValue = ClampToInt((double)((float)*field->m_intValue + step));
        } else if (field->m_type == INPUT_FIELD_TYPE_CHAR && field->m_charValue) {
            // Held to the byte's range, so stepping below 0 stays at 0
            // instead of wrapping round to 255.
            *field->m_charValue = ClampToByte((double)((float)*field->m_charValue + step));
        }
        m_pressTime += 0.1f;
    }

    field->ClampValue();
    field->Refresh();
}
