#include <gtest/gtest.h>

#include <vector>

#include "world/moving_object.h"
#include "world_harness.h"
#include "world_units.h"

// An aircraft 30 degrees from its closest base with room turns to it once
// less than 15 degrees of fuel would be left on arrival; one already
// landing, one with fuel to spare, and one without a base of its own with
// room keep their course.
TEST(MovingObject, AutoLandTurnsToTheClosestBaseWhenTheFuelRunsShort)
{
    struct Case
    {
        const char *what;
        double range;
        bool alreadyLanding;
        bool baseHasRoom;
        bool lands;
    };
    const Case cases[] = {
        { "fuel for 14 degrees more", 44, false, true, true },
        { "fuel for 16 degrees more", 46, false, true, false },
        { "already landing elsewhere", 20, true, true, false },
        { "the base is full", 20, false, false, false },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        h.m_world->m_timeScaleFactor = 1;
        h.AddTeam(0, 0);
        h.AddTeam(1, 1);
        // A nearer base of another team never counts.
        TestBase *enemy = new TestBase(1, TypeAirBase, 0, 5, 0, 5);
        enemy->SetPosition(Fixed(5), Fixed(10));
        h.m_world->AddWorldObject(enemy);
        TestBase *base = new TestBase(0, TypeAirBase, c.baseHasRoom ? 1 : 5, 5, 0, 5);
        base->SetPosition(Fixed(30), Fixed(10));
        int baseId = h.m_world->AddWorldObject(base);

        TestPlane *plane = new TestPlane(0, TypeFighter);
        plane->SetPosition(Fixed(0), Fixed(10));
        plane->m_range = Fixed(c.range);
        if (c.alreadyLanding) plane->m_landingBaseId = 12345;
        h.m_world->AddWorldObject(plane);

        plane->AutoLand();
        std::vector<int> expected;
        if (c.lands) expected.push_back(baseId);
        EXPECT_EQ(plane->m_landCalls, expected) << c.what;
    }
}
