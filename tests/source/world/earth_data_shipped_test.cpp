#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "filesys/file_system.h"
#include "misc/preferences.h"
#include "resource/bitmap.h"
#include "shipped_earth.h"
#include "test_support.h"
#include "world/city.h"
#include "world/earth_data.h"
#include "world/node.h"
#include "world/team.h"
#include "world/territory_map.h"
#include "world/world.h"
#include "world_harness.h"

// The earth data the game ships, read with the game's own loaders and
// checked for what the rules rely on.

namespace {

const char *const TERRITORY_NAMES[6] = {
    "northamerica", "southamerica", "europe", "russia", "southasia", "africa"
};

// The largest "CitiesPerTerritory" a game may choose.
const int MOST_CITIES_PER_TERRITORY = 40;

std::string ShippedFile(const std::string &name)
{
    return std::string(KORVEX_SOURCE_DIR) + "/data/earth/" + name;
}

// The shipped data through the game's own loaders: the territory map, the
// earth data, and a world of its own holding the travel nodes with their
// route tables and the computer player's markers, built once for the suite.
class ShippedEarthData : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_harness = new WorldHarness();
        s_earth = new ShippedEarth(*s_harness);
        s_routes = new World();
        s_nodesLoaded = s_earth->IsLoaded() && s_routes->LoadNodes();
    }

    static void TearDownTestSuite()
    {
        delete s_routes;
        s_routes = nullptr;
        delete s_earth;
        s_earth = nullptr;
        delete s_harness;
        s_harness = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(s_earth->IsLoaded()); }

    void TearDown() override
    {
        delete g_preferences;
        g_preferences = nullptr;
    }

    static const TerritoryMap &Map() { return s_earth->m_map; }

    static bool IsSea(const Fixed &longitude, const Fixed &latitude)
    {
        return Map().IsSea(longitude, latitude);
    }

    // The land or sea zone of one territory covers the point.
    static bool InTerritory(int territory, Fixed longitude, Fixed latitude, bool seaArea)
    {
        LList<int> one;
        one.PutDataAtEnd(territory);
        return Map().IsInTerritories(one, longitude, latitude, seaArea);
    }

    // The territories whose sea zone covers the point.
    static std::vector<int> SeaZones(const Fixed &longitude, const Fixed &latitude)
    {
        std::vector<int> found;
        for (int t = 0; t < 6; ++t) {
            if (InTerritory(t, longitude, latitude, true)) found.push_back(t);
        }
        return found;
    }

    // Some territory's land lies within the given number of degrees of the
    // point (sampled every half degree, across the date line too).
    static bool IsNearLand(const Fixed &longitude, const Fixed &latitude, int degrees)
    {
        for (int i = -2 * degrees; i <= 2 * degrees; ++i) {
            for (int j = -2 * degrees; j <= 2 * degrees; ++j) {
                if (i * i + j * j > 4 * degrees * degrees) continue;
                Fixed sampleLongitude = longitude + Fixed(i * 0.5);
                if (sampleLongitude < Fixed(-180)) sampleLongitude = sampleLongitude + Fixed(360);
                if (sampleLongitude >= Fixed(180)) sampleLongitude = sampleLongitude - Fixed(360);
                const Fixed sampleLatitude = latitude + Fixed(j * 0.5);
                for (int t = 0; t < 6; ++t) {
                    if (InTerritory(t, sampleLongitude, sampleLatitude, false)) return true;
                }
            }
        }
        return false;
    }

    static WorldHarness *s_harness;
    static ShippedEarth *s_earth;
    static World *s_routes;
    static bool s_nodesLoaded;
};

WorldHarness *ShippedEarthData::s_harness = nullptr;
ShippedEarth *ShippedEarthData::s_earth = nullptr;
World *ShippedEarthData::s_routes = nullptr;
bool ShippedEarthData::s_nodesLoaded = false;

