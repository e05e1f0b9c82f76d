// Where units may be placed and what they cost against the placement
// budget. Placement decides the shape of every game, so these answers are
// part of the shared simulation: the same on every peer.

#include "world/world.h"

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
