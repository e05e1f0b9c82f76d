/*
 * These tests check MapRenderer's overlay decisions as plain values: order-line wrapping, the view
 * test, popup rectangles, odds bands, the stock row, help lines and the pointer preview. Static
 * helpers are called directly with no fixture. MapOverlayTest builds a StrikeWorld whose phrase
 * table maps every help id to itself, so a help line compares as its id. It also holds a
 * MapRenderer whose camera, zoom and draw scale each test sets directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "renderer/map_renderer.h"
#include "source/world/strike_world.h"
#include "world/air_base.h"
#include "world/battle_ship.h"
#include "world/carrier.h"
#include "world/fighter.h"
#include "world/fleet.h"
#include "world/silo.h"

// The map's popups and pointer overlay without a display: their geometry,
// the odds bands, the stock row and what the pointer would do with the
// selected unit, on a small world with a local team 0 and an enemy team 1.

namespace {

// Each help line reads as its own phrase id.
std::string HelpPhrases()
{
    // Each line reads "id id", so looking up a phrase yields the id itself.
    const char *ids[] = { "tooltip_attacK", "tooltip_moveobject", "tooltip_movefleet", "tooltip_cantmovehere",
                          "tooltip_landobject", "tooltip_spacetodeselect", "tooltip_selectfleet",
                          "tooltip_selectobject", "tooltip_setobjectstate", "tooltip_spawnnuke",
                          "tooltip_spawnfighter", "tooltip_spawnbomber" };
    std::string phrases;
    for (const char *id : ids) phrases += std::string(id) + " " + id + "\n";
    return phrases;
}

// A null list gives an empty vector.
std::vector<std::string> Lines(LList<char *> *lines)
{
    std::vector<std::string> out;
    for (int i = 0; lines && i < lines->Size(); ++i) out.push_back(lines->GetData(i));
    return out;
}

class MapOverlayTest : public ::testing::Test
{
protected:
    MapOverlayTest() : w(HelpPhrases()) { w.world().m_myTeamId = 0; }

    // The help lines are char arrays owned by the list. They are copied into strings first and
    // then freed with EmptyAndDeleteArray.
    std::vector<std::string> SelectionLines(const MapRenderer::SelectionPreview &preview, bool moving,
                                            bool highlight)
    {
        LList<char *> lines;
        MapRenderer::AddSelectionHelpLines(&lines, preview, moving, highlight);
        std::vector<std::string> out = Lines(&lines);
        lines.EmptyAndDeleteArray();
        return out;
    }

    StrikeWorld w;
    MapRenderer m_map;
};

// --- the order line -----------------------------------------------------------------------

TEST(MapOrderLine, EndTakesTheShortWayRoundTheWorld)
{
    // The end moves by 360 degrees when that makes the line shorter. For example, 170 to -170 is
    // 340 degrees straight but 20 via 190, so the end becomes 190. From 170 to -10 both ways are
    // 180 degrees, and the tie keeps -10.
    struct Case { float x1, y1, x2, y2, end; };
    const Case cases[] = {
        // Across 180 degrees eastwards and westwards.
        { 170, 0, -170, 0, 190 },
        { -170, 0, 170, 0, -190 },
        { 175, 10, -175, -10, 185 },
        { -100, 0, 100, 0, -260 },
        // The straight way is as short or shorter: the end stays.
        { 10, 0, 20, 0, 20 },
        { 170, 0, -10, 0, -10 },
        { -30, 5, 120, 5, 120 },
    };
    for (const Case &c : cases) {
        EXPECT_FLOAT_EQ(MapRenderer::OrderLineEnd(c.x1, c.y1, c.x2, c.y2), c.end) << c.x1 << " -> " << c.x2;
    }
}

TEST_F(MapOverlayTest, OnlyWhatLiesInTheViewOrItsShiftedCopyIsDrawn)
{
    // Without a window the view is square: 90 x 90 degrees at zoom 0.25,
    // from 125 to 215 east of the camera at 170; its copy runs from -235
    // to -145.
    m_map.m_cameraLongitude = 170;
    m_map.m_cameraLatitude = 0;
    m_map.m_zoomFactor = 0.25f;
    struct Case { float west, south, east, north; bool drawn; };
    // A box counts as drawn when it overlaps the view, not only when it lies inside it; 100..130
    // is drawn because it reaches 125.
    const Case cases[] = {
        { 160, -5, 175, 5, true },
        { -178, 0, -172, 2, true },       // beyond 180, seen in the copy
        { -10, 0, 10, 2, false },
        { 150, 50, 160, 60, false },      // above the view
        { 100, 0, 130, 1, true },         // reaches into it
        { -140, 0, 100, 1, false },       // between the two copies
    };
    for (const Case &c : cases) {
        EXPECT_EQ(m_map.IsBoxInView(c.west, c.south, c.east, c.north), c.drawn) << c.west << ".." << c.east;
    }
}

// --- popup geometry -----------------------------------------------------------------------

TEST_F(MapOverlayTest, PopupRectRowsRunDownwardsBelowTheObject)
{
    // Every length scales with the draw scale s. At s = 0.5, the left edge is 10 - 3.375 = 6.625
    // and the top is 20 - 1.5 = 18.5. Row -2 is the 3s title. State rows 0, 1, ... follow at 2.8s
    // each, downwards.
    const float s = 0.5f;
    m_map.m_drawScale = s;
    Silo *own = w.Add(new Silo(), 0, 10, 20);
    Silo *enemy = w.Add(new Silo(), 1, 10, 20);
    City *city = w.AddCity("Alpha", 1000000, 0, 10, 20);
    const int n = own->m_states.Size();
    ASSERT_GT(n, 1);

    struct Case
    {
        WorldObject *object;
        int row;
        float x, y, width, rowHeight;
    };
    // Rows are placed downwards from here, so row r's y is top - (r + 1) x 2.8s.
    const float top = 20 - 3 * s;
    const float x = 10 - 6.75f * s;
    const Case cases[] = {
        { own, -2, x, top, 34 * s, 3 * s },
        { own, 0, x, top - 2.8f * s, 34 * s, 2.8f * s },
        { own, 1, x, top - 2 * 2.8f * s, 34 * s, 2.8f * s },
        // The cancel row follows the last state.
        { own, -1, x, top - (n + 1) * 2.8f * s, 34 * s, 2.8f * s },
        // Other teams' units and every city are narrower.
        { enemy, -2, x, top, 27 * s, 3 * s },
        { city, -2, x, top, 27 * s, 3 * s },
    };
    for (const Case &c : cases) {
        float px, py, width, rowHeight;
        m_map.GetPopupRect(c.object, c.row, px, py, width, rowHeight);
        EXPECT_FLOAT_EQ(px, c.x) << c.object->m_type << " row " << c.row;
        // The rows' y values accumulate float products, so they are compared within 1e-4 rather
        // than exactly.
        EXPECT_NEAR(py, c.y, 1e-4) << c.object->m_type << " row " << c.row;
        EXPECT_FLOAT_EQ(width, c.width) << c.object->m_type << " row " << c.row;
        EXPECT_FLOAT_EQ(rowHeight, c.rowHeight) << c.object->m_type << " row " << c.row;
    }
}

TEST_F(MapOverlayTest, PopupFollowsAMovingUnitWhereItIsDrawn)
{
    m_map.m_drawScale = 1.0f;
    Fighter *fighter = w.Add(new Fighter(), 0, 10, 20);
    fighter->m_vel = Vector3<Fixed>(Fixed(2), Fixed(-4), Fixed(0));
    // The popup sits where the unit is drawn, its position plus velocity x prediction time x time
    // scale. With velocity (2, -4) and 0.5 seconds, that is (10 + scale, 20 - 2 x scale) before
    // the popup's own offsets.
    w.h.m_app.m_predictionTime = 0.5f;
    const float scale = w.world().GetTimeScaleFactor().FloatValue();
    // A zero scale would leave the fighter where it is and hide any prediction.
    ASSERT_GT(scale, 0.0f);

    float x, y, width, rowHeight;
    m_map.GetPopupRect(fighter, -2, x, y, width, rowHeight);
    EXPECT_NEAR(x, 10 + 2 * 0.5f * scale - 6.75f, 1e-4);
    EXPECT_NEAR(y, 20 - 4 * 0.5f * scale - 3, 1e-4);
}

// --- odds and stock ----------------------------------------------------------------------

TEST(MapPopups, OddsFallInTheirBands)
{
    struct Case { int odds; const char *phrase; Colour colour; };
    // The band edges are 0, then 1-4, 5-9, 10-19, 20-25, and 26 and up; each edge is tested from
    // both sides.
    const Case cases[] = {
        { 0, "odds_zero", Colour(150, 150, 150) }, { 1, "odds_vlow", Colour(255, 0, 0) },
        { 4, "odds_vlow", Colour(255, 0, 0) },     { 5, "odds_low", Colour(255, 150, 0) },
        { 9, "odds_low", Colour(255, 150, 0) },    { 10, "odds_med", Colour(255, 255, 0) },
        { 19, "odds_med", Colour(255, 255, 0) },   { 20, "odds_high", Colour(150, 255, 0) },
        { 25, "odds_high", Colour(150, 255, 0) },  { 26, "odds_vhigh", Colour(0, 255, 0) },
        { 100, "odds_vhigh", Colour(0, 255, 0) },
    };
    for (const Case &c : cases) {
        const MapRenderer::OddsBand band = MapRenderer::GetOddsBand(c.odds);
        EXPECT_STREQ(band.phraseId, c.phrase) << c.odds;
        EXPECT_TRUE(band.colour == c.colour) << c.odds;
    }
}

TEST(MapPopups, StockRowPlacesFightersBombersAndTheNukesTheyCarry)
{
    const auto F = MapRenderer::StockFighter;
    const auto B = MapRenderer::StockBomber;
    const auto N = MapRenderer::StockNuke;
    struct Icon
    {
        MapRenderer::StockIconType type;
        float x, halfSize;
    };
    struct Case
    {
        int fighters, bombers, nukes;
        std::vector<Icon> icons;
    };
    // Scale 1: steps of 2, fighters half-size 1, bombers 1.2, a nuke on a
    // bomber 0.65, a loose nuke 1.
    const Case cases[] = {
        // Two fighters, a half step, two bombers each carrying one of the
        // three nukes, a half step, then the loose one a half step on.
        { 2, 2, 3, { { F, 2, 1 }, { F, 4, 1 }, { B, 7, 1.2f }, { N, 7, 0.65f }, { B, 9, 1.2f }, { N, 9, 0.65f },
                     { N, 11, 1 } } },
        // More bombers than nukes: only the first ones carry one.
        { 0, 4, 2, { { B, 2, 1.2f }, { N, 2, 0.65f }, { B, 4, 1.2f }, { N, 4, 0.65f }, { B, 6, 1.2f },
                     { B, 8, 1.2f } } },
        // Not a base: nukes alone, at half steps.
        { -1, -1, 2, { { N, 1, 1 }, { N, 2, 1 } } },
        // Nothing left: no icons, the row says it is empty.
        { 0, 0, 0, {} },
    };
    for (const Case &c : cases) {
        MapRenderer::StockIcon icons[32];
        int count = 0;
        // The arguments are the counts, a width of 100 that is never exceeded, scale 1 and origin
        // 0. The step comes back, and the icons written go into count.
        const float step = MapRenderer::LayoutStockRow(c.fighters, c.bombers, c.nukes, 100.0f, 1.0f, 0.0f, icons, 32,
                                                       count);
        // Because 100 units always fit, the step stays at its unshrunk 2.
        EXPECT_FLOAT_EQ(step, 2.0f) << c.fighters << "/" << c.bombers << "/" << c.nukes;
        ASSERT_EQ(count, (int)c.icons.size()) << c.fighters << "/" << c.bombers << "/" << c.nukes;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(icons[i].type, c.icons[i].type) << i;
            EXPECT_FLOAT_EQ(icons[i].x, c.icons[i].x) << i;
            EXPECT_FLOAT_EQ(icons[i].halfSize, c.icons[i].halfSize) << i;
        }
    }
}

TEST(MapPopups, StockWiderThanThePopupShrinksItsStepToFitExactly)
{
    MapRenderer::StockIcon icons[64];
    int count = 0;
    const float width = 20.0f;
    // Needed at step 2: (1 + 10 * 2) + (1 + 6 * 2) + (0.5 + 8 * 1) = 42.5.
    const float step = MapRenderer::LayoutStockRow(10, 6, 8, width, 1.0f, 5.0f, icons, 64, count);
    // Every spacing shrinks by the same factor. For example, 2 x 20 / 42.5 is about 0.941, which
    // makes the row exactly 20 wide.
    EXPECT_FLOAT_EQ(step, 2.0f * width / 42.5f);
    const float needed = (step / 2 + 10 * step) + (step / 2 + 6 * step) + (step / 4 + 8 * step / 2);
    EXPECT_NEAR(needed, width, 1e-4);
    // The count is ten fighters, six bombers, one nuke on each of the six bombers, and the two
    // loose nukes.
    ASSERT_EQ(count, 10 + 6 + 6 + 2);
    // Sixteen steps, two half steps after the groups, two loose nukes.
    EXPECT_NEAR(icons[count - 1].x, 5.0f + 18 * step, 1e-4);
}

// --- the pointer overlay ------------------------------------------------------------------

TEST_F(MapOverlayTest, HelpLinesFollowTheCodesOfTheSelectedUnit)
{
    struct Case
    {
        const char *what;
        int combat, movement;
        bool fleet, fleetCanGo, moving, highlight;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        { "aircraft over an enemy", 1, 1, false, true, true, true,
          { "tooltip_attacK", "tooltip_moveobject", "tooltip_spacetodeselect" } },
        { "fighter over its carrier", 5, 1, false, true, true, true,
          { "tooltip_landobject", "tooltip_moveobject", "tooltip_spacetodeselect" } },
        { "silo at a city", 2, 0, false, true, false, true, { "tooltip_spawnnuke", "tooltip_spacetodeselect" } },
        { "carrier launching at a place", 0, 3, true, true, true, false,
          { "tooltip_spawnfighter", "tooltip_movefleet", "tooltip_spacetodeselect" } },
        { "air base launching bombers", 0, 4, false, true, false, false,
          { "tooltip_spawnbomber", "tooltip_spacetodeselect" } },
        { "fleet to the sea", 0, 1, true, true, true, false, { "tooltip_movefleet", "tooltip_spacetodeselect" } },
        { "fleet onto land", 0, 0, true, false, true, false, { "tooltip_cantmovehere", "tooltip_spacetodeselect" } },
        { "stock used up", 0, -2, false, true, false, false, { "tooltip_spacetodeselect" } },
        { "out of range", -1, -1, false, true, true, true, { "tooltip_spacetodeselect" } },
        { "ship, nowhere to go", 0, 0, false, true, true, false, { "tooltip_spacetodeselect" } },
    };
    for (const Case &c : cases) {
        MapRenderer::SelectionPreview preview = {};
        preview.combatCode = c.combat;
        preview.movementCode = c.movement;
        preview.hasFleet = c.fleet;
        preview.fleetCanGo = c.fleetCanGo;
        // The shown code is the combat code when it is positive and otherwise the movement code.
        preview.shownCode = c.combat > 0 ? c.combat : c.movement;
        EXPECT_EQ(SelectionLines(preview, c.moving, c.highlight), c.lines) << c.what;
    }
}

TEST_F(MapOverlayTest, FighterOverItsOwnCarrierGetsABlueMarkerOnTheCarrier)
{
    Carrier *carrier = w.Add(new Carrier(), 0, 30, 10);
    Fighter *fighter = w.Add(new Fighter(), 0, 28, 10);
    m_map.m_highlightedObjectId = carrier->m_objectId;

    MapRenderer::SelectionPreview preview;
    // The carrier is passed as the object under the pointer, and it is also set as the map's
    // highlight.
    m_map.PreviewSelection(fighter, carrier, 30.5f, 10.5f, 2.0, preview);
    EXPECT_EQ(preview.combatCode, TargetLand);
    EXPECT_EQ(preview.movementCode, 1);
    EXPECT_TRUE(preview.onHighlight);
    // The marker snaps to the carrier at (30, 10), not to the pointer at (30.5, 10.5).
    EXPECT_FLOAT_EQ(preview.markerX, 30.0f);
    EXPECT_FLOAT_EQ(preview.markerY, 10.0f);
    EXPECT_TRUE(preview.markerColour == Colour(0, 0, 255, 255));
    EXPECT_FLOAT_EQ(preview.markerHalfSize, 3.0f);   // zoomed out: 2, active x 1.5
    EXPECT_FLOAT_EQ(preview.markerAngle, -2.0f);
    EXPECT_TRUE(preview.animateLine);
    EXPECT_EQ(SelectionLines(preview, true, true),
              (std::vector<std::string>{ "tooltip_landobject", "tooltip_moveobject", "tooltip_spacetodeselect" }));
}

TEST_F(MapOverlayTest, EmptyAirBaseShowsAGreyStillMarkerAtThePointerWithoutAnIcon)
{
    AirBase *base = w.Add(new AirBase(), 0, 30, 10);
    base->m_states.GetData(0)->m_numTimesPermitted = 0;
    // With no stock in the current state, the preview switches its shown code to
    // TargetStockUsedUp.
    base->SetState(0);
    m_map.m_zoomFactor = 0.2f;

    MapRenderer::SelectionPreview preview;
    m_map.PreviewSelection(base, nullptr, 31.0f, 11.0f, 2.0, preview);
    EXPECT_EQ(preview.combatCode, TargetNone);
    EXPECT_EQ(preview.shownCode, TargetStockUsedUp);
    EXPECT_FALSE(preview.onHighlight);
    // Nothing is under the pointer, so the marker stays at the pointer.
    EXPECT_FLOAT_EQ(preview.markerX, 31.0f);
    EXPECT_FLOAT_EQ(preview.markerY, 11.0f);
    EXPECT_TRUE(preview.markerColour == Colour(50, 50, 50, 100));
    EXPECT_FLOAT_EQ(preview.markerAngle, 0.0f);
    // Zoomed in: the marker and icon follow the zoom.
    EXPECT_FLOAT_EQ(preview.markerHalfSize, 8.0f * 0.2f);
    EXPECT_FLOAT_EQ(preview.iconSize, 12.0f * 0.2f);
}

TEST_F(MapOverlayTest, FleetMemberAimedAtLandGetsAStillGreyMarkerAndAStillLine)
{
    Team *team = w.team(0);
    team->CreateFleet();
    Fleet *fleet = team->GetFleet(team->m_fleets.Size() - 1);
    BattleShip *ship = new BattleShip();
    ship->m_fleetId = fleet->m_fleetId;
    w.Add(ship, 0, 30, 10);
    fleet->m_fleetMembers.PutDataAtEnd(ship->m_objectId);
    // No water anywhere: the fleet cannot go where the pointer is.
    w.h.m_map.m_territory = [](int, double, double, bool) { return false; };

    MapRenderer::SelectionPreview preview;
    m_map.PreviewSelection(ship, nullptr, 40.0f, 10.0f, 2.0, preview);
    EXPECT_TRUE(preview.hasFleet);
    EXPECT_FALSE(preview.fleetCanGo);
    EXPECT_TRUE(preview.markerColour == Colour(50, 50, 50, 100));
    EXPECT_FLOAT_EQ(preview.markerAngle, 0.0f);
    // When the fleet cannot go there, both the marker and the order line stand still.
    EXPECT_FALSE(preview.animateLine);
    EXPECT_EQ(SelectionLines(preview, true, false),
              (std::vector<std::string>{ "tooltip_cantmovehere", "tooltip_spacetodeselect" }));
}

TEST_F(MapOverlayTest, HighlightLinesOfTheLocalTeamsUnits)
{
    Team *team = w.team(0);
    team->CreateFleet();
    Fleet *fleet = team->GetFleet(team->m_fleets.Size() - 1);
    Carrier *first = new Carrier();
    Carrier *second = new Carrier();
    // Both carriers join the same fleet, so the first carrier's hint is to select the fleet rather
    // than the single object.
    for (Carrier *carrier : { first, second }) {
        carrier->m_fleetId = fleet->m_fleetId;
        w.Add(carrier, 0, 30, 10);
        fleet->m_fleetMembers.PutDataAtEnd(carrier->m_objectId);
    }
    struct Case
    {
        WorldObject *object;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        { w.Add(new Silo(), 0, 10, 10), { "tooltip_selectobject", "tooltip_setobjectstate" } },
        { first, { "tooltip_selectfleet", "tooltip_setobjectstate" } },
        { w.Add(new Fighter(), 0, 10, 10), { "tooltip_selectobject" } },
        // Neither radar stations, cities nor other teams' units say anything.
        { w.Add(new Silo(), 1, 10, 10), {} },
        { w.AddCity("Beta", 1000, 0, 5, 5), {} },
    };
    for (const Case &c : cases) {
        LList<char *> lines;
        m_map.AddHighlightHelpLines(&lines, c.object);
        EXPECT_EQ(Lines(&lines), c.lines) << c.object->m_type << " of team " << c.object->m_teamId;
        // The lines the map added are freed after they have been copied.
        lines.EmptyAndDeleteArray();
    }
}

} // namespace
