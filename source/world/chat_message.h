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
