#ifndef _included_recording_program_h
#define _included_recording_program_h

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "source/app/recorded_game.h"

// The built program run on recordings, with a home folder of its own.
class RecordingProgram : public RecordedGame
{
protected:
    void TearDown() override
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        RecordedGame::TearDown();
    }

    // Runs the program with these arguments and a home folder of its own;
    // its exit status, or -1 when it did not end normally in time.
    int Run(const std::string &argument, double seconds)
    {
        const std::string program = std::string(KORVEX_BINARY_DIR) + "/korvex";
        m_pid = fork();
        if (m_pid == 0) {
            setenv("HOME", m_home.Path().c_str(), 1);
            unsetenv("XDG_CONFIG_HOME");
            unsetenv("XDG_DATA_HOME");
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/korvex-test-bus", 1);
            setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/korvex-test-bus", 1);
            execl(program.c_str(), program.c_str(), "-test-recording", argument.c_str(), (char *)nullptr);
            _exit(127);
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

    std::string ProgramLog() const { return ReadWholeFile(m_home.Path() + "/.local/share/korvex/debug.txt"); }

    TempDir m_home;
    pid_t m_pid = -1;
};

#endif
