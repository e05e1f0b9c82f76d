#ifndef _included_input_field_h
#define _included_input_field_h

// A one-line edit box bound to a caller's variable, and the arrow buttons
// that step a numeric field while held. Numbers are written back when their
// edit ends (ENTER, a press on another button of the window, the window
// going), strings at every keystroke.

#include "interface/components/interface_button.h"
#include "wyvarn/wyv_button.h"

#include <cstddef>

enum InputFieldType
{
    INPUT_FIELD_TYPE_NONE = 0,
    INPUT_FIELD_TYPE_CHAR = 1,     // unsigned char
    INPUT_FIELD_TYPE_INT = 2,
    INPUT_FIELD_TYPE_FLOAT = 3,
    INPUT_FIELD_TYPE_STRING = 4
};

// The longest text a field holds, without its NUL.
#define INPUT_FIELD_TEXT_LENGTH 255

// The longest string a string field edits, whatever maximum it is given.
#define INPUT_FIELD_STRING_LENGTH 32

class InputField : public WyvButton
{
public:
    InputField();
    // A masked field wipes its text when it goes, so a secret typed into it
    // does not linger in freed memory.
    ~InputField() override;

    // The bound variables belong to the caller and must outlive the field.
    void RegisterChar(unsigned char *value);
    void RegisterInt(int *value);
    void RegisterFloat(float *value);
    // The buffer holds m_maxValue characters and a NUL; the maximum is
    // lowered to INPUT_FIELD_STRING_LENGTH when above.
    void RegisterString(char *buffer);

    // Switching it on strips bytes of 0x80 and above from a bound string.
    void SetAsciiOnly(bool asciiOnly);
    // A masked field shows one '*' for every character it holds, for
    // secrets typed where others may see the screen.
    void SetMasked(bool masked) { m_masked = masked; }
    // The text as the field draws it: its own text, or the stars that stand
    // for it when masked. Bounded by size.
    void GetShownText(char *out, size_t size) const;
    // Overwrites the field's text and a bound string with zero bytes in a
    // way the compiler keeps.
    void WipeText();
    // Its MouseUp runs after every refresh; not owned.
    void SetCallback(WyvButton *button);

    // Remakes the text from the bound value, then runs the callback.
    void Refresh();
    // Keeps a bound number within [m_minValue, m_maxValue]; cuts the text
    // of a string field to its maximum length.
    void ClampValue();

    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
    void Keypress(int keyCode, bool shift, bool ctrl, bool alt, unsigned char ascii) override;
    // Writes typed text back to a bound number, clamped, as ENTER does.
    void TextEditEnded() override;

    InputFieldType m_type;
    char m_text[INPUT_FIELD_TEXT_LENGTH + 1];
    unsigned char *m_charValue;
    int *m_intValue;
    float *m_floatValue;
    char *m_stringValue;
    float m_minValue;
    float m_maxValue;
    WyvButton *m_callback;
    int m_align;               // -1 left, 0 centred, 1 right
    float m_lastKeypress;
    bool m_asciiOnly;
    bool m_masked;
    // The text was typed into since it was last made from the bound value,
    // and the value does not hold it yet.
    bool m_textPending;

private:
    void MakeText();
    void CommitText();
    void WriteBack();
    void CopyTextToString();
};

class InputScroller : public InterfaceButton
{
public:
    InputScroller();

    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseDown() override;
    void MouseUp() override;

    // One frame of a held press on the arrow drawn at (realX, realY): steps
    // the field while the left button is held with the pointer over it.
    void StepWhileHeld(int realX, int realY);

    InputField *m_inputField;   // not owned
    float m_change;             // negative on the decreasing arrow
    float m_pressTime;          // -1 while not pressed
};

#endif