int CountStartLines(const std::string &text)
{
    int count = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start && text[start] == 'b') ++count;
        start = end + 1;
    }
    return count;
}

TEST_F(ShippedEarthData, PicturesShareOneGrid)
{
    const Bitmap *sea = Map().GetSailableBitmap();
    ASSERT_GT(sea->m_width, 0);
    for (int t = 0; t < 6; ++t) {
        EXPECT_EQ(Map().GetTerritoryBitmap(t)->m_width, sea->m_width) << TERRITORY_NAMES[t];
        EXPECT_EQ(Map().GetTerritoryBitmap(t)->m_height, sea->m_height) << TERRITORY_NAMES[t];
    }
    EXPECT_EQ(Map().GetCoastlinesBitmap()->m_width, sea->m_width);
    EXPECT_EQ(Map().GetCoastlinesBitmap()->m_height, sea->m_height);
    std::unique_ptr<Bitmap> nodes(LoadEarthBitmap("data/earth/travel_nodes.bmp"));
    ASSERT_TRUE(nodes);
    EXPECT_EQ(nodes->m_width, 800);
    EXPECT_EQ(nodes->m_height, 400);
    std::unique_ptr<Bitmap> markers(LoadEarthBitmap("data/earth/ai_markers.bmp"));
    ASSERT_TRUE(markers);
    EXPECT_EQ(markers->m_width, 512);
    EXPECT_EQ(markers->m_height, 285);
}

TEST_F(ShippedEarthData, OutlinesKeepEveryPolylineAndNeverCrossTheMap)
{
    // Each file ends with a "b" line, so the loaders store every polyline;
    // a segment longer than half the map would be drawn across it.
    struct Case
    {
        const char *file;
        int detailPreference;    // -1: the key is absent
        LList<Island *> EarthData::*list;
    };
    const Case cases[] = {
        { "coastlines.dat", 0, &EarthData::m_islands },
        { "coastlines-low.dat", -1, &EarthData::m_islands },
        { "international.dat", -1, &EarthData::m_borders },
    };
    for (const Case &c : cases) {
        delete g_preferences;
        g_preferences = new PreferenceStore();
        if (c.detailPreference >= 0) g_preferences->SetInt("RenderLowDetailWorld", c.detailPreference);
        EarthData earth;
        if (c.list == &EarthData::m_islands) earth.LoadCoastlines();
        else earth.LoadInternational();

        const LList<Island *> &islands = earth.*c.list;
        EXPECT_EQ(islands.Size(), CountStartLines(ReadWholeFile(ShippedFile(c.file))) - 1) << c.file;
        EXPECT_GT(islands.Size(), 100) << c.file;
        int crossings = 0;
        int shortLines = 0;
        for (int i = 0; i < islands.Size(); ++i) {
            const LList<Vector3<float> *> &points = islands.GetData(i)->m_points;
            if (points.Size() < 2) ++shortLines;
            for (int k = 0; k + 1 < points.Size(); ++k) {
                if (std::fabs(points.GetData(k)->x - points.GetData(k + 1)->x) > 180.0f) ++crossings;
            }
        }
        EXPECT_EQ(crossings, 0) << c.file;
        EXPECT_EQ(shortLines, 0) << c.file;
    }
}

