#ifndef _included_program_screen_h
#define _included_program_screen_h

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "test_support.h"

// What the tests that run the program (or the App in a child process) on a
// private home and a screen of their own share: the home, the screen, and
// reading that screen back.

// No desktop bus: SDL would otherwise wait for one on start-up, and its
// library keeps allocations the leak checker reports.
inline void KeepOffDesktopBus()
{
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/korvex-test-bus", 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/korvex-test-bus", 1);
}

// Gives this process a fresh home and keeps it away from the desktop it was
// started from: no sound device, no session bus, no inherited settings.
inline void EnterPrivateHome(const std::string &home)
{
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    KeepOffDesktopBus();
}

// The same, drawing on the given X display only.
inline void EnterPrivateHome(const std::string &home, const std::string &display)
{
    EnterPrivateHome(home);
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
}

// Ends a child and reaps it. With `graceTenths` it is first asked with TERM
// (a script then ends what it started) and killed only if it has not ended
// within that many tenths of a second.
inline void EndChild(pid_t pid, int graceTenths = 0)
{
    if (pid <= 0) return;
    if (graceTenths > 0) {
        kill(pid, SIGTERM);
        for (int i = 0; i < graceTenths; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) return;
            usleep(100 * 1000);
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// A child process the test owns: ended and reaped when the test ends (see
// EndChild for `graceTenths`), its output pipe (if any) closed.
struct ProgramChild
{
    pid_t pid = -1;
    FILE *out = nullptr;
    int graceTenths = 0;

    ProgramChild() = default;
    ProgramChild(const ProgramChild &) = delete;
    ProgramChild &operator=(const ProgramChild &) = delete;

    ~ProgramChild()
    {
        EndChild(pid, graceTenths);
        if (out) fclose(out);
    }
};

// Starts the X server at `xvfb` on a 1024 x 768 screen of its own, on a
// display number the server chooses; `pid` is its process (the caller ends
// it). Returns the display's name (":N"), empty if the server gave none.
inline std::string StartScreen(const std::string &xvfb, pid_t &pid)
{
    int fds[2] = { -1, -1 };
    if (pipe(fds) != 0) return "";
    pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execl(xvfb.c_str(), xvfb.c_str(), "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
              (char *)nullptr);
        _exit(127);
    }
    close(fds[1]);
    FILE *out = fdopen(fds[0], "r");
    if (!out) {
        close(fds[0]);
        return "";
    }
    int display = -1;
    const bool read = fscanf(out, "%d", &display) == 1;
    fclose(out);
    if (!read || display < 0) return "";
    return ":" + std::to_string(display);
}

// Starts the built program on `display` with `home` as its home; returns
// its process.
inline pid_t StartProgram(const std::string &home, const std::string &display)
{
    const pid_t pid = fork();
    if (pid == 0) {
        EnterPrivateHome(home, display);
        const std::string binary = std::string(KORVEX_BINARY_DIR) + "/korvex";
        execl(binary.c_str(), binary.c_str(), (char *)nullptr);
        _exit(127);
    }
    return pid;
}

inline std::string ReadCommand(const std::string &command)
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

// A whole screen as red, green and blue bytes, rows from the top.
struct ScreenDump
{
    int w = 0;
    int h = 0;
    std::vector<unsigned char> rgb;

    const unsigned char *At(int x, int y) const { return &rgb[((size_t)y * (size_t)w + (size_t)x) * 3]; }
};

inline unsigned int ScreenDumpWord(const std::string &bytes, size_t at)
{
    return ((unsigned int)(unsigned char)bytes[at] << 24) | ((unsigned int)(unsigned char)bytes[at + 1] << 16) |
           ((unsigned int)(unsigned char)bytes[at + 2] << 8) | (unsigned int)(unsigned char)bytes[at + 3];
}

inline int ScreenDumpMaskShift(unsigned int mask)
{
    int shift = 0;
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// A screen dump of 32 bits a pixel in true colour, as the dump tool writes
// it; empty for anything else.
inline ScreenDump FromScreenDump(const std::string &bytes)
{
    ScreenDump screen;
    if (bytes.size() < 100) return screen;
    const unsigned int headerSize = ScreenDumpWord(bytes, 0);
    const int w = (int)ScreenDumpWord(bytes, 16);
    const int h = (int)ScreenDumpWord(bytes, 20);
    const bool lsbFirst = ScreenDumpWord(bytes, 28) == 0;
    const unsigned int bitsPerPixel = ScreenDumpWord(bytes, 44);
    const size_t bytesPerLine = ScreenDumpWord(bytes, 48);
    const unsigned int masks[3] = { ScreenDumpWord(bytes, 56), ScreenDumpWord(bytes, 60), ScreenDumpWord(bytes, 64) };
    const size_t colours = ScreenDumpWord(bytes, 76);
    const size_t start = (size_t)headerSize + colours * 12;
    if (bitsPerPixel != 32 || w <= 0 || h <= 0 || w > 8192 || h > 8192 || bytesPerLine < (size_t)w * 4 ||
        start + bytesPerLine * (size_t)h > bytes.size()) {
        return screen;
    }
    screen.w = w;
    screen.h = h;
    screen.rgb.resize((size_t)w * (size_t)h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t at = start + (size_t)y * bytesPerLine + (size_t)x * 4;
            unsigned int value = 0;
            for (int i = 0; i < 4; ++i) {
                const unsigned int byte = (unsigned char)bytes[at + (size_t)i];
                value |= lsbFirst ? byte << (8 * i) : byte << (8 * (3 - i));
            }
            unsigned char *out = &screen.rgb[((size_t)y * (size_t)w + (size_t)x) * 3];
            for (int c = 0; c < 3; ++c) out[c] = (unsigned char)((value & masks[c]) >> ScreenDumpMaskShift(masks[c]));
        }
    }
    return screen;
}

// The whole of an X display, read with the dump tool at `xwd`.
inline ScreenDump ReadScreen(const std::string &xwd, const std::string &display)
{
    return FromScreenDump(ReadCommand(xwd + " -root -silent -display " + display));
}

// Writes the screen as a binary PPM (P6), which the picture checks read.
inline bool WriteScreenPpm(const ScreenDump &screen, const std::string &path)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) return false;
    fprintf(file, "P6\n%d %d\n255\n", screen.w, screen.h);
    const bool written = fwrite(screen.rgb.data(), 1, screen.rgb.size(), file) == screen.rgb.size();
    return fclose(file) == 0 && written;
}

