#ifndef _included_spectator_h
#define _included_spectator_h

// A client that watches the game without a team.

#define SPECTATOR_NAME_SIZE 256

class Spectator
{
public:
    Spectator() : m_clientId(-1) { m_name[0] = '\0'; }

    char m_name[SPECTATOR_NAME_SIZE];
    int m_clientId;
};

#endif
