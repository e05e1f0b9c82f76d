/*
 * Checks how WorldObject::Render and RenderGhost turn an object's state into draw calls.
 * WorldHarness supplies the game options, the map view, the teams and a draw layer that records
 * every call. Each test builds an Icon, which is a silo with a chosen picture, and sets the zoom,
 * selection, highlight, team or sighting data. It then renders and reads back the recorded blits
 * by position, size, image and colour. Some tests make a fresh harness for each case, and the
 * others clear m_draw.m_calls before each render, so no case sees another's calls.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "world/world_object.h"
#include "world_harness.h"

namespace {

// A structure with a picture, as the unit classes give one.
class Icon : public WorldObject
{
public:
    // Giving the icon the silo type makes it a real object type. The bitmap name is copied into
    // the object's own name buffer, where Render and GetBlurBitmapName read it.
    explicit Icon(int teamId, const char *bitmap = "graphics/silo.bmp")
    {
        SetType(TypeSilo);
        SetTeamId(teamId);
        strcpy(m_bitmapName, bitmap);
    }
};

// Each channel is checked separately, so a failure names both the channel and the case label.
void ExpectColour(const Colour &actual, int r, int g, int b, int a, const std::string &what)
{
    EXPECT_EQ(actual.m_r, r) << what;
    EXPECT_EQ(actual.m_g, g) << what;
    EXPECT_EQ(actual.m_b, b) << what;
    EXPECT_EQ(actual.m_a, a) << what;
}

}  // namespace

TEST(WorldObjectDrawing, SizeShrinksWithTheZoomOnlyWhenCloseInAndWithTheWorldScale)
{
    // The cases fit size = 2 × min(zoom, 0.25) / 0.25 × 100 / WorldScale. At zoom 0.1 and scale
    // 100 this gives 2 × 0.4 = 0.8, and scale 200 halves every size.
    struct Case { float zoom; int worldScale; double size; };
    const Case cases[] = {
        { 1.0f, 100, 2.0 },
        { 0.5f, 100, 2.0 },
        { 0.25f, 100, 2.0 },
        { 0.1f, 100, 0.8 },
        { 0.5f, 200, 1.0 },
        { 0.1f, 200, 0.4 },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        h.m_game->SetOptionValue("WorldScale", c.worldScale);
        h.m_map.m_zoom = c.zoom;
        // Team -1 is used because the size depends only on the zoom and the scale.
        Icon icon(-1);
        EXPECT_NEAR(icon.GetSize().DoubleValue(), c.size, 1e-6)
            << "zoom " << c.zoom << " scale " << c.worldScale;
    }
}

TEST(WorldObjectDrawing, IconsFaceWestOnlyWhenTheHomeTerritoryIsInTheEast)
{
    // Only the first territory in the team's list decides: 4 then 1 mirrors, 1 then 4 does not,
    // and an empty list never mirrors.
    struct Case { std::vector<int> territories; bool mirrored; };
    const Case cases[] = {
        { {}, false },
        { { 1, 4 }, false },
        { { 4, 1 }, true },
        { { 2 }, false },
        { { 3 }, true },
        { { 5, 0 }, true },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        Team *team = h.AddTeam(0, 0);
        for (int territory : c.territories) team->m_territories.PutDataAtEnd(territory);
        Icon icon(0);
        icon.SetPosition(Fixed(10), Fixed(20));
        // A last-seen time equal to the full fade time makes the ghost draw at full strength, so
        // RenderGhost(0) adds a second blit.
        icon.m_lastSeenTime[0] = icon.m_ghostFadeTime;
        icon.m_lastKnownPosition[0] = Vector3<Fixed>(Fixed(-30), Fixed(5), Fixed(0));

        icon.Render();
        icon.RenderGhost(0);
        std::vector<DrawCall> blits = h.m_draw.Of("blit");
        ASSERT_EQ(blits.size(), 2u);
        std::string what = "first territory " + std::to_string(c.territories.empty() ? -1 : c.territories[0]);
        // Pictures are bottom-up: always flipped vertically.
        EXPECT_FLOAT_EQ(blits[0].y, 22.0f) << what;
        EXPECT_FLOAT_EQ(blits[0].h, -4.0f) << what;
        // With size 2 the blit is 2 × size = 4 wide and starts at 10 − 2 = 8. A mirrored blit
        // starts at 10 + 2 = 12 and has a negative width instead.
        EXPECT_FLOAT_EQ(blits[0].x, c.mirrored ? 12.0f : 8.0f) << what;
        EXPECT_FLOAT_EQ(blits[0].w, c.mirrored ? -4.0f : 4.0f) << what;
        // The ghost follows the same rule at its remembered place.
        EXPECT_FLOAT_EQ(blits[1].x, c.mirrored ? -28.0f : -32.0f) << what;
        EXPECT_FLOAT_EQ(blits[1].w, c.mirrored ? -4.0f : 4.0f) << what;
        EXPECT_FLOAT_EQ(blits[1].y, 7.0f) << what;
    }
}

TEST(WorldObjectDrawing, MovingIconsAreDrawnAheadByThePredictionTimeAndGameSpeed)
{
    WorldHarness h;
    h.AddTeam(0, 0);
    // Render must draw a moving icon where it will be after the prediction time, scaled by the
    // game speed.
    h.m_world->m_timeScaleFactor = 5;
    h.m_app.m_predictionTime = 0.5f;
    Icon icon(0);
    icon.SetPosition(Fixed(10), Fixed(20));
    icon.m_vel = Vector3<Fixed>(Fixed(2), Fixed(-1), Fixed(0));
    icon.Render();
    // 0.5 s of real time at speed 5 is 2.5 s of game time.
    ASSERT_EQ(h.m_draw.m_calls.size(), 1u);
    // The predicted centre is 10 + 2 × 2.5 = 15 and 20 − 1 × 2.5 = 17.5. The blit is then offset
    // by the size 2, as in the mirroring test.
    EXPECT_FLOAT_EQ(h.m_draw.m_calls[0].x, 15.0f - 2.0f);
    EXPECT_FLOAT_EQ(h.m_draw.m_calls[0].y, 17.5f + 2.0f);
}

TEST(WorldObjectDrawing, UnitsTakeTheirTeamColourAndGreyOnceTheTeamIsGone)
{
    WorldHarness h;
    Team *team = h.AddTeam(2, 0);
    // The team colour is read while the team still exists.
    Colour expected = team->GetTeamColour();
    Icon icon(2);
    icon.Render();
    // After RemoveTeam the same icon must render in grey (100, 100, 100) at full alpha.
    h.m_world->RemoveTeam(2);
    icon.Render();

    std::vector<DrawCall> blits = h.m_draw.Of("blit");
    ASSERT_EQ(blits.size(), 2u);
    ExpectColour(blits[0].colour, expected.m_r, expected.m_g, expected.m_b, 255, "own team");
    ExpectColour(blits[1].colour, 100, 100, 100, 255, "team gone");
}

TEST(WorldObjectDrawing, SelectingOneShipLightsItsWholeFleetAndNothingElse)
{
    WorldHarness h;
    h.AddTeam(0, 0);
    h.AddTeam(1, 1);
    struct Unit { int team; int fleet; };
    // Two units share team 0 and fleet 0 with the selected unit. The others differ by fleet, have
    // no fleet (-1), or belong to team 1 with the same fleet number, so a glow spreads only within
    // the selected unit's own team and fleet.
    const Unit units[] = { { 0, 0 }, { 0, 0 }, { 0, 1 }, { 0, -1 }, { 1, 0 } };
    std::vector<int> ids;
    for (const Unit &u : units) {
        Icon *icon = new Icon(u.team, "graphics/battleship.bmp");
        icon->m_fleetId = u.fleet;
        ids.push_back(h.m_world->AddWorldObject(icon));
    }

    h.m_map.m_selectedId = ids[0];
    const bool glows[] = { true, true, false, false, false };
    for (size_t i = 0; i < ids.size(); ++i) {
        h.m_draw.m_calls.clear();
        h.m_world->GetWorldObject(ids[i])->Render();
        std::vector<DrawCall> blits = h.m_draw.Of("blit");
        // The unit's own picture is always the first blit, and a glow adds a second blit with the
        // blur picture.
        ASSERT_GE(blits.size(), 1u);
        EXPECT_EQ(blits[0].image, "graphics/battleship.bmp");
        EXPECT_EQ(blits.size(), glows[i] ? 2u : 1u) << "unit " << i;
        if (blits.size() == 2) {
            EXPECT_EQ(blits[1].image, "graphics/battleship_blur.bmp");
            ExpectColour(blits[1].colour, 255, 255, 255, 255, "glow");
        }
    }
}

TEST(WorldObjectDrawing, HighlightAddsAHalfGlowOnlyWhenNotAlsoSelected)
{
    struct Case { int selected; int highlighted; std::vector<int> glowAlphas; };
    WorldHarness h;
    h.AddTeam(0, 0);
    Icon *icon = new Icon(0);
    int id = h.m_world->AddWorldObject(icon);
    int other = h.m_world->AddWorldObject(new Icon(0));
    // Selection gives a full glow (255) and highlight alone gives a half glow (127). When both
    // point at the icon only one glow is drawn, and highlighting another object adds nothing.
    const Case cases[] = {
        { -1, -1, {} },
        { id, id, { 255 } },
        { -1, id, { 127 } },
        { other, id, { 127 } },
        { id, other, { 255 } },
    };
    for (const Case &c : cases) {
        h.m_draw.m_calls.clear();
        h.m_map.m_selectedId = c.selected;
        h.m_map.m_highlightedId = c.highlighted;
        icon->Render();
        std::vector<int> alphas;
        for (const DrawCall &call : h.m_draw.Of("blit")) {
            if (call.image == "graphics/silo_blur.bmp") alphas.push_back(call.colour.m_a);
        }
        EXPECT_EQ(alphas, c.glowAlphas) << "selected " << c.selected << " highlighted " << c.highlighted;
    }
}

TEST(WorldObjectDrawing, AnObjectOutsideTheWorldNeverGlowsWhileNothingIsSelected)
{
    WorldHarness h;
    // An object id of -1 must not match a selection that is unset, so only the picture is drawn.
    Icon preview(-1);   // id -1, like a route preview
    preview.Render();
    ASSERT_EQ(h.m_draw.m_calls.size(), 1u);
    EXPECT_EQ(h.m_draw.m_calls[0].image, "graphics/silo.bmp");
}

TEST(WorldObjectDrawing, AMissingPictureSkipsOnlyItsOwnDraw)
{
    WorldHarness h;
    h.AddTeam(0, 0);
    Icon *icon = new Icon(0);
    h.m_map.m_selectedId = h.m_world->AddWorldObject(icon);
    // With the main picture marked missing its blit is dropped, while the selection glow, a
    // different image, is still drawn.
    h.m_draw.m_missing.insert("graphics/silo.bmp");
    icon->Render();
    ASSERT_EQ(h.m_draw.m_calls.size(), 1u);
    EXPECT_EQ(h.m_draw.m_calls[0].image, "graphics/silo_blur.bmp");
}

TEST(WorldObjectDrawing, GhostsFadeFromFullStrengthToNothing)
{
    struct Case { double timeLeft; bool drawn; int alpha; };
    // The cases fit alpha = 255 × time left / 50, rounded down: 25 gives 127.5 → 127, and 5 gives
    // 25.5 → 25. At 0 no ghost is drawn at all.
    const Case cases[] = {
        { 50, true, 255 },
        { 25, true, 127 },
        { 5, true, 25 },
        { 0, false, 0 },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        h.AddTeam(3, 0);
        Icon icon(3);
        icon.m_lastSeenTime[3] = Fixed(c.timeLeft);
        icon.RenderGhost(3);
        icon.RenderGhost(-1);   // no such team: nothing, and no table is read
        // Team 7 was never added, so like -1 it draws nothing.
        icon.RenderGhost(7);
        std::vector<DrawCall> blits = h.m_draw.Of("blit");
        ASSERT_EQ(blits.size(), c.drawn ? 1u : 0u) << c.timeLeft;
        if (c.drawn) ExpectColour(blits[0].colour, 150, 150, 150, c.alpha, std::to_string(c.timeLeft));
    }
}

TEST(WorldObjectDrawing, BlurNamesReplaceTheExtension)
{
    struct Case { const char *bitmap; const char *blur; };
    // Everything from the last dot onward is replaced, so the dot in "v1.2" is kept. A name with
    // no dot gets the whole suffix appended.
    const Case cases[] = {
        { "graphics/silo.bmp", "graphics/silo_blur.bmp" },
        { "graphics/v1.2/x.bmp", "graphics/v1.2/x_blur.bmp" },
        { "plain", "plain_blur.bmp" },
    };
    for (const Case &c : cases) {
        Icon icon(-1, c.bitmap);
        EXPECT_STREQ(icon.GetBlurBitmapName(), c.blur);
    }
}
