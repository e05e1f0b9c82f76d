/*
 * Exercises the movement preview a fleet makes for a proposed destination. Fleet::CreateBlip
 * builds a Blip and runs its first update, and the tests then step Blip::Update, which returns
 * true when the preview ends. PreviewWorld supplies a sea map, a local-player team and a two-ship
 * fleet with one ship selected. The cases cover pace, routing round land by nodes, lifetime,
 * pausing, effects on shared game state, pacing, the date line and drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "math/random_number.h"
#include "world/blip.h"
#include "world/fleet.h"
#include "world_harness.h"
#include "world_units.h"

namespace {

// The local team's fleet of two ships at a point, with one of its ships
// selected as a player previewing its route would have it.
class PreviewWorld
{
public:
    // Team 0 is the local player whose fleet is previewed. Each ship starts at its formation slot
    // about the given point, and selecting the first member keeps the preview alive.
    PreviewWorld(const std::vector<SeaMap::Land> &land, double longitude, double latitude)
        : sea(h, land)
    {
        team = h.AddTeam(0, 0, TypeLocalPlayer);
        h.AddTeam(1, 1);
        h.m_world->m_timeScaleFactor = 5;
        team->CreateFleet();
        fleet = team->GetFleet(0);
        for (int i = 0; i < 2; ++i) {
            TestShip *ship = new TestShip(0, i == 0 ? TypeBattleShip : TypeCarrier);
            Fixed x(longitude), y(latitude);
            Fleet::GetFormationPosition(2, i, x, y);
            ship->SetPosition(x, y);
            ship->m_fleetId = 0;
            fleet->m_fleetMembers.PutDataAtEnd(h.m_world->AddWorldObject(ship));
        }
        fleet->m_longitude = Fixed(longitude);
        fleet->m_latitude = Fixed(latitude);
        h.m_map.m_selectedId = fleet->m_fleetMembers.GetData(0);
    }

    Blip *Preview(double longitude, double latitude)
    {
        fleet->CreateBlip(Fixed(longitude), Fixed(latitude), 0);
        // Returns null when CreateBlip made nothing, as for a destination within 6 degrees of the
        // fleet.
        return fleet->m_movementBlips.Size() ? fleet->m_movementBlips.GetData(0) : nullptr;
    }

    WorldHarness h;
    SeaMap sea;
    Team *team = nullptr;
    Fleet *fleet = nullptr;
};

}  // namespace

TEST(Blip, OverOpenSeaItSailsStraightAtFourTenthsOfADegreeAFrame)
{
    // One pace is expected at every time scale: 20 degrees of latitude at about 0.4 a frame gives
    // close to 50 frames.
    const int timeScales[] = { 1, 5, 20 };
    for (int timeScale : timeScales) {
        PreviewWorld w({}, 10.5, 10.5);
        w.h.m_world->m_timeScaleFactor = timeScale;
        Blip *blip = w.Preview(10.5, 30.5);
        ASSERT_NE(blip, nullptr);
        // The first update has run: a straight course, the destination used up.
        EXPECT_EQ(blip->m_targetLongitude, Fixed(10.5));
        EXPECT_EQ(blip->m_targetLatitude, Fixed(30.5));
        // Fixed(0) and -1 are what an emptied destination reads as. The frame count starts at 1 to
        // include the update CreateBlip already ran.
        EXPECT_EQ(blip->m_destinationLongitude, Fixed(0));
        EXPECT_EQ(blip->m_destinationNodeId, -1);

        int frames = 1;
        double previous = blip->m_latitude.DoubleValue();
        while (!blip->Update()) {
            ++frames;
            double now = blip->m_latitude.DoubleValue();
            EXPECT_NEAR(now - previous, 0.4, 0.02) << "time scale " << timeScale << " frame " << frames;
            EXPECT_NEAR(blip->m_longitude.DoubleValue(), 10.5, 0.01);
            previous = now;
            ASSERT_LT(frames, 100);
        }
        EXPECT_NEAR(frames, 50, 2) << "time scale " << timeScale;
        EXPECT_NEAR(blip->m_latitude.DoubleValue(), 30.5, 0.4) << "time scale " << timeScale;
    }
}

TEST(Blip, BehindLandItHeadsForTheBestNodeAndReplansEveryTenFrames)
{
    // A wall over [0, 10) x [-50, 50) between the fleet and its destination;
    // nodes round both ends of it. The node nearest the destination is
    // (18, 54); from the fleet it is reached best by way of (-9, 54).
    PreviewWorld w({ { 0, 10, -50, 50 } }, -10.5, 0.5);
    // The nodes sit beyond both ends of the wall, at latitudes 54 and -54, one on each side of it
    // in longitude.
    LoadNodesAt(*w.h.m_world, { { -9, 54 }, { 18, 54 }, { -9, -54 }, { 18, -54 } });

    Blip *blip = w.Preview(20.5, 0.5);
    ASSERT_NE(blip, nullptr);
    EXPECT_EQ(blip->m_targetLongitude, Fixed(-9));
    EXPECT_EQ(blip->m_targetLatitude, Fixed(54));

    std::vector<std::pair<double, double>> waypoints = { { -9, 54 } };
    int frame = 1;
    bool ended = false;
    while (!ended && frame < 400) {
        ended = blip->Update();
        ++frame;
        std::pair<double, double> waypoint(blip->m_targetLongitude.DoubleValue(),
                                           blip->m_targetLatitude.DoubleValue());
        if (!ended && waypoint != waypoints.back()) {
            // A course change may only fall on frames 11, 21, 31 and so on.
            EXPECT_EQ(frame % 10, 1) << "new course on frame " << frame;
            waypoints.push_back(waypoint);
        }
    }
    ASSERT_TRUE(ended);
    // By the northern nodes, then straight to the destination once clear
    // of the wall.
    ASSERT_GE(waypoints.size(), 2u);
    EXPECT_EQ(waypoints.back(), std::make_pair(20.5, 0.5));
    // All waypoints lying north of the equator means the southern nodes were never used.
    for (const auto &waypoint : waypoints) EXPECT_GT(waypoint.second, 0.0);
    // A ship's arrival: inside a degree and no longer closing.
    EXPECT_NEAR(blip->m_longitude.DoubleValue(), 20.5, 1.0);
    EXPECT_NEAR(blip->m_latitude.DoubleValue(), 0.5, 1.0);
}

TEST(Blip, LivesWhileAShipOfItsFleetIsSelectedOrHighlighted)
{
    struct Case { const char *what; int selected; int highlighted; bool ends; };
    // Ids: 1 and 2 the previewed fleet, 3 another fleet of the same team,
    // 4 an enemy ship in its team's fleet 0, 999 nothing.
    const Case cases[] = {
        { "own ship selected", 1, -1, false },
        { "own ship highlighted", -1, 2, false },
        { "nothing selected or highlighted", -1, -1, true },
        { "another fleet selected", 3, -1, true },
        { "another fleet highlighted", 1, 3, true },
        { "an enemy of the same fleet number", 4, -1, true },
        { "a stale id under the mouse", 1, 999, false },
    };
    // The last two cases show that the highlighted id decides only when it names an existing
    // object. The stale 999 falls back to the selected ship 1, while highlighting ship 3 of the
    // other fleet ends the preview even though ship 1 is selected.
    for (const Case &c : cases) {
        PreviewWorld w({}, 10.5, 10.5);
        w.team->CreateFleet();
        TestShip *other = new TestShip(0);
        other->m_fleetId = 1;
        // Asserting the ids pins them to the numbers the cases use. The enemy shares fleet number
        // 0 with the previewed fleet, so only its team tells them apart.
        ASSERT_EQ(w.h.m_world->AddWorldObject(other), 3);
        TestShip *enemy = new TestShip(1);
        enemy->m_fleetId = 0;
        ASSERT_EQ(w.h.m_world->AddWorldObject(enemy), 4);

        Blip *blip = w.Preview(10.5, 40.5);
        ASSERT_NE(blip, nullptr);
        w.h.m_map.m_selectedId = c.selected;
        w.h.m_map.m_highlightedId = c.highlighted;
        EXPECT_EQ(blip->Update(), c.ends) << c.what;
    }
}

TEST(Blip, APreviewEndsWhenTheClockStandsStillWithoutDividingByZero)
{
    struct Case { const char *what; int timeScale; bool over; };
    const Case cases[] = { { "paused", 0, false }, { "game over", 5, true } };
    for (const Case &c : cases) {
        PreviewWorld w({}, 10.5, 10.5);
        Blip *blip = w.Preview(10.5, 40.5);
        ASSERT_NE(blip, nullptr);
        w.h.m_world->m_timeScaleFactor = c.timeScale;
        // Setting m_winner to 0 marks the game as over. In both cases the update must end the
        // preview at once, keep speed, turn rate and velocity finite, and leave the position
        // unchanged.
        if (c.over) w.h.m_game->m_winner = 0;
        Vector3<Fixed> position(blip->m_longitude, blip->m_latitude, Fixed(0));
        EXPECT_TRUE(blip->Update()) << c.what;
        EXPECT_TRUE(blip->m_speed.IsFinite()) << c.what;
        EXPECT_TRUE(blip->m_turnRate.IsFinite()) << c.what;
        EXPECT_TRUE(blip->m_vel.x.IsFinite() && blip->m_vel.y.IsFinite()) << c.what;
        EXPECT_EQ(Vector3<Fixed>(blip->m_longitude, blip->m_latitude, Fixed(0)), position) << c.what;
    }
}

TEST(Blip, PreviewsTouchNoTeamCountObjectIdOrSharedRandomDraw)
{
    PreviewWorld w({ { 0, 10, -50, 50 } }, -10.5, 0.5);
    LoadNodesAt(*w.h.m_world, { { -9, 54 }, { 18, 54 }, { -9, -54 }, { 18, -54 } });
    // With the game marked running, any team count, object id or synced draw the preview used
    // would show in the comparisons below.
    w.h.m_app.m_gameRunning = true;
    std::vector<int> counts;
    for (int type = 0; type < NumObjectTypes; ++type) counts.push_back(w.team->m_unitsInPlay[type]);
    int nextId = w.h.m_world->m_nextObjectId;
    int slots = w.h.m_world->m_objects.Size();
    SyncRandomSeed(3);
    uint64_t stream = SyncStreamPosition();

    w.fleet->m_targetLongitude = Fixed(20.5);
    w.fleet->m_targetLatitude = Fixed(0.5);
    w.fleet->CreateBlips();
    ASSERT_EQ(w.fleet->m_movementBlips.Size(), 1);
    Blip *blip = w.fleet->m_movementBlips.GetData(0);
    // An object id of -1 fits the later checks that no slot and no id were used.
    EXPECT_EQ(blip->m_objectId, -1);
    EXPECT_EQ(blip->m_teamId, 0);
    for (int frame = 0; frame < 300 && !blip->Update(); ++frame) {}
    w.fleet->m_movementBlips.EmptyAndDelete();

    for (int type = 0; type < NumObjectTypes; ++type) {
        EXPECT_EQ(w.team->m_unitsInPlay[type], counts[static_cast<size_t>(type)]) << "type " << type;
    }
    EXPECT_EQ(w.h.m_world->m_nextObjectId, nextId);
    EXPECT_EQ(w.h.m_world->m_objects.Size(), slots);
    EXPECT_EQ(SyncStreamPosition(), stream);
    // Nor does the fleet's record in the sync log mention it.
    EXPECT_EQ(std::string(w.fleet->LogState()).find("blip"), std::string::npos);
}

TEST(Blip, FleetsMakeOnePreviewAtATimePacedAndOnlyForFarPoints)
{
    PreviewWorld w({}, 10.5, 10.5);
    // Within 6 degrees: nothing, and the pace is not started.
    w.fleet->CreateBlip(Fixed(14.5), Fixed(14.5), 0);
    EXPECT_EQ(w.fleet->m_movementBlips.Size(), 0);
    EXPECT_EQ(w.fleet->m_blipTimer, Fixed(0));

    w.fleet->CreateBlip(Fixed(10.5), Fixed(40.5), 0);
    ASSERT_EQ(w.fleet->m_movementBlips.Size(), 1);
    // Making a preview starts the pacing timer at 5.
    EXPECT_EQ(w.fleet->m_blipTimer, Fixed(5));
    // One of a kind at a time.
    w.fleet->CreateBlip(Fixed(10.5), Fixed(-40.5), 0);
    EXPECT_EQ(w.fleet->m_movementBlips.Size(), 1);

    // Once it has gone, the next waits 50 calls.
    w.fleet->m_movementBlips.EmptyAndDelete();
    int calls = 0;
    while (w.fleet->m_movementBlips.Size() == 0 && calls < 100) {
        w.fleet->CreateBlip(Fixed(10.5), Fixed(40.5), 0);
        ++calls;
    }
    // The count includes the call that succeeds, hence 51, with one either way allowed.
    EXPECT_NEAR(calls, 51, 1);
}

TEST(Blip, APreviewFrom170ToMinus170RunsEastAcrossTheDateLine)
{
    PreviewWorld w({}, 170.5, 10.5);
    Blip *blip = w.Preview(-169.5, 10.5);
    ASSERT_NE(blip, nullptr);
    // The target is stored as 190.5, which is -169.5 plus 360, so the course runs 20 degrees east
    // rather than 340 degrees west.
    EXPECT_EQ(blip->m_targetLongitude, Fixed(190.5));

    bool wrapped = false;
    double previous = blip->m_longitude.DoubleValue();
    for (int frame = 0; frame < 200 && !blip->Update(); ++frame) {
        double now = blip->m_longitude.DoubleValue();
        // A drop from positive to negative longitude is the wrap at 180; while still positive, the
        // longitude must keep rising.
        if (previous > 0 && now < 0) wrapped = true;
        if (previous > 0 && now > 0) {
            EXPECT_GT(now, previous);
        }
        previous = now;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_NEAR(blip->m_longitude.DoubleValue(), -169.5, 0.5);
}

TEST(Blip, DrawsItselfAtHalfSizeWithGreyShipsInFormation)
{
    PreviewWorld w({}, 10.5, 10.5);
    Blip *blip = w.Preview(10.5, 40.5);
    ASSERT_NE(blip, nullptr);
    w.h.m_draw.m_calls.clear();
    blip->Render();

    std::vector<DrawCall> blits = w.h.m_draw.Of("blit");
    ASSERT_EQ(blits.size(), 3u);
    EXPECT_EQ(blits[0].image, "graphics/blip.bmp");
    EXPECT_FLOAT_EQ(blits[0].w, 2.0f);   // half the usual 4
    const char *images[] = { "graphics/battleship.bmp", "graphics/carrier.bmp" };
    // The ships sit 1.5 degrees either side of the blip, their formation offsets. Each x is
    // shifted by half the image width of 4, so every image is centred on its ship.
    const float offsets[] = { -1.5f, 1.5f };
    for (int i = 0; i < 2; ++i) {
        const DrawCall &ship = blits[static_cast<size_t>(i + 1)];
        EXPECT_EQ(ship.image, images[i]);
        // Grey is checked through red 100 and alpha 200 only.
        EXPECT_EQ(ship.colour.m_r, 100);
        EXPECT_EQ(ship.colour.m_a, 200);
        EXPECT_NEAR(ship.x, blip->m_longitude.FloatValue() + offsets[i] - 2.0f, 1e-4);
        EXPECT_FLOAT_EQ(ship.w, 4.0f);
        EXPECT_FLOAT_EQ(ship.h, -4.0f);
    }
}
