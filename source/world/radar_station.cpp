/*
 * Gives a radar station its type, bitmap, one point of life and its single state.
 */
#include "world/radar_station.h"

#include <cstring>

#include "world/world_phrases.h"

RadarStation::RadarStation()
{
    SetType(TypeRadarStation);
    strcpy(m_bitmapName, "graphics/radarstation.bmp");
    m_life = 1;
    AddState(WORLD_PHRASE("state_radar"), Fixed(0), Fixed(0), Fixed(20), Fixed(0), false, -1, 5);
}
