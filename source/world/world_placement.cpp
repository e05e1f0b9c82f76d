// Where units may be placed and what they cost against the placement
// budget. Placement decides the shape of every game, so these answers are
// part of the shared simulation: the same on every peer.

#include "world/world.h"

#include "math/random_number.h"
#include "misc/debug_utils.h"
#include "misc/hi_res_time.h"
#include "world/team.h"
#include "world/world_object.h"
#include "world_seams/app_seam.h"
#include "world_seams/map_seam.h"

namespace {

enum PlacementClass
{
    PlacementNone,
    PlacementLand,
    PlacementSea,
    PlacementAir
};

PlacementClass GetPlacementClass(int type)
{
    switch (type) {
        case TypeSilo:
        case TypeRadarStation:
        case TypeAirBase:
            return PlacementLand;
        case TypeSub:
        case TypeBattleShip:
        case TypeCarrier:
            return PlacementSea;
        case TypeFighter:
        case TypeBomber:
            return PlacementAir;
        default:
            return PlacementNone;
    }
}

// Tries before a random placement is given up: a team's land and waters
// cover a good part of the map, so this is reached only by a team without
// land or without waters, where the search would never end.
const int RANDOM_PLACEMENT_TRIES = 100000;

}  // namespace

int World::GetUnitValue(int type)
{
    if (CurrentOptionValue("VariableUnitCounts") == 0) return 1;
    switch (type) {
        case TypeSilo: return 3;
        case TypeRadarStation: return 1;
        case TypeSub: return 3;
        default: return 2;
    }
}

bool World::IsValidPlacement(int teamId, Fixed longitude, Fixed latitude, int type)
{
    if (teamId == -1) return false;
    PlacementClass placement = GetPlacementClass(type);
    if (placement == PlacementNone) return false;
    if (placement == PlacementAir) return true;

    bool sea = placement == PlacementSea;
    if (!GetMapSeam().IsValidTerritory(teamId, longitude, latitude, sea)) return false;

    // The team's own units and its friends' keep their distance; cities do
    // not count.
    if (!GetTeam(teamId)) return false;
    int nearestId = GetNearestObject(teamId, longitude, latitude, -1, false);
    WorldObject *nearest = GetWorldObject(nearestId);
    if (!nearest) return true;

    Fixed spacing = sea ? Fixed(1) : Fixed(5);
    Fixed distance = Fixed::Sqrt(GetDistanceSqd(longitude, latitude,
                                                 nearest->m_longitude, nearest->m_latitude));
    return (distance - spacing / GetUnitScaleFactor()).DoubleValue() >= Fixed::TOLERANCE;
}

// Ten of each unit, in this order, each stored before its position is drawn
// (longitude first) from the shared stream.
void World::PlaceRandomUnits(int teamId)
{
    const double start = HighResTime();
    Team *team = GetTeam(teamId);
    if (team && team->m_type == TypeAI) {
        static const int s_types[] = { TypeSilo, TypeSub, TypeBattleShip, TypeCarrier, TypeRadarStation,
                                       TypeAirBase };
        for (int type : s_types) {
            for (int count = 0; count < 10; ++count) {
                WorldObject *object = WorldObject::CreateObject(type);
                object->SetTeamId(teamId);
                const int id = AddWorldObject(object);
                bool placed = false;
                for (int tries = 0; tries < RANDOM_PLACEMENT_TRIES && !placed; ++tries) {
                    Fixed longitude = SyncRandomSignedFloat(Fixed(360));
                    Fixed latitude = SyncRandomSignedFloat(Fixed(180));
                    if (!IsValidPlacement(teamId, longitude, latitude, type)) continue;
                    object->SetPosition(longitude, latitude);
                    placed = true;
                }
                if (placed) continue;
                // No room for the type: the unit goes again, and so do the
                // rest of its kind, which would search in vain as well.
                LogWrite("Found no place for a unit of type %d of team %d\n", type, teamId);
                RemoveWorldObject(m_objectSlots[SlotIndexOfId(id)]);
                break;
            }
        }
    }
    LogWrite("Placed objects in %dms", static_cast<int>((HighResTime() - start) * 1000.0));
}
