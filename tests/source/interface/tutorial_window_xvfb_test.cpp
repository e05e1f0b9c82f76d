#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/tutorial.h"
#include "filesys/text_reader.h"
#include "interface/components/interface_clock.h"
#include "interface/tutorial_window.h"
#include "jorrel/window_manager.h"
#include "render/renderer.h"
#include "render/style_table.h"
#include "source/renderer/program_window_fixture.h"
#include "test_support.h"
#include "wyvarn/wyvarn.h"

// The tutorial window as a player sees it: the real program's start-up in
// a child process, a tutorial of a small script with a typed-out message
// and a highlighted window, drawn once and read back. The child writes the
// colours and pixel counts the parent checks.

namespace {

// At pi/4 seconds the frame's pulse is at its brightest.
double s_clock = M_PI / 4.0;

double Clock()
{
    return s_clock;
}

const char *const SCRIPT =
    "CHAPTER Start\nMESSAGE dialog_tutorial_starting\nWINDOWHIGHLIGHT Target\nEND\n"
    "CHAPTER Plain\nMESSAGE dialog_tutorial_starting\nEND\n"
    "CHAPTER Again\nMESSAGE dialog_tutorial_starting\nRESTARTCLICKABLE\nEND\n";

class TutorialWindowOnScreen : public ProgramWindowTest
{
protected:
    void DrawAndSample();
};

struct Frame : WindowsFrame
{
    // Grey to white: the small message font is drawn smoothed. The yellow
    // pointer line is not counted.
    bool Light(int x, int y, int least) const
    {
        const unsigned char *p = At(x, y);
        return p[0] > least && p[1] > least && p[2] > least;
    }
    int CountLight(int x0, int y0, int x1, int y1, int least) const
    {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) count += Light(x, y, least) ? 1 : 0;
        }
        return count;
    }
    // Pixels of the box that differ from the same row's pixel at column
    // refX: the window's fill changes from row to row only.
    int CountMarked(int x0, int y0, int x1, int y1, int refX) const
    {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            const unsigned char *ref = At(refX, y);
            for (int x = x0; x < x1; ++x) {
                const unsigned char *p = At(x, y);
                if (abs(p[0] - ref[0]) + abs(p[1] - ref[1]) + abs(p[2] - ref[2]) > 6) ++count;
            }
        }
        return count;
    }
};

Frame Draw()
{
    Frame frame;
    static_cast<WindowsFrame &>(frame) = DrawWindowsFrame();
    return frame;
}

