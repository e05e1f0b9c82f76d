#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "source/renderer/program_window_fixture.h"
#include "test_support.h"

// The map's unit, city, territory and radar layers as a player sees them:
// the test peer hosts a seeded game among computer teams on a screen of its
// own, its script places two overlapping radar stations, two silos and an
// air base, and it holds the game just after Korvex 1 with the territory
// and radar views on. The whole screen is read back and handed to the same
// picture check that runs on the shot of that game.

namespace {

using Child = ProgramChild;

std::string RunCommand(const std::string &command, int &status)
{
    std::string out;
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        status = -1;
        return out;
    }
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, got);
    status = pclose(pipe);
    return out;
}

TEST(MapLayersOnScreen, HeldGameShowsLandSeaTintsVeilUnitsCityAndOneRadarBorder)
{
    SKIP_OR_FAIL_IF_MISSING(MissingPrograms({ XVFB_PROGRAM, XWD_PROGRAM, PYTHON3_PROGRAM }));
    const std::string xvfb = FindProgram("Xvfb");
    const std::string xwd = FindProgram("xwd");
    const std::string python = FindProgram("python3");

    TempDir home;
    Child screen;
    const std::string displayName = StartScreen(xvfb, screen.pid);
    ASSERT_FALSE(displayName.empty());

    // The peer holds the game on the screen until the test ends it; its own
    // time limit is only for a peer left behind.
    const std::string report = home.File("peer.txt");
    Child peer;
    peer.pid = fork();
    if (peer.pid == 0) {
        EnterPrivateHome(home.Path(), displayName);
        const std::string binary = std::string(KORVEX_BINARY_DIR) + "/tests/e2e/korvex_peer";
        // Korvex 1 comes 30 game minutes in: 900 updates at 20 times speed.
        const char *arguments[] = {
            binary.c_str(), "--host", "3", "--team", "--seed", "7", "--tick", "0.005", "--out", report.c_str(),
            "--timeout", "900", "--window", "--place", "3", "-100", "42", "--place", "3", "-90", "42",
            "--place", "2", "-105", "35", "--place", "2", "-85", "37", "--place", "8", "-112", "45",
            "--hold", "905", "--camera", "-75", "35", "6", "--territories", "--radar", nullptr
        };
        execv(binary.c_str(), const_cast<char *const *>(arguments));
        _exit(127);
    }

    // The peer says "drawn" once the held frame is on the screen.
    ASSERT_TRUE(WaitForFileText(report, "\ndrawn\n", peer.pid, PROGRAM_SIGNAL_SECONDS))
        << ReadWholeFile(report).substr(0, 2000);

    // The held frame is drawn again and again: the check is repeated on a
    // fresh read of the screen until it passes, so that a read that caught
    // a frame half put on the screen does not decide.
    const std::string shot = home.File("map.ppm");
    const std::string command = python + " " + KORVEX_SOURCE_DIR + "/tools/checks/map_picture_check.py " + shot + " " +
                                report + " " + KORVEX_SOURCE_DIR + "/data/styles/default.txt " + KORVEX_BINARY_DIR +
                                "/generated_data/data/graphics";
    std::string check;
    const std::string passed = PollScreen(xwd, displayName, peer.pid, PROGRAM_SIGNAL_SECONDS / 4, "passed",
                                          [&](const ScreenDump &dump) {
                                              if (!WriteScreenPpm(dump, shot)) return std::string("cannot write ") + shot;
                                              int status = 0;
                                              check = RunCommand(command, status);
                                              return status == 0 ? std::string("passed") : check;
                                          });
    EXPECT_EQ(passed, "passed") << check;
    EXPECT_NE(check.find("held at tick 905, Korvex 1"), std::string::npos) << check;
}

} // namespace
