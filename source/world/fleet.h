#ifndef _included_fleet_h
#define _included_fleet_h

// A group of ships of one team. Only the identity and the member list are
// here so far; formations, movement and the computer player's fleet logic
// come with their own code.

#include "zorbin/llist.h"

class Fleet
{
public:
    Fleet();

    int m_fleetId;             // its index in the team's fleet list
    int m_teamId;
    LList<int> m_fleetMembers; // object ids of its ships
    bool m_pursueTarget;       // follows the enemy fleet m_targetFleet of m_targetTeam
    int m_targetTeam;
    int m_targetFleet;
};

#endif
