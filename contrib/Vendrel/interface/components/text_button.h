#ifndef _included_text_button_h
#define _included_text_button_h

// A plain text label, and a label whose text is typed.

#include "render/colour.h"
#include "wyvarn/wyv_button.h"

class TextButton : public WyvButton
{
public:
    TextButton();
    ~TextButton() override;

    TextButton(const TextButton &) = delete;
    TextButton &operator=(const TextButton &) = delete;

    // Null draws in the renderer's own default font.
    void SetFontLanguage(const char *language);

    void Render(int realX, int realY, bool highlighted, bool clicked) override;

    float m_fontSize;
    Colour m_colour;
    char *m_fontLanguage;   // owned, may be null
};

class TextInputButton : public TextButton
{
public:
    // Takes the window's text edit, so that keys reach the button.
    void MouseUp() override;
    // Backspace removes the last character; a typed character is appended.
    void Keypress(int keyCode, bool shift, bool ctrl, bool alt, unsigned char ascii) override;
};

#endif
