#include <gtest/gtest.h>

#include "math/random_number.h"
#include "world/sub.h"
#include "world/team.h"
#include "world_harness.h"
#include "world_units.h"

namespace {

// Team 0's waters lie west of the prime meridian and south of the equator,
// team 1's east of it and south of the equator; the sea ends at latitude
// 50. Team 2 holds no waters.
bool TestTerritory(int teamId, double longitude, double latitude, bool sea)
{
    if (teamId == -1) return latitude < 50.0;
    if (!sea) return false;
    if (teamId == 0) return longitude < 0.0 && latitude < 0.0;
    if (teamId == 1) return longitude >= 0.0 && latitude < 0.0;
    return false;
}

Sub *AddSub(WorldHarness &h, int teamId)
{
    Sub *sub = static_cast<Sub *>(WorldObject::CreateObject(TypeSub));
    sub->SetTeamId(teamId);
    sub->SetPosition(Fixed(-20), Fixed(-20));
    h.m_world->AddWorldObject(sub);
    return sub;
}

}  // namespace

// The waypoint is the first drawn point (longitude, then latitude) that is
// sea, outside the own waters and inside another team's; the stream moves
// on by exactly the draws taken.
TEST(Sub, SetRandomSeaWaypointSailsToTheFirstDrawnPointInAnotherTeamsWaters)
{
    WorldHarness h;
    h.m_map.m_territory = TestTerritory;
    h.AddTeam(0, 10);
    h.AddTeam(1, 11);
    Sub *sub = AddSub(h, 0);

    const uint64_t seed = 46;
    SyncRandomSeed(seed);
    Fixed longitude, latitude;
    bool passedOwnWaters = false, passedLand = false, passedNobodysSea = false;
    while (true) {
        longitude = SyncRandomSignedFloat(Fixed(360));
        latitude = SyncRandomSignedFloat(Fixed(180));
        const double x = longitude.DoubleValue(), y = latitude.DoubleValue();
        if (y >= 50.0) passedLand = true;
        else if (y >= 0.0) passedNobodysSea = true;
        else if (x < 0.0) passedOwnWaters = true;
        else break;
    }
    ASSERT_TRUE(passedOwnWaters && passedLand && passedNobodysSea)
        << "the seed should make the search pass over a point of each kind";
    const uint32_t following = SyncRandom();

    SyncRandomSeed(seed);
    sub->SetRandomSeaWaypoint();
    EXPECT_EQ(sub->m_targetLongitude, longitude);
    EXPECT_EQ(sub->m_targetLatitude, latitude);
    EXPECT_EQ(SyncRandom(), following);
}

// A team alone at sea has no other waters to go to: the search gives up
// instead of drawing for ever, and the submarine keeps its orders.
TEST(Sub, SetRandomSeaWaypointGivesUpWithoutOtherWaters)
{
    WorldHarness h;
    h.m_map.m_territory = TestTerritory;
    h.AddTeam(1, 11);
    h.AddTeam(2, 12);
    Sub *sub = AddSub(h, 1);

    SyncRandomSeed(46);
    sub->SetRandomSeaWaypoint();
    EXPECT_EQ(sub->m_targetLongitude, Fixed(0));
    EXPECT_EQ(sub->m_targetLatitude, Fixed(0));
}
