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

// The built program started on a screen of its own, with nothing but its
// data and a fresh home: the screen is read back as a player sees it and
// searched for the main menu over the lobby's globe.

namespace {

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

struct Rgb
{
    int r, g, b;
};

// A screen dump of 32 bits a pixel in true colour, as the dump tool writes
// it; empty for anything else.
class Screen
{
public:
    explicit Screen(const std::string &bytes)
    {
        if (bytes.size() < 100) return;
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
            return;
        }
        m_pixels.resize((size_t)w * (size_t)h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const size_t at = start + (size_t)y * bytesPerLine + (size_t)x * 4;
                unsigned int value = 0;
                for (int i = 0; i < 4; ++i) {
                    const unsigned int byte = (unsigned char)bytes[at + (size_t)i];
                    value |= lsbFirst ? byte << (8 * i) : byte << (8 * (3 - i));
                }
                Rgb &out = m_pixels[(size_t)y * (size_t)w + (size_t)x];
                out.r = (int)((value & masks[0]) >> MaskShift(masks[0]));
                out.g = (int)((value & masks[1]) >> MaskShift(masks[1]));
                out.b = (int)((value & masks[2]) >> MaskShift(masks[2]));
            }
        }
        m_w = w;
        m_h = h;
    }

    int Width() const { return m_w; }
    int Height() const { return m_h; }
    const Rgb &At(int x, int y) const { return m_pixels[(size_t)y * (size_t)m_w + (size_t)x]; }

    bool Is(int x, int y, Rgb colour) const
    {
        const Rgb &p = At(x, y);
        // The close box's shadow darkens the border a little beside it.
        return abs(p.r - colour.r) <= 12 && abs(p.g - colour.g) <= 12 && abs(p.b - colour.b) <= 12;
    }

    // Pixels in the rectangle that pass the test.
    template <typename Test>
    int Count(int x0, int y0, int x1, int y1, Test test) const
    {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) count += test(At(x, y)) ? 1 : 0;
        }
        return count;
    }

private:
    int m_w = 0;
    int m_h = 0;
    std::vector<Rgb> m_pixels;
};

const Rgb OUTER_BORDER = { 90, 128, 168 };
const int MENU_X = 417;
const int MENU_Y = 221;
const int MENU_W = 190;
const int MENU_H = 325;

// The captions' light text; the button frames stay below this.
bool Caption(const Rgb &p)
{
    return p.r + p.g + p.b > 450;
}

bool GlobeGreen(const Rgb &p)
{
    return p.g > 60 && p.g > p.r + 30 && p.g > p.b + 30;
}

// What the checks found, one field each, so that a failure names them all.
std::string Report(const Screen &s)
{
    // The lobby behind: its title at the top right and the globe's lines
    // left of the menu.
    const bool title = s.Count(s.Width() / 2, 55, s.Width() - 60, 150, GlobeGreen) > 2000;
    const bool globe = s.Count(260, 250, 400, 500, GlobeGreen) > 200;

    // The menu's outer border runs exactly along its rectangle and not
    // one pixel outside it.
    int border = 0;
    int outside = 0;
    for (int y = MENU_Y + 2; y < MENU_Y + MENU_H - 2; ++y) {
        border += s.Is(MENU_X, y, OUTER_BORDER) && s.Is(MENU_X + MENU_W - 1, y, OUTER_BORDER);
        outside += s.Is(MENU_X - 1, y, OUTER_BORDER) || s.Is(MENU_X + MENU_W, y, OUTER_BORDER);
    }
    for (int x = MENU_X + 2; x < MENU_X + MENU_W - 2; ++x) {
        border += s.Is(x, MENU_Y, OUTER_BORDER) && s.Is(x, MENU_Y + MENU_H - 1, OUTER_BORDER);
        outside += s.Is(x, MENU_Y - 1, OUTER_BORDER) || s.Is(x, MENU_Y + MENU_H, OUTER_BORDER);
    }
    const bool framed = border == (MENU_H - 4) + (MENU_W - 4) && outside == 0;

    // "MAIN MENU" in the title bar, left of the close box.
    const bool heading = s.Count(MENU_X + 8, MENU_Y + 3, MENU_X + 120, MENU_Y + 19, Caption) > 40;

    // A caption in each row of buttons, none in the gap between the groups
    // and none where Leave Game would be.
    const int rows[] = { 30, 55, 99, 124, 149, 174, 199, 224, 295 };
    std::string captions;
    for (int row : rows) {
        captions += s.Count(MENU_X + 20, MENU_Y + row + 2, MENU_X + MENU_W - 20, MENU_Y + row + 17, Caption) > 25 ? "1"
                                                                                                                    : "0";
    }
    const int gap = s.Count(MENU_X + 20, MENU_Y + 76, MENU_X + MENU_W - 20, MENU_Y + 97, Caption);
    const int leave = s.Count(MENU_X + 20, MENU_Y + 271 + 3, MENU_X + MENU_W - 20, MENU_Y + 271 + 17, Caption);

    char text[256];
    snprintf(text, sizeof(text), "title %d, globe %d, border %d, heading %d, rows %s, gap %d, leave game %d", title,
             globe, framed, heading, captions.c_str(), gap > 0, leave > 0);
    return text;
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

struct Child
{
    pid_t pid = -1;
    FILE *out = nullptr;

    ~Child()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out) fclose(out);
    }
};

std::string FindProgram(const char *name)
{
    for (const char *folder : { "/usr/bin/", "/usr/local/bin/", "/bin/" }) {
        const std::string path = std::string(folder) + name;
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    return "";
}

TEST(MainMenuOnScreen, TheProgramOpensItsMenuOverTheLobby)
{
    const std::string xvfb = FindProgram("Xvfb");
    const std::string xwd = FindProgram("xwd");
    if (xvfb.empty() || xwd.empty()) GTEST_SKIP() << "no Xvfb or xwd";

    // A screen of the window's size, on a display number the server chooses.
    Child screen;
    int fds[2] = { -1, -1 };
    ASSERT_EQ(pipe(fds), 0);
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
    screen.out = fdopen(fds[0], "r");
    char line[64] = "";
    ASSERT_NE(fgets(line, sizeof(line), screen.out), nullptr);
    int display = -1;
    ASSERT_EQ(sscanf(line, "%d", &display), 1);
    const std::string displayName = ":" + std::to_string(display);

    TempDir home;
    Child program;
    program.pid = fork();
    if (program.pid == 0) {
        setenv("HOME", home.Path().c_str(), 1);
        setenv("DISPLAY", displayName.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/korvex-test-bus", 1);
        setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/korvex-test-bus", 1);
        const std::string binary = std::string(KORVEX_BINARY_DIR) + "/korvex";
        execl(binary.c_str(), binary.c_str(), (char *)nullptr);
        _exit(127);
    }

    const std::string everything =
        "title 1, globe 1, border 1, heading 1, rows 111111111, gap 0, leave game 0";
    std::string report;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end && report != everything) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const Screen shot(ReadCommand(xwd + " -root -silent -display " + displayName));
        if (shot.Width() == 1024 && shot.Height() == 768) report = Report(shot);
    }
    EXPECT_EQ(report, everything);
}

}  // namespace
