#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "earth_pictures.h"
#include "filesys/file_system.h"
#include "misc/preferences.h"
#include "test_support.h"
#include "world/city.h"
#include "world/earth_data.h"

// The earth data the game ships, read with the game's own loaders and
// checked for what the rules rely on.

namespace {

const char *const TERRITORY_FILES[6] = {
    "northamerica", "southamerica", "europe", "russia", "southasia", "africa"
};

// The largest "CitiesPerTerritory" a game may choose.
const int MOST_CITIES_PER_TERRITORY = 40;

std::string ShippedFile(const std::string &name)
{
    return std::string(KORVEX_SOURCE_DIR) + "/data/earth/" + name;
}

class ShippedEarthData : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_sailable = new EarthPicture(ShippedFile("sailable.bmp"));
        for (int t = 0; t < 6; ++t) {
            s_territories[t] = new EarthPicture(ShippedFile(std::string(TERRITORY_FILES[t]) + ".bmp"));
        }
    }

    static void TearDownTestSuite()
    {
        delete s_sailable;
        for (EarthPicture *&picture : s_territories) {
            delete picture;
            picture = nullptr;
        }
    }

    void SetUp() override
    {
        m_chdir.reset(new ScopedChdir(KORVEX_SOURCE_DIR));
        g_fileSystem = new FileSystem();
    }

    void TearDown() override
    {
        delete g_preferences;
        g_preferences = nullptr;
        delete g_fileSystem;
        g_fileSystem = nullptr;
        m_chdir.reset();
    }

    // Sea for ships: the sailable picture's pixel is set.
    static bool IsSea(Fixed longitude, Fixed latitude)
    {
        return s_sailable->AbovePoint(longitude, latitude, 20);
    }

    // The territory whose land covers the point (the land test of the
    // territory rules), -1 when none.
    static int LandTerritory(Fixed longitude, Fixed latitude)
    {
        PixelColour s = s_sailable->AtPoint(longitude, latitude);
        if (s.r > 60 || s.g > 60 || s.b > 60) return -1;
        for (int t = 0; t < 6; ++t) {
            if (s_territories[t]->AbovePoint(longitude, latitude, 130)) return t;
        }
        return -1;
    }

    // The territories whose sea zone covers the point.
    static std::vector<int> SeaTerritories(Fixed longitude, Fixed latitude)
    {
        std::vector<int> found;
        if (!s_sailable->AbovePoint(longitude, latitude, 60)) return found;
        for (int t = 0; t < 6; ++t) {
            if (s_territories[t]->AbovePoint(longitude, latitude, 60)) found.push_back(t);
        }
        return found;
    }

    // The one territory picture set at the point, -1 for none or several.
    static int TerritoryAt(Fixed longitude, Fixed latitude)
    {
        int found = -1;
        for (int t = 0; t < 6; ++t) {
            if (!s_territories[t]->AbovePoint(longitude, latitude, 20)) continue;
            if (found != -1) return -1;
            found = t;
        }
        return found;
    }

    // Some pixel of a territory's land lies within the given number of
    // degrees of the point.
    static bool IsNearLand(Fixed longitude, Fixed latitude, int degrees)
    {
        const EarthPicture &grid = *s_sailable;
        int cx = grid.PixelX(longitude);
        int cy = grid.PixelY(latitude);
        int rx = degrees * grid.Width() / 360;
        int ry = degrees * grid.Height() / 200;
        for (int y = cy - ry; y <= cy + ry; ++y) {
            for (int x = cx - rx; x <= cx + rx; ++x) {
                double u = double(x - cx) / rx;
                double v = double(y - cy) / ry;
                if (u * u + v * v > 1 || grid.Above(x, y, 60)) continue;
                for (int t = 0; t < 6; ++t) {
                    if (s_territories[t]->Above((x + grid.Width()) % grid.Width(), y, 130)) return true;
                }
            }
        }
        return false;
    }

    static EarthPicture *s_sailable;
    static EarthPicture *s_territories[6];
    std::unique_ptr<ScopedChdir> m_chdir;
};

