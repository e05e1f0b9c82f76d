#ifndef _included_shipped_earth_h
#define _included_shipped_earth_h

// The earth data the game ships, loaded with the game's own loaders for a
// WorldHarness: the source tree's data/earth is linked into the harness's
// data folder, and the territory map and the earth data are handed to the
// harness's application for the lifetime of the object.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "world/earth_data.h"
#include "world/territory_map.h"
#include "world_harness.h"

class ShippedEarth
{
public:
    explicit ShippedEarth(WorldHarness &harness) : m_harness(harness)
    {
        const std::string link = harness.m_dir.File("data/earth");
        const std::string data = std::string(KORVEX_SOURCE_DIR) + "/data/earth";
        EXPECT_EQ(symlink(data.c_str(), link.c_str()), 0) << link;
        m_loaded = m_map.Load("data/earth/");
        EXPECT_TRUE(m_loaded);
        m_earth.LoadCities();
        harness.m_app.m_territoryMap = &m_map;
        harness.m_app.m_earthData = &m_earth;
    }

    ~ShippedEarth()
    {
        m_harness.m_app.m_territoryMap = nullptr;
        m_harness.m_app.m_earthData = nullptr;
    }

    ShippedEarth(const ShippedEarth &) = delete;
    ShippedEarth &operator=(const ShippedEarth &) = delete;

    bool IsLoaded() const { return m_loaded; }

    WorldHarness &m_harness;
    TerritoryMap m_map;
    EarthData m_earth;

private:
    bool m_loaded = false;
};

#endif
