#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "misc/user_paths.h"
#include "source/app/program_screen.h"
#include "test_support.h"

// The built program under the virtual display, with a home folder of its
// own: it starts, is asked to quit the way the desktop asks (a termination
// signal, which SDL turns into its quit event), saves the preferences and
// exits with status 0.

namespace {

class KorvexProgram : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // A program that did not end in time is not left behind.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    void Start()
    {
        const std::string program = std::string(KORVEX_BINARY_DIR) + "/korvex";
        m_pid = fork();
        ASSERT_NE(m_pid, -1);
        if (m_pid == 0) {
            setenv("HOME", m_home.Path().c_str(), 1);
            unsetenv("XDG_CONFIG_HOME");
            unsetenv("XDG_DATA_HOME");
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/korvex-test-bus", 1);
            setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/korvex-test-bus", 1);
            execl(program.c_str(), program.c_str(), (char *)nullptr);
            _exit(127);
        }
    }

    std::string PreferencesFile() const { return m_home.Path() + "/.config/korvex/preferences.txt"; }
    std::string Log() const { return ReadWholeFile(m_home.Path() + "/.local/share/korvex/debug.txt"); }

    bool WaitForLog(const std::string &line, double seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (Log().find(line) != std::string::npos) return true;
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The exit status, or -1 when it did not end normally in time.
    int WaitForExit(double seconds)
    {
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

    TempDir m_home;
    pid_t m_pid = -1;
};

TEST_F(KorvexProgram, StartsInOrderAndOnQuitSavesThePreferencesAndExitsCleanly)
{
    Start();
    ASSERT_TRUE(WaitForLog("App : start-up complete\n", PROGRAM_SIGNAL_SECONDS)) << Log();
    // A few frames on the window before the desktop asks it to quit.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(kill(m_pid, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(PROGRAM_SIGNAL_SECONDS), 0) << Log();

    const std::string log = Log();
    const std::vector<std::string> steps = {
        "Korvex 1.63 LINUX built ",
        "Parsing archive main.dat",
        "Found language 'english'",
        "Client listening on port ",
        "Parsing Coastline data",
        "Parsing City data",
        "Parsing archive sounds.dat",
        "App : start-up complete\n",
        "CLIENT : Disconnected\n",
        "App : shut down\n",
    };
    size_t at = 0;
    for (const std::string &step : steps) {
        const size_t found = log.find(step, at);
        ASSERT_NE(found, std::string::npos) << "\"" << step << "\" missing or out of order in\n" << log;
        at = found + step.size();
    }
    EXPECT_EQ(log.find("Client received"), std::string::npos) << log;

    // The shipped mode fits the virtual screen: no fall-back was stored.
    const std::string preferences = ReadWholeFile(PreferencesFile());
    EXPECT_NE(preferences.find("ScreenWidth = 1024\n"), std::string::npos) << preferences;
    EXPECT_NE(preferences.find("ScreenHeight = 768\n"), std::string::npos) << preferences;
}

TEST_F(KorvexProgram, AZeroScreenWidthTakesAndStoresTheDesktopMode)
{
    CreateDirectoryPath(m_home.Path() + "/.config/korvex");
    WriteWholeFile(PreferencesFile(), "ScreenWidth = 0\nScreenWindowed = 1\n");

    Start();
    ASSERT_TRUE(WaitForLog("App : start-up complete\n", PROGRAM_SIGNAL_SECONDS)) << Log();
    ASSERT_EQ(kill(m_pid, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(PROGRAM_SIGNAL_SECONDS), 0) << Log();

    // The virtual screen is 1280 x 1024.
    const std::string preferences = ReadWholeFile(PreferencesFile());
    EXPECT_NE(preferences.find("ScreenWidth = 1280\n"), std::string::npos) << preferences;
    EXPECT_NE(preferences.find("ScreenHeight = 1024\n"), std::string::npos) << preferences;
}

} // namespace
