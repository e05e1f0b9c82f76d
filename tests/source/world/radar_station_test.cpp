/*
 * Checks a radar station made by the object factory: its bitmap, one life, and one state that
 * never acts and whose radar range shrinks as the WorldScale option grows. A second test places
 * enemy stations at several distances and expects each to be reported out of range.
 */
#include <gtest/gtest.h>

#include <memory>

#include "world/radar_station.h"
#include "world_harness.h"

TEST(RadarStation, OneRadarStateScaledWithTheWorldThatNeverActs)
{
    const int scales[] = { 100, 200 };
    for (int worldScale : scales) {
        WorldHarness h;
        h.m_game->SetOptionValue("WorldScale", worldScale);
        std::unique_ptr<WorldObject> object(WorldObject::CreateObject(TypeRadarStation));
        RadarStation *station = dynamic_cast<RadarStation *>(object.get());
        ASSERT_NE(station, nullptr);
        EXPECT_STREQ(station->m_bitmapName, "graphics/radarstation.bmp");
        EXPECT_EQ(station->m_life, 1);
        ASSERT_EQ(station->m_states.Size(), 1);
        WorldObjectState *state = station->m_states.GetData(0);
        // Integer arithmetic gives the expected range: at scale 100 it is 20*100/100 = 20, and at
        // 200 it is 20*100/200 = 10.
        EXPECT_EQ(state->m_radarRange, Fixed(20 * 100 / worldScale)) << worldScale;
        EXPECT_EQ(state->m_actionRange, Fixed(0));
        EXPECT_FALSE(state->m_isActionable);
        EXPECT_EQ(state->m_numTimesPermitted, -1);
        EXPECT_EQ(state->m_alertLevelPermitted, 5);
        EXPECT_EQ(station->GetRadarRange(), Fixed(20 * 100 / worldScale));
    }
}

TEST(RadarStation, EveryTargetAwayFromItIsOutOfRange)
{
    WorldHarness h;
    h.AddTeam(0, 0);
    h.AddTeam(1, 1);
    RadarStation *station = new RadarStation();
    station->SetTeamId(0);
    station->SetPosition(Fixed(10), Fixed(10));
    h.m_world->AddWorldObject(station);

    // From half a degree out to fifty degrees the answer stays out of range, as the station's
    // action range is 0 and its state is not actionable.
    const double offsets[] = { 0.5, 5, 50 };
    for (double offset : offsets) {
        RadarStation *other = new RadarStation();
        other->SetTeamId(1);
        other->SetPosition(Fixed(10 + offset), Fixed(10));
        int id = h.m_world->AddWorldObject(other);
        EXPECT_EQ(station->IsValidCombatTarget(id), TargetOutOfRange) << offset;
    }
}