EarthPicture *ShippedEarthData::s_sailable = nullptr;
EarthPicture *ShippedEarthData::s_territories[6] = {};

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
    ASSERT_GT(s_sailable->Width(), 0);
    for (int t = 0; t < 6; ++t) {
        EXPECT_EQ(s_territories[t]->Width(), s_sailable->Width()) << TERRITORY_FILES[t];
        EXPECT_EQ(s_territories[t]->Height(), s_sailable->Height()) << TERRITORY_FILES[t];
    }
    EarthPicture coast(ShippedFile("coastlines.bmp"));
    EXPECT_EQ(coast.Width(), s_sailable->Width());
    EXPECT_EQ(coast.Height(), s_sailable->Height());
    EarthPicture nodes(ShippedFile("travel_nodes.bmp"));
    EXPECT_EQ(nodes.Width(), 800);
    EXPECT_EQ(nodes.Height(), 400);
    EarthPicture markers(ShippedFile("ai_markers.bmp"));
    EXPECT_EQ(markers.Width(), 512);
    EXPECT_EQ(markers.Height(), 285);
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
    // The game start with every territory held: each city on land goes to
    // its territory's list unless a larger city (or a capital) within two
    // degrees is kept, and a full list keeps the larger cities.
    EarthData earth;
    earth.LoadCities();
    std::vector<const City *> lists[6];
    int smallest[6];
    for (int &s : smallest) s = 999999999;
    int onNoLand = 0;
    for (int i = 0; i < earth.m_cities.Size(); ++i) {
        const City *c = earth.m_cities.GetData(i);
        int owner = LandTerritory(c->m_longitude, c->m_latitude);
        int t = TerritoryAt(c->m_longitude, c->m_latitude);
        if (owner == -1 || t == -1) {
            ++onNoLand;
            continue;
        }
        EXPECT_EQ(owner, t) << c->m_name;
        std::vector<const City *> &list = lists[t];
        bool dropped = false;
        for (size_t b = 0; b < list.size() && !dropped;) {
            const City *e = list[b];
            Fixed dx = c->m_longitude - e->m_longitude;
            Fixed dy = c->m_latitude - e->m_latitude;
            bool close = (Fixed(4) - (dx * dx + dy * dy)).DoubleValue() >= 1e-8;
            if (!close) {
                ++b;
            } else if (c->m_population > e->m_population || c->m_capital) {
                if (!e->m_capital) {
                    list.erase(list.begin() + b);
                    ++b;
                } else if (c->m_capital) {
                    ++b;
                } else {
                    dropped = true;
                }
            } else {
                dropped = true;
            }
        }
        if (dropped) continue;
        if (static_cast<int>(list.size()) < MOST_CITIES_PER_TERRITORY) {
            list.push_back(c);
        } else if (c->m_population > smallest[t] || c->m_capital) {
            for (size_t k = 0; k < list.size(); ++k) {
                if (list[k]->m_population == smallest[t]) {
                    list.erase(list.begin() + k);
                    list.push_back(c);
                    break;
                }
            }
        }
        smallest[t] = 999999999;
        for (const City *k : list) smallest[t] = std::min(smallest[t], k->m_population);
    }
    EXPECT_EQ(onNoLand, 0);
    for (int t = 0; t < 6; ++t) {
        EXPECT_EQ(static_cast<int>(lists[t].size()), MOST_CITIES_PER_TERRITORY) << TERRITORY_FILES[t];
    }
}

