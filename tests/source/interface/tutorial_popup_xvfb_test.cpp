#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "source/app/program_screen.h"
#include "test_support.h"

// The first mission of the tutorial as a new player sees it: the test peer
// starts mission 1 in a window of its own and reports, once the click-next
// popup has been shown for a few frames, where the tutorial window, its Next
// button and the popup are and a land and a sea point just around the
// window. The screen is then read back and checked in the colours of the
// shipped style file.
namespace {

struct Rgb
{
    int r = 0, g = 0, b = 0;
};

// "PRIMARYCOL" or "SECONDARYCOL" of a style of the shipped style file, as
// rrggbbaa; alpha in a.
Rgb StyleColour(const std::string &styles, const std::string &style, const char *key, int *alpha = nullptr)
{
    std::istringstream lines(styles);
    std::string line;
    bool inside = false;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        if (first == "STYLE") inside = second == style;
        if (!inside || first != key) continue;
        const unsigned long value = std::stoul(second, nullptr, 16);
        if (alpha) *alpha = (int)(value & 0xff);
        return Rgb{ (int)(value >> 24 & 0xff), (int)(value >> 16 & 0xff), (int)(value >> 8 & 0xff) };
    }
    ADD_FAILURE() << "no " << key << " in style " << style;
    return Rgb();
}

Rgb Pixel(const ScreenDump &screen, int x, int y)
{
    const unsigned char *p = screen.At(x, y);
    return Rgb{ p[0], p[1], p[2] };
}

bool Near(const Rgb &a, const Rgb &b, int tolerance)
{
    return abs(a.r - b.r) <= tolerance && abs(a.g - b.g) <= tolerance && abs(a.b - b.b) <= tolerance;
}

std::string Show(const Rgb &c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Pixels of a rectangle that are light: the body of drawn white text (its
// small glyphs' edges blend into the background).
int CountWhite(const ScreenDump &screen, int x, int y, int w, int h)
{
    int count = 0;
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) {
            const Rgb c = Pixel(screen, i, j);
            if (c.r >= 150 && c.g >= 150 && c.b >= 150) ++count;
        }
    }
    return count;
}

// The peer's report lines "name a b c d" by name.
std::map<std::string, std::vector<int>> ReadReport(const std::string &text)
{
    std::map<std::string, std::vector<int>> report;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        if (name.empty() || isdigit((unsigned char)name[0])) continue;
        std::vector<int> values;
        int v = 0;
        while (words >> v) values.push_back(v);
        report[name] = values;
    }
    return report;
}

