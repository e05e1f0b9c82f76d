#ifndef _included_program_window_fixture_h
#define _included_program_window_fixture_h

// The window tests that run the real program's start-up in a child process
// (the App ends the process when it shuts down) and read its frame back.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/app.h"
#include "jorrel/window_manager.h"
#include "render/renderer.h"
#include "wyvarn/wyvarn.h"

#include "contrib/Vendrel/interface/display_fixture.h"
#include "source/app/program_screen.h"
#include "test_support.h"
#include "world/team.h"
#include "world/territory_map.h"
#include "world/world.h"

// A colour the child wrote for the parent to check.
struct Sample
{
    int r = 0, g = 0, b = 0;
};

class ProgramWindowTest : public ::testing::Test
{
protected:
    // The child is forked from a process that has only the one thread.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
    void TearDown() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    // The lines "name r g b" the child wrote to SamplesFile().
    std::map<std::string, Sample> ReadSamples() const
    {
        std::map<std::string, Sample> samples;
        std::istringstream lines(ReadWholeFile(SamplesFile()));
        std::string name;
        Sample s;
        while (lines >> name >> s.r >> s.g >> s.b) samples[name] = s;
        return samples;
    }

    std::string SamplesFile() const { return m_home.Path() + "/samples.txt"; }

    // The program's start-up in the test's home, up to its first screen.
    void StartProgram()
    {
        EnterPrivateHome(m_home.Path());
        if (chdir(KORVEX_BINARY_DIR) != 0) _exit(5);
        g_app = new App();
        g_app->Initialise();
        g_app->InitialisePart2();
    }

    // A running game of two teams: team 0 the local player's (of the
    // given client) in Europe, team 1 a computer's in North America;
    // Africa and the rest are nobody's. A myTeamId of 0 or more is the
    // viewer's team from before the start.
    World *StartTwoTeamGame(int localClientId = -1, int myTeamId = -1)
    {
        g_app->InitWorld();
        World *world = g_app->m_world;
        world->AddTeam(0, TypeLocalPlayer, localClientId);
        world->AddTeam(1, TypeAI, -1);
        if (myTeamId >= 0) world->m_myTeamId = myTeamId;
        world->GetTeam(0)->AddTerritory(TerritoryEurope);
        world->GetTeam(1)->AddTerritory(TerritoryNorthAmerica);
        if (!world->StartGame()) _exit(6);
        g_app->m_gameRunning = true;
        return world;
    }

    TempDir m_home;
};

// The frame as it is in the back buffer, RGB rows from the bottom.
inline std::vector<unsigned char> ReadFrame(int w, int h)
{
    std::vector<unsigned char> pixels((size_t)w * h * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Saves RGB rows from the bottom as a 24-bit BMP, for a person to look at
// when a check fails.
inline void WriteBmp(const std::string &path, const std::vector<unsigned char> &rgb, int w, int h)
{
    const int rowBytes = (w * 3 + 3) & ~3;
    std::string out(54 + (size_t)rowBytes * h, '\0');
    auto put32 = [&out](size_t at, unsigned value) {
        for (int i = 0; i < 4; ++i) out[at + i] = (char)(value >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, (unsigned)out.size());
    put32(10, 54);
    put32(14, 40);
    put32(18, (unsigned)w);
    put32(22, (unsigned)h);
    out[26] = 1;
    out[28] = 24;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned char *p = &rgb[((size_t)y * w + x) * 3];
            char *q = &out[54 + (size_t)y * rowBytes + x * 3];
            q[0] = (char)p[2];
            q[1] = (char)p[1];
            q[2] = (char)p[0];
        }
    }
    WriteWholeFile(path, out);
}

// Every registered window drawn once over a cleared screen and read back,
// also saved under the build folder as `bmpName` (if given) for a person to
// look at.
struct WindowsFrame
{
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;

    // The RGB of a pixel counted from the top left, as windows place things.
    const unsigned char *At(int x, int y) const { return &rgb[((size_t)(h - 1 - y) * w + x) * 3]; }
};

inline WindowsFrame DrawWindowsFrame(const char *bmpName = nullptr)
{
    WindowsFrame frame;
    frame.w = g_windowManager->m_screenW;
    frame.h = g_windowManager->m_screenH;
    g_renderer->SetupFor2D();
    g_renderer->ClearScreen(true, true);
    g_renderer->SetNormalBlend();
    WyvRender();
    glFinish();
    frame.rgb = ReadFrame(frame.w, frame.h);
    if (bmpName) WriteBmp(std::string(KORVEX_BINARY_DIR) + "/" + bmpName, frame.rgb, frame.w, frame.h);
    return frame;
}

#endif
