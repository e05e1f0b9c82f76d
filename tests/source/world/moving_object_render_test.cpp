/*
 * Tests of how a MovingObject draws itself. Each case builds a WorldHarness, installs a preference
 * store through ScopedPreferences, places a TestShip or TestPlane, fills its trail with GiveTrail,
 * and calls Render, RenderHistory or RenderGhost. The harness records each draw call by kind, and
 * the tests read back the "line", "blit" and "rotated" calls. These cover trail length, fade and
 * colour, date-line handling, aircraft heading, selection glow and ghost drift.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "misc/preferences.h"
#include "world/moving_object.h"
#include "world_harness.h"
#include "world_units.h"

namespace {

// A float constant so expected angles compare directly with the float angles in the draw calls.
const float PI = 3.1415927f;

// The preference store of the drawing, for the lifetime of the object.
class ScopedPreferences
{
public:
    // -1 leaves the key unset, so the case with no preference at all is tested too.
    explicit ScopedPreferences(int renderObjectTrails)
    {
        if (renderObjectTrails != -1) m_store.SetInt("RenderObjectTrails", renderObjectTrails);
        // The drawing reads the global, so it is pointed at this store and cleared in the
        // destructor so no later test sees a destroyed store.
        g_preferences = &m_store;
    }
    ~ScopedPreferences() { g_preferences = nullptr; }

    PreferenceStore m_store;
};

// Puts samples into the trail, newest first, as the tick takes them.
void GiveTrail(MovingObject &unit, const std::vector<std::pair<double, double>> &newestFirst)
{
    // PutNewest puts each sample in front, so the list is walked from its oldest end; afterwards
    // the list's first entry is the trail's newest.
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) {
        unit.m_positionHistory.PutNewest(Fixed(it->first), Fixed(it->second));
    }
}

std::vector<std::pair<double, double>> StraightTrail(int samples)
{
    std::vector<std::pair<double, double>> trail;
    // Samples step 0.5 degrees west of the unit at longitude 10: 9.5, 9.0, 8.5 and so on, all at
    // latitude 20.
    for (int i = 1; i <= samples; ++i) trail.push_back({ 10.0 - 0.5 * i, 20.0 });
    return trail;
}

}  // namespace

TEST(MovingObjectDrawing, TrailsOnlyWhenThePreferenceIsOne)
{
    // Unset, 0 and 2 must all draw no trail; only exactly 1 draws one, here 3 segments for 3
    // samples.
    const int values[] = { -1, 0, 2, 1 };
    for (int value : values) {
        WorldHarness h;
        ScopedPreferences preferences(value);
        h.AddTeam(0, 0, TypeLocalPlayer);
        TestShip ship(0);
        ship.SetPosition(Fixed(10), Fixed(20));
        GiveTrail(ship, StraightTrail(3));
        ship.Render();
        EXPECT_EQ(h.m_draw.Of("line").size(), value == 1 ? 3u : 0u) << "RenderObjectTrails " << value;
        EXPECT_EQ(h.m_draw.Of("blit").size(), 1u) << "a ship is drawn as a plain icon";
    }
}

TEST(MovingObjectDrawing, TrailLengthByZoomScaleSamplesAndWhoIsLooking)
{
    struct Case
    {
        const char *what;
        int myTeam;           // the local team; the unit belongs to team 0
        int samples;
        float zoom;
        int worldScale;
        int segments;
    };
    // Doubling the world scale needs double the zoom for the same length (0.05 at 100 and 0.1 at
    // 200 both give 4). Another team's unit is held to 4 but keeps a shorter trail whole, and a
    // watcher with no team sees all 10.
    const Case cases[] = {
        { "own unit, all samples", 0, 10, 1.0f, 100, 10 },
        { "own unit, zoom 0.05 allows 4", 0, 10, 0.05f, 100, 4 },
        { "own unit, zoom 0.1 at scale 2", 0, 10, 0.1f, 200, 4 },
        { "own unit, zoom 0.06 at scale 2", 0, 10, 0.06f, 200, 2 },
        { "other team's unit", 1, 10, 1.0f, 100, 4 },
        { "other team's unit, short trail", 1, 3, 1.0f, 100, 3 },
        { "a watcher without a team", -1, 10, 1.0f, 100, 10 },
        { "no samples", 0, 0, 1.0f, 100, 0 },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        h.m_game->SetOptionValue("WorldScale", c.worldScale);
        ScopedPreferences preferences(1);
        h.AddTeam(0, 0);
        h.AddTeam(1, 1);
        // The local team id decides whose unit this is, since the ship is always on team 0.
        h.m_world->m_myTeamId = c.myTeam;
        h.m_map.m_zoom = c.zoom;
        TestShip ship(0);
        ship.SetPosition(Fixed(10), Fixed(20));
        GiveTrail(ship, StraightTrail(c.samples));
        ship.RenderHistory();

        std::vector<DrawCall> lines = h.m_draw.Of("line");
        ASSERT_EQ(static_cast<int>(lines.size()), c.segments) << c.what;
        // Fading from the unit backwards, in steps of 255 / segments.
        for (int i = 0; i < c.segments; ++i) {
            // Worked case: with 4 segments the alphas are 255, 191, 127 and 63, since each step
            // takes off 63.75 and the result is truncated.
            EXPECT_EQ(lines[i].colour.m_a, static_cast<int>(255 - i * 255.0f / c.segments)) << c.what;
            EXPECT_FLOAT_EQ(lines[i].angle, 2.0f) << c.what << ": line width";
        }
    }
}

TEST(MovingObjectDrawing, TheBigWorldModeKeepsTrailsForShipsAndNearNukesOnly)
{
    struct Case { int type; float zoom; int segments; };
    const Case cases[] = {
        { TypeBattleShip, 1.0f, 12 },   // 40, as many as there are samples
        { TypeFighter, 1.0f, 0 },
        { TypeNuke, 1.0f, 12 },         // zoom x 12
        { TypeNuke, 0.3f, 3 },
        { TypeNuke, 0.2f, 0 },
        { TypeSub, 0.05f, 2 },       // 80 x 0.05 / 2
        { TypeSub, 0.03f, 0 },       // 1 segment: too short in this mode
    };
    for (const Case &c : cases) {
        WorldHarness h;
        // The mode and scale set here apply to every case; only type and zoom change.
        h.m_game->SetOptionValue("GameMode", 4);
        h.m_game->SetOptionValue("WorldScale", 200);
        ScopedPreferences preferences(1);
        h.AddTeam(0, 0, TypeLocalPlayer);
        h.m_map.m_zoom = c.zoom;
        TestShip unit(0, c.type);
        GiveTrail(unit, StraightTrail(12));
        unit.RenderHistory();
        EXPECT_EQ(static_cast<int>(h.m_draw.Of("line").size()), c.segments)
            << "type " << c.type << " zoom " << c.zoom;
    }
}

TEST(MovingObjectDrawing, ATrailAcrossTheDateLineStaysOnTheNearSide)
{
    struct Case { double longitude; std::vector<std::pair<double, double>> trail; };
    // In each case the unit sits on one side of the date line and its whole trail on the other.
    const Case cases[] = {
        { -179, { { 179, 0 }, { 177, 0 } } },
        { 179, { { -179, 0 }, { -177, 0 } } },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        ScopedPreferences preferences(1);
        h.AddTeam(0, 0, TypeLocalPlayer);
        TestShip ship(0);
        ship.SetPosition(Fixed(c.longitude), Fixed(0));
        GiveTrail(ship, c.trail);
        ship.RenderHistory();
        std::vector<DrawCall> lines = h.m_draw.Of("line");
        ASSERT_EQ(lines.size(), 2u);
        for (const DrawCall &line : lines) {
            // Each segment is drawn under 5 degrees long, so the trail stays beside the unit
            // instead of crossing the map.
            EXPECT_LT(std::fabs(line.w - line.x), 5.0f) << "from " << line.x << " to " << line.w;
        }
    }
}

TEST(MovingObjectDrawing, TheTrailOfAUnitWhoseTeamIsGoneIsBlue)
{
    WorldHarness h;
    ScopedPreferences preferences(1);
    // Team 4 is never added, so the trail takes the colour for a unit whose team is missing.
    TestShip ship(4);
    GiveTrail(ship, StraightTrail(1));
    ship.RenderHistory();
    std::vector<DrawCall> lines = h.m_draw.Of("line");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].colour.m_r, 50);
    EXPECT_EQ(lines[0].colour.m_g, 50);
    EXPECT_EQ(lines[0].colour.m_b, 200);
}

TEST(MovingObjectDrawing, AircraftTurnToTheirHeadingAndLeadTheUnit)
{
    struct Case { const char *what; double vx, vy; float angle; };
    // North is 0, west +PI/2 and east -PI/2, while south-east is given as 5PI/4 rather than
    // -3PI/4. At rest the angle must be 0 and finite, not the result of a zero-length heading.
    const Case cases[] = {
        { "north", 0, 1, 0.0f },
        { "south", 0, -1, PI },
        { "west", -1, 0, PI / 2 },
        { "east", 1, 0, -PI / 2 },
        { "south-west", -1, -1, 3 * PI / 4 },
        { "south-east", 1, -1, 5 * PI / 4 },
        { "at rest", 0, 0, 0.0f },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        h.AddTeam(0, 0, TypeLocalPlayer);
        TestPlane plane(0);
        plane.SetPosition(Fixed(10), Fixed(20));
        plane.m_vel = Vector3<Fixed>(Fixed(c.vx), Fixed(c.vy), Fixed(0));
        plane.Render();
        std::vector<DrawCall> rotated = h.m_draw.Of("rotated");
        ASSERT_EQ(rotated.size(), 1u) << c.what;
        EXPECT_TRUE(std::isfinite(rotated[0].angle)) << c.what;
        EXPECT_NEAR(rotated[0].angle, c.angle, 1e-5) << c.what;
        // The icon is drawn ahead of the unit by twice its velocity.
        EXPECT_FLOAT_EQ(rotated[0].x, static_cast<float>(10 + 2 * c.vx)) << c.what;
        EXPECT_FLOAT_EQ(rotated[0].y, static_cast<float>(20 + 2 * c.vy)) << c.what;
        EXPECT_FLOAT_EQ(rotated[0].w, 1.0f) << c.what << ": half the icon size";
    }
}

// Selected and highlighted together still add only one glow, at alpha 255; highlighted alone gives
// alpha 127.
TEST(MovingObjectDrawing, ASelectedAircraftGlowsOnceEvenWhenAlsoHighlighted)
{
    WorldHarness h;
    h.AddTeam(0, 0, TypeLocalPlayer);
    TestPlane *plane = new TestPlane(0);
    int id = h.m_world->AddWorldObject(plane);
    h.m_map.m_selectedId = id;
    h.m_map.m_highlightedId = id;
    plane->Render();
    std::vector<DrawCall> rotated = h.m_draw.Of("rotated");
    ASSERT_EQ(rotated.size(), 2u);
    EXPECT_EQ(rotated[1].image, "graphics/fighter_blur.bmp");
    EXPECT_EQ(rotated[1].colour.m_a, 255);

    // Recorded calls are cleared so the second render is counted on its own.
    h.m_draw.m_calls.clear();
    h.m_map.m_selectedId = -1;
    plane->Render();
    rotated = h.m_draw.Of("rotated");
    ASSERT_EQ(rotated.size(), 2u);
    EXPECT_EQ(rotated[1].colour.m_a, 127);
}

TEST(MovingObjectDrawing, GhostsDriftOnAlongTheLastVelocityWhileTheyFade)
{
    struct Case
    {
        const char *what;
        int movementType;
        int homeTerritory;
        double timeLeft;
        int alpha;
        float x, halfWidth, halfHeight, angle;
    };
    // Last seen at (10, 20) moving (0.1, 0) with a ghost time of 50.
    const Case cases[] = {
        { "ship just seen", MovementTypeSea, 0, 50, 255, 10.0f, 2.0f, 2.0f, 0.0f },
        { "ship half faded", MovementTypeSea, 0, 25, 127, 12.5f, 2.0f, 2.0f, 0.0f },
        { "eastern ship", MovementTypeSea, 4, 25, 127, 12.5f, -2.0f, 2.0f, 0.0f },
        // 40 / 50 rounds just below 0.8 as a Fixed: 203.99... truncated.
        { "aircraft", MovementTypeAir, 0, 40, 203, 11.0f, 1.0f, 1.0f, -PI / 2 },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        Team *team = h.AddTeam(0, 0);
        team->m_territories.PutDataAtEnd(c.homeTerritory);
        h.AddTeam(1, 1, TypeLocalPlayer);
        TestPlane unit(0);
        unit.m_movementType = c.movementType;
        unit.m_ghostFadeTime = Fixed(50);
        // Worked case: 25 of 50 left gives alpha 255 x 0.5 = 127. The ghost drifts by velocity x
        // (50 - time left): 0.1 x 25 = 2.5, so x is 12.5, and for the aircraft 0.1 x 10 = 1, so x
        // is 11.
        unit.m_lastSeenTime[1] = Fixed(c.timeLeft);
        unit.m_lastKnownPosition[1] = Vector3<Fixed>(Fixed(10), Fixed(20), Fixed(0));
        unit.m_lastKnownVelocity[1] = Vector3<Fixed>(Fixed(0.1), Fixed(0), Fixed(0));
        unit.RenderGhost(1);
        // Team 0 has nothing remembered, so only team 1's ghost is drawn and exactly one rotated
        // call is expected.
        unit.RenderGhost(0);   // nothing remembered there
        std::vector<DrawCall> rotated = h.m_draw.Of("rotated");
        ASSERT_EQ(rotated.size(), 1u) << c.what;
        // Every ghost case is drawn with red 150, whatever the unit's type or age.
        EXPECT_EQ(rotated[0].colour.m_r, 150) << c.what;
        EXPECT_EQ(rotated[0].colour.m_a, c.alpha) << c.what;
        EXPECT_NEAR(rotated[0].x, c.x, 1e-4) << c.what;
        EXPECT_NEAR(rotated[0].y, 20.0f, 1e-4) << c.what;
        EXPECT_FLOAT_EQ(rotated[0].w, c.halfWidth) << c.what;
        EXPECT_FLOAT_EQ(rotated[0].h, c.halfHeight) << c.what;
        EXPECT_NEAR(rotated[0].angle, c.angle, 1e-5) << c.what;
    }
}