TEST_F(ShippedEarthData, CitiesCarryTheLandmarkNamesAndNoZeroCoordinate)
{
    const char *const landmarks[] = {
        "WASHINGTON D.C.", "NEW YORK", "SAN FRANCISCO", "MEXICO", "LIMA", "SAO PAOLO",
        "LONDON", "ROME", "BERLIN", "CAIRO", "KINSHASA", "MOSCOW", "LENINGRAD", "TOKYO",
        "HONG KONG", "SHANGHAI",
    };
    EarthData earth;
    earth.LoadCities();
    ASSERT_GT(earth.m_cities.Size(), 1000);
    const std::string text = ReadWholeFile(ShippedFile("cities.dat"));
    EXPECT_EQ(earth.m_cities.Size(), static_cast<int>(std::count(text.begin(), text.end(), '\n')));

    std::multiset<std::string> names;
    for (int i = 0; i < earth.m_cities.Size(); ++i) {
        const City *city = earth.m_cities.GetData(i);
        names.insert(city->m_name);
        EXPECT_FALSE(city->m_longitude == Fixed(0) || city->m_latitude == Fixed(0)) << city->m_name;
        EXPECT_GT(city->m_population, 0) << city->m_name;
        for (const char *p = city->m_name; *p; ++p) EXPECT_TRUE(*p >= ' ' && *p <= '~') << city->m_name;
    }
    for (const char *landmark : landmarks) EXPECT_EQ(names.count(landmark), 1u) << landmark;
}

TEST_F(ShippedEarthData, EveryTerritoryOffersTheLargestCityCountAfterSpacing)
{
    // Every city of the file stands on the land of one territory, and the
    // game start with every territory held and the largest city count
    // finds that many cities two degrees apart in each.
    s_harness->NewWorld();
    Game &game = *s_harness->m_game;
    game.SetOptionValue("TerritoriesPerTeam", 1);
    game.SetOptionValue("CitiesPerTerritory", MOST_CITIES_PER_TERRITORY);
    game.SetOptionValue("CityPopulations", 0);
    World &world = *s_harness->m_world;
    for (int t = 0; t < 6; ++t) {
        world.AddTeam(t, TypeRemotePlayer, t);
        world.GetTeam(t)->AddTerritory(t);
    }

    const LList<City *> &file = s_earth->m_earth.m_cities;
    ASSERT_GT(file.Size(), 1000);
    for (int i = 0; i < file.Size(); ++i) {
        const City *city = file.GetData(i);
        const int owner = Map().GetTerritoryOwner(city->m_longitude, city->m_latitude, false);
        EXPECT_NE(owner, -1) << city->m_name;
        EXPECT_EQ(Map().GetTerritoryAt(city->m_longitude, city->m_latitude), owner) << city->m_name;
    }

    world.AssignCities();

    int inPlay[6] = {};
    for (int i = 0; i < world.m_cities.Size(); ++i) ++inPlay[world.m_cities.GetData(i)->m_teamId];
    for (int t = 0; t < 6; ++t) EXPECT_EQ(inPlay[t], MOST_CITIES_PER_TERRITORY) << TERRITORY_NAMES[t];
    s_harness->NewWorld();
}

TEST_F(ShippedEarthData, NoPixelBelongsToTwoTerritories)
{
    // Each pixel asked at its centre: a point where masks overlap belongs to
    // no territory, which would take its land out of play.
    const Bitmap *sea = Map().GetSailableBitmap();
    const Fixed pixelWidth = Fixed(360) / Fixed(sea->m_width);
    const Fixed pixelHeight = Fixed(200) / Fixed(sea->m_height);
    int shared = 0;
    int landPoints[6] = {};
    for (int y = 0; y < sea->m_height; ++y) {
        const Fixed latitude = (Fixed(y) + Fixed(0.5)) * pixelHeight - Fixed(100);
        for (int x = 0; x < sea->m_width; ++x) {
            const Fixed longitude = (Fixed(x) + Fixed(0.5)) * pixelWidth - Fixed(180);
            const int first = Map().GetFirstTerritoryAt(longitude, latitude);
            if (first == -1) continue;
            if (Map().GetTerritoryAt(longitude, latitude) == -1) ++shared;
            if (InTerritory(first, longitude, latitude, false)) ++landPoints[first];
        }
    }
    EXPECT_EQ(shared, 0);
    for (int t = 0; t < 6; ++t) EXPECT_GT(landPoints[t], 1000) << TERRITORY_NAMES[t];
}

