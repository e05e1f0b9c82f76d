#include "world_seams/map_seam.h"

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
