#ifndef _included_world_message_h
#define _included_world_message_h

// A text drawn on the map for a few seconds: launches, destructions,
// strikes and fleet notices.

#include "math/fixed.h"

enum WorldMessageType
{
    MessageTypeUnset = -1,
    MessageTypeNukeDisarmed = 0,
    MessageTypeNukeLaunch = 2,
    MessageTypeObjectDestroyed = 3,
    MessageTypeCityHit = 4,
    MessageTypeFleetNotice = 5
};

#define WORLD_MESSAGE_SIZE 512

class WorldMessage
{
public:
    WorldMessage();

    // Copies at most WORLD_MESSAGE_SIZE - 1 characters, upper-cased.
    void SetMessage(const char *text);

    Fixed m_longitude;
    Fixed m_latitude;
    Fixed m_timer;             // seconds left
    int m_teamId;
    int m_objectId;            // the message goes with this object; -1 none
    char m_message[WORLD_MESSAGE_SIZE];
    int m_messageType;
    bool m_renderFull;         // renewed: drawn whole at once
    int m_deaths;              // running total of the strikes it reports
};

#endif
