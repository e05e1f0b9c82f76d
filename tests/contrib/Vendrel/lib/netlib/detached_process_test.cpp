#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "netlib/detached_process.h"
#include "test_support.h"

namespace {

// The file's text once it ends with a line end that completes lines of
// them, waiting up to ten seconds for the program that writes it.
std::string WaitForLines(const std::string &path, int lines)
{
    std::string text;
    for (int waited = 0; waited < 1000; ++waited) {
        if (access(path.c_str(), R_OK) == 0) {
            text = ReadWholeFile(path);
            int count = 0;
            for (char c : text) count += c == '\n';
            if (count >= lines) return text;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return text;
}

}  // namespace

// The program runs with the arguments given, leads a session of its own,
// and reads and writes "/dev/null" as its standard files; a program that
// does not exist is reported at once.
TEST(DetachedProcess, RunsTheProgramInASessionOfItsOwnOnTheNullDevice)
{
    TempDir dir;
    const std::string statCopy = dir.File("stat");
    const char *const copyStat[] = { "cp", "/proc/self/stat", statCopy.c_str(), nullptr };
    ASSERT_TRUE(LaunchDetachedProcess("cp", copyStat));
    const std::string listed = dir.File("null-files");
    const char *const listNullFiles[] = { "find", "/proc/self/fd/", "-lname", "/dev/null", "-fprint",
                                          listed.c_str(), nullptr };
    ASSERT_TRUE(LaunchDetachedProcess("find", listNullFiles));

    // "pid (name) state parent group session ...": the name holds no space.
    std::istringstream stat(WaitForLines(statCopy, 1));
    long pid = 0, parent = 0, group = 0, session = 0;
    std::string name, state;
    ASSERT_TRUE(stat >> pid >> name >> state >> parent >> group >> session);
    EXPECT_EQ(name, "(cp)");
    EXPECT_EQ(session, pid) << "a session of its own";
    EXPECT_NE(session, static_cast<long>(getsid(0)));

    const std::string nullFiles = WaitForLines(listed, 3);
    for (const char *file : { "/proc/self/fd/0\n", "/proc/self/fd/1\n", "/proc/self/fd/2\n" }) {
        EXPECT_NE(nullFiles.find(file), std::string::npos) << file << " in:\n" << nullFiles;
    }

    const char *const missing[] = { "korvex-no-such-program", nullptr };
    EXPECT_FALSE(LaunchDetachedProcess("korvex-no-such-program", missing));
}
