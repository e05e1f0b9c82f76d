// The players' orders as the lock-step updates deliver them. Every peer
// applies each command in the same order with the same checks, so a command
// that one peer refuses is refused by all of them; the values come from the
// network and are checked here before anything is indexed with them.

#include "world/world.h"

#include "world/fleet.h"
#include "world/moving_object.h"
#include "world/team.h"
#include "world/world_object.h"
#include "world_seams/map_seam.h"

// A placement names no fleet with this id (the fleet id travels as a byte).
#define WORLD_NO_FLEET_ID 255

namespace {

// The only special action there is.
const int SPECIAL_ACTION_LAND = 0;

// The mode of AssignTerritory.
const int TERRITORY_REMOVE_ONLY = -1;
const int TERRITORY_TOGGLE = 0;
const int TERRITORY_ADD_ONLY = 1;

bool IsTeamId(int teamId)
{
    return teamId >= 0 && teamId < WORLD_MAX_TEAMS;
}

MovingObject *AsMover(WorldObject *object)
{
    if (!object || !WorldObject::IsMovingObject(object->m_type)) return nullptr;
    return dynamic_cast<MovingObject *>(object);
}

}  // namespace

// A point far off the map is no place any unit reaches or stands: a nuke
// sent there would fly on for ever, and a large enough longitude no longer
// gives a number on the way. Every peer refuses it alike.
bool World::IsOrderPosition(const Fixed &longitude, const Fixed &latitude)
{
    if (!longitude.IsFinite() || !latitude.IsFinite()) return false;
    return !(longitude > Fixed(WORLD_MAX_ORDER_LONGITUDE) || longitude < Fixed(-WORLD_MAX_ORDER_LONGITUDE) ||
             latitude > Fixed(WORLD_MAX_ORDER_LATITUDE) || latitude < Fixed(-WORLD_MAX_ORDER_LATITUDE));
}

bool World::ClientOwnsObject(int clientId, int objectId)
{
    if (IsCityId(objectId)) return false;
    WorldObject *object = GetWorldObject(objectId);
    return object && ClientOwnsTeam(clientId, object->m_teamId);
}

// The unit is charged for before it exists, stored (and numbered) before it
// is put in place, and joins its fleet last; every peer numbers it alike.
void World::ObjectPlacement(int teamId, int type, Fixed longitude, Fixed latitude, int fleetId)
{
    if (!IsOrderPosition(longitude, latitude)) return;
    // Refuses every type that is not placed, so the count below is indexed
    // only by a unit type.
    if (!IsValidPlacement(teamId, longitude, latitude, type)) return;

    Team *team = GetTeam(teamId);
    if (!team || type < 0 || static_cast<unsigned int>(type) >= team->m_unitsAvailable.Size()) return;
    if (team->m_unitsAvailable[type] <= 0) return;

    WorldObject *object = WorldObject::CreateObject(type);
    if (!object) return;

    team->m_unitsAvailable[type] -= 1;
    // Not compared with the cost: the last unit may take the budget below 0.
    team->m_unitCredits -= GetUnitValue(type);

    object->SetTeamId(teamId);
    AddWorldObject(object);
    object->SetPosition(longitude, latitude);

    if (fleetId == WORLD_NO_FLEET_ID || fleetId < 0) return;
    Fleet *fleet = team->GetFleet(fleetId);
    if (!fleet) return;
    fleet->m_fleetMembers.PutDataAtEnd(object->m_objectId);
    object->m_fleetId = fleetId;
}

void World::ObjectStateChange(int objectId, int state)
{
    WorldObject *object = GetWorldObject(objectId);
    // The object refuses states it may not take yet.
    if (object) object->SetState(state);
}

void World::ObjectAction(int objectId, int targetObjectId, Fixed longitude, Fixed latitude, bool pursue)
{
    if (!IsOrderPosition(longitude, latitude)) return;
    WorldObject *object = GetWorldObject(objectId);
    if (!object) return;

    ActionOrder *order = new ActionOrder();
    order->m_longitude = longitude;
    order->m_latitude = latitude;
    WorldObject *target = GetWorldObject(targetObjectId);
    order->m_targetObjectId = target ? targetObjectId : -1;
    // Nobody chases a friend across the map.
    order->m_pursueTarget = pursue && !(target && IsFriend(object->m_teamId, target->m_teamId));
    object->RequestAction(order);

    // The local map lets go of a unit whose current state can take no more
    // orders; presentation only, it changes no shared state.
    MapSeam &map = GetMapSeam();
    if (map.GetSelectedObjectId() != objectId) return;
    if (!object->m_states.ValidIndex(object->m_currentState)) return;
    int permitted = object->m_states.GetData(object->m_currentState)->m_numTimesPermitted;
    if (permitted < 0 || permitted <= object->m_actionQueue.Size()) map.SetSelectedObjectId(-1);
}

