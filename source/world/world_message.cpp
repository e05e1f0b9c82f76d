/*
 * Makes a map message that lasts three seconds and belongs to no team or object, with empty text;
 * SetMessage stores a cut-short, upper-cased copy.
 */
#include "world/world_message.h"

#include <cctype>
#include <cstring>

WorldMessage::WorldMessage()
    : m_timer(3),
      m_teamId(-1),
      m_objectId(-1),
      m_messageType(MessageTypeUnset),
      m_renderFull(false),
      m_deaths(0)
{
    m_message[0] = '\0';
}

void WorldMessage::SetMessage(const char *text)
{
    if (!text) text = "";
    strncpy(m_message, text, WORLD_MESSAGE_SIZE - 1);
    // strncpy leaves no terminator when the text fills the buffer, so the last byte is set here.
    m_message[WORLD_MESSAGE_SIZE - 1] = '\0';
    // The cast keeps bytes above 127 from reaching toupper as negative values.
    for (char *c = m_message; *c; ++c) *c = static_cast<char>(toupper(static_cast<unsigned char>(*c)));
}
