#include "world/fleet.h"

Fleet::Fleet()
    : m_fleetId(-1), m_teamId(-1)
{
}
