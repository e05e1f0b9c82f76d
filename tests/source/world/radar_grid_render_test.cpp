#include <gtest/gtest.h>

#include <memory>

#include "resource/bitmap.h"
#include "world/radar_grid.h"
#include "world_harness.h"

namespace {

// Keeps a copy of every picture drawn from pixels, with where and how.
class PixelDraw : public RecordingDraw
{
public:
    void BlitPixelsAdditive(const Bitmap &pixels, float x, float y, float w, float h, const Colour &colour) override
    {
        m_pixels.reset(new Bitmap(pixels));
        m_calls.push_back({ "pixels", "", x, y, w, h, colour, 0.0f });
    }

    std::unique_ptr<Bitmap> m_pixels;
};

}  // namespace

// The view shows the local team's counts, one grey pixel per cell (15 per
// disc, 200 from 14 discs on), row 0 at latitude -100, added in white over
// the whole map; other teams' discs do not show.
TEST(RadarGrid, RenderShowsTheLocalTeamsCountsInGrey)
{
    WorldHarness h;
    PixelDraw draw;
    SetDrawSeam(&draw);
    h.AddTeam(0, 0, TypeRemotePlayer);
    h.AddTeam(3, 0, TypeLocalPlayer);
    ASSERT_EQ(h.m_world->m_myTeamId, 3);
    RadarGrid &grid = h.m_world->m_radarGrid;
    // One disc of the local team over (10.5, 20.5), fourteen over (-100.5,
    // -50.5), and the other team's discs elsewhere.
    grid.AddCoverage(Fixed(10.5), Fixed(20.5), Fixed(0.6), 3);
    for (int i = 0; i < 14; ++i) grid.AddCoverage(Fixed(-100.5), Fixed(-50.5), Fixed(0.6), 3);
    grid.AddCoverage(Fixed(60.5), Fixed(60.5), Fixed(0.6), 0);
    grid.AddCoverage(Fixed(10.5), Fixed(20.5), Fixed(0.6), 0);

    grid.Render();
    SetDrawSeam(&h.m_draw);

    ASSERT_EQ(draw.m_calls.size(), 1u);
    const DrawCall &call = draw.m_calls[0];
    EXPECT_EQ(call.kind, "pixels");
    EXPECT_FLOAT_EQ(call.x, -180.0f);
    EXPECT_FLOAT_EQ(call.y, 100.0f);
    EXPECT_FLOAT_EQ(call.w, 360.0f);
    EXPECT_FLOAT_EQ(call.h, -200.0f);
    EXPECT_EQ(call.colour, Colour(255, 255, 255, 255));
    ASSERT_TRUE(draw.m_pixels);
    ASSERT_EQ(draw.m_pixels->m_width, 360);
    ASSERT_EQ(draw.m_pixels->m_height, 200);

    struct Case
    {
        int column, row;
        int grey;
    };
    const Case cases[] = {
        { 190, 120, 15 },     // one local disc (and one of the other team)
        { 79, 49, 200 },      // fourteen local discs
        { 240, 160, 0 },      // the other team's disc only
        { 0, 0, 0 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(draw.m_pixels->GetPixel(c.column, c.row), Colour(c.grey, c.grey, c.grey, 255))
            << "cell " << c.column << ", " << c.row;
    }
}
