#ifndef _included_blip_h
#define _included_blip_h

// The route preview of a fleet: a marker that sails ahead from the fleet
// along the way the fleet would take (straight over open sea, else through
// the travel nodes), trailing a line and carrying grey icons of the fleet's
// ships in formation. Presentation only: it lives in its fleet's preview
// list, never among the world's objects, gets no id, counts for no team,
// draws nothing from SyncRandom, and is advanced and drawn by the local
// map once per drawn frame.

#include "world/moving_object.h"

class Blip : public MovingObject
{
public:
    Blip();

    // One frame of the preview, drawing included; true when it is to end
    // (arrived, nothing left to show, or the game's clock stands still).
    bool Update() override;
    void Render() override;
    // Half the size of a unit's icon.
    Fixed GetSize() override;
    // The short way across the date line, then the mover's rule.
    void SetWaypoint(Fixed &longitude, Fixed &latitude) override;

    int m_previewFleetId;          // the local team's fleet it previews
    int m_destinationNodeId;       // the node nearest the destination; -1 once heading straight there
    Fixed m_destinationLongitude;  // both 0 once heading straight there
    Fixed m_destinationLatitude;
    Fixed m_pathCheckTimer;
    int m_kind;                    // fleets make kind 0
};

#endif
