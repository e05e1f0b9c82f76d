#include <gtest/gtest.h>

#include <string>

#include "source/interface/scene_run.h"

// The lobby scene of tests/ui/scene.sh on a screen of its own: the built
// program, clicked into by a player's pointer, read back off the screen.

namespace {

TEST(LobbyScene, NewGameWithAComputerTeamAndATerritoryShowsOnTheScreen)
{
    SKIP_OR_FAIL_IF_MISSING(SceneRun::Missing());
    SceneRun scene;
    std::string failure;
    ASSERT_TRUE(scene.Play("lobby", PROGRAM_SIGNAL_SECONDS, failure)) << failure;

    const ScreenDump shot = scene.Screen();
    ASSERT_EQ(shot.w, 1024);
    ASSERT_EQ(shot.h, 768);

    // The lobby's frame: 530 x 470 from (247, 38), in the style's blue edge,
    // with the screen's dark background just outside it.
    auto edge = [](const unsigned char *p) { return p[2] > 120 && p[2] > p[0] + 40; };
    EXPECT_TRUE(edge(shot.At(247, 38))) << Rgb(shot.At(247, 38));
    EXPECT_TRUE(edge(shot.At(247 + 529, 38 + 469))) << Rgb(shot.At(776, 507));
    EXPECT_FALSE(edge(shot.At(246, 37))) << Rgb(shot.At(246, 37));
    EXPECT_FALSE(edge(shot.At(247 + 531, 38 + 200))) << Rgb(shot.At(778, 238));

    // Slot 1 holds the host's team, red; slot 2 the computer team, green.
    const unsigned char *host = shot.At(247 + 25, 38 + 52);
    EXPECT_TRUE(host[0] > 2 * host[1] && host[0] > 2 * host[2]) << Rgb(host);
    const unsigned char *computer = shot.At(247 + 25, 38 + 82);
    EXPECT_TRUE(computer[1] > 2 * computer[0] && computer[1] > 2 * computer[2]) << Rgb(computer);

    // The host picked the north-west of the map: it shows the host's tint,
    // the untinted land elsewhere does not.
    const unsigned char *tinted = shot.At(247 + 270 + 23, 38 + 40 + 22);
    EXPECT_TRUE(tinted[0] > 200 && tinted[0] > tinted[2]) << Rgb(tinted);
    const unsigned char *plain = shot.At(247 + 270 + 200, 38 + 40 + 100);
    EXPECT_LT(plain[0], 150) << Rgb(plain);

    // The chat window below: 500 x 200 from (262, 538) in the same blue
    // edge round its dark body.
    const int cx = 262, cy = 538;
    EXPECT_TRUE(edge(shot.At(cx, cy))) << Rgb(shot.At(cx, cy));
    EXPECT_TRUE(edge(shot.At(cx + 499, cy + 199))) << Rgb(shot.At(cx + 499, cy + 199));
    EXPECT_TRUE(edge(shot.At(cx, cy + 120))) << Rgb(shot.At(cx, cy + 120));
    EXPECT_FALSE(edge(shot.At(cx - 1, cy - 1))) << Rgb(shot.At(cx - 1, cy - 1));
    EXPECT_FALSE(edge(shot.At(cx + 500, cy + 200))) << Rgb(shot.At(cx + 500, cy + 200));
    const unsigned char *body = shot.At(cx + 238, cy + 62);
    EXPECT_TRUE(body[0] < 60 && body[1] < 60 && body[2] < 60 && body[2] >= body[0]) << Rgb(body);

    // Its channel buttons along the top in the button style's blue, the
    // chosen public channel lit above the alliance channel beside it.
    const unsigned char *publicChannel = shot.At(cx + 38, cy + 7);
    const unsigned char *allianceChannel = shot.At(cx + 138, cy + 7);
    EXPECT_TRUE(publicChannel[2] > publicChannel[0] + 40) << Rgb(publicChannel);
    EXPECT_GT(publicChannel[2], allianceChannel[2] + 30) << Rgb(publicChannel) << " " << Rgb(allianceChannel);

    // Bright grey pixels in a box of the window (left, top, width, height).
    auto brightText = [&shot](int left, int top, int w, int h) {
        int count = 0;
        for (int y = top; y < top + h; ++y) {
            for (int x = left; x < left + w; ++x) {
                const unsigned char *p = shot.At(x, y);
                if (p[0] > 100 && p[1] > 100 && p[2] > 100 && abs(p[0] - p[2]) < 40) ++count;
            }
        }
        return count;
    };
    // The history's one line, "Scene Player has joined the game", at its
    // foot: white text from the left edge that ends well before the middle.
    EXPECT_GT(brightText(cx + 8, cy + 152, 190, 16), 60);
    EXPECT_EQ(brightText(cx + 240, cy + 152, 140, 16), 0);
    EXPECT_EQ(brightText(cx + 8, cy + 60, 380, 80), 0) << "one line only";

    // The member list names the host in its team's red.
    bool hostNamed = false;
    for (int y = cy + 24; y < cy + 40 && !hostNamed; ++y) {
        for (int x = cx + 400; x < cx + 470 && !hostNamed; ++x) {
            const unsigned char *p = shot.At(x, y);
            hostNamed = p[0] > 120 && p[0] > 2 * p[1] && p[0] > 2 * p[2];
        }
    }
    EXPECT_TRUE(hostNamed);
}

}  // namespace
