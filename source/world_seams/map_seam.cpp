#include "world_seams/map_seam.h"

#include "world/territory_map.h"
#include "world_seams/app_seam.h"

static MapSeam s_defaultMapSeam;
static MapSeam *s_mapSeam = &s_defaultMapSeam;

MapSeam &GetMapSeam()
{
    return *s_mapSeam;
}

void SetMapSeam(MapSeam *seam)
{
    s_mapSeam = seam ? seam : &s_defaultMapSeam;
}

bool MapSeam::IsValidTerritory(int teamId, Fixed longitude, Fixed latitude, bool seaArea)
{
    TerritoryMap *territories = GetAppSeam().GetTerritoryMap();
    if (!territories) return false;
    return territories->IsValidTerritory(teamId, longitude, latitude, seaArea);
}
