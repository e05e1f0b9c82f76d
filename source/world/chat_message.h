#ifndef _included_chat_message_h
#define _included_chat_message_h

// One line of the chat log, with whether the local viewer may see it,
// decided when it arrived.

enum ChatChannel
{
    ChatChannelPublic = 100,
    ChatChannelAlliance = 101,
    ChatChannelSpectators = 102
};

#define CHAT_SENDER_NAME_SIZE 256

// The world keeps the newest lines only: every peer holds the same lines,
// however many a game brings, and the chat window wraps every kept line on
// each frame it draws.
#define CHAT_HISTORY_LINES 500
// A kept line holds at most this many characters of its text, as many as
// the chat window shows of a line.
#define CHAT_TEXT_LIMIT 1023

class ChatMessage
{
public:
    ChatMessage();
    ~ChatMessage();

    ChatMessage(const ChatMessage &) = delete;
    ChatMessage &operator=(const ChatMessage &) = delete;

    int m_fromTeamId;      // the client id for a spectator line; -1 for the world's own
    int m_channel;         // 0 to 6 private to that team, or a ChatChannel
    char m_senderName[CHAT_SENDER_NAME_SIZE];
    bool m_spectator;
    int m_messageId;       // the sender's running number; -1 for the world's own
    char *m_text;          // owned
    bool m_visible;
};

#endif
