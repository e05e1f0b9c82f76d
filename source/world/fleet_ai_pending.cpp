#include "world/fleet.h"
#include "world/team.h"

// Stand-ins until the fleets' own computer routines arrive.

bool Fleet::IsEngaged()
{
    return false;
}

void Fleet::RunAI()
{
}

void Team::RunFleetAI()
{
}
