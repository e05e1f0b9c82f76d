#ifndef _included_sea_test_h
#define _included_sea_test_h

// The one test of "is this point sailable water" that the rules share with
// World::IsSailable: the territory map's sea picture. Without a territory
// map nothing is sea. The caller's values are left alone (the map clamps
// the longitude it is given).

#include "math/fixed.h"
#include "world/territory_map.h"
#include "world_seams/app_seam.h"

inline bool IsSeaOnMap(const Fixed &longitude, const Fixed &latitude)
{
    const TerritoryMap *map = GetAppSeam().GetTerritoryMap();
    return map && map->IsSea(longitude, latitude);
}

#endif
