#ifndef _included_scene_screen_h
#define _included_scene_screen_h

// A scene of tests/ui/scene.sh on a screen of its own: the built program,
// clicked into by a player's pointer, then read back off the screen.

#include <gtest/gtest.h>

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

// A process the test owns. The scene ends its program on TERM; KILL only if
// it does not.
struct SceneProcess
{
    pid_t pid = -1;

    SceneProcess() = default;
    SceneProcess(const SceneProcess &) = delete;
    SceneProcess &operator=(const SceneProcess &) = delete;

    ~SceneProcess()
    {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        for (int i = 0; i < 50; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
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

class SceneScreen : public ::testing::Test
{
protected:
    // Plays the scene on a fresh screen and reads that screen once the
    // scene is set up. False (with a failure) when it could not be.
    bool Play(const char *scene, ScreenDump &shot)
    {
        const std::string xvfb = FindProgram("Xvfb");
        const std::string xwd = FindProgram("xwd");
        if (xvfb.empty() || xwd.empty() || FindProgram("xdotool").empty()) {
            m_skipped = true;
            return false;
        }
        const std::string display = StartScreen(xvfb, m_screen.pid);
        if (display.empty()) {
            ADD_FAILURE() << "no screen";
            return false;
        }
        const std::string ready = m_dir.File("ready");
        m_scene.pid = fork();
        if (m_scene.pid == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            setenv("SCENE_READY", ready.c_str(), 1);
            setenv("KORVEX_BINARY", (std::string(KORVEX_BINARY_DIR) + "/korvex").c_str(), 1);
            const std::string script = std::string(KORVEX_SOURCE_DIR) + "/tests/ui/scene.sh";
            execl(script.c_str(), script.c_str(), scene, (char *)nullptr);
            _exit(127);
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (access(ready.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < end) {
            if (waitpid(m_scene.pid, nullptr, WNOHANG) != 0) {
                m_scene.pid = -1;
                ADD_FAILURE() << "the scene ended before it was set up";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        if (access(ready.c_str(), F_OK) != 0) {
            ADD_FAILURE() << "the scene was not set up in time";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        shot = ReadScreen(xwd, display);
        if (shot.w != 1024 || shot.h != 768) {
            ADD_FAILURE() << "screen read as " << shot.w << " x " << shot.h;
            return false;
        }
        return true;
    }

    bool m_skipped = false;
    TempDir m_dir;
    // Declared after the screen: the scene's program ends before its screen.
    SceneProcess m_screen;
    SceneProcess m_scene;
};

#endif
