/*
 * Sets up an empty chat line with no sender, id or text, and frees the text it owns.
 */
#include "world/chat_message.h"

ChatMessage::ChatMessage()
    : m_fromTeamId(-1),
      m_channel(ChatChannelPublic),
      m_spectator(false),
      m_messageId(-1),
      m_text(nullptr),
      m_visible(false)
{
    m_senderName[0] = '\0';
}

ChatMessage::~ChatMessage()
{
    // A line that never got text still holds null here, and delete[] on null does nothing.
    delete[] m_text;
}