TEST(TutorialOnScreen, MissionOneShowsItsWindowOverTheMapAndTheClickNextPopupBesideNext)
{
    const std::string xvfb = FindProgram("Xvfb");
    const std::string xwd = FindProgram("xwd");
    if (xvfb.empty() || xwd.empty()) GTEST_SKIP() << "needs Xvfb and xwd";

    TempDir home;
    ProgramChild screen;
    const std::string display = StartScreen(xvfb, screen.pid);
    ASSERT_FALSE(display.empty());
    const std::string reportFile = home.File("peer.txt");
    ProgramChild peer;
    peer.pid = fork();
    if (peer.pid == 0) {
        EnterPrivateHome(home.Path(), display);
        const std::string binary = std::string(KORVEX_BINARY_DIR) + "/tests/e2e/korvex_peer";
        const char *arguments[] = { binary.c_str(), "--tutorial", "1", "--window", "--out", reportFile.c_str(),
                                    "--timeout", "100", nullptr };
        execv(binary.c_str(), const_cast<char *const *>(arguments));
        _exit(127);
    }

    bool drawn = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!drawn && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        drawn = ReadWholeFile(reportFile).find("\ndrawn\n") != std::string::npos;
        int status = 0;
        if (waitpid(peer.pid, &status, WNOHANG) == peer.pid) {
            peer.pid = -1;
            break;
        }
    }
    const std::string text = ReadWholeFile(reportFile);
    ASSERT_TRUE(drawn) << text.substr(0, 2000);
    const ScreenDump shot = ReadScreen(xwd, display);
    ASSERT_EQ(shot.w, 1024);
    ASSERT_EQ(shot.h, 768);

    const std::map<std::string, std::vector<int>> report = ReadReport(text);
    const std::string styles = ReadWholeFile(std::string(KORVEX_SOURCE_DIR) + "/data/styles/default.txt");

    // The tutorial window: 450 by 200 at 5, 498 on this screen, framed in
    // the outer border's colour, filled top to bottom in the background's.
    ASSERT_EQ(report.at("tutorial"), (std::vector<int>{ 5, 498, 450, 200 }));
    const int x = 5, y = 498, w = 450, h = 200;
    const Rgb border = StyleColour(styles, "WindowOuterBorder", "PRIMARYCOL");
    for (const auto &p : std::vector<std::pair<int, int>>{ { x, y }, { x, y + 100 }, { x + 200, y }, { x + w - 1, y + 50 } }) {
        EXPECT_TRUE(Near(Pixel(shot, p.first, p.second), border, 3))
            << p.first << ", " << p.second << ": " << Show(Pixel(shot, p.first, p.second));
    }
    EXPECT_FALSE(Near(Pixel(shot, x - 1, y + 100), border, 20)) << "the frame starts at x = 5";
    EXPECT_FALSE(Near(Pixel(shot, x + 200, y - 1), border, 20)) << "the frame starts at y = 498";
    // Nearly opaque: the map behind adds little.
    const Rgb top = StyleColour(styles, "WindowBackground", "PRIMARYCOL");
    const Rgb bottom = StyleColour(styles, "WindowBackground", "SECONDARYCOL");
    EXPECT_TRUE(Near(Pixel(shot, x + 8, y + 3), top, 14)) << Show(Pixel(shot, x + 8, y + 3)) << " vs " << Show(top);
    EXPECT_TRUE(Near(Pixel(shot, x + 8, y + h - 4), bottom, 14))
        << Show(Pixel(shot, x + 8, y + h - 4)) << " vs " << Show(bottom);

    // White title over the middle of the top, white message lines below.
    EXPECT_GE(CountWhite(shot, x + w / 2 - 150, y + 4, 300, 18), 30) << "title";
    EXPECT_GE(CountWhite(shot, x + 20, y + 38, w - 40, 60), 100) << "message";

    // The Next button of a next-clickable chapter, drawn with its caption;
    // no Restart button where one would be.
    ASSERT_EQ(report.at("next"), (std::vector<int>{ x + w - 110, y + h - 25, 100, 20 }));
    EXPECT_GE(CountWhite(shot, x + w - 110, y + h - 25, 100, 20), 8) << "Next caption";
    EXPECT_NE(Pixel(shot, x + w - 110 + 1, y + h - 25 + 10).b, Pixel(shot, x + 10 + 1, y + h - 25 + 10).b)
        << "the Next button's face stands out from where Restart would be";
    EXPECT_EQ(CountWhite(shot, x + 10, y + h - 25, 100, 20), 0) << "no Restart";

    // The click-next popup beside Next: to its right, level with it, in the
    // tooltip's colours, with white text.
    const std::vector<int> &popup = report.at("popup");
    ASSERT_EQ(popup.size(), 4u);
    const int px = popup[0], py = popup[1], pw = popup[2], ph = popup[3];
    EXPECT_GT(px, x + w - 10);
    EXPECT_LT(px, x + w + 100);
    EXPECT_LE(py, y + h - 15);
    EXPECT_GE(py + ph, y + h - 15);
    EXPECT_EQ(pw, 200);
    int tooltipAlpha = 0;
    const Rgb tooltipBorder = StyleColour(styles, "TooltipBorder", "PRIMARYCOL", &tooltipAlpha);
    const Rgb behind = Pixel(shot, px - 3, py + ph / 2);
    Rgb expected;
    expected.r = (tooltipBorder.r * tooltipAlpha + behind.r * (255 - tooltipAlpha)) / 255;
    expected.g = (tooltipBorder.g * tooltipAlpha + behind.g * (255 - tooltipAlpha)) / 255;
    expected.b = (tooltipBorder.b * tooltipAlpha + behind.b * (255 - tooltipAlpha)) / 255;
    EXPECT_TRUE(Near(Pixel(shot, px, py + ph / 2), expected, 24))
        << Show(Pixel(shot, px, py + ph / 2)) << " vs " << Show(expected);
    const Rgb tooltip = StyleColour(styles, "TooltipBackground", "PRIMARYCOL");
    EXPECT_TRUE(Near(Pixel(shot, px + pw - 4, py + 3), tooltip, 24))
        << Show(Pixel(shot, px + pw - 4, py + 3)) << " vs " << Show(tooltip);
    EXPECT_GE(CountWhite(shot, px + 2, py + 2, pw - 4, ph - 4), 15) << "popup text";

    // The map around the window: land lit, open sea dark.
    const std::vector<int> &land = report.at("land");
    const std::vector<int> &sea = report.at("sea");
    ASSERT_EQ(land.size(), 2u) << "no land near the window";
    ASSERT_EQ(sea.size(), 2u) << "no sea near the window";
    const Rgb l = Pixel(shot, land[0], land[1]);
    const Rgb s = Pixel(shot, sea[0], sea[1]);
    EXPECT_GE(l.r + l.g + l.b, s.r + s.g + s.b + 60) << "land " << Show(l) << ", sea " << Show(s);
    EXPECT_LT(s.r + s.g + s.b, 60) << "sea " << Show(s);
    EXPECT_GT(l.b, l.r) << "land " << Show(l);
}

}   // namespace
