#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "source/app/program_screen.h"
#include "test_support.h"

// The lobby scene of tests/ui/scene.sh on a screen of its own: the built
// program, clicked into by a player's pointer, read back off the screen.

namespace {

struct Process
{
    pid_t pid = -1;
    ~Process()
    {
        if (pid <= 0) return;
        // The scene ends its program on TERM; KILL only if it does not.
        kill(pid, SIGTERM);
        for (int i = 0; i < 50; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
};

std::string Rgb(const unsigned char *p)
{
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

TEST(LobbyScene, NewGameWithAComputerTeamAndATerritoryShowsOnTheScreen)
{
    const std::string xvfb = FindProgram("Xvfb");
    const std::string xwd = FindProgram("xwd");
    if (xvfb.empty() || xwd.empty() || FindProgram("xdotool").empty()) GTEST_SKIP() << "no Xvfb, xwd or xdotool";

    Process screen;
    const std::string display = StartScreen(xvfb, screen.pid);
    ASSERT_FALSE(display.empty());

    TempDir dir;
    const std::string ready = dir.File("ready");
    Process scene;
    scene.pid = fork();
    if (scene.pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("SCENE_READY", ready.c_str(), 1);
        setenv("KORVEX_BINARY", (std::string(KORVEX_BINARY_DIR) + "/korvex").c_str(), 1);
        const std::string script = std::string(KORVEX_SOURCE_DIR) + "/tests/ui/scene.sh";
        execl(script.c_str(), script.c_str(), "lobby", (char *)nullptr);
        _exit(127);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (access(ready.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < end) {
        ASSERT_EQ(waitpid(scene.pid, nullptr, WNOHANG), 0) << "the scene ended before it was set up";
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_EQ(access(ready.c_str(), F_OK), 0) << "the scene was not set up in time";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    const ScreenDump shot = ReadScreen(xwd, display);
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
