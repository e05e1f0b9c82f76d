// Fleets: formations and the orders every member receives. Simulation:
// every peer walks the members in list order with the same Fixed steps.

#include "world/fleet.h"

#include "misc/debug_utils.h"
#include "world/sea_test.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world_seams/app_seam.h"

namespace {

World *TheWorld()
{
    World *world = GetAppSeam().GetWorld();
    EngineAssert(world);
    return world;
}

// The carrier's state that hunts submarines.
const int CARRIER_STATE_ANTI_SUB = 2;

// Slot offsets in units of half a degree at the default world scale, by
// fleet size (2 to 6) and slot. The second slot of a fleet of three stands
// one unit ahead, not three.
const int FORMATION_OFFSETS[5][6][2] = {
    { { -3, 0 }, { 3, 0 } },
    { { -3, -3 }, { 0, 1 }, { 3, -3 } },
    { { -4, 0 }, { 0, 3 }, { 4, 0 }, { 0, -3 } },
    { { 0, 6 }, { -4, -3 }, { 4, -3 }, { -6, 3 }, { 6, 3 } },
    { { 0, 6 }, { 0, -6 }, { 6, -3 }, { -6, -3 }, { 6, 3 }, { -6, 3 } },
};

}  // namespace

Fleet::Fleet()
    : m_fleetId(-1), m_teamId(-1), m_pursueTarget(false), m_targetTeam(-1), m_targetFleet(-1)
{
}

void Fleet::GetFormationPosition(int numShips, int slot, Fixed &longitude, Fixed &latitude)
{
    if (numShips < 2 || numShips > 6 || slot < 0 || slot >= numShips) return;
    World *world = GetAppSeam().GetWorld();
    Fixed scale = world ? world->GetUnitScaleFactor() : Fixed(1);
    Fixed unit = Fixed::Hundredths(50) / scale;
    const int *offset = FORMATION_OFFSETS[numShips - 2][slot];
    longitude += Fixed(offset[0]) * unit;
    latitude += Fixed(offset[1]) * unit;
}

bool Fleet::IsValidFleetPosition(Fixed longitude, Fixed latitude)
{
    if (longitude < Fixed(-180) || longitude > Fixed(180)) return true;
    int count = m_fleetMembers.Size();
    for (int slot = 0; slot < count; ++slot) {
        Fixed x = longitude;
        Fixed y = latitude;
        GetFormationPosition(count, slot, x, y);
        if (!IsSeaOnMap(x, y)) return false;
    }
    return true;
}

void Fleet::FleetAction(int targetObjectId)
{
    World *world = TheWorld();
    for (int i = 0; i < m_fleetMembers.Size(); ++i) {
        WorldObject *member = world->GetWorldObject(m_fleetMembers.GetData(i));
        if (member) member->FleetAction(targetObjectId);
    }
}

void Fleet::SwitchCarrierToAntiSub()
{
    World *world = TheWorld();
    WorldObject *lastCarrier = nullptr;
    for (int i = 0; i < m_fleetMembers.Size(); ++i) {
        WorldObject *member = world->GetWorldObject(m_fleetMembers.GetData(i));
        if (!member || member->m_type != TypeCarrier) continue;
        if (member->m_currentState == CARRIER_STATE_ANTI_SUB) return;
        lastCarrier = member;
    }
    if (lastCarrier) lastCarrier->SetState(CARRIER_STATE_ANTI_SUB);
}
