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

#include "test_support.h"

// The lobby scene of tests/ui/scene.sh on a screen of its own: the built
// program, clicked into by a player's pointer, read back off the screen.

namespace {

struct Screen
{
    int w = 0;
    int h = 0;
    std::vector<unsigned char> rgb;

    const unsigned char *At(int x, int y) const { return &rgb[((size_t)y * (size_t)w + (size_t)x) * 3]; }
};

unsigned int BigEndian(const std::string &bytes, size_t at)
{
    return ((unsigned int)(unsigned char)bytes[at] << 24) | ((unsigned int)(unsigned char)bytes[at + 1] << 16) |
           ((unsigned int)(unsigned char)bytes[at + 2] << 8) | (unsigned int)(unsigned char)bytes[at + 3];
}

int MaskShift(unsigned int mask)
{
    int shift = 0;
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// A screen dump of 32 bits a pixel in true colour; empty for anything else.
Screen FromScreenDump(const std::string &bytes)
{
    Screen screen;
    if (bytes.size() < 100) return screen;
    const unsigned int headerSize = BigEndian(bytes, 0);
    const int w = (int)BigEndian(bytes, 16);
    const int h = (int)BigEndian(bytes, 20);
    const bool lsbFirst = BigEndian(bytes, 28) == 0;
    const unsigned int bitsPerPixel = BigEndian(bytes, 44);
    const size_t bytesPerLine = BigEndian(bytes, 48);
    const unsigned int masks[3] = { BigEndian(bytes, 56), BigEndian(bytes, 60), BigEndian(bytes, 64) };
    const size_t colours = BigEndian(bytes, 76);
    const size_t start = (size_t)headerSize + colours * 12;
    if (bitsPerPixel != 32 || w <= 0 || h <= 0 || w > 8192 || h > 8192 || bytesPerLine < (size_t)w * 4 ||
        start + bytesPerLine * (size_t)h > bytes.size()) {
        return screen;
    }
    screen.w = w;
    screen.h = h;
    screen.rgb.resize((size_t)w * (size_t)h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t at = start + (size_t)y * bytesPerLine + (size_t)x * 4;
            unsigned int value = 0;
            for (int i = 0; i < 4; ++i) {
                const unsigned int byte = (unsigned char)bytes[at + (size_t)i];
                value |= lsbFirst ? byte << (8 * i) : byte << (8 * (3 - i));
            }
            unsigned char *out = &screen.rgb[((size_t)y * (size_t)w + (size_t)x) * 3];
            for (int c = 0; c < 3; ++c) out[c] = (unsigned char)((value & masks[c]) >> MaskShift(masks[c]));
        }
    }
    return screen;
}

std::string ReadCommand(const std::string &command)
{
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[65536];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, got);
    pclose(pipe);
    return out;
}

std::string FindProgram(const char *name)
{
    for (const char *folder : { "/usr/bin/", "/usr/local/bin/", "/bin/" }) {
        const std::string path = std::string(folder) + name;
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    return "";
}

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

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    Process screen;
    screen.pid = fork();
    if (screen.pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execl(xvfb.c_str(), xvfb.c_str(), "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
              (char *)nullptr);
        _exit(127);
    }
    close(fds[1]);
    FILE *out = fdopen(fds[0], "r");
    char line[64] = "";
    ASSERT_NE(fgets(line, sizeof(line), out), nullptr);
    fclose(out);
    const std::string display = ":" + std::string(line).substr(0, std::string(line).find('\n'));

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

    const Screen shot = FromScreenDump(ReadCommand(xwd + " -root -silent -display " + display));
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
