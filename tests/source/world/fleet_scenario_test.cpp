#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "math/random_number.h"
#include "world/fleet.h"
#include "world_harness.h"
#include "world_units.h"

namespace {

// A continent over [-150, -120) x [-20, 30) with travel nodes around its
// northern side; two fleets of different teams start on either side of it
// and of the date line, and each is sent across both.
struct ScenarioResult
{
    std::vector<std::string> lines;      // every fleet's and object's sync-log line, tick by tick
    std::vector<double> finalLongitudes; // fleet positions at the end
    std::vector<double> finalLatitudes;
    std::vector<bool> crossed;           // some member crossed the date line
    std::vector<bool> arrived;
};

ScenarioResult RunScenario(uint64_t seed, int ticks)
{
    ScenarioResult result;
    WorldHarness h;
    h.m_game->SetOptionValue("GameSpeed", 3);
    // Nobody holds a nuke here, which would start the victory timer at once
    // and freeze the world when it ran out.
    h.m_game->m_victoryTimerLocked = true;
    // The fleets alone: an alien saucer arriving at Korvex 1 is not part of it.
    h.m_game->SetOptionValue("EnableWorldEvents", 0);
    SeaMap sea(h, { { -150, -120, -20, 30 } });
    LoadNodesAt(*h.m_world, { { -162, 9 }, { -162, 45 }, { -135, 45 }, { -108, 45 }, { -108, 9 } });

    struct Start { int team; double longitude, latitude, toLongitude, toLatitude; };
    const Start starts[] = {
        { 0, 165.5, 10.5, -100.5, 10.5 },
        { 1, -100.5, -5.5, 165.5, -5.5 },
    };
    std::vector<Fleet *> fleets;
    for (const Start &s : starts) {
        Team *team = h.AddTeam(s.team, 10 + s.team);
        team->CreateFleet();
        Fleet *fleet = team->GetFleet(0);
        const int types[] = { TypeBattleShip, TypeCarrier, TypeBattleShip };
        for (int i = 0; i < 3; ++i) {
            TestShip *ship = new TestShip(s.team, types[i]);
            Fixed x(s.longitude), y(s.latitude);
            Fleet::GetFormationPosition(3, i, x, y);
            ship->SetPosition(x, y);
            ship->m_fleetId = 0;
            fleet->m_fleetMembers.PutDataAtEnd(h.m_world->AddWorldObject(ship));
        }
        fleet->m_longitude = Fixed(s.longitude);
        fleet->m_latitude = Fixed(s.latitude);
        fleets.push_back(fleet);
    }

    SyncRandomSeed(seed);
    for (size_t f = 0; f < fleets.size(); ++f) {
        Fixed longitude(starts[f].toLongitude), latitude(starts[f].toLatitude);
        fleets[f]->MoveFleet(longitude, latitude, true);
    }

    result.crossed.assign(fleets.size(), false);
    std::vector<double> previous(6, 0.0);
    for (int tick = 0; tick < ticks; ++tick) {
        h.m_world->Update();
        for (Fleet *fleet : fleets) result.lines.push_back(fleet->LogState());
        int index = 0;
        for (WorldObject *object : h.m_world->ObjectsInSlotOrder()) {
            result.lines.push_back(object->LogState());
            double longitude = object->m_longitude.DoubleValue();
            if (tick > 0 && std::abs(longitude - previous[static_cast<size_t>(index)]) > 300) {
                result.crossed[static_cast<size_t>(object->m_teamId)] = true;
            }
            previous[static_cast<size_t>(index)] = longitude;
            ++index;
        }
    }
    for (Fleet *fleet : fleets) {
        result.finalLongitudes.push_back(fleet->m_longitude.DoubleValue());
        result.finalLatitudes.push_back(fleet->m_latitude.DoubleValue());
        result.arrived.push_back(fleet->m_targetLongitude == Fixed(0));
    }
    return result;
}

}  // namespace

TEST(FleetScenario, TwoFleetsCrossingTheDateLineAndRoundingAContinentRunAlikeFromOneSeed)
{
    const int ticks = 6000;
    ScenarioResult first = RunScenario(1234, ticks);
    ScenarioResult second = RunScenario(1234, ticks);

    ASSERT_EQ(first.lines.size(), second.lines.size());
    for (size_t i = 0; i < first.lines.size(); ++i) {
        ASSERT_EQ(first.lines[i], second.lines[i]) << "line " << i << " (tick " << i / 8 << ")";
    }

    // The lines follow the shared stream: the route checks and speed
    // updates draw from it.
    ScenarioResult other = RunScenario(99, 1000);
    first.lines.resize(other.lines.size());
    EXPECT_NE(first.lines, other.lines);

    // Both got where they were sent, by way of the date line.
    for (size_t f = 0; f < 2; ++f) {
        EXPECT_TRUE(first.crossed[f]) << "fleet of team " << f;
        EXPECT_TRUE(first.arrived[f]) << "fleet of team " << f;
    }
    EXPECT_NEAR(first.finalLongitudes[0], -100.5, 2.0);
    EXPECT_NEAR(first.finalLatitudes[0], 10.5, 2.0);
    EXPECT_NEAR(first.finalLongitudes[1], 165.5, 2.0);
    EXPECT_NEAR(first.finalLatitudes[1], -5.5, 2.0);
}
