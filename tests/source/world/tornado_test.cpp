/*
 * Tests Tornado through a StrikeWorld harness: decay and removal on Update, throwing nukes in
 * reach off course with sync draws, the larger storm feeding on the smaller, and creation by type.
 * Each test builds its own world and checks sizes, nuke targets or the sync stream position.
 */
#include <gtest/gtest.h>

#include <memory>

#include "world/moving_object.h"
#include "world/tornado.h"
#include "strike_world.h"
#include "world_units.h"

namespace {

// The waypoint sits 90 degrees east and 45 north of the start.
Tornado *AddTornado(StrikeWorld &w, double size, double longitude, double latitude)
{
    Tornado *tornado = w.Add(new Tornado(), 1, longitude, latitude);
    tornado->SetSize(Fixed(size));
    // Far away, so that no arrival draws a new waypoint during the test.
    Fixed wayLongitude(longitude + 90), wayLatitude(latitude + 45);
    tornado->SetWaypoint(wayLongitude, wayLatitude);
    return tornado;
}

TEST(Tornado, DecaysAndGoesBelowHalfASize)
{
    struct Case
    {
        double size;
        bool removed;
    };
    // After the 0.001 decay, 0.5005 falls to about 0.4995, below half, and is removed; 0.502 stays
    // at about 0.501.
    const Case cases[] = { { 0.0, true }, { 0.5005, true }, { 0.502, false }, { 3.0, false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        StrikeWorld w;
        Tornado *tornado = AddTornado(w, c.size, 0, 0);
        EXPECT_EQ(tornado->Update(), c.removed);
        // The decay is taken through a float, so the expected size carries the float's rounding of
        // 0.001.
        EXPECT_EQ(tornado->GetSize(), Fixed(c.size) - Fixed(static_cast<double>(0.001f)));
    }
}

TEST(Tornado, ThrowsOffEveryNukeInReachWithTwoDraws)
{
    StrikeWorld w;
    // Size 15: a reach of 10 degrees.
    Tornado *tornado = AddTornado(w, 15, 0, 0);
    // With a reach of 10, only 5 and 9.99 lie within it; 10.5 and -30 keep their targets.
    const double nukeLongitudes[] = { 5, 9.99, 10.5, -30 };
    MovingObject *nukes[4];
    for (int i = 0; i < 4; ++i) {
        nukes[i] = static_cast<MovingObject *>(w.AddStructure(TypeNuke, 0, nukeLongitudes[i], 0));
        nukes[i]->m_targetLongitude = Fixed(100);
        nukes[i]->m_targetLatitude = Fixed(50);
    }
    ForceSyncDraws({ 1, 2, 3, 4, 5, 6, 7, 8 });

    tornado->Update();

    // Four draws used means two for each of the two nukes in reach.
    EXPECT_EQ(SyncStreamPosition(), 4u);
    EXPECT_NE(nukes[0]->m_targetLongitude, Fixed(100));
    EXPECT_NE(nukes[1]->m_targetLongitude, Fixed(100));
    EXPECT_EQ(nukes[2]->m_targetLongitude, Fixed(100));
    EXPECT_EQ(nukes[3]->m_targetLongitude, Fixed(100));
}

TEST(Tornado, TheLargerStormFeedsOnTheSmallerUntilForty)
{
    struct Case
    {
        const char *what;
        double small, large;
        int givenHundredths;
    };
    const Fixed decay(static_cast<double>(0.001f));
    const Case cases[] = {
        { "the smaller gives 0.2", 3, 5, 20 },
        { "forty or more gives nothing", 40, 50, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StrikeWorld w;
        Tornado *small = AddTornado(w, c.small, 0, 0);
        Tornado *large = AddTornado(w, c.large, 1, 0);

        // Only the smaller storm is updated, so only its size also loses the decay.
        small->Update();

        EXPECT_EQ(small->GetSize(), Fixed(c.small) - Fixed::Hundredths(c.givenHundredths) - decay);
        EXPECT_EQ(large->GetSize(), Fixed(c.large) + Fixed::Hundredths(c.givenHundredths));
    }
}

TEST(Tornado, MadeByTypeWithItsOneStateAndTheReachOfItsSize)
{
    StrikeWorld w;
    std::unique_ptr<WorldObject> object(WorldObject::CreateObject(TypeTornado));
    ASSERT_NE(object, nullptr);
    Tornado *tornado = static_cast<Tornado *>(object.get());
    ASSERT_EQ(tornado->m_states.Size(), 1);
    EXPECT_STREQ(tornado->m_states.GetData(0)->m_name, "WOOSH");
    EXPECT_EQ(tornado->m_states.GetData(0)->m_actionRange, UnlimitedActionRange());
    EXPECT_FALSE(tornado->m_states.GetData(0)->m_isActionable);
    EXPECT_EQ(tornado->GetActionRange(), Fixed(0));
    tornado->SetSize(Fixed(3));
    // Reach is size over 1.5: size 3 gives 2, and size 0 gives 0.
    EXPECT_EQ(tornado->GetActionRange(), Fixed(3) / Fixed(1.5));
    EXPECT_EQ(tornado->m_range, Fixed(600));
}

}  // namespace
