/*
 * Holds the map seam in use, with null restoring the default, and gives the default's two answers
 * that are not empty: territory tests go to the application's territory map, and unit icons come
 * from a fixed table indexed by object type.
 */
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
    // Without a loaded territory map, no point counts as any team's territory.
    if (!territories) return false;
    return territories->IsValidTerritory(teamId, longitude, latitude, seaArea);
}

const char *MapSeam::GetUnitImageName(int type)
{
    // The icons the map renderer sets up for every game, by object type.
    static const char *const s_unitImages[] = {
        "", "", "graphics/silo.bmp", "graphics/radarstation.bmp", "graphics/nuke.bmp", "",
        "graphics/sub.bmp", "graphics/battleship.bmp", "graphics/airbase.bmp",
        "graphics/fighter.bmp", "graphics/bomber.bmp", "graphics/carrier.bmp", "", ""
    };
    // The table has fourteen entries, so types 0 to 13 index it; type 6, for example, gives
    // "graphics/sub.bmp", while a negative or larger type returns the empty text instead of
    // reading past the table.
    const int count = static_cast<int>(sizeof(s_unitImages) / sizeof(s_unitImages[0]));
    if (type < 0 || type >= count) return "";
    return s_unitImages[type];
}
