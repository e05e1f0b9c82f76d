/*
 * Tests of TextInputButton typing through the window library. SetUp registers a window with one
 * empty label. The fixture's Type and PressKey feed characters and key ids the way the input
 * manager passes them. Characters reach the label only after a click makes it the window's
 * m_currentTextEdit, printable input arrives as characters rather than key presses, and backspace
 * edits the caption.
 */
#include "interface/components/text_button.h"

#include <gtest/gtest.h>

#include "interface/components/interface_window.h"
#include "jorrel/key_ids.h"
#include "../interface_fixture.h"

namespace {

class TextButtonTest : public InterfaceTest
{
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        m_window = new InterfaceWindow("Typing");
        m_window->SetPosition(100, 100);
        m_window->SetSize(300, 200);
        WyvRegisterWindow(m_window);
        m_label = new TextInputButton();
        m_label->SetProperties("Label", 20, 40, 200, 20, "", " ");
        // The window takes the label. The test keeps m_label only for its checks and never deletes
        // it.
        m_window->RegisterButton(m_label);
    }

    InterfaceWindow *m_window = nullptr;
    TextInputButton *m_label = nullptr;
};

TEST_F(TextButtonTest, TypedTextReachesTheLabelOnlyAfterItWasClicked)
{
    Type("X");
    EXPECT_STREQ(m_label->m_caption, "");

    ClickButton(m_window, "Label");
    EXPECT_STREQ(m_window->m_currentTextEdit, "Label");
    PressKey(KEY_A);   // the key press itself carries no character
    Type("A");
    PressKey(KEY_B);
    Type("B");
    EXPECT_STREQ(m_label->m_caption, "AB");
    EXPECT_FALSE(m_label->m_captionIsPhrase);
}

TEST_F(TextButtonTest, BackspaceRemovesTheLastCharacterAndIgnoresAnEmptyCaption)
{
    ClickButton(m_window, "Label");
    PressKey(KEY_BACKSPACE);
    EXPECT_STREQ(m_label->m_caption, "");

    Type("ok%");
    EXPECT_STREQ(m_label->m_caption, "ok%") << "a label is drawn as plain text, so '%' is harmless";
    PressKey(KEY_BACKSPACE);
    PressKey(KEY_BACKSPACE);
    EXPECT_STREQ(m_label->m_caption, "o");
}

TEST_F(TextButtonTest, PhraseCaptionBecomesPlainTextOnceEdited)
{
    // The typed character is appended to the phrase key "dialog_ok" itself, not to its
    // translation, and the caption then stops being a phrase.
    m_label->SetCaption("dialog_ok", true);
    ClickButton(m_window, "Label");
    Type("!");
    EXPECT_STREQ(m_label->m_caption, "dialog_ok!");
    EXPECT_FALSE(m_label->m_captionIsPhrase);
}

}  // namespace
