#ifndef _included_world_access_h
#define _included_world_access_h

// Small helpers the unit and fleet files share: the world in play (there is
// always one while objects tick), the tick's length in game seconds and the
// test for a team slot.

#include "math/fixed.h"
#include "misc/debug_utils.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world_seams/app_seam.h"

inline World *TheWorld()
{
    World *world = GetAppSeam().GetWorld();
    EngineAssert(world);
    return world;
}

inline Fixed TickLength(World *world)
{
    return world->GetTimeScaleFactor() * Fixed(0.1);
}

inline bool IsTeamSlot(int teamId)
{
    return teamId >= 0 && teamId < WORLD_OBJECT_TEAM_SLOTS;
}

#endif