TEST_F(ShippedEarthData, NoPixelBelongsToTwoTerritories)
{
    int shared = 0;
    int landPixels[6] = {};
    for (int y = 0; y < s_sailable->Height(); ++y) {
        for (int x = 0; x < s_sailable->Width(); ++x) {
            int set = 0;
            for (int t = 0; t < 6; ++t) {
                if (!s_territories[t]->Above(x, y, 20)) continue;
                ++set;
                if (s_territories[t]->Above(x, y, 130) && !s_sailable->Above(x, y, 60)) ++landPixels[t];
            }
            if (set > 1) ++shared;
        }
    }
    EXPECT_EQ(shared, 0);
    for (int t = 0; t < 6; ++t) EXPECT_GT(landPixels[t], 1000) << TERRITORY_FILES[t];
}

TEST_F(ShippedEarthData, TravelNodesLieAtSeaOffTheZeroLines)
{
    // The scan of the game start: rows counted from the southern edge,
    // row 0 never read.
    EarthPicture picture(ShippedFile("travel_nodes.bmp"));
    int nodes = 0;
    for (int x = 0; x < 800; ++x) {
        for (int j = 0; j < 400; ++j) {
            int m = 600 - j;
            int row = m - 200;
            if (!picture.Above(x, row, 240)) continue;
            ++nodes;
            EXPECT_NE(x, 400);
            EXPECT_NE(row, 200);
            Fixed longitude = ((Fixed(x - 800) * Fixed(360)) / Fixed(800) - Fixed(180)) + Fixed(360);
            Fixed latitude = (Fixed(m) * Fixed(270)) / Fixed(600) - Fixed(180);
            EXPECT_FALSE(longitude == Fixed(0) || latitude == Fixed(0)) << x << " " << row;
            EXPECT_TRUE(IsSea(longitude, latitude)) << x << " " << row;
        }
    }
    EXPECT_GT(nodes, 50);
    EXPECT_LT(nodes, 200);
}

TEST_F(ShippedEarthData, MarkersLieWhereTheComputerPlayerUsesThem)
{
    // Green: fleet placement points, each in one territory's sea zone with
    // room for a six-ship formation (unit scale 1). Red: attack points, at
    // sea within ten degrees of a territory's land.
    EarthPicture picture(ShippedFile("ai_markers.bmp"));
    const double formation[6][2] = { { 0, 6 }, { 0, -6 }, { 6, -3 }, { -6, -3 }, { 6, 3 }, { -6, 3 } };
    const Fixed u = Fixed::Hundredths(50);
    int placements[6] = {};
    int targets = 0;
    for (int x = 0; x < 512; ++x) {
        for (int y = 0; y < 285; ++y) {
            PixelColour c = picture.At(x, y);
            bool target = c.r > 200;
            bool placement = !target && c.g > 200;
            if (!target && !placement) continue;
            Fixed longitude = Fixed(x) * (Fixed(360) / Fixed(picture.Width())) - Fixed(180);
            Fixed latitude = Fixed(y) * (Fixed(200) / Fixed(picture.Height())) - Fixed(100);
            EXPECT_FALSE(longitude == Fixed(0) && latitude == Fixed(0));
            if (placement) {
                std::vector<int> zones = SeaTerritories(longitude, latitude);
                ASSERT_EQ(zones.size(), 1u) << x << " " << y;
                ++placements[zones[0]];
                for (const auto &slot : formation) {
                    Fixed slotLongitude = longitude + Fixed(slot[0]) * u;
                    Fixed slotLatitude = latitude + Fixed(slot[1]) * u;
                    EXPECT_TRUE(IsSea(slotLongitude, slotLatitude)) << x << " " << y;
                }
            } else {
                ++targets;
                EXPECT_TRUE(IsSea(longitude, latitude)) << x << " " << y;
                EXPECT_TRUE(IsNearLand(longitude, latitude, 10)) << x << " " << y;
            }
        }
    }
    for (int t = 0; t < 6; ++t) EXPECT_GT(placements[t], 0) << TERRITORY_FILES[t];
    EXPECT_GE(targets, 6);
}

} // namespace
