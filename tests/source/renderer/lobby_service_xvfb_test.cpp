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

#include "source/renderer/lobby_image.h"
#include "source/app/program_screen.h"
#include "test_support.h"

// The built program on a screen of its own, its metaserver host the tests'
// service on 127.0.0.1 serving a message of the day: the whole screen is
// read back as a player would see it and searched for the lobby's parts.

namespace {

// The screen as a picture the lobby's checks read.
LobbyImage FromScreen(const ScreenDump &screen)
{
    std::vector<unsigned char> pixels((size_t)screen.w * (size_t)screen.h * 4);
    for (size_t i = 0; i < (size_t)screen.w * (size_t)screen.h; ++i) {
        for (int c = 0; c < 3; ++c) pixels[i * 4 + (size_t)c] = screen.rgb[i * 3 + (size_t)c];
        pixels[i * 4 + 3] = 255;
    }
    return LobbyImage(screen.w, screen.h, std::move(pixels));
}

// A child whose standard output the test reads line by line.
struct Child : ProgramChild
{
    void Start(const std::vector<std::string> &arguments, bool readOutput)
    {
        int fds[2] = { -1, -1 };
        if (readOutput && pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            if (readOutput) {
                dup2(fds[1], 1);
                close(fds[0]);
                close(fds[1]);
            }
            std::vector<char *> argv;
            for (const std::string &argument : arguments) argv.push_back(const_cast<char *>(argument.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        if (readOutput) {
            close(fds[1]);
            out = fdopen(fds[0], "r");
        }
    }

    std::string Line()
    {
        char line[256];
        if (!out || !fgets(line, sizeof(line), out)) return "";
        return line;
    }
};

TEST(LobbyWithService, TheProgramShowsTheFrameTitleVersionGlobeAndTheServedMessage)
{
    SKIP_OR_FAIL_IF_MISSING(MissingPrograms({ XVFB_PROGRAM, XWD_PROGRAM }));
    const std::string xvfb = FindProgram("Xvfb");
    const std::string xwd = FindProgram("xwd");

    TempDir home;
    const std::string items = home.File("items.txt");
    WriteWholeFile(items, "MOTD Welcome, Commander. Servers are up; the next tournament begins on Saturday at 18:00 GMT.\n"
                          "LatestVersion 1.63 LINUX\n");
    Child service;
    service.Start({ std::string(KORVEX_BINARY_DIR) + "/tests/korvex_metaserver_service", "--port", "0", "--data", items },
                  true);
    int port = 0;
    ASSERT_EQ(sscanf(service.Line().c_str(), "port %d", &port), 1);

    // A screen of the window's size, on a display number the server chooses.
    Child screen;
    const std::string displayName = StartScreen(xvfb, screen.pid);
    ASSERT_FALSE(displayName.empty());

    ASSERT_EQ(system(("mkdir -p '" + home.Path() + "/.config/korvex'").c_str()), 0);
    WriteWholeFile(home.Path() + "/.config/korvex/preferences.txt",
                   "NetworkMetaServerHost = 127.0.0.1\nNetworkMetaServerHostPort = " + std::to_string(port) + "\n");

    Child program;
    program.pid = StartProgram(home.Path(), displayName);

    ASSERT_TRUE(WaitForFileText(ProgramLogPath(home.Path()), "App : start-up complete\n", program.pid,
                                PROGRAM_SIGNAL_SECONDS))
        << ReadWholeFile(ProgramLogPath(home.Path()));
    // The message comes once the program has asked the service for it.
    const std::string everything = "border 1, frame line 1, title 1, version 1, latest 1, globe 1, panel 11, motd 1";
    const std::string report =
        PollScreen(xwd, displayName, program.pid, PROGRAM_SIGNAL_SECONDS, everything, [](const ScreenDump &dump) {
            const LobbyImage image = FromScreen(dump);
            return image.Width() == 1024 && image.Height() == 768 ? image.Report() : std::string("not 1024 x 768");
        });
    EXPECT_EQ(report, everything);
}

} // namespace
