#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "source/app/program_screen.h"
#include "test_support.h"

// The first mission of the tutorial as a new player sees it: the test peer
// starts mission 1 in a window of its own and reports, once the click-next
// popup has come to rest beside Next, where the tutorial window, its Next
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

// What of the picture is not as it should be, one line each; empty when
// everything is.
std::string Differences(const ScreenDump &shot, const std::map<std::string, std::vector<int>> &report,
                        const std::string &styles)
{
    std::string differences;
    auto expect = [&differences](bool ok, const std::string &what) {
        if (!ok) differences += what + "\n";
    };
    if (shot.w != 1024 || shot.h != 768) return "a screen of " + std::to_string(shot.w) + " x " + std::to_string(shot.h);

    // The tutorial window: 450 by 200 at 5, 498 on this screen, framed in
    // the outer border's colour, filled top to bottom in the background's.
    const int x = 5, y = 498, w = 450, h = 200;
    const Rgb border = StyleColour(styles, "WindowOuterBorder", "PRIMARYCOL");
    for (const auto &p : std::vector<std::pair<int, int>>{ { x, y }, { x, y + 100 }, { x + 200, y }, { x + w - 1, y + 50 } }) {
        expect(Near(Pixel(shot, p.first, p.second), border, 3),
               "border at " + std::to_string(p.first) + ", " + std::to_string(p.second) + ": " +
                   Show(Pixel(shot, p.first, p.second)));
    }
    expect(!Near(Pixel(shot, x - 1, y + 100), border, 20), "the frame starts at x = 5");
    expect(!Near(Pixel(shot, x + 200, y - 1), border, 20), "the frame starts at y = 498");
    // Nearly opaque: the map behind adds little.
    const Rgb top = StyleColour(styles, "WindowBackground", "PRIMARYCOL");
    const Rgb bottom = StyleColour(styles, "WindowBackground", "SECONDARYCOL");
    expect(Near(Pixel(shot, x + 8, y + 3), top, 14), "top " + Show(Pixel(shot, x + 8, y + 3)) + " vs " + Show(top));
    expect(Near(Pixel(shot, x + 8, y + h - 4), bottom, 14),
           "bottom " + Show(Pixel(shot, x + 8, y + h - 4)) + " vs " + Show(bottom));

    // White title over the middle of the top, white message lines below.
    expect(CountWhite(shot, x + w / 2 - 150, y + 4, 300, 18) >= 30, "title");
    expect(CountWhite(shot, x + 20, y + 38, w - 40, 60) >= 100, "message");

    // The Next button of a next-clickable chapter, drawn with its caption;
    // no Restart button where one would be.
    expect(CountWhite(shot, x + w - 110, y + h - 25, 100, 20) >= 8, "Next caption");
    expect(Pixel(shot, x + w - 110 + 1, y + h - 25 + 10).b != Pixel(shot, x + 10 + 1, y + h - 25 + 10).b,
           "the Next button's face stands out from where Restart would be");
    expect(CountWhite(shot, x + 10, y + h - 25, 100, 20) == 0, "no Restart");

    // The click-next popup beside Next: to its right, level with it, in the
    // tooltip's colours, with white text.
    const std::vector<int> &popup = report.at("popup");
    const int px = popup[0], py = popup[1], pw = popup[2], ph = popup[3];
    int tooltipAlpha = 0;
    const Rgb tooltipBorder = StyleColour(styles, "TooltipBorder", "PRIMARYCOL", &tooltipAlpha);
    const Rgb behind = Pixel(shot, px - 3, py + ph / 2);
    Rgb expected;
    expected.r = (tooltipBorder.r * tooltipAlpha + behind.r * (255 - tooltipAlpha)) / 255;
    expected.g = (tooltipBorder.g * tooltipAlpha + behind.g * (255 - tooltipAlpha)) / 255;
    expected.b = (tooltipBorder.b * tooltipAlpha + behind.b * (255 - tooltipAlpha)) / 255;
    expect(Near(Pixel(shot, px, py + ph / 2), expected, 24),
           "popup border " + Show(Pixel(shot, px, py + ph / 2)) + " vs " + Show(expected));
    const Rgb tooltip = StyleColour(styles, "TooltipBackground", "PRIMARYCOL");
    expect(Near(Pixel(shot, px + pw - 4, py + 3), tooltip, 24),
           "popup background " + Show(Pixel(shot, px + pw - 4, py + 3)) + " vs " + Show(tooltip));
    expect(CountWhite(shot, px + 2, py + 2, pw - 4, ph - 4) >= 15, "popup text");

    // The map around the window: land lit, open sea dark.
    const std::vector<int> &land = report.at("land");
    const std::vector<int> &sea = report.at("sea");
    const Rgb l = Pixel(shot, land[0], land[1]);
    const Rgb s = Pixel(shot, sea[0], sea[1]);
    expect(l.r + l.g + l.b >= s.r + s.g + s.b + 60, "land " + Show(l) + ", sea " + Show(s));
    expect(s.r + s.g + s.b < 60, "sea " + Show(s));
    expect(l.b > l.r, "land " + Show(l));
    return differences;
}