void TutorialWindowOnScreen::DrawAndSample()
{
    StartProgram();
    WyvRemoveAllWindows();
    SetInterfaceClock(&Clock);

    const std::string scriptPath = m_home.Path() + "/tutorial.txt";
    WriteWholeFile(scriptPath, SCRIPT);
    TextFileReader reader(scriptPath.c_str());
    g_app->m_tutorial = new Tutorial(1, &reader);
    Tutorial *tutorial = g_app->m_tutorial;
    tutorial->SetLevelName("tutorial_levelname_1");

    WyvWindow *target = new WyvWindow("Target");
    target->SetPosition(600, 100);
    target->SetSize(200, 150);
    WyvRegisterWindow(target);
    TutorialWindow *window = new TutorialWindow();
    WyvRegisterWindow(window);
    tutorial->Update();
    if (tutorial->GetCurrentChapter() != 0) _exit(7);
    // A whole turn of the pulse later, the message is all typed.
    s_clock += M_PI;
    const Frame first = Draw();
    WriteBmp(std::string(KORVEX_BINARY_DIR) + "/tutorial_window.bmp", first.rgb, first.w, first.h);

    const int x = window->m_x, y = window->m_y, w = window->m_w, h = window->m_h;
    FILE *samples = fopen(SamplesFile().c_str(), "w");
    if (!samples) _exit(8);
    // The fill's colours over the black screen, as the style gives them.
    const Colour primary = g_styleTable->GetPrimaryColour("WindowBackground");
    const Colour secondary = g_styleTable->GetSecondaryColour("WindowBackground");
    fprintf(samples, "expect_primary %d %d %d\n", primary.m_r * primary.m_a / 255, primary.m_g * primary.m_a / 255,
            primary.m_b * primary.m_a / 255);
    fprintf(samples, "expect_secondary %d %d %d\n", secondary.m_r * secondary.m_a / 255,
            secondary.m_g * secondary.m_a / 255, secondary.m_b * secondary.m_a / 255);
    struct Point
    {
        const char *name;
        int px, py;
    };
    // Corners just inside the outline (and clear of the pointer line at x + 3).
    const Point points[] = {
        { "top_left", x + 6, y + 2 },
        { "top_right", x + w - 4, y + 2 },
        { "bottom_left", x + 6, y + h - 3 },
        { "bottom_right", x + w - 4, y + h - 3 },
        // The frame's left edge beside the target, and inside the frame
        // between its edge and the target.
        { "frame_left", 590, 120 },
        { "frame_top", 700, 90 },
        { "inside_frame", 700, 96 },
    };
    for (const Point &p : points) {
        const unsigned char *pixel = first.At(p.px, p.py);
        fprintf(samples, "%s %d %d %d\n", p.name, pixel[0], pixel[1], pixel[2]);
    }
    fprintf(samples, "title_white %d 0 0\n", first.CountLight(x + w / 2 - 120, y + 5, x + w / 2 + 120, y + 22, 200));
    fprintf(samples, "gap_white %d 0 0\n", first.CountLight(x + 10, y + 25, x + w - 10, y + 39, 100));
    fprintf(samples, "message_white %d 0 0\n", first.CountLight(x + 20, y + 40, x + w - 20, y + 53, 100));

    // Without a highlight (whose pointer line crosses the corner): nothing
    // where Restart would be, until a chapter offers it.
    tutorial->SetNextChapter(1, 0.0f);
    tutorial->Update();
    const Frame plain = Draw();
    fprintf(samples, "restart_hidden %d 0 0\n", plain.CountMarked(x + 10, y + h - 25, x + 110, y + h - 5, x + 200));
    tutorial->SetNextChapter(2, 0.0f);
    tutorial->Update();
    const Frame again = Draw();
    fprintf(samples, "restart_shown %d 0 0\n", again.CountMarked(x + 10, y + h - 25, x + 110, y + h - 5, x + 200));
    fclose(samples);
    g_app->Shutdown();
}

TEST_F(TutorialWindowOnScreen, DrawsTitleMessageFrameAndOnlyTheOfferedButtons)
{
    EXPECT_EXIT(DrawAndSample(), ::testing::ExitedWithCode(0), "");
    std::map<std::string, Sample> s = ReadSamples();
    for (const char *name : { "expect_primary", "expect_secondary", "top_left", "top_right", "bottom_left",
                              "bottom_right", "frame_left", "frame_top", "inside_frame", "title_white", "gap_white",
                              "message_white", "restart_hidden", "restart_shown" }) {
        ASSERT_TRUE(s.count(name)) << name;
    }
    auto near = [](const Sample &a, const Sample &b) {
        return abs(a.r - b.r) <= 3 && abs(a.g - b.g) <= 3 && abs(a.b - b.b) <= 3;
    };
    EXPECT_TRUE(near(s["top_left"], s["expect_primary"])) << s["top_left"].r << " " << s["top_left"].b;
    EXPECT_TRUE(near(s["top_right"], s["expect_primary"]));
    EXPECT_TRUE(near(s["bottom_left"], s["expect_secondary"]));
    EXPECT_TRUE(near(s["bottom_right"], s["expect_secondary"]));

    const Sample yellow{ 255, 255, 0 };
    EXPECT_TRUE(near(s["frame_left"], yellow)) << s["frame_left"].r << " " << s["frame_left"].g << " "
                                                << s["frame_left"].b;
    EXPECT_TRUE(near(s["frame_top"], yellow));
    EXPECT_LT(s["inside_frame"].r, 60) << "the frame is an outline";

    EXPECT_GT(s["title_white"].r, 20);
    EXPECT_EQ(s["gap_white"].r, 0);
    EXPECT_GT(s["message_white"].r, 20);
    EXPECT_EQ(s["restart_hidden"].r, 0);
    EXPECT_GT(s["restart_shown"].r, 100);
}

}  // namespace
