#ifndef _included_message_dialog_h
#define _included_message_dialog_h

// The program's message box: a message of one or more lines in a sunken
// panel with a "Close" button, sized to its text and centred on the screen.

#include "interface/components/interface_window.h"

#define MESSAGE_DIALOG_MAX_LINES 20

class MessageDialog : public InterfaceWindow
{
public:
    MessageDialog(const char *name, const char *message, bool messageIsPhrase,
                  const char *title = nullptr, bool titleIsPhrase = false);
    ~MessageDialog() override;

    MessageDialog(const MessageDialog &) = delete;
    MessageDialog &operator=(const MessageDialog &) = delete;

    // The panel and the close button; no title-bar close button.
    void Create() override;
    void Render(bool hasFocus) override;

    // Splits the text into lines and grows the window to fit them. A phrase
    // is laid out again whenever its translation changes; the window never
    // shrinks.
    void Layout();

    char *m_lines[MESSAGE_DIALOG_MAX_LINES];   // owned
    int m_numLines;
    char *m_message;   // owned
    bool m_messageIsPhrase;
    char *m_laidOutText;   // owned; null before the first layout
};

#endif
