/*
 * Draws a caption as plain text, vertically centred at a set size and colour, in a named font
 * language if one is set, and lets a subclass edit that caption key by key. TextButton owns its
 * copy of the language string and frees it on destruction. TextInputButton first asks its parent
 * window to start a text edit under the button's name on mouse-up, then rebuilds the whole caption
 * on each keypress.
 */
#include "interface/components/text_button.h"

#include <cstring>
#include <string>

#include "interface/components/style_drawing.h"
#include "jorrel/key_ids.h"
#include "misc/string_utils.h"
#include "render/renderer.h"
#include "wyvarn/wyv_window.h"

TextButton::TextButton() : m_fontSize(12.0f), m_colour(255, 255, 255, 255), m_fontLanguage(nullptr)
{
}

TextButton::~TextButton()
{
    delete[] m_fontLanguage;
}

void TextButton::SetFontLanguage(const char *language)
{
    // The copy is made before the old string is freed, so passing the button's own m_fontLanguage
    // back in still copies valid memory.
    char *copy = CopyString(language);
    delete[] m_fontLanguage;
    m_fontLanguage = copy;
}

void TextButton::Render(int realX, int realY, bool, bool)
{
    if (m_fontLanguage) g_renderer->SetFont(nullptr, m_fontLanguage);
    // The text top is the vertical centre minus half the font size: with m_h 20 and size 12 it
    // sits at realY + 10 - 6 = realY + 4.
    g_renderer->TextSimple((float)(realX + 5), (float)(realY + m_h / 2) - m_fontSize * 0.5f,
                           m_colour, m_fontSize, TranslateText(m_caption, m_captionIsPhrase));
    // The default is restored only after a switch, so buttons without a language leave the
    // renderer's font alone.
    if (m_fontLanguage) RestoreDefaultFont();
}

void TextInputButton::MouseUp()
{
    if (m_parent) m_parent->BeginTextEdit(m_name);
}

void TextInputButton::Keypress(int keyCode, bool, bool, bool, unsigned char ascii)
{
    std::string text = m_caption ? m_caption : "";
    // Backspace on an empty caption and keys with no character leave the caption untouched.
    if (keyCode == KEY_BACKSPACE) {
        if (text.empty()) return;
        text.pop_back();
    } else if (ascii != 0) {
        text.push_back((char)ascii);
    } else {
        return;
    }
    SetCaption(text.c_str(), false);
}
