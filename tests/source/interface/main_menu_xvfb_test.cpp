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

// The built program started on a screen of its own, with nothing but its
// data and a fresh home: the screen is read back as a player sees it and
// searched for the main menu over the lobby's globe.

namespace {

struct Rgb
{
    int r, g, b;
};

// A screen read back, as colours.
class Screen
{
public:
    explicit Screen(const ScreenDump &dump) : m_w(dump.w), m_h(dump.h)
    {
        m_pixels.resize((size_t)m_w * (size_t)m_h);
        for (size_t i = 0; i < m_pixels.size(); ++i) {
            m_pixels[i] = { dump.rgb[i * 3], dump.rgb[i * 3 + 1], dump.rgb[i * 3 + 2] };
        }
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

using Child = ProgramChild;

TEST(MainMenuOnScreen, TheProgramOpensItsMenuOverTheLobby)
{
    SKIP_OR_FAIL_IF_MISSING(MissingPrograms({ XVFB_PROGRAM, XWD_PROGRAM }));
    const std::string xvfb = FindProgram("Xvfb");
    const std::string xwd = FindProgram("xwd");

    // A screen of the window's size, on a display number the server chooses.
    Child screen;
    const std::string displayName = StartScreen(xvfb, screen.pid);
    ASSERT_FALSE(displayName.empty());

    TempDir home;
    Child program;
    program.pid = StartProgram(home.Path(), displayName);

    // Nothing is drawn before the start-up is complete, and on a busy
    // machine that can take long; then the first frames come.
    ASSERT_TRUE(WaitForFileText(ProgramLogPath(home.Path()), "App : start-up complete\n", program.pid,
                                PROGRAM_SIGNAL_SECONDS))
        << ReadWholeFile(ProgramLogPath(home.Path()));
    const std::string everything =
        "title 1, globe 1, border 1, heading 1, rows 111111111, gap 0, leave game 0";
    const std::string report =
        PollScreen(xwd, displayName, program.pid, PROGRAM_SIGNAL_SECONDS, everything, [](const ScreenDump &dump) {
            const Screen shot(dump);
            return shot.Width() == 1024 && shot.Height() == 768 ? Report(shot) : std::string("not 1024 x 768");
        });
    EXPECT_EQ(report, everything);
}

}  // namespace
