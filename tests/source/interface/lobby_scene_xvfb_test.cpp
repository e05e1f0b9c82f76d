#include <gtest/gtest.h>

#include <string>

#include "source/interface/scene_run.h"

// The lobby scene of tests/ui/scene.sh on a screen of its own: the built
// program, clicked into by a player's pointer, read back off the screen.

namespace {

TEST(LobbyScene, NewGameWithAComputerTeamAndATerritoryShowsOnTheScreen)
{
    if (!SceneRun::Missing().empty()) GTEST_SKIP() << SceneRun::Missing();
    SceneRun scene;
    std::string failure;
    ASSERT_TRUE(scene.Play("lobby", 90, failure)) << failure;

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
}

}  // namespace
