#include "world/fleet.h"

Fleet::Fleet()
    : m_fleetId(-1), m_teamId(-1), m_pursueTarget(false), m_targetTeam(-1), m_targetFleet(-1)
{
}
