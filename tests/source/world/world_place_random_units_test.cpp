#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "world/team.h"
#include "world/world_object.h"
#include "world_harness.h"

namespace {

const int UNIT_TYPES[] = { TypeSilo, TypeSub, TypeBattleShip, TypeCarrier, TypeRadarStation, TypeAirBase };

// Every team owns land at longitudes -90 to -30 and sea at 30 to 90,
// between latitudes 0 and 60; with withSea false it owns no sea. Land and
// sea lie far apart, so that no unit keeps another of the other class
// closer than its own spacing.
void OwnHalves(WorldHarness &h, bool withSea)
{
    h.m_map.m_territory = [withSea](int teamId, double longitude, double latitude, bool sea) {
        if (teamId < 0 || latitude < 0 || latitude > 60) return false;
        return sea ? withSea && longitude >= 30 && longitude < 90 : longitude >= -90 && longitude < -30;
    };
}

std::vector<WorldObject *> Objects(World &world)
{
    std::vector<WorldObject *> objects;
    for (WorldObject *object : world.ObjectsInSlotOrder()) objects.push_back(object);
    return objects;
}

}  // namespace

// A computer team gets ten units of each kind, kind by kind in the listed
// order, each where a placement of its own would be valid, without its
// counts or budget changing; other teams get nothing, and a team without
// waters gets its structures only (the ships' search gives up instead of
// drawing for ever).
TEST(WorldPlacement, PlaceRandomUnitsGivesAComputerTeamTenOfEachAtValidPlaces)
{
    struct Case
    {
        const char *what;
        int teamType;
        bool withSea;
        std::vector<int> placedTypes;
    };
    const std::vector<int> all(std::begin(UNIT_TYPES), std::end(UNIT_TYPES));
    const Case cases[] = {
        { "computer team", TypeAI, true, all },
        { "player's team", TypeRemotePlayer, true, {} },
        { "computer team without waters", TypeAI, false, { TypeSilo, TypeRadarStation, TypeAirBase } },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        // In a running game a unit that goes again leaves the team's count.
        h.m_app.m_gameRunning = true;
        OwnHalves(h, c.withSea);
        World &world = *h.m_world;
        Team *team = h.AddTeam(2, 5, c.teamType);
        team->m_unitsAvailable[TypeSilo] = 3;
        team->m_unitCredits = 40;

        world.PlaceRandomUnits(2);

        std::vector<WorldObject *> objects = Objects(world);
        ASSERT_EQ(objects.size(), c.placedTypes.size() * 10) << c.what;
        for (size_t i = 0; i < objects.size(); ++i) {
            WorldObject *object = objects[i];
            EXPECT_EQ(object->m_type, c.placedTypes[i / 10]) << c.what << " unit " << i;
            EXPECT_EQ(object->m_teamId, 2) << c.what;
            // Valid where it stands once it is out of the way itself.
            const Fixed longitude = object->m_longitude;
            const Fixed latitude = object->m_latitude;
            object->SetPosition(Fixed(170), Fixed(-80));
            EXPECT_TRUE(world.IsValidPlacement(2, longitude, latitude, object->m_type))
                << c.what << " unit " << i << " at " << longitude.DoubleValue() << ", " << latitude.DoubleValue();
            object->SetPosition(longitude, latitude);
        }
        EXPECT_EQ(team->m_unitsAvailable[TypeSilo], 3) << c.what;
        EXPECT_EQ(team->m_unitCredits, 40) << c.what;
        EXPECT_EQ(team->m_unitsInPlay[TypeSub], c.withSea && c.teamType == TypeAI ? 10 : 0) << c.what;
    }
}
