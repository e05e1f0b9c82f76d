/*
 * Records chat lines and map messages in the world's lists. AddChatMessage copies the text, asks
 * IsChatMessageVisible whether the local viewer may see it, picks a sender name, puts the line at
 * the front of m_chat and trims the oldest lines from the back. AddObjectMessage goes through
 * AddWorldMessage, which appends, and then tags that last entry with the object id.
 */
#include <cstring>

#include "world/chat_message.h"
#include "world/spectator.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_message.h"
#include "world/world_object.h"
#include "world/world_phrases.h"
#include "world_seams/app_seam.h"
#include "world_seams/interface_seam.h"
#include "world_seams/sound_seam.h"

// --- chat -------------------------------------------------------------------------

void World::AddChatMessage(int fromTeamId, int channel, const char *text, int messageId, bool spectator)
{
    ChatMessage *message = new ChatMessage();
    message->m_fromTeamId = fromTeamId;
    message->m_channel = channel;
    if (!text) text = "";
    // strnlen stops at CHAT_TEXT_LIMIT, so a longer text is cut to that many characters, and the
    // copy is terminated by hand below.
    const size_t length = strnlen(text, CHAT_TEXT_LIMIT);
    message->m_text = new char[length + 1];
    memcpy(message->m_text, text, length);
    message->m_text[length] = '\0';
    message->m_messageId = messageId;
    message->m_spectator = spectator;
    message->m_visible = IsChatMessageVisible(fromTeamId, channel, AmISpectating());

    const char *senderName;
    if (spectator) {
        // A line may still arrive after its spectator left.
        Spectator *sender = GetSpectator(fromTeamId);
        senderName = sender ? sender->m_name : WORLD_PHRASE("dialog_c2s_default_name_spectator");
    } else if (messageId == -1) {
        // A line with message id -1 shows a single space as its sender.
        senderName = " ";
    } else {
        Team *team = GetTeam(fromTeamId);
        senderName = team ? team->m_name : WORLD_PHRASE("unknown");
    }
    // strncpy leaves no terminator when the name fills the buffer, so the last byte is set by the
    // next line.
    strncpy(message->m_senderName, senderName, CHAT_SENDER_NAME_SIZE - 1);
    message->m_senderName[CHAT_SENDER_NAME_SIZE - 1] = '\0';

    m_chat.PutDataAtStart(message);
    ++m_chatLinesAdded;
    // The oldest line goes, on every peer alike.
    while (m_chat.Size() > CHAT_HISTORY_LINES) {
        // Lines are added at the start, so the last index holds the oldest line.
        ChatMessage *oldest = m_chat.GetData(m_chat.Size() - 1);
        m_chat.RemoveData(m_chat.Size() - 1);
        delete oldest;
    }

    // Only lines this viewer may see make a sound; the local team's own lines use the send event.
    if (message->m_visible) {
        GetSoundSeam().TriggerEvent("Interface",
                                    fromTeamId == m_myTeamId ? "SendChatMessage" : "ReceiveChatMessage");
    }
}

bool World::IsChatMessageVisible(int fromTeamId, int channel, bool viewerIsSpectator)
{
    if (channel == ChatChannelPublic) return true;

    if (channel == ChatChannelSpectators) {
        // On the spectators' channel, lines with sender -1 are always visible, and so are all
        // lines once a winner exists or the SpectatorChatChannel option is 1.
        if (CurrentOptionValue("SpectatorChatChannel") == 1 || fromTeamId == -1 || CurrentWinner() != -1) {
            return true;
        }
    } else {
        if (fromTeamId == -1) return true;
        if (channel == ChatChannelAlliance && IsFriend(fromTeamId, m_myTeamId)) return true;
    }

    if (channel >= ChatChannelPublic && viewerIsSpectator) return true;
    if (channel == ChatChannelSpectators) return false;

    // For example, with fromTeamId 2, channel 5 and m_myTeamId 5, the line is visible because the
    // channel names the viewer's team.
    return fromTeamId == channel || channel == m_myTeamId || fromTeamId == m_myTeamId;
}

// --- map messages -----------------------------------------------------------------

void World::AddWorldMessage(Fixed longitude, Fixed latitude, int teamId, const char *text,
                            int messageType, bool showOnInterface)
{
    if (showOnInterface) {
        GetInterfaceSeam().ShowMessage(longitude.FloatValue(), latitude.FloatValue(), teamId, text, false);
    }

    WorldMessage *message = new WorldMessage();
    message->m_longitude = longitude;
    message->m_latitude = latitude;
    message->m_teamId = teamId;
    message->m_objectId = -1;
    message->SetMessage(text);
    message->m_timer = Fixed(3);
    message->m_messageType = messageType;
    message->m_renderFull = false;
    m_messages.PutDataAtEnd(message);
}

void World::AddObjectMessage(int objectId, int teamId, const char *text, int messageType,
                             bool showOnInterface)
{
    WorldObject *object = GetWorldObject(objectId);
    // No message is added for a missing object.
    if (!object) return;
    AddWorldMessage(object->m_longitude, object->m_latitude, teamId, text, messageType, showOnInterface);
    // AddWorldMessage set m_objectId to -1 and appended at the end, so the last entry is the new
    // message.
    m_messages.GetData(m_messages.Size() - 1)->m_objectId = objectId;
}
