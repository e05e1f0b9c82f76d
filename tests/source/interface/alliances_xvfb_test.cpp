#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/game.h"
#include "app/game_option.h"
#include "interface/alliances_window.h"
#include "interface/cease_fire_window.h"
#include "interface/radar_sharing_window.h"
#include "interface/vote_window.h"
#include "jorrel/window_manager.h"
#include "render/renderer.h"
#include "source/renderer/program_window_fixture.h"
#include "world/team.h"
#include "world/voting_system.h"
#include "world/world.h"
#include "wyvarn/wyvarn.h"

// The diplomacy windows as a player sees them: four teams in the alliances
// A, B, A, B and a request to join A, which opens the alliances and voting
// windows, drawn by the real program's renderer. The child writes the frame as a BMP and the colours at known
// points; the parent checks them.

namespace {

class AlliancesOnScreen : public ProgramWindowTest
{
protected:
    void DrawAndSample();
};

void SetOption(const char *name, int value)
{
    GameOption *option = g_app->GetGame()->GetOption(name);
    if (!option) _exit(10);
    option->m_currentValue = value;
}

void AlliancesOnScreen::DrawAndSample()
{
    StartProgram();
    WyvRemoveAllWindows();

    World *world = StartTwoTeamGame(0, 0);
    world->AddTeam(2, TypeAI, -1);
    world->AddTeam(3, TypeAI, -1);
    const int alliances[] = { 0, 1, 0, 1 };
    for (int teamId = 0; teamId < 4; ++teamId) world->GetTeam(teamId)->m_allianceId = alliances[teamId];
    SetOption("PermitDefection", 1);
    SetOption("RadarSharing", 2);
    world->GetTeam(1)->m_sharingRadar[0] = true;
    world->GetTeam(0)->m_ceaseFire[3] = true;
    // The request opens the alliances window and its voting window.
    world->m_votingSystem.RegisterNewVote(1, VoteTypeJoinAlliance, 0);
    if (!WyvGetWindow(ALLIANCES_WINDOW_NAME) || !WyvGetWindow(VOTING_WINDOW_NAME)) _exit(11);
    WyvSetWindowPosition(ALLIANCES_WINDOW_NAME, 10, 10);
    WyvSetWindowPosition(VOTING_WINDOW_NAME, 700, 10);
    WyvRegisterWindow(new ShareRadarWindow(1));
    WyvSetWindowPosition(SHARE_RADAR_WINDOW_NAME, 10, 500);
    WyvRegisterWindow(new CeaseFireWindow(3));
    WyvSetWindowPosition(CEASE_FIRE_WINDOW_NAME, 320, 500);
    WyvUpdate();

    const WindowsFrame frame = DrawWindowsFrame("alliances_windows.bmp");

    FILE *samples = fopen(SamplesFile().c_str(), "w");
    if (!samples) _exit(8);
    WyvWindow *window = WyvGetWindow(ALLIANCES_WINDOW_NAME);
    if (!window) _exit(9);
    struct Point
    {
        const char *name;
        int x, y;
    };
    // The rows' left ends, in their alliance's colour; the first vote row.
    const Point points[] = {
        { "row0", window->m_x + 23, window->m_y + 60 + 25 },
        { "row1", window->m_x + 23, window->m_y + 60 + 37 + 25 },
        { "row2", window->m_x + 23, window->m_y + 60 + 2 * 37 + 25 },
        { "vote_row", window->m_x + 22, window->m_y + 106 + 4 * 37 + 38 },
    };
    for (const Point &p : points) {
        const unsigned char *pixel = frame.At(p.x, p.y);
        fprintf(samples, "%s %d %d %d\n", p.name, pixel[0], pixel[1], pixel[2]);
    }
    fprintf(samples, "height %d 0 0\n", window->m_h);
    fclose(samples);
    g_app->Shutdown();
}

}  // namespace

// The first and third teams (alliance A) come first, in A's red, then the
// second in B's green; below the list the open vote for A.
TEST_F(AlliancesOnScreen, RowsInAllianceColoursAndTheOpenVote)
{
    EXPECT_EXIT(DrawAndSample(), ::testing::ExitedWithCode(0), "");
    std::map<std::string, Sample> s = ReadSamples();
    for (const char *name : { "row0", "row1", "row2", "vote_row", "height" }) ASSERT_TRUE(s.count(name)) << name;

    EXPECT_GT(s["row0"].r, 2 * s["row0"].g);
    EXPECT_GT(s["row1"].r, 2 * s["row1"].g);
    EXPECT_GT(s["row2"].g, 2 * s["row2"].r);
    EXPECT_GT(s["vote_row"].b, s["vote_row"].r);
    EXPECT_EQ(s["height"].r, 4 * 42 + 120 + 10 + 45);
}
