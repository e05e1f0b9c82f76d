#include <gtest/gtest.h>

#include <string>

#include "source/interface/scene_run.h"

// The browser scene of tests/ui/scene.sh: a test peer hosts a game on the
// LAN, the program opens Join Game and its LAN list, and the peer's game is
// read back off the screen.

namespace {

// Whether some pixel of the rectangle passes the test.
template <typename Test>
bool AnyPixel(const ScreenDump &shot, int x0, int y0, int x1, int y1, Test test)
{
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            if (test(shot.At(x, y))) return true;
        }
    }
    return false;
}

TEST(BrowserScene, APeersLanGameIsListedFirstInGreenWithItsSlots)
{
    SKIP_OR_FAIL_IF_MISSING(SceneRun::Missing());
    SceneRun scene;
    std::string failure;
    ASSERT_TRUE(scene.Play("browser", PROGRAM_SIGNAL_SECONDS, failure)) << failure;

    const ScreenDump shot = scene.Screen();
    ASSERT_EQ(shot.w, 1024);
    ASSERT_EQ(shot.h, 768);

    // The browser's frame: 750 x 550 from (137, 109) in the style's blue
    // edge, the dark screen just outside it.
    const int bx = 137, by = 109;
    auto edge = [](const unsigned char *p) { return p[2] > 120 && p[2] > p[0] + 40; };
    EXPECT_TRUE(edge(shot.At(bx, by))) << Rgb(shot.At(bx, by));
    EXPECT_TRUE(edge(shot.At(bx + 749, by + 549))) << Rgb(shot.At(bx + 749, by + 549));
    EXPECT_FALSE(edge(shot.At(bx - 1, by - 1))) << Rgb(shot.At(bx - 1, by - 1));
    EXPECT_FALSE(edge(shot.At(bx + 751, by + 300))) << Rgb(shot.At(bx + 751, by + 300));

    // Five column heads at y 22, each with its pale caption.
    auto caption = [](const unsigned char *p) { return p[0] > 150 && p[1] > 150 && p[2] > 200; };
    const struct { const char *name; int x, w; } heads[] = {
        { "Server Name", 10, 285 }, { "Game Mode", 300, 105 }, { "MODs", 410, 110 }, { "Time", 525, 110 },
        { "Teams", 640, 100 },
    };
    for (const auto &head : heads) {
        EXPECT_TRUE(AnyPixel(shot, bx + head.x + 5, by + 23, bx + head.x + head.w - 20, by + 38, caption)) << head.name;
    }

    // Row 1 (from (152, 154), 700 x 14): the peer's game, "Peer LAN Game",
    // in LAN green (alpha 155 over the dark box), as wide as that name; the
    // default "New Game" would end some 20 pixels sooner.
    const int rx = bx + 15, ry = by + 45;
    auto lanGreen = [](const unsigned char *p) { return p[1] > p[0] + 40 && p[1] > p[2] + 30; };
    auto white = [](const unsigned char *p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    int left = -1, right = -1;
    for (int y = ry; y < ry + 14; ++y) {
        for (int x = rx; x < rx + 300; ++x) {
            if (!lanGreen(shot.At(x, y))) continue;
            if (left < 0 || x < left) left = x;
            if (x > right) right = x;
        }
    }
    EXPECT_GE(left, rx + 15);
    EXPECT_LE(left, rx + 20);
    EXPECT_GE(right, rx + 78);
    EXPECT_LE(right, rx + 92);
    EXPECT_FALSE(AnyPixel(shot, rx + 15, ry + 1, rx + 300, ry + 13, white)) << "a white name in row 1";
    // Its slot bar: the host's human team bright, the free lobby slots faint.
    const float cell = 50.0f / 6.0f;
    const unsigned char *human = shot.At(rx + 700 - 70 + 3, ry + 7);
    EXPECT_TRUE(human[1] > 230 && human[0] < 40 && human[2] < 40) << Rgb(human);
    for (int k = 1; k < 6; ++k) {
        const unsigned char *free = shot.At(rx + 700 - 70 + (int)(k * cell) + 3, ry + 7);
        EXPECT_TRUE(free[0] > 40 && free[0] < 120 && free[1] < free[0] + 15 && free[2] < free[0] + 20) << k << ": " << Rgb(free);
    }
    // Nothing in row 2.
    EXPECT_FALSE(AnyPixel(shot, rx + 15, ry + 17, rx + 690, ry + 29, lanGreen)) << "a second row";
}

}  // namespace