TEST_F(ShippedEarthData, EveryNodeReachesEveryOther)
{
    // The routes LoadNodes builds: from every node to every other, each leg
    // of the way sailable, and no node on a zero coordinate (read as "no
    // waypoint") or off the sea.
    ASSERT_TRUE(s_nodesLoaded);
    const World &world = *s_routes;
    const int count = world.m_nodes.Size();
    EXPECT_GT(count, 50);
    EXPECT_LT(count, 200);
    for (int n = 0; n < count; ++n) {
        const Node *node = world.m_nodes.GetData(n);
        EXPECT_FALSE(node->m_longitude == Fixed(0) || node->m_latitude == Fixed(0)) << n;
        EXPECT_TRUE(IsSea(node->m_longitude, node->m_latitude)) << n;
        ASSERT_EQ(node->m_routes.Size(), count) << n;
        for (int target = 0; target < count; ++target) {
            int at = n;
            int legs = 0;
            while (at != target && legs <= count) {
                const Node *here = world.m_nodes.GetData(at);
                const int index = here->GetRouteIndex(target);
                ASSERT_NE(index, -1) << at << " to " << target;
                const int next = here->m_routes.GetData(index)->nextNodeId;
                ASSERT_TRUE(world.m_nodes.ValidIndex(next)) << at << " to " << target;
                const Node *there = world.m_nodes.GetData(next);
                EXPECT_TRUE(world.IsSailable(here->m_longitude, here->m_latitude, there->m_longitude,
                                             there->m_latitude)) << at << " to " << next;
                at = next;
                ++legs;
            }
            EXPECT_EQ(at, target) << "from " << n;
        }
    }
}

TEST_F(ShippedEarthData, MarkersLieWhereTheComputerPlayerUsesThem)
{
    // Green: fleet placement points, each in one territory's sea zone, with
    // a node to sail from and room for a fleet of six in formation. Red:
    // attack points, at sea within ten degrees of a territory's land.
    ASSERT_TRUE(s_nodesLoaded);
    const World &world = *s_routes;
    // The formation of six ships (offsets in units of u, longitude and
    // latitude), slot by slot.
    const int formation[6][2] = { { 0, 6 }, { 0, -6 }, { 6, -3 }, { -6, -3 }, { 6, 3 }, { -6, 3 } };
    const Fixed u = Fixed::Hundredths(50) / world.GetUnitScaleFactor();
    int placements[6] = {};
    for (int i = 0; i < world.m_aiPlacementPoints.Size(); ++i) {
        const Vector3<Fixed> &point = *world.m_aiPlacementPoints.GetData(i);
        EXPECT_FALSE(point.x == Fixed(0) && point.y == Fixed(0)) << i;
        const std::vector<int> zones = SeaZones(point.x, point.y);
        ASSERT_EQ(zones.size(), 1u) << point.x << " " << point.y;
        ++placements[zones[0]];
        EXPECT_NE(world.GetClosestNode(point.x, point.y), -1) << point.x << " " << point.y;
        for (const auto &slot : formation) {
            const Fixed slotLongitude = point.x + Fixed(slot[0]) * u;
            const Fixed slotLatitude = point.y + Fixed(slot[1]) * u;
            EXPECT_TRUE(IsSea(slotLongitude, slotLatitude)) << point.x << " " << point.y;
        }
    }
    for (int t = 0; t < 6; ++t) EXPECT_GT(placements[t], 0) << TERRITORY_NAMES[t];

    EXPECT_GE(world.m_aiTargetPoints.Size(), 6);
    for (int i = 0; i < world.m_aiTargetPoints.Size(); ++i) {
        const Vector3<Fixed> &point = *world.m_aiTargetPoints.GetData(i);
        EXPECT_FALSE(point.x == Fixed(0) && point.y == Fixed(0)) << i;
        EXPECT_TRUE(IsSea(point.x, point.y)) << point.x << " " << point.y;
        EXPECT_TRUE(IsNearLand(point.x, point.y, 10)) << point.x << " " << point.y;
    }
}

} // namespace
