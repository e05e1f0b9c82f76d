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
#include "test_support.h"

// The built program on a screen of its own, its metaserver host the tests'
// service on 127.0.0.1 serving a message of the day: the whole screen is
// read back as a player would see it and searched for the lobby's parts.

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

// A screen dump of 32 bits a pixel in true colour, as the dump tool writes
// it; an empty picture for anything else.
LobbyImage FromScreenDump(const std::string &bytes)
{
    if (bytes.size() < 100) return LobbyImage(0, 0, {});
    const unsigned int headerSize = BigEndian(bytes, 0);
    const int w = (int)BigEndian(bytes, 16);
    const int h = (int)BigEndian(bytes, 20);
    const unsigned int lsbFirst = BigEndian(bytes, 28) == 0;
    const unsigned int bitsPerPixel = BigEndian(bytes, 44);
    const size_t bytesPerLine = BigEndian(bytes, 48);
    const unsigned int masks[3] = { BigEndian(bytes, 56), BigEndian(bytes, 60), BigEndian(bytes, 64) };
    const size_t colours = BigEndian(bytes, 76);
    const size_t start = (size_t)headerSize + colours * 12;
    if (bitsPerPixel != 32 || w <= 0 || h <= 0 || w > 8192 || h > 8192 || bytesPerLine < (size_t)w * 4 ||
        start + bytesPerLine * (size_t)h > bytes.size()) {
        return LobbyImage(0, 0, {});
    }
    std::vector<unsigned char> pixels((size_t)w * (size_t)h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t at = start + (size_t)y * bytesPerLine + (size_t)x * 4;
            unsigned int value = 0;
            for (int i = 0; i < 4; ++i) {
                const unsigned int byte = (unsigned char)bytes[at + (size_t)i];
                value |= lsbFirst ? byte << (8 * i) : byte << (8 * (3 - i));
            }
            unsigned char *out = &pixels[((size_t)y * (size_t)w + (size_t)x) * 4];
            for (int c = 0; c < 3; ++c) out[c] = (unsigned char)((value & masks[c]) >> MaskShift(masks[c]));
            out[3] = 255;
        }
    }
    return LobbyImage(w, h, std::move(pixels));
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

// A child whose standard output the test reads line by line.
struct Child
{
    pid_t pid = -1;
    FILE *out = nullptr;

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

TEST(LobbyWithService, TheProgramShowsTheFrameTitleVersionGlobeAndTheServedMessage)
{
    const std::string xvfb = FindProgram("Xvfb");
    const std::string xwd = FindProgram("xwd");
    if (xvfb.empty() || xwd.empty()) GTEST_SKIP() << "no Xvfb or xwd";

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
    screen.Start({ xvfb, "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp" }, true);
    int display = -1;
    ASSERT_EQ(sscanf(screen.Line().c_str(), "%d", &display), 1);
    const std::string displayName = ":" + std::to_string(display);

    ASSERT_EQ(system(("mkdir -p '" + home.Path() + "/.config/korvex'").c_str()), 0);
    WriteWholeFile(home.Path() + "/.config/korvex/preferences.txt",
                   "NetworkMetaServerHost = 127.0.0.1\nNetworkMetaServerHostPort = " + std::to_string(port) + "\n");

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

    // The message comes once the program has asked the service for it.
    const std::string everything = "border 1, frame line 1, title 1, version 1, latest 1, globe 1, panel 11, motd 1";
    std::string report;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end && report != everything) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const LobbyImage image = FromScreenDump(ReadCommand(xwd + " -root -silent -display " + displayName));
        if (image.Width() == 1024 && image.Height() == 768) report = image.Report();
    }
    EXPECT_EQ(report, everything);
}

} // namespace
