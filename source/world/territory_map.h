#ifndef _included_territory_map_h
#define _included_territory_map_h

// The pictures that decide where things may be: one mask per territory, the
// sailable sea and the coastline. Their answers change the simulation (where
// ships sail, where units may be placed, who owns a city), so they are read
// as plain pixels, without a graphics context, and every pixel is found in
// Fixed arithmetic; the map renderer forwards its territory tests here.
//
// All pictures span longitude -180..180 and latitude -100..100, with row 0
// at latitude -100.

#include <cstdint>
#include <vector>

#include "math/fixed.h"
#include "render/colour.h"
#include "zorbin/llist.h"

class Bitmap;

#define TERRITORY_MAP_NUM_TERRITORIES 6

// Territory ids: 0 North America, 1 South America, 2 Europe, 3 Russia,
// 4 South Asia, 5 Africa.
enum TerritoryId
{
    TerritoryNorthAmerica = 0,
    TerritorySouthAmerica,
    TerritoryEurope,
    TerritoryRussia,
    TerritorySouthAsia,
    TerritoryAfrica
};

class TerritoryMap
{
public:
    TerritoryMap();
    ~TerritoryMap();

    TerritoryMap(const TerritoryMap &) = delete;
    TerritoryMap &operator=(const TerritoryMap &) = delete;

    // Reads the six masks, "sailable.bmp" and "coastlines.bmp" from folder
    // (ending with '/') through the file system. Every missing or unreadable
    // picture is logged by name and the answer is false; the map then keeps
    // what it held before. A picture the game cannot do without is never
    // replaced by a stand-in.
    bool Load(const char *folder = "data/earth/");

    // Takes ownership of pictures already in memory; all eight must be given.
    // The pictures are not to be changed afterwards.
    void SetBitmaps(Bitmap *territories[TERRITORY_MAP_NUM_TERRITORIES], Bitmap *sailable,
                    Bitmap *coastlines);

    bool IsLoaded() const { return m_sailable != nullptr; }

    // Team -1 asks for sailable water (seaArea unused); any other team for a
    // point of one of its territories, at sea or on land. Latitudes beyond
    // +-100 are never valid. A longitude beyond the map is clamped and the
    // clamped value is written back.
    bool IsValidTerritory(int teamId, Fixed &longitude, Fixed &latitude, bool seaArea) const;

    // The test of IsValidTerritory for an explicit list of territory ids.
    bool IsInTerritories(const LList<int> &territories, Fixed &longitude, Fixed &latitude,
                         bool seaArea) const;

    // The first team of the app's world, in joining order, whose territory
    // holds the point; -1 when none. The caller's values are left alone.
    int GetTerritoryOwner(const Fixed &longitude, const Fixed &latitude, bool seaArea) const;

    // The one territory whose mask is set at the point; -1 when none or when
    // masks overlap there.
    int GetTerritoryAt(const Fixed &longitude, const Fixed &latitude) const;
    // The lowest territory id whose mask is set at the point, -1 when none.
    int GetFirstTerritoryAt(const Fixed &longitude, const Fixed &latitude) const;

    bool IsCoastline(const Fixed &longitude, const Fixed &latitude) const;

    // IsValidTerritory for team -1 on values the caller does not need back.
    bool IsSea(Fixed longitude, Fixed latitude) const;
    // IsSea at each of samples points, each the previous one (the first:
    // the start) plus the step, every sum rounded as Fixed; true when all
    // are sea. The samples of a sea route. With landSample, the sample of
    // that index (from 0) is read first when there is one, as a guess at
    // where the way meets land; on return it holds the index of a sample
    // found no sea, or -1 when all were read as sea. A missing picture
    // leaves it alone.
    bool IsSeaAlong(Fixed longitude, Fixed latitude, const Fixed &stepLongitude,
                    const Fixed &stepLatitude, int samples, int *landSample = nullptr) const;

    const Bitmap *GetTerritoryBitmap(int territoryId) const;
    const Bitmap *GetSailableBitmap() const { return m_sailable; }
    const Bitmap *GetCoastlinesBitmap() const { return m_coastlines; }

    // The file names of the masks, by territory id.
    static const char *TerritoryFileName(int territoryId);

private:
    void Free();
    // Fills m_seaClearance from m_sailable.
    void MeasureSeaClearance();
    // Fills m_territoryBits from the pictures.
    void ClassifyTerritoryPixels();

    Bitmap *m_territories[TERRITORY_MAP_NUM_TERRITORIES];   // owned
    Bitmap *m_sailable;                                     // owned
    Bitmap *m_coastlines;                                   // owned
    // Per pixel of the sea picture, row by row: 0 where it is no sea,
    // otherwise the smallest n such that some pixel n columns or rows away
    // (whichever is more) is no sea or lies off the picture; at most 255.
    // A sea route's samples that cannot leave that square need no reading.
    std::vector<uint8_t> m_seaClearance;
    // Per pixel of the sea picture, row by row, the tests of IsInTerritories:
    // bit 0 the sea picture's test for a territory's sea, bit 1 its test for
    // land, and for territory t bit 2 + 2t its mask's test for sea, bit 3 + 2t
    // for land. Empty unless every mask has the sea picture's size. One read
    // instead of one per picture, each in a different megabyte.
    std::vector<uint16_t> m_territoryBits;
};

// The pixel of a map point: x = IntValue(((longitude + 180) * width) / 360),
// y = IntValue(((latitude + 100) * height) / 200), each step rounded as Fixed.
// Opaque black outside the picture, and for a missing one.
Colour MapPixel(const Bitmap *bitmap, const Fixed &longitude, const Fixed &latitude);

// A BMP data file read through the file system as pixels, magenta turned
// into transparent grey as in every picture the game loads. Null, with a
// log line naming the file and the reason, when it is missing or cannot be
// read; the caller decides what that means.
Bitmap *LoadEarthBitmap(const char *fileName);

#endif
