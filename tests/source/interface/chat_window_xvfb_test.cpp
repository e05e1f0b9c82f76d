#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/app.h"
#include "interface/chat_window.h"
#include "interface/components/scroll_bar.h"
#include "jorrel/window_manager.h"
#include "korvex.h"
#include "network/client_to_server.h"
#include "render/renderer.h"
#include "source/renderer/program_window_fixture.h"
#include "test_support.h"
#include "world/chat_message.h"
#include "world/team.h"
#include "world/world.h"
#include "wyvarn/wyvarn.h"

// The chat window drawn by the program's renderer on the virtual display
// (in a child process: the App ends the process when it shuts down). A
// line and a team name made of printf directives are peers' text: they are
// drawn as the characters they are.

namespace {

const char *const DIRECTIVES = "%s%n%n";

// One frame of the window library, read back as RGB rows from the top.
std::vector<unsigned char> DrawFrame(int w, int h)
{
    g_renderer->ClearScreen(true, false);
    g_renderer->SetupFor2D();
    g_renderer->SetNormalBlend();
    WyvRender();
    glFinish();
    const std::vector<unsigned char> bottomUp = ReadFrame(w, h);
    std::vector<unsigned char> rows(bottomUp.size());
    for (int y = 0; y < h; ++y) memcpy(&rows[(size_t)y * w * 3], &bottomUp[(size_t)(h - 1 - y) * w * 3], (size_t)w * 3);
    g_windowManager->Flip();
    return rows;
}

// The columns of the first and last pixel that differ between two frames
// within a band of rows; false when none does.
bool ChangedColumns(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b, int w, int top,
                    int bottom, int left, int right, int *first, int *last)
{
    *first = -1;
    *last = -1;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const size_t at = ((size_t)y * w + x) * 3;
            if (memcmp(&a[at], &b[at], 3) == 0) continue;
            if (*first < 0 || x < *first) *first = x;
            if (x > *last) *last = x;
        }
    }
    return *first >= 0;
}

// Glyphs leave a little room on either side of their advance.
bool Near(int value, float expected)
{
    return value >= (int)expected - 6 && value <= (int)expected + 6;
}

// In the test's child process: the program in a private home, with a world
// of the local player's team and a remote player's (client 1).
World *StartWorldOfTwoPlayers(const std::string &home)
{
    EnterPrivateHome(home);
    if (chdir(KORVEX_BINARY_DIR) != 0) _exit(5);
    g_app = new App();
    g_app->Initialise();
    WyvInitialise(g_windowManager->m_screenW, g_windowManager->m_screenH);

    g_app->InitWorld();
    World *world = g_app->m_world;
    ClientToServer *client = g_app->m_clientToServer;
    client->m_clientId = 0;
    client->m_connectionState = 3;
    world->AddTeam(0, TypeLocalPlayer, 0);
    world->AddTeam(1, TypeRemotePlayer, 1);
    return world;
}

class ChatPicture : public ProgramWindowTest
{
protected:
    void DrawAndReport()
    {
        World *world = StartWorldOfTwoPlayers(m_home.Path());
        const int w = g_windowManager->m_screenW;
        const int h = g_windowManager->m_screenH;
        world->GetTeam(1)->SetTeamName(DIRECTIVES);
        world->AddChatMessage(1, 100, DIRECTIVES, 7, false);

        ChatWindow *window = OpenChatWindow();
        const int wx = window->m_x;
        const int wy = window->m_y;
        const int ww = window->m_w;
        const int wh = window->m_h;
        const std::vector<unsigned char> with = DrawFrame(w, h);

        // The same window without the line and without the team.
        world->RemoveTeam(1);
        while (world->m_chat.Size() > 0) {
            delete world->m_chat.GetData(0);
            world->m_chat.RemoveData(0);
        }
        const std::vector<unsigned char> without = DrawFrame(w, h);

        // The line: "name:" at the history's left, the text after it.
        const float left = (float)(wx + 10);
        const float nameWidth = g_renderer->TextWidth(DIRECTIVES, 12.0f);
        const float textX = floorf(floorf(left + nameWidth + 10.0f) + 5.0f);
        const float textRight = textX + g_renderer->TextWidth(DIRECTIVES, 12.0f);
        const int lineY = wy + wh - 45;
        int first = -1, last = -1;
        const bool line = ChangedColumns(with, without, w, lineY, lineY + 13, wx + 5, wx + ww - 110, &first, &last) &&
                          Near(first, left) && Near(last, textRight);
        fprintf(stderr, "line %d..%d, expected %.0f..%.0f\n", first, last, left, textRight);

        // The member panel's second row: the team's name, whole.
        const float memberLeft = (float)(wx + ww - 100);
        const float memberRight = memberLeft + g_renderer->TextWidth(DIRECTIVES, 14.0f);
        const int rowY = wy + 25 + 16;
        const bool member = ChangedColumns(with, without, w, rowY, rowY + 14, wx + ww - 105, wx + ww - 25, &first,
                                           &last) &&
                            Near(first, memberLeft) && Near(last, memberRight);
        fprintf(stderr, "member %d..%d, expected %.0f..%.0f\n", first, last, memberLeft, memberRight);

        fprintf(stderr, "verbatim line %d, member %d\n", line ? 1 : 0, member ? 1 : 0);
        g_app->Shutdown();
    }
};

TEST_F(ChatPicture, PeersTextIsDrawnAsTheCharactersItHolds)
{
    EXPECT_EXIT(DrawAndReport(), ::testing::ExitedWithCode(0), "verbatim line 1, member 1\n");
}

// With the history full, each new line makes the oldest go. A view scrolled
// up stays on the lines it shows (the lines above it go, so its distance
// from the top shrinks by the new rows); a view at the end stays at the end.
class ChatScrolling : public ProgramWindowTest
{
protected:
    void ScrollAndReport()
    {
        World *world = StartWorldOfTwoPlayers(m_home.Path());
        const int w = g_windowManager->m_screenW;
        const int h = g_windowManager->m_screenH;
        int id = 0;
        for (; id < CHAT_HISTORY_LINES; ++id) world->AddChatMessage(1, 100, "a short line", id, false);

        ChatWindow *window = OpenChatWindow();
        ScrollBar *bar = window->m_scrollBar;
        DrawFrame(w, h);
        const int end = bar->m_numRows - bar->m_winSize;
        const bool atEnd = bar->m_currentValue == end && end > 0;

        bar->SetCurrentValue(end / 2);
        DrawFrame(w, h);
        const int before = bar->m_currentValue;
        for (int i = 0; i < 3; ++i, ++id) world->AddChatMessage(1, 100, "a short line", id, false);
        DrawFrame(w, h);
        const int scrolled = bar->m_currentValue;

        bar->SetCurrentValue(bar->m_numRows - bar->m_winSize);
        DrawFrame(w, h);
        world->AddChatMessage(1, 100, "a short line", id++, false);
        DrawFrame(w, h);
        const bool stillAtEnd = bar->m_currentValue == bar->m_numRows - bar->m_winSize;

        fprintf(stderr, "at end %d, scrolled from %d to %d, still at end %d\n", atEnd ? 1 : 0, before, scrolled,
                stillAtEnd ? 1 : 0);
        fprintf(stderr, "view kept %d\n", atEnd && stillAtEnd && scrolled == before - 3 * 15 ? 1 : 0);
        g_app->Shutdown();
    }
};

TEST_F(ChatScrolling, AViewScrolledUpStaysOnItsLinesWhileTheOldestGo)
{
    EXPECT_EXIT(ScrollAndReport(), ::testing::ExitedWithCode(0), "view kept 1\n");
}

}  // namespace
