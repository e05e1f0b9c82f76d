#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "misc/user_paths.h"
#include "resource/bitmap.h"
#include "world/team.h"
#include "world/territory_map.h"
#include "world_harness.h"

namespace {

const Colour BLACK(0, 0, 0, 255);
const Colour WHITE(255, 255, 255, 255);

Bitmap *Filled(int width, int height, const Colour &colour)
{
    Bitmap *bitmap = new Bitmap(width, height);
    bitmap->Clear(colour);
    return bitmap;
}

// A map whose pictures are width x height, all black but for the sea
// picture's colour and the colour of territory 0.
std::unique_ptr<TerritoryMap> UniformMap(const Colour &sea, const Colour &territory0,
                                         int width = 4, int height = 4)
{
    Bitmap *territories[TERRITORY_MAP_NUM_TERRITORIES];
    for (int i = 0; i < TERRITORY_MAP_NUM_TERRITORIES; ++i) {
        territories[i] = Filled(width, height, i == 0 ? territory0 : BLACK);
    }
    std::unique_ptr<TerritoryMap> map(new TerritoryMap());
    map->SetBitmaps(territories, Filled(width, height, sea), Filled(width, height, BLACK));
    return map;
}

TEST(TerritoryMap, ClampedLongitudeIsWrittenBack)
{
    // 720 columns of half a degree: 179 reads column 718, 179.75 column 719.
    // Only column 718 is sea, so a sea answer tells which column was read.
    Bitmap *territories[TERRITORY_MAP_NUM_TERRITORIES];
    for (int i = 0; i < TERRITORY_MAP_NUM_TERRITORIES; ++i) territories[i] = Filled(720, 400, BLACK);
    Bitmap *sea = Filled(720, 400, BLACK);
    for (int y = 0; y < 400; ++y) sea->PutPixel(718, y, WHITE);
    std::unique_ptr<TerritoryMap> map(new TerritoryMap());
    map->SetBitmaps(territories, sea, Filled(720, 400, BLACK));

    struct Case { double longitude; double latitude; bool sea; double after; };
    const Case cases[] = {
        { 179.0, 0.0, true, 179.0 },
        { 179.75, 0.0, false, 179.75 },
        // The east edge is read at 179 but only values beyond it are changed.
        { 180.0, 0.0, true, 180.0 },
        { 200.0, 0.0, true, 179.0 },
        { -200.0, 0.0, false, -180.0 },
        // The latitude check comes first: nothing is clamped beyond it.
        { 200.0, 100.5, false, 200.0 },
        // Latitude 100 passes the check, and its pixel lies above the picture.
        { 200.0, 100.0, false, 179.0 },
    };
    for (const Case &c : cases) {
        Fixed longitude(c.longitude);
        Fixed latitude(c.latitude);
        EXPECT_EQ(map->IsValidTerritory(-1, longitude, latitude, true), c.sea) << c.longitude;
        EXPECT_EQ(longitude.DoubleValue(), c.after) << c.longitude;
        EXPECT_EQ(latitude.DoubleValue(), Fixed(c.latitude).DoubleValue());
    }
}

TEST(TerritoryMap, LatitudeBeyondTheMapIsNeverValid)
{
    WorldHarness h;
    std::unique_ptr<TerritoryMap> map = UniformMap(WHITE, WHITE);
    h.AddTeam(0, 0)->AddTerritory(0);

    struct Case { double latitude; bool valid; };
    const Case cases[] = {
        { 99.9, true }, { -100.0, true }, { 100.1, false }, { 100.5, false }, { -100.5, false },
    };
    for (const Case &c : cases) {
        for (int team : { -1, 0 }) {
            Fixed longitude(10);
            Fixed latitude(c.latitude);
            EXPECT_EQ(map->IsValidTerritory(team, longitude, latitude, true), c.valid)
                << "team " << team << " latitude " << c.latitude;
        }
    }
}

TEST(TerritoryMap, ChannelThresholds)
{
    WorldHarness h;
    h.AddTeam(0, 0)->AddTerritory(0);
    h.AddTeam(1, 0);   // owns nothing

    struct Case
    {
        const char *what;
        int teamId;
        bool seaArea;
        Colour sea;
        Colour territory;
        bool expected;
    };
    const Case cases[] = {
        { "sailable 21", -1, true, Colour(21, 21, 21), BLACK, true },
        { "sailable red 20", -1, true, Colour(20, 255, 255), BLACK, false },
        { "sailable green 20", -1, true, Colour(255, 20, 255), BLACK, false },
        { "sailable blue 20", -1, true, Colour(255, 255, 20), BLACK, false },
        { "team -1 ignores seaArea", -1, false, Colour(21, 21, 21), BLACK, true },

        { "sea 61 over 61", 0, true, Colour(61, 61, 61), Colour(61, 61, 61), true },
        { "sea red 60", 0, true, Colour(60, 61, 61), Colour(61, 61, 61), false },
        { "sea green 60", 0, true, Colour(61, 60, 61), Colour(61, 61, 61), false },
        { "sea blue 60", 0, true, Colour(61, 61, 60), Colour(61, 61, 61), false },
        { "sea territory blue 60", 0, true, Colour(61, 61, 61), Colour(61, 61, 60), false },
        { "sea territory red 60", 0, true, Colour(61, 61, 61), Colour(60, 61, 61), false },

        { "land 60 under 131", 0, false, Colour(60, 60, 60), Colour(131, 131, 131), true },
        { "land sea red 61", 0, false, Colour(61, 0, 0), Colour(131, 131, 131), false },
        { "land sea green 61", 0, false, Colour(0, 61, 0), Colour(131, 131, 131), false },
        { "land sea blue 61", 0, false, Colour(0, 0, 61), Colour(131, 131, 131), false },
        { "land territory red 130", 0, false, BLACK, Colour(130, 131, 131), false },
        { "land territory green 130", 0, false, BLACK, Colour(131, 130, 131), false },
        { "land territory blue 130", 0, false, BLACK, Colour(131, 131, 130), false },
        // All 60 can only be land, all 61 only sea.
        { "60 is not sea", 0, true, Colour(60, 60, 60), WHITE, false },
        { "61 is not land", 0, false, Colour(61, 61, 61), WHITE, false },

        { "team without territories", 1, true, WHITE, WHITE, false },
        { "team that does not exist", 4, true, WHITE, WHITE, false },
    };
    for (const Case &c : cases) {
        std::unique_ptr<TerritoryMap> map = UniformMap(c.sea, c.territory);
        Fixed longitude(0);
        Fixed latitude(0);
        EXPECT_EQ(map->IsValidTerritory(c.teamId, longitude, latitude, c.seaArea), c.expected) << c.what;
    }
}

TEST(TerritoryMap, OwnerIsTheFirstTeamInJoiningOrder)
{
    WorldHarness h;
    std::unique_ptr<TerritoryMap> map = UniformMap(BLACK, WHITE);
    h.AddTeam(5, 0)->AddTerritory(3);
    h.AddTeam(2, 0)->AddTerritory(0);
    h.AddTeam(4, 0)->AddTerritory(0);

    Fixed longitude(250);
    Fixed latitude(0);
    EXPECT_EQ(map->GetTerritoryOwner(longitude, latitude, false), 2);
    // The caller's values are not clamped.
    EXPECT_EQ(longitude.DoubleValue(), 250.0);
    EXPECT_EQ(map->GetTerritoryOwner(longitude, latitude, true), -1);
}

TEST(TerritoryMap, OverlappingMasksBelongToNobody)
{
    // Four columns of 90 degrees: column 0 only Europe, column 1 Europe and
    // Russia, column 2 nothing, column 3 Africa in a colour just set (21).
    Bitmap *territories[TERRITORY_MAP_NUM_TERRITORIES];
    for (int i = 0; i < TERRITORY_MAP_NUM_TERRITORIES; ++i) territories[i] = Filled(4, 1, BLACK);
    territories[TerritoryEurope]->PutPixel(0, 0, WHITE);
    territories[TerritoryEurope]->PutPixel(1, 0, WHITE);
    territories[TerritoryRussia]->PutPixel(1, 0, WHITE);
    territories[TerritoryAfrica]->PutPixel(3, 0, Colour(21, 21, 21));
    territories[TerritorySouthAsia]->PutPixel(3, 0, Colour(20, 255, 255));
    Bitmap *coastlines = Filled(4, 1, BLACK);
    coastlines->PutPixel(2, 0, WHITE);
    TerritoryMap map;
    map.SetBitmaps(territories, Filled(4, 1, BLACK), coastlines);

    struct Case { double longitude; int at; int first; bool coast; };
    const Case cases[] = {
        { -135, TerritoryEurope, TerritoryEurope, false },
        { -45, -1, TerritoryEurope, false },
        { 45, -1, -1, true },
        { 135, TerritoryAfrica, TerritoryAfrica, false },
        { 180, -1, -1, false },   // beyond the last column
    };
    for (const Case &c : cases) {
        const Fixed longitude(c.longitude);
        const Fixed latitude(0);
        EXPECT_EQ(map.GetTerritoryAt(longitude, latitude), c.at) << c.longitude;
        EXPECT_EQ(map.GetFirstTerritoryAt(longitude, latitude), c.first) << c.longitude;
        EXPECT_EQ(map.IsCoastline(longitude, latitude), c.coast) << c.longitude;
    }
}

TEST(TerritoryMap, EachTerritoryIsTestedWithItsOwnMask)
{
    // Eight columns of 45 degrees, two rows: the top row is sea, the bottom
    // one land. Territory t covers column t, territories 1 and 4 both cover
    // column 6, nothing covers column 7. The second map has one mask of
    // another size over the same places, which reads each picture apart.
    for (bool sameSizes : { true, false }) {
        Bitmap *territories[TERRITORY_MAP_NUM_TERRITORIES];
        for (int t = 0; t < TERRITORY_MAP_NUM_TERRITORIES; ++t) {
            const bool doubled = !sameSizes && t == TerritoryAfrica;
            const int scale = doubled ? 2 : 1;
            territories[t] = Filled(8 * scale, 2 * scale, BLACK);
            for (int column : { t, t == 1 || t == 4 ? 6 : t }) {
                for (int x = column * scale; x < (column + 1) * scale; ++x) {
                    for (int y = 0; y < 2 * scale; ++y) territories[t]->PutPixel(x, y, WHITE);
                }
            }
        }
        Bitmap *sea = Filled(8, 2, BLACK);
        for (int x = 0; x < 8; ++x) sea->PutPixel(x, 0, WHITE);
        TerritoryMap map;
        map.SetBitmaps(territories, sea, Filled(8, 2, BLACK));

        const std::vector<std::vector<int>> owned = { { 0 }, { 1 }, { 2 }, { 3 }, { 4 }, { 5 },
                                                      { 4, 1 }, { 7, -1 }, {} };
        for (const std::vector<int> &ids : owned) {
            LList<int> list;
            for (int id : ids) list.PutDataAtEnd(id);
            for (int column = 0; column < 8; ++column) {
                bool covered = false;
                // Ids beyond the territories (7, -1) name no mask.
                for (int id : ids) {
                    const bool mask = id >= 0 && id < TERRITORY_MAP_NUM_TERRITORIES;
                    covered = covered || (mask && id == column) || (column == 6 && (id == 1 || id == 4));
                }
                const double longitude = -180.0 + 45.0 * column + 22.5;
                struct Point { double latitude; bool seaArea; bool valid; };
                const Point points[] = {
                    { -50, true, covered }, { -50, false, false },
                    { 50, false, covered }, { 50, true, false },
                    { 100, true, false }, { 100, false, false },   // the row below the pictures
                };
                for (const Point &p : points) {
                    Fixed lon(longitude);
                    Fixed lat(p.latitude);
                    EXPECT_EQ(map.IsInTerritories(list, lon, lat, p.seaArea), p.valid)
                        << (sameSizes ? "one size" : "two sizes") << ", " << ids.size()
                        << " ids from " << (ids.empty() ? -2 : ids[0]) << ", column " << column
                        << ", latitude " << p.latitude << (p.seaArea ? " sea" : " land");
                }
            }
        }
    }
}

TEST(TerritoryMap, PixelIsChosenInFixedSteps)
{
    // With 800 columns, longitude -63.9 lies in column 258 when the steps
    // are computed in plain doubles, but in column 257 when every step is
    // rounded as Fixed, which is how every peer must read it.
    Bitmap *sea = Filled(800, 2, BLACK);
    sea->PutPixel(257, 0, WHITE);
    Bitmap *territories[TERRITORY_MAP_NUM_TERRITORIES];
    for (int i = 0; i < TERRITORY_MAP_NUM_TERRITORIES; ++i) territories[i] = Filled(800, 2, BLACK);
    TerritoryMap map;
    map.SetBitmaps(territories, sea, Filled(800, 2, BLACK));

    EXPECT_TRUE(map.IsSea(Fixed(-63.9), Fixed(-100)));
    EXPECT_FALSE(map.IsSea(Fixed(-63.9), Fixed(0)));   // row 1: latitude 0
    EXPECT_FALSE(map.IsSea(Fixed(-63.6), Fixed(-100)));
}

TEST(TerritoryMap, SeaRoutesReadTheSamePixelsAsTheTerritoryTests)
{
    // The sampling of sea routes finds its pixels its own, faster way; on a
    // checkerboard any pixel it picks differently from MapPixel shows, and
    // the sweep covers every column and row boundary from both sides.
    for (int width : { 720, 800, 512, 360, 3 }) {
        const int height = width / 2 + 1;
        Bitmap *sea = Filled(width, height, BLACK);
        for (int y = 0; y < height; ++y) {
            for (int x = (y % 2); x < width; x += 2) sea->PutPixel(x, y, WHITE);
        }
        Bitmap *territories[TERRITORY_MAP_NUM_TERRITORIES];
        for (int i = 0; i < TERRITORY_MAP_NUM_TERRITORIES; ++i) territories[i] = Filled(1, 1, BLACK);
        TerritoryMap map;
        map.SetBitmaps(territories, sea, Filled(1, 1, BLACK));

        auto check = [&](const Fixed &longitude, const Fixed &latitude) {
            const bool expected = MapPixel(sea, longitude, latitude) == WHITE;
            ASSERT_EQ(map.IsSea(longitude, latitude), expected)
                << "width " << width << " at " << longitude << ", " << latitude;
            ASSERT_EQ(map.IsSeaAlong(longitude, latitude, Fixed(0), Fixed(0), 1), expected);
        };
        for (int x = 0; x < width; ++x) {
            const Fixed boundary = (Fixed(x) * Fixed(360)) / Fixed(width) - Fixed(180);
            for (int step = -3; step <= 3; ++step) {
                const Fixed longitude = Fixed::FromBits(boundary.Bits() + step * 16);
                check(longitude, Fixed(0.3));
                check(longitude, Fixed(-63.9));
            }
        }
        for (int y = 0; y < height; ++y) {
            const Fixed boundary = (Fixed(y) * Fixed(200)) / Fixed(height) - Fixed(100);
            for (int step = -3; step <= 3; ++step) {
                check(Fixed(-63.9), Fixed::FromBits(boundary.Bits() + step * 16));
            }
        }
        for (int k = -18000; k < 18000; k += 7) check(Fixed(k / 100.0), Fixed(k / 180.0));
    }
}

TEST(TerritoryMap, SeaRoutesEndAtTheNorthAndSouthEdges)
{
    // All sea: only the picture's edges refuse a sample. Beyond the north
    // edge by any amount is off the picture; beyond the south edge by less
    // than the comparisons' tolerance still reads row 0.
    Bitmap *sea = Filled(720, 401, WHITE);
    Bitmap *territories[TERRITORY_MAP_NUM_TERRITORIES];
    for (int i = 0; i < TERRITORY_MAP_NUM_TERRITORIES; ++i) territories[i] = Filled(1, 1, BLACK);
    TerritoryMap map;
    map.SetBitmaps(territories, sea, Filled(1, 1, BLACK));

    struct Case { double latitude; bool sea; };
    const Case cases[] = {
        { 99.9, true }, { 100.0 - 1e-9, true }, { 100.0, false }, { 100.0 + 1e-9, false },
        { 100.0 + 2e-8, false }, { 100.4, false }, { 1e300, false }, { INFINITY, false },
        { -99.9, true }, { -100.0, true }, { -100.0 - 1e-9, true }, { -100.0 - 2e-8, false },
        { -100.4, false }, { -1e300, false }, { -INFINITY, false },
    };
    for (const Case &c : cases) {
        for (const double longitude : { -179.9, 0.3, 179.9 }) {
            EXPECT_EQ(map.IsSeaAlong(Fixed(longitude), Fixed(c.latitude), Fixed(0), Fixed(0), 1), c.sea)
                << longitude << ", " << c.latitude;
        }
    }
}

// Each sample read on its own, as a sea route did before open water was
// stepped over.
bool SeaAlongSampleBySample(const TerritoryMap &map, Fixed longitude, Fixed latitude,
                            const Fixed &stepLongitude, const Fixed &stepLatitude, int samples)
{
    for (int i = 0; i < samples; ++i) {
        longitude = longitude + stepLongitude;
        latitude = latitude + stepLatitude;
        if (!map.IsSea(longitude, latitude)) return false;
    }
    return true;
}

TEST(TerritoryMap, SeaRoutesOverOpenWaterAnswerAsSampleBySample)
{
    // Open water with single-pixel islands and a few one-pixel walls: a
    // route stepping over too much water would sail through an island that
    // sits just past the clear square of the sample before it.
    struct Case { int width; int height; int islandsPerMille; };
    const Case cases[] = { { 720, 400, 2 }, { 720, 400, 20 }, { 360, 200, 5 }, { 97, 61, 10 } };
    unsigned int seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFu;
    };
    for (const Case &c : cases) {
        Bitmap *sea = Filled(c.width, c.height, WHITE);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                if (static_cast<int>(next() % 1000) < c.islandsPerMille) sea->PutPixel(x, y, BLACK);
            }
        }
        for (int y = c.height / 4; y < c.height / 2; ++y) sea->PutPixel(c.width / 3, y, BLACK);
        for (int x = c.width / 2; x < c.width - 5; ++x) sea->PutPixel(x, c.height / 3, BLACK);
        Bitmap *territories[TERRITORY_MAP_NUM_TERRITORIES];
        for (int i = 0; i < TERRITORY_MAP_NUM_TERRITORIES; ++i) territories[i] = Filled(1, 1, BLACK);
        TerritoryMap map;
        map.SetBitmaps(territories, sea, Filled(1, 1, BLACK));

        int seaRoutes = 0;
        // The last sample that is no sea, -1 when none: a good guess that is
        // not the one the walk from the start finds first.
        auto landAt = [&map](Fixed x, Fixed y, const Fixed &stepX, const Fixed &stepY, int samples) {
            int last = -1;
            for (int i = 0; i < samples; ++i) {
                x = x + stepX;
                y = y + stepY;
                if (!map.IsSea(x, y)) last = i;
            }
            return last;
        };
        const double stepLengths[] = { 1.0, 0.5, 0.013, 3.7 };
        for (int route = 0; route < 6000; ++route) {
            const Fixed longitude(static_cast<double>(next() % 40000) / 100.0 - 200.0);
            const Fixed latitude(static_cast<double>(next() % 22000) / 100.0 - 110.0);
            const Fixed angle(static_cast<double>(next() % 6283) / 1000.0);
            const Fixed length(stepLengths[route % 4]);
            const Fixed stepLongitude = route % 17 == 0 ? Fixed(0) : Fixed::Cos(angle) * length;
            const Fixed stepLatitude = route % 13 == 0 ? Fixed(0) : Fixed::Sin(angle) * length;
            const int samples = static_cast<int>(next() % 400);
            const bool expected =
                SeaAlongSampleBySample(map, longitude, latitude, stepLongitude, stepLatitude, samples);
            ASSERT_EQ(map.IsSeaAlong(longitude, latitude, stepLongitude, stepLatitude, samples), expected)
                << c.width << "x" << c.height << " route " << route << " from " << longitude << ", "
                << latitude << " step " << stepLongitude << ", " << stepLatitude << " samples " << samples;
            if (expected && samples > 20) ++seaRoutes;

            // A guess at where the way meets land, right or wrong, changes
            // nothing but which sample is read first; the one reported is
            // no sea.
            const int guesses[] = { -1, static_cast<int>((route * 7919u) % 420u) - 10, landAt(longitude, latitude,
                                                                                    stepLongitude, stepLatitude,
                                                                                    samples) };
            for (int guess : guesses) {
                int landSample = guess;
                ASSERT_EQ(map.IsSeaAlong(longitude, latitude, stepLongitude, stepLatitude, samples, &landSample),
                          expected)
                    << "route " << route << " guess " << guess;
                if (expected) {
                    EXPECT_EQ(landSample, -1) << "route " << route << " guess " << guess;
                    continue;
                }
                ASSERT_GE(landSample, 0) << "route " << route << " guess " << guess;
                ASSERT_LT(landSample, samples) << "route " << route << " guess " << guess;
                Fixed x = longitude;
                Fixed y = latitude;
                for (int i = 0; i <= landSample; ++i) {
                    x = x + stepLongitude;
                    y = y + stepLatitude;
                }
                EXPECT_FALSE(map.IsSea(x, y)) << "route " << route << " guess " << guess;
            }
        }
        // Long sea routes are where water is stepped over at all.
        EXPECT_GT(seaRoutes, 100) << c.width << "x" << c.height;
    }
}

