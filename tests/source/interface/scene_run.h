#ifndef _included_scene_run_h
#define _included_scene_run_h

// A scene of tests/ui/scene.sh on a screen of its own: the built program,
// clicked into by a player's pointer, and the screen read back once the
// scene is set up. The scene and the screen end with the object.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "source/app/program_screen.h"
#include "test_support.h"

class SceneRun
{
public:
    // The scene ends its program on TERM; KILL only if it does not.
    SceneRun() { m_scene.graceTenths = 50; }
    SceneRun(const SceneRun &) = delete;
    SceneRun &operator=(const SceneRun &) = delete;

    // What of Xvfb, xwd and xdotool is missing; empty when nothing is.
    static std::string Missing() { return MissingPrograms({ XVFB_PROGRAM, XWD_PROGRAM, XDOTOOL_PROGRAM }); }

    // Plays the scene, which waits for the program at most `seconds`; false
    // with the reason when it is not set up.
    bool Play(const char *scene, int seconds, std::string &failure)
    {
        m_display = StartScreen(FindProgram("Xvfb"), m_screen.pid);
        if (m_display.empty()) {
            failure = "no screen";
            return false;
        }
        const std::string ready = m_dir.File("ready");
        m_scene.pid = fork();
        if (m_scene.pid == 0) {
            setenv("DISPLAY", m_display.c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            setenv("SCENE_READY", ready.c_str(), 1);
            // The scene gives up on the program within this and says why.
            setenv("SCENE_TIMEOUT", std::to_string(seconds).c_str(), 1);
            setenv("KORVEX_BINARY", (std::string(KORVEX_BINARY_DIR) + "/korvex").c_str(), 1);
            const std::string script = std::string(KORVEX_SOURCE_DIR) + "/tests/ui/scene.sh";
            execl(script.c_str(), script.c_str(), scene, (char *)nullptr);
            _exit(127);
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds + 30);
        while (access(ready.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < end) {
            if (waitpid(m_scene.pid, nullptr, WNOHANG) == m_scene.pid) {
                m_scene.pid = -1;
                failure = "the scene ended before it was set up";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        if (access(ready.c_str(), F_OK) != 0) {
            failure = "the scene was not set up in time";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return true;
    }

    ScreenDump Screen() const { return ReadScreen(FindProgram("xwd"), m_display); }

private:
    TempDir m_dir;
    ProgramChild m_screen;
    std::string m_display;
    ProgramChild m_scene;   // ended before the screen it draws on
};

inline std::string Rgb(const unsigned char *p)
{
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

// The pixels of a rectangle (x, y, w, h) for which `is` holds.
template <class Test>
int CountPixels(const ScreenDump &shot, int x, int y, int w, int h, Test is)
{
    int count = 0;
    for (int row = y; row < y + h; ++row) {
        for (int column = x; column < x + w; ++column) count += is(shot.At(column, row)) ? 1 : 0;
    }
    return count;
}

#endif
