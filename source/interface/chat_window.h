#ifndef _included_chat_window_h
#define _included_chat_window_h

// The "Comms Window": the game's chat history as the world keeps it, the
// human teams and spectators who can be written to, the line being typed
// and the channel buttons. A typed line goes to the server; it appears here
// only once the server's update has put it into the world's chat list.
//
// Chat lines and names come from other players: they are drawn as plain
// text, never as a format, with their control characters turned to blanks.

#include <cstddef>

#include "interface/components/input_field.h"
#include "interface/components/interface_button.h"
#include "interface/fading_window.h"

class ScrollBar;
class ChatMessage;

#define CHAT_WINDOW_NAME "Comms Window"
// The longest line the field takes.
#define CHAT_MESSAGE_LENGTH 128
// The longest history line drawn, before wrapping.
#define CHAT_LINE_LENGTH 1023

#define CHAT_WINDOW_WIDTH 500
#define CHAT_WINDOW_HEIGHT 200
#define CHAT_WINDOW_MINIMISED_HEIGHT 40

class ChatWindow : public FadingWindow
{
public:
    ChatWindow();
    ~ChatWindow() override;

    ChatWindow(const ChatWindow &) = delete;
    ChatWindow &operator=(const ChatWindow &) = delete;

    void Create() override;
    void Update() override;
    void Render(bool hasFocus) override;

    // The label of a channel before a history line (placeholder false) or in
    // the empty field (placeholder true); empty for none.
    static void ChannelLabel(int channel, bool placeholder, char *out, size_t size);

    // Whether the local client watches as a spectator.
    static bool LocalClientIsSpectator();

    int m_channel;
    char m_text[CHAT_MESSAGE_LENGTH + 1];
    bool m_hasFocus;
    bool m_typing;
    bool m_minimised;
    ScrollBar *m_scrollBar;   // owned
    // The world's count of chat lines when the history was last drawn, -1
    // before the first time.
    int m_drawnChatLines;

private:
    void UpdateChannelButtons();
    void UpdateTyping();
    void Rebuild();
    void RenderMembers();
    void RenderHistory();
};

class ChatInputField : public InputField
{
public:
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
    // ENTER sends the line (or a "/name " rename); other keys edit it.
    void Keypress(int keyCode, bool shift, bool ctrl, bool alt, unsigned char ascii) override;
};

class SetChannelButton : public InterfaceButton
{
public:
    SetChannelButton();

    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;

    int m_channel;
};

// Text from a peer made fit to draw: at most maxChars characters (the fonts
// have one glyph per byte, so a cut never splits a character), each control
// character a blank; always terminated within size.
void CleanChatText(char *out, size_t size, const char *text, size_t maxChars);

// A member panel name: at most 63 characters, and longer than 8 shown as the
// first 8 followed by "...".
void ShortChatName(char *out, size_t size, const char *name);

// The chat window when it is open, else null.
ChatWindow *GetChatWindow();
// The open window brought to the front, or a new one at its default place.
ChatWindow *OpenChatWindow();
// Keys are going to the chat line rather than to the game.
bool IsChatWindowTyping();

#endif
