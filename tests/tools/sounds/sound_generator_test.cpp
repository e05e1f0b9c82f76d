#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <string>

#include "test_support.h"

extern char **environ;

namespace {

const char *const FIXTURES[] = {"tone440_mono", "chord_stereo", "noise_mono"};

int RunGenerator(const std::string &folder)
{
    const std::string program = KORVEX_SOUND_GENERATOR;
    char *argv[] = {const_cast<char *>(program.c_str()), const_cast<char *>("fixtures"),
                    const_cast<char *>(folder.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

} // namespace

// The samples are part of the build's output: generating them again must give
// the same bytes, or every build would ship different sound data.
TEST(SoundGeneratorTest, ARerunWritesTheSameBytes)
{
    TempDir dir;
    ASSERT_EQ(RunGenerator(dir.Path()), 0);
    for (const char *name : FIXTURES) {
        const std::string built = std::string(KORVEX_SOUND_FIXTURES) + "/data/sounds/" + name + ".ogg";
        const std::string again = ReadWholeFile(dir.File(std::string(name) + ".ogg"));
        ASSERT_FALSE(again.empty()) << name;
        EXPECT_TRUE(again == ReadWholeFile(built)) << name;
    }
}