// A guess far along a route is read without summing up to it when its
// pixel is plain; the rounded sums drift from the unrounded line, so a far
// sample that falls a hair either side of a pixel's edge must be read where
// the sums put it. Routes along the picture's axes whose steps are a pixel
// wide give or take next to nothing put sample after sample on an edge, and
// a wall of land begins at one of them.
TEST(TerritoryMap, FarGuessesOnPixelEdgesAnswerAsSampleBySample)
{
    Bitmap *sea = Filled(720, 400, WHITE);
    for (int y = 0; y < 400; ++y) sea->PutPixel(500, y, BLACK);    // longitude 70
    for (int x = 0; x < 720; ++x) sea->PutPixel(x, 300, BLACK);    // latitude 50
    Bitmap *territories[TERRITORY_MAP_NUM_TERRITORIES];
    for (int i = 0; i < TERRITORY_MAP_NUM_TERRITORIES; ++i) territories[i] = Filled(1, 1, BLACK);
    TerritoryMap map;
    map.SetBitmaps(territories, sea, Filled(1, 1, BLACK));

    struct Case { double longitude, latitude, stepLongitude, stepLatitude; };
    const Case cases[] = {
        { -170, 10, 0.5, 0 },          // every sum a whole pixel from the start
        { -170.25, 10, 0.5, 0 },
        { 0, -90, 0, 0.5 },
        { 20, -80.5, 0, 0.5 },
        { 170, 10, -0.5, 0 },
        { 10, 80, 0, -0.5 },
        { 0, 0.25, 0.5, 0.5 },
        { 0.1, 10, 0.3, 0 },
        { -179.9, 10, 0.3, 0 },
        { 0.1, 10, 0.7, 0 },
        { 10, -89.9, 0, 0.3 },
        { 10, 89.9, 0, -0.3 },
    };
    const double nudges[] = { 0, 1e-15, -1e-15, 3e-15, -3e-15, 1e-14, -1e-14, 3e-14, -3e-14, 1e-13, -1e-13,
                              1e-12, -1e-12, 1e-11, -1e-11 };
    int landFound = 0;
    for (const Case &c : cases) {
        for (double nudge : nudges) {
            const Fixed longitude(c.longitude);
            const Fixed latitude(c.latitude);
            const Fixed stepLongitude(c.stepLongitude == 0 ? 0.0 : c.stepLongitude + nudge);
            const Fixed stepLatitude(c.stepLatitude == 0 ? 0.0 : c.stepLatitude + nudge);
            const int samples = 700;
            const bool expected =
                SeaAlongSampleBySample(map, longitude, latitude, stepLongitude, stepLatitude, samples);
            for (int guess = 0; guess < samples; guess += 1 + guess / 50) {
                Fixed x = longitude;
                Fixed y = latitude;
                for (int i = 0; i <= guess; ++i) {
                    x = x + stepLongitude;
                    y = y + stepLatitude;
                }
                const bool guessIsSea = map.IsSea(x, y);
                if (!guessIsSea) ++landFound;
                int landSample = guess;
                ASSERT_EQ(map.IsSeaAlong(longitude, latitude, stepLongitude, stepLatitude, samples, &landSample),
                          expected)
                    << c.longitude << "," << c.latitude << " nudge " << nudge << " guess " << guess;
                if (expected) continue;
                // Land at the guess is where the answer comes from; any
                // sample reported is no sea where the sums put it.
                if (!guessIsSea) {
                    EXPECT_EQ(landSample, guess)
                        << c.longitude << "," << c.latitude << " nudge " << nudge << " guess " << guess;
                }
                ASSERT_GE(landSample, 0);
                Fixed landX = longitude;
                Fixed landY = latitude;
                for (int i = 0; i <= landSample; ++i) {
                    landX = landX + stepLongitude;
                    landY = landY + stepLatitude;
                }
                EXPECT_FALSE(map.IsSea(landX, landY))
                    << c.longitude << "," << c.latitude << " nudge " << nudge << " guess " << guess;
            }
        }
    }
    // The walls must be met, at guesses far enough along to be read at once.
    EXPECT_GT(landFound, 50);
}

class TerritoryMapFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_chdir.reset(new ScopedChdir(m_dir.Path()));
        CreateDirectoryPath(m_dir.Path() + "/data/earth");
    }

    void Write(const char *name, Bitmap *bitmap)
    {
        ASSERT_TRUE(bitmap->SaveBmp(m_dir.File(std::string("data/earth/") + name).c_str()));
        delete bitmap;
    }

    void WriteAll()
    {
        for (int i = 0; i < TERRITORY_MAP_NUM_TERRITORIES; ++i) {
            Bitmap *mask = Filled(2, 2, BLACK);
            mask->PutPixel(i % 2, 1, WHITE);   // the northern half of the map
            Write(TerritoryMap::TerritoryFileName(i), mask);
        }
        Bitmap *sea = Filled(2, 2, WHITE);
        sea->PutPixel(0, 0, Colour(255, 0, 255));   // magenta reads as grey
        Write("sailable.bmp", sea);
        Write("coastlines.bmp", Filled(2, 2, WHITE));
    }

    TempDir m_dir;
    std::unique_ptr<ScopedChdir> m_chdir;
};

TEST_F(TerritoryMapFiles, LoadsThroughTheFileSystem)
{
    WriteAll();
    TerritoryMap map;
    ASSERT_TRUE(map.Load());
    ASSERT_TRUE(map.IsLoaded());
    EXPECT_EQ(map.GetFirstTerritoryAt(Fixed(-90), Fixed(50)), TerritoryNorthAmerica);
    EXPECT_EQ(map.GetFirstTerritoryAt(Fixed(90), Fixed(50)), TerritorySouthAmerica);
    EXPECT_EQ(map.GetFirstTerritoryAt(Fixed(-90), Fixed(-50)), -1);
    EXPECT_TRUE(map.IsCoastline(Fixed(0), Fixed(0)));
    EXPECT_EQ(MapPixel(map.GetSailableBitmap(), Fixed(-90), Fixed(-50)), Colour(128, 128, 128, 0));
    EXPECT_TRUE(map.IsSea(Fixed(-90), Fixed(-50)));
}