// How long a test waits for what a program it started says or draws. A
// loaded machine (or a sanitizer build) starts and draws many times slower
// than an idle one; the waits end as soon as the program's signal comes, so
// only a program that never gives it waits this long.
constexpr int PROGRAM_SIGNAL_SECONDS = 240;

// The debug log of the program started with `home` as its home.
inline std::string ProgramLogPath(const std::string &home)
{
    return home + "/.local/share/korvex/debug.txt";
}

// Waits until `file` holds `text` while the child `pid` runs, for at most
// `seconds`. When the child ends first, `pid` becomes -1 (it is reaped).
inline bool WaitForFileText(const std::string &file, const std::string &text, pid_t &pid, int seconds)
{
    const time_t end = time(nullptr) + seconds;
    for (;;) {
        if (ReadWholeFile(file).find(text) != std::string::npos) return true;
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return ReadWholeFile(file).find(text) != std::string::npos;
        }
        if (pid <= 0 || time(nullptr) > end) return false;
        usleep(100 * 1000);
    }
}

// Polls the screen until `report(screen)` gives `expected`, while the child
// `pid` runs, for at most `seconds`; returns the last report.
template <class Report>
std::string PollScreen(const std::string &xwd, const std::string &display, pid_t &pid, int seconds,
                       const std::string &expected, Report report)
{
    const time_t end = time(nullptr) + seconds;
    std::string last = "no screen read";
    for (;;) {
        const ScreenDump shot = ReadScreen(xwd, display);
        if (shot.w > 0) last = report(shot);
        if (last == expected) return last;
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid) pid = -1;
        if (pid <= 0) return last + " (the program ended)";
        if (time(nullptr) > end) return last;
        usleep(250 * 1000);
    }
}

#endif
