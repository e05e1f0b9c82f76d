/*
 * Checks Explosion's defaults, its fading over world updates, and how Render draws it.
 * AddExplosion builds explosions at (10, 20) for team 0 and registers them in the world's
 * explosion list. LiveExplosions counts the used slots of that list, so a fully faded explosion
 * must be gone from it. Each case builds its own WorldHarness, so game options, time scale and
 * draw records never carry over between cases.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "world/explosion.h"
#include "world_harness.h"

namespace {

Explosion *AddExplosion(World &world, double intensity, bool underWater = false)
{
    Explosion *explosion = new Explosion();
    explosion->SetTeamId(0);
    explosion->SetPosition(Fixed(10), Fixed(20));
    explosion->m_intensity = Fixed(intensity);
    explosion->m_underWater = underWater;
    // The returned slot becomes the object id, keeping the id and the list position in step.
    explosion->m_objectId = world.m_explosions.PutData(explosion);
    return explosion;
}

int LiveExplosions(World &world)
{
    return world.m_explosions.NumUsed();
}

}  // namespace

TEST(Explosion, ANewExplosionHasNoStatesAndTakesNoOrders)
{
    WorldHarness h;
    std::unique_ptr<WorldObject> object(WorldObject::CreateObject(TypeExplosion));
    ASSERT_NE(object, nullptr);
    Explosion *explosion = dynamic_cast<Explosion *>(object.get());
    ASSERT_NE(explosion, nullptr);
    EXPECT_EQ(explosion->m_type, TypeExplosion);
    EXPECT_STREQ(explosion->m_bitmapName, "graphics/explosion.bmp");
    EXPECT_EQ(explosion->m_states.Size(), 0);
    EXPECT_FALSE(explosion->IsActionable());
    // An initial intensity of -1 marks one not yet recorded. The fade test shows the first update
    // replacing it with the current intensity.
    EXPECT_EQ(explosion->m_initialIntensity, Fixed(-1));
    EXPECT_EQ(explosion->m_targetTeamId, -1);
    EXPECT_FALSE(explosion->m_underWater);
}

TEST(Explosion, FadesAtOneRateWhateverItsKindAndStopsWhenTheGameIsOver)
{
    struct Case { double intensity; bool underWater; int gameSpeed; bool over; int ticksToGo; };
    // The cases imply a fade of 0.02 intensity per tick under speed option 1, whether or not the
    // explosion is under water: 10 lasts 500 ticks and 30 lasts 1500. Option 3 fades ten times
    // faster, so 100 also lasts 500 ticks.
    const Case cases[] = {
        { 10, false, 1, false, 500 },
        { 10, true, 1, false, 500 },
        { 30, false, 1, false, 1500 },
        { 100, false, 3, false, 500 },     // speed 10: its 500 s of game time in 500 ticks
        { 10, false, 1, true, -1 },        // time scale 0: never
    };
    for (const Case &c : cases) {
        WorldHarness h;
        h.m_game->SetOptionValue("GameSpeed", c.gameSpeed);
        if (c.over) h.m_game->m_winner = 0;
        Explosion *explosion = AddExplosion(*h.m_world, c.intensity, c.underWater);
        std::string what = std::to_string(c.intensity) + (c.underWater ? " under water" : "") +
                           " speed option " + std::to_string(c.gameSpeed);

        // Stopping one tick short, then updating once more, pins the exact tick of removal. A
        // finished game runs 3000 ticks and must leave the intensity untouched.
        int limit = c.ticksToGo == -1 ? 3000 : c.ticksToGo - 1;
        for (int tick = 0; tick < limit; ++tick) h.m_world->Update();
        ASSERT_EQ(LiveExplosions(*h.m_world), 1) << what;
        EXPECT_EQ(explosion->m_initialIntensity, Fixed(c.intensity)) << what;
        if (c.ticksToGo == -1) {
            EXPECT_EQ(explosion->m_intensity, Fixed(c.intensity)) << what;
            continue;
        }
        h.m_world->Update();
        EXPECT_EQ(LiveExplosions(*h.m_world), 0) << what;
    }
}

TEST(Explosion, DrawsDimmerAsItFadesButNeverBelowSeventyPercent)
{
    struct Case { bool underWater; double initial; double now; int r, g, b, alpha; };
    // Alpha is the full value times the remaining fraction, floored at 70%. Above water, 230 at
    // 85% gives 195, while 50% and 1% both give 161 (230 × 0.7). Under water the colour is (50,
    // 50, 100), and 150 drops to 105 at 10%.
    const Case cases[] = {
        { false, 100, 100, 255, 255, 255, 230 },
        { false, 100, 85, 255, 255, 255, 195 },
        { false, 100, 50, 255, 255, 255, 161 },
        { false, 100, 1, 255, 255, 255, 161 },
        { true, 30, 30, 50, 50, 100, 150 },
        { true, 30, 3, 50, 50, 100, 105 },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        h.m_world->m_timeScaleFactor = 1;
        Explosion *explosion = AddExplosion(*h.m_world, c.now, c.underWater);
        explosion->m_initialIntensity = Fixed(c.initial);
        explosion->Render();
        ASSERT_EQ(h.m_draw.m_calls.size(), 1u);
        const DrawCall &call = h.m_draw.m_calls[0];
        std::string what = std::to_string(c.now) + " of " + std::to_string(c.initial);
        EXPECT_EQ(call.image, "graphics/explosion.bmp");
        EXPECT_EQ(call.colour.m_r, c.r) << what;
        EXPECT_EQ(call.colour.m_g, c.g) << what;
        EXPECT_EQ(call.colour.m_b, c.b) << what;
        EXPECT_EQ(call.colour.m_a, c.alpha) << what;
    }
}

TEST(Explosion, SizeFollowsTheFadeBetweenTicksAndANegativeSizeDrawsNothing)
{
    struct Case { double intensity; float prediction; int timeScale; int worldScale; bool drawn; float half; };
    // The half side is intensity / 20, scaled by 100 / WorldScale: 100 gives 5, or 2.5 at scale
    // 200. With 0.5 prediction at time scale 20, the fade ahead is 2, so 98 / 20 = 4.9. The last
    // two cases show that both a negative and a zero size are skipped.
    const Case cases[] = {
        { 100, 0.0f, 1, 100, true, 5.0f },
        { 100, 0.0f, 1, 200, true, 2.5f },
        { 100, 0.5f, 20, 100, true, 4.9f },   // 2 intensity fade ahead
        { 0.1, 1.0f, 1, 100, false, 0 },      // would be -0.005
        { 0.1, 0.5f, 1, 100, false, 0 },      // exactly used up
    };
    for (const Case &c : cases) {
        WorldHarness h;
        h.m_game->SetOptionValue("WorldScale", c.worldScale);
        h.m_world->m_timeScaleFactor = c.timeScale;
        h.m_app.m_predictionTime = c.prediction;
        Explosion *explosion = AddExplosion(*h.m_world, c.intensity);
        explosion->Render();
        std::string what = std::to_string(c.intensity) + " ahead " + std::to_string(c.prediction);
        ASSERT_EQ(h.m_draw.m_calls.size(), c.drawn ? 1u : 0u) << what;
        if (!c.drawn) continue;
        const DrawCall &call = h.m_draw.m_calls[0];
        // The image is a square centred on (10, 20), so its corner lies one half side below and
        // left of that point.
        EXPECT_NEAR(call.x, 10.0f - c.half, 1e-4) << what;
        EXPECT_NEAR(call.y, 20.0f - c.half, 1e-4) << what;
        EXPECT_NEAR(call.w, 2 * c.half, 1e-4) << what;
        EXPECT_NEAR(call.h, 2 * c.half, 1e-4) << what;
    }
}