TEST(TutorialOnScreen, MissionOneShowsItsWindowOverTheMapAndTheClickNextPopupBesideNext)
{
    SKIP_OR_FAIL_IF_MISSING(MissingPrograms({ XVFB_PROGRAM, XWD_PROGRAM }));
    const std::string xvfb = FindProgram("Xvfb");
    const std::string xwd = FindProgram("xwd");

    TempDir home;
    ProgramChild screen;
    const std::string display = StartScreen(xvfb, screen.pid);
    ASSERT_FALSE(display.empty());
    // The peer keeps drawing the tutorial until the test ends it; its own
    // time limit is only for a peer left behind.
    const std::string reportFile = home.File("peer.txt");
    ProgramChild peer;
    peer.pid = fork();
    if (peer.pid == 0) {
        EnterPrivateHome(home.Path(), display);
        const std::string binary = std::string(KORVEX_BINARY_DIR) + "/tests/e2e/korvex_peer";
        const char *arguments[] = { binary.c_str(), "--tutorial", "1", "--window", "--out", reportFile.c_str(),
                                    "--timeout", "900", nullptr };
        execv(binary.c_str(), const_cast<char *const *>(arguments));
        _exit(127);
    }

    ASSERT_TRUE(WaitForFileText(reportFile, "\ndrawn\n", peer.pid, PROGRAM_SIGNAL_SECONDS))
        << ReadWholeFile(reportFile).substr(0, 2000);
    const std::map<std::string, std::vector<int>> report = ReadReport(ReadWholeFile(reportFile));

    // Where the peer says the windows are: no screen is needed for that.
    ASSERT_EQ(report.at("tutorial"), (std::vector<int>{ 5, 498, 450, 200 }));
    ASSERT_EQ(report.at("next"), (std::vector<int>{ 5 + 450 - 110, 498 + 200 - 25, 100, 20 }));
    const std::vector<int> &popup = report.at("popup");
    ASSERT_EQ(popup.size(), 4u);
    EXPECT_GT(popup[0], 5 + 450 - 10);
    EXPECT_LT(popup[0], 5 + 450 + 100);
    EXPECT_LE(popup[1], 498 + 200 - 15);
    EXPECT_GE(popup[1] + popup[3], 498 + 200 - 15);
    EXPECT_EQ(popup[2], 200);
    ASSERT_EQ(report.at("land").size(), 2u) << "no land near the window";
    ASSERT_EQ(report.at("sea").size(), 2u) << "no sea near the window";

    // The peer draws every pass: the screen is read again until a read
    // shows everything, so that a read that caught a frame half put on the
    // screen does not decide.
    const std::string styles = ReadWholeFile(std::string(KORVEX_SOURCE_DIR) + "/data/styles/default.txt");
    EXPECT_EQ(PollScreen(xwd, display, peer.pid, PROGRAM_SIGNAL_SECONDS / 4, "",
                         [&](const ScreenDump &shot) { return Differences(shot, report, styles); }),
              "");
}

}   // namespace