void World::ObjectSetWaypoint(int objectId, Fixed longitude, Fixed latitude)
{
    if (!IsOrderPosition(longitude, latitude)) return;
    MovingObject *mover = AsMover(GetWorldObject(objectId));
    // The mover refuses latitudes beyond the map itself.
    if (mover) mover->SetWaypoint(longitude, latitude);
}

void World::ObjectClearActionQueue(int objectId)
{
    WorldObject *object = GetWorldObject(objectId);
    if (object) object->ClearActionQueue();
}

void World::ObjectClearLastAction(int objectId)
{
    WorldObject *object = GetWorldObject(objectId);
    if (object) object->ClearLastAction();
}

void World::ObjectSpecialAction(int objectId, int targetObjectId, int specialAction)
{
    if (specialAction != SPECIAL_ACTION_LAND) return;
    MovingObject *mover = AsMover(GetWorldObject(objectId));
    if (mover) mover->Land(targetObjectId);
}

void World::FleetSetWaypoint(int teamId, int fleetId, Fixed longitude, Fixed latitude)
{
    if (!IsOrderPosition(longitude, latitude)) return;
    Team *team = GetTeam(teamId);
    Fleet *fleet = team ? team->GetFleet(fleetId) : nullptr;
    if (fleet) fleet->MoveFleet(longitude, latitude, true);
}

void World::ToggleCeaseFire(int teamId, int otherTeamId)
{
    Team *team = GetTeam(teamId);
    // The other team need not exist, but its id indexes the flags.
    if (!team || !IsTeamId(otherTeamId)) return;

    team->m_ceaseFire[otherTeamId] = !team->m_ceaseFire[otherTeamId];
    if (!team->m_ceaseFire[otherTeamId]) return;

    for (WorldObject *object : ObjectsInSlotOrder()) {
        if (object->m_teamId == teamId) object->Ceasefire(otherTeamId);
    }
}

void World::ToggleShareRadar(int teamId, int otherTeamId)
{
    Team *team = GetTeam(teamId);
    if (!team || !GetTeam(otherTeamId) || !IsTeamId(otherTeamId)) return;
    team->m_sharingRadar[otherTeamId] = !team->m_sharingRadar[otherTeamId];
}

void World::AssignTerritory(int territoryId, int teamId, int mode)
{
    if (territoryId < 0 || territoryId >= WORLD_NUM_TERRITORIES) return;
    Team *team = GetTeam(teamId);
    if (!team) return;

    int owner = GetTerritoryOwner(territoryId);
    if (owner != -1) {
        // Only the holder gives a territory back.
        if (owner == teamId && (mode == TERRITORY_TOGGLE || mode == TERRITORY_REMOVE_ONLY)) {
            team->RemoveTerritory(territoryId);
        }
        return;
    }
    if (mode == TERRITORY_TOGGLE || mode == TERRITORY_ADD_ONLY) team->AddTerritory(territoryId);
}

void World::WhiteBoardAction(int teamId, int action, int pointId, Fixed longitude1, Fixed latitude1,
                             Fixed longitude2, Fixed latitude2)
{
    if (!IsOrderPosition(longitude1, latitude1) || !IsOrderPosition(longitude2, latitude2)) return;
    if (!IsTeamId(teamId) || !GetTeam(teamId)) return;
    m_whiteBoards[teamId].ApplyAction(action, pointId, longitude1.FloatValue(), latitude1.FloatValue(),
                                      longitude2.FloatValue(), latitude2.FloatValue());
}

void World::SetAlliance(int teamId, int allianceId)
{
    // -1 is no alliance; the colours and names end at the last id.
    if (allianceId < -1 || allianceId >= WORLD_NUM_ALLIANCES) return;
    Team *team = GetTeam(teamId);
    if (team) team->m_allianceId = allianceId;
}

bool World::RemoveAITeam(int teamId)
{
    Team *team = GetTeam(teamId);
    if (!team || team->m_type != TypeAI) return false;
    RemoveTeam(teamId);
    return true;
}
