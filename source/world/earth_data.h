#ifndef _included_earth_data_h
#define _included_earth_data_h

// The fixed geography of the map: coastlines and international borders as
// polylines for the renderers, and every city a game may use. Land, sea
// and territories are decided by the map pictures, not by these outlines.
//
// The application owns one, loaded at start-up and kept for its lifetime;
// mods may replace the files, after which the loaders run again.

#include "math/vector3.h"
#include "zorbin/llist.h"

class City;
class TextReader;

#define EARTH_COASTLINES_FILE "data/earth/coastlines.dat"
#define EARTH_COASTLINES_LOW_FILE "data/earth/coastlines-low.dat"
#define EARTH_INTERNATIONAL_FILE "data/earth/international.dat"
#define EARTH_CITIES_FILE "data/earth/cities.dat"

// City lines: the name in columns 0 to 39, the country in 41 to 80, the
// numbers from column 82 on.
#define EARTH_CITY_NAME_LENGTH 40
#define EARTH_CITY_COUNTRY_COLUMN 41
#define EARTH_CITY_NUMBERS_COLUMN 82

// The map rectangle. Points and cities outside it are data errors and are
// skipped, as are populations above this many people.
#define EARTH_MAX_LONGITUDE 180.0f
#define EARTH_MAX_LATITUDE 100.0f
#define EARTH_MAX_CITY_POPULATION 100000000

// One polyline: points of (longitude, latitude, 0) in file order, owned.
class Island
{
public:
    Island();
    ~Island();

    Island(const Island &) = delete;
    Island &operator=(const Island &) = delete;

    LList<Vector3<float> *> m_points;
};

class EarthData
{
public:
    EarthData();
    ~EarthData();

    EarthData(const EarthData &) = delete;
    EarthData &operator=(const EarthData &) = delete;

    void LoadAll();

    // Each replaces its list completely. The coastlines come from the
    // low-detail file unless the preference RenderLowDetailWorld is 0.
    void LoadCoastlines();
    void LoadInternational();
    // Deletes the cities of the previous load: the world must rebuild its
    // list of cities in play before it uses them again.
    void LoadCities();

    LList<Island *> m_islands;     // owned
    LList<Island *> m_borders;     // owned
    LList<City *> m_cities;        // owned, in file order

private:
    // Reads polylines into islands; a polyline is stored when the next "b"
    // line begins, so a file ends with a "b" line to keep its last one.
    // Returns the number of "b" lines.
    static int ReadOutlines(TextReader *reader, LList<Island *> &islands);
    static void DeleteIslands(LList<Island *> &islands);
};

// Reads one city line (as the text reader hands it, line end included).
// Null for a line that is too short, whose numbers cannot be read or lie
// out of range.
City *ParseCityLine(const char *line);

#endif
