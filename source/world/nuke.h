#ifndef _included_nuke_h
#define _included_nuke_h

// Stand-in until the nuke arrives with the strike rules (that version
// replaces this file): only the computer players' choice of a nuke target,
// which the submarine's computer routine uses.

#include "math/fixed.h"
#include "world/moving_object.h"

class Nuke : public MovingObject
{
public:
    // A target of targetTeamId within maxRange of the launcher, written into
    // the outputs; they keep their values when nothing qualifies.
    static void FindTarget(int teamId, int targetTeamId, int launcherObjectId, Fixed maxRange,
                           Fixed &longitude, Fixed &latitude, int &objectId);
};

#endif
