#ifndef _included_fleet_h
#define _included_fleet_h

// A group of up to six ships of one team, ordered and steered as one: the
// fleet hands each member a waypoint (its slot of a fixed formation around
// the goal) and a common speed, and keeps its target, the sea route it
// follows, its pursuit of an enemy fleet and the map's route previews.
// Members are known only by id and looked up on every use; one that is gone
// is dropped where the fleet next walks its list to order it.

#include "math/fixed.h"
#include "zorbin/llist.h"

class Fleet
{
public:
    Fleet();

    // Adds the slot's offset (in a formation of numShips) to the two
    // coordinates. Slots of formations of one ship or more than six add
    // nothing.
    static void GetFormationPosition(int numShips, int slot, Fixed &longitude, Fixed &latitude);

    // True beyond the map's longitudes (the far side of the date line) and
    // for a fleet without members; otherwise every formation slot around
    // the point must be sea.
    bool IsValidFleetPosition(Fixed longitude, Fixed latitude);

    // Every member that still exists joins in, in member order.
    void FleetAction(int targetObjectId);

    // Against a submarine: unless a carrier already hunts submarines, the
    // last carrier of the fleet starts to.
    void SwitchCarrierToAntiSub();

    // Ends the pursuit and stops every member where it is.
    void StopFleet();
    // An enemy territory lies within nuclear reach of the fleet (40 degrees
    // of its centre; while the victory timer runs, a target must be found).
    bool IsInNukeRange();

    int m_fleetId;             // its index in the team's fleet list
    int m_teamId;
    LList<int> m_fleetMembers; // object ids of its ships
    bool m_pursueTarget;       // follows the enemy fleet m_targetFleet of m_targetTeam
    int m_targetTeam;
    int m_targetFleet;
};

#endif