TEST_F(TerritoryMapFiles, MissingPictureIsReportedAndNothingReplacesIt)
{
    WriteAll();
    TerritoryMap map;
    ASSERT_TRUE(map.Load());

    ASSERT_EQ(remove(m_dir.File("data/earth/europe.bmp").c_str()), 0);
    WriteWholeFile(m_dir.File("data/earth/coastlines.bmp"), "not a picture");
    LogCapture log;
    EXPECT_FALSE(map.Load());
    const std::string text = log.Text();
    EXPECT_NE(text.find("data/earth/europe.bmp is missing"), std::string::npos) << text;
    EXPECT_NE(text.find("data/earth/coastlines.bmp cannot be read"), std::string::npos) << text;
    // The pictures loaded before are kept.
    EXPECT_EQ(map.GetFirstTerritoryAt(Fixed(-90), Fixed(50)), TerritoryNorthAmerica);

    TerritoryMap empty;
    LogCapture quiet;
    EXPECT_FALSE(empty.Load("data/nowhere/"));
    EXPECT_FALSE(empty.IsLoaded());
    EXPECT_FALSE(empty.IsSea(Fixed(0), Fixed(0)));
    EXPECT_EQ(empty.GetTerritoryAt(Fixed(0), Fixed(0)), -1);
}

}  // namespace
