/*
 * Tests of MessageDialog. The Show helper builds a dialog with a title phrase and registers it.
 * The cases check how the message text sets the dialog's size and line count, that lines are split
 * at newlines and kept verbatim, where the centred dialog places its text panel and close button,
 * and that a later resize is kept. Lines builds count lines, each made of length copies of one
 * letter, a different letter on each line.
 */
#include "interface/components/message_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "../interface_fixture.h"

namespace {

class MessageDialogTest : public InterfaceTest
{
protected:
    MessageDialog *Show(const std::string &message)
    {
        MessageDialog *dialog = new MessageDialog("Message", message.c_str(), false, "dialog_title", true);
        WyvRegisterWindow(dialog);
        return dialog;
    }

    std::string Lines(int count, int length = 5)
    {
        std::string text;
        for (int i = 0; i < count; ++i) {
            if (i) text += '\n';
            text += std::string(length, 'a' + i % 26);
        }
        return text;
    }
};

TEST_F(MessageDialogTest, SizeFollowsTheTextWithinItsMinimum)
{
    struct Case { std::string message; int w, h, lines; };
    // Width is the larger of 250 and the estimated text width plus 30. Height grows by 12 per line
    // plus 80, so 10 lines give 200 and 20 lines give 320; 5 lines give 140, which is raised to
    // the minimum of 150. Counting stops at 20 lines, and a blank line or a final newline each
    // count as a line.
    const Case cases[] = {
        {std::string(10, 'x'), 250, 150, 1},
        {std::string(60, 'x'), 426, 150, 1},          // 60 x 12 x 0.55 = 396, plus 30
        {Lines(5), 250, 150, 5},                      // 140 raised to 150
        {Lines(10), 250, 200, 10},
        {Lines(25), 250, 320, 20},                    // only the first 20 lines
        {"two\n\nblank", 250, 150, 3},
        {"ends in a newline\n", 250, 150, 2},
        {"", 250, 150, 1},
    };
    for (const Case &c : cases) {
        MessageDialog *dialog = Show(c.message);
        EXPECT_EQ(dialog->m_w, c.w) << c.message;
        EXPECT_EQ(dialog->m_h, c.h) << c.message;
        EXPECT_EQ(dialog->m_numLines, c.lines) << c.message;
        // Each case removes its dialog so the next one can reuse the name "Message".
        WyvRemoveWindow(dialog->m_name);
    }
}

TEST_F(MessageDialogTest, LinesAreSplitAtNewlinesAndKeptAsPlainText)
{
    // The %s and %n must come through unchanged, so the text is never treated as a format string.
    MessageDialog *dialog = Show("first %s\n\nthird %n");
    ASSERT_EQ(dialog->m_numLines, 3);
    EXPECT_STREQ(dialog->m_lines[0], "first %s");
    EXPECT_STREQ(dialog->m_lines[1], "");
    EXPECT_STREQ(dialog->m_lines[2], "third %n");
}

TEST_F(MessageDialogTest, DialogIsCentredWithItsPanelAndCloseButtonFitted)
{
    MessageDialog *dialog = Show(std::string(60, 'x'));
    // A dialog 426 wide and 150 high, centred on 512, 384, has its corner at 299, 309.
    EXPECT_EQ(dialog->m_x, 512 - 213);
    EXPECT_EQ(dialog->m_y, 384 - 75);

    // The "invert" panel is inset 10 on each side, so 426 - 20 = 406. It runs from y 30 to 30
    // above the bottom, so 150 - 60 = 90.
    WyvButton *box = dialog->GetButton("invert");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->m_x, 10);
    EXPECT_EQ(box->m_y, 30);
    EXPECT_EQ(box->m_w, 406);
    EXPECT_EQ(box->m_h, 90);

    WyvButton *close = dialog->GetButton("Close");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->m_x, 173);
    // 125 is 5 pixels below the panel's bottom edge at 30 + 90 = 120.
    EXPECT_EQ(close->m_y, 125);
    EXPECT_STREQ(close->m_caption, "dialog_close");
    EXPECT_EQ(dialog->m_buttons.Size(), 2) << "no title-bar close button";

    ClickButton(dialog, "Close");
    EXPECT_EQ(WyvGetWindow("Message"), nullptr);
}

TEST_F(MessageDialogTest, APlainMessageIsLaidOutOnceAndNeverShrinks)
{
    MessageDialog *dialog = Show("short");
    // A size larger than the text needs is kept: a later Layout does not shrink it back to 250 by
    // 150, and the panel is rebuilt at 500 - 20 = 480 wide.
    WyvSetWindowSize("Message", 500, 400);
    EXPECT_EQ(dialog->m_w, 500);
    dialog->Layout();
    EXPECT_EQ(dialog->m_w, 500);
    EXPECT_EQ(dialog->m_h, 400);
    EXPECT_EQ(dialog->GetButton("invert")->m_w, 480) << "a resize rebuilds the panel at the new size";
}

}  // namespace
