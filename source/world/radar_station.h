#ifndef _included_radar_station_h
#define _included_radar_station_h

// A structure whose only purpose is its radar disc: one state, no orders.

#include "world/world_object.h"

class RadarStation : public WorldObject
{
public:
    RadarStation();
};

#endif
