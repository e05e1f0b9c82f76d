#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/interface/scene_run.h"

namespace {

bool Coast(const unsigned char *p)
{
    return p[2] > 200 && p[1] > 150 && p[0] < 150;
}

bool White(const unsigned char *p)
{
    return p[0] > 200 && p[1] > 200 && p[2] > 200;
}

bool Red(const unsigned char *p)
{
    return p[0] > 60 && p[0] > 2 * p[1] && p[0] > 2 * p[2];
}

bool Green(const unsigned char *p)
{
    return p[1] > 60 && p[1] > 2 * p[0] && p[1] > 2 * p[2];
}

// The toolbar's pictures: drawn in (200, 200, 255) over the dark screen.
bool Picture(const unsigned char *p)
{
    return p[2] > 180 && p[0] > 120;
}

// The rows of a rectangle that hold at least one such pixel.
template <class Test>
std::vector<int> RowsWith(const ScreenDump &shot, int x, int y, int w, int h, Test is)
{
    std::vector<int> rows;
    for (int row = y; row < y + h; ++row) {
        if (CountPixels(shot, x, row, w, 1, is) > 0) rows.push_back(row);
    }
    return rows;
}

// The first screen of a game the player hosts against the computer, as
// the player sees it.
TEST(HudScene, NewGameAgainstTheComputerShowsTheMapStatusScoresToolbarAndPanel)
{
    SKIP_OR_FAIL_IF_MISSING(SceneRun::Missing());
    SceneRun scene;
    std::string failure;
    ASSERT_TRUE(scene.Play("hud", PROGRAM_SIGNAL_SECONDS, failure)) << failure;

    const ScreenDump shot = scene.Screen();
    ASSERT_EQ(shot.w, 1024);
    ASSERT_EQ(shot.h, 768);

    // The map fills the middle: its coastlines are there, and nothing of
    // them below it.
    EXPECT_GT(CountPixels(shot, 100, 150, 900, 450, Coast), 5000);
    EXPECT_EQ(CountPixels(shot, 0, 680, 380, 88, Coast), 0);

    // The world status's texts at the top centre, nothing at the top left.
    EXPECT_GT(CountPixels(shot, 300, 0, 420, 25, White), 100);
    EXPECT_EQ(CountPixels(shot, 0, 0, 290, 25, White), 0);

    // The scores at the top right: one row in the computer's green and one
    // in the host's red, one under the other.
    const std::vector<int> green = RowsWith(shot, 860, 18, 164, 36, Green);
    const std::vector<int> red = RowsWith(shot, 860, 18, 164, 36, Red);
    ASSERT_FALSE(green.empty());
    ASSERT_FALSE(red.empty());
    EXPECT_TRUE(green.back() < red.front() || red.back() < green.front())
        << "green rows " << green.front() << "-" << green.back() << ", red rows " << red.front() << "-"
        << red.back();
    EXPECT_GT(CountPixels(shot, 860, 18, 164, 36, Green), 50);
    EXPECT_GT(CountPixels(shot, 860, 18, 164, 36, Red), 50);

    // The toolbar at the bottom right: eleven slots 57 wide from x 387 (the
    // game has chat), each with its 41-pixel picture; none to its left.
    for (int slot = 0; slot < 11; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_GT(CountPixels(shot, 387 + 12 + 57 * slot, 715, 41, 41, Picture), 60);
    }
    EXPECT_EQ(CountPixels(shot, 0, 703, 380, 65, Picture), 0);

    // The side panel at (0, 100): radar station, silo, air base and the
    // fleet button, each a 48-pixel picture in the host's red.
    for (int y : { 150, 225, 300, 370 }) {
        SCOPED_TRACE(y);
        EXPECT_GT(CountPixels(shot, 26, y, 48, 48, Red), 100);
        EXPECT_EQ(CountPixels(shot, 26, y, 48, 48, Green), 0);
    }
}

}  // namespace
