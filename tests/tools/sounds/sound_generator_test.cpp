/*
 * Runs the sound generator for each of its sets into a fresh temporary folder and checks that it
 * writes the expected number of files, each non-empty and byte-equal to the copy the build already
 * produced.
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "test_support.h"

extern char **environ;

namespace {

// Spawns the generator with the set name and output folder as its two arguments and this process's
// environment; gives its exit status, or -1 if it could not start, the wait failed or it ended by
// a signal.
int RunGenerator(const char *set, const std::string &folder)
{
    const std::string program = KORVEX_SOUND_GENERATOR;
    char *argv[] = {const_cast<char *>(program.c_str()), const_cast<char *>(set),
                    const_cast<char *>(folder.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::vector<std::string> FilesIn(const std::string &folder)
{
    std::vector<std::string> names;
    DIR *dir = opendir(folder.c_str());
    if (!dir) return names;
    while (dirent *entry = readdir(dir)) {
        // Leaves out . and .. along with any hidden file; a folder that cannot be opened gives an
        // empty list.
        if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

} // namespace

// The samples are part of the build's output: generating them again must give
// the same bytes, or every build would ship different sound data.
TEST(SoundGeneratorTest, ARerunWritesTheSameBytes)
{
    struct Case
    {
        const char *set;
        std::string built;
        size_t files;
    };
    const Case cases[] = {
        {"fixtures", std::string(KORVEX_SOUND_FIXTURES) + "/data/sounds", 3},
        {"game", std::string(KORVEX_BINARY_DIR) + "/generated_sounds/data/sounds", 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set);
        TempDir dir;
        ASSERT_EQ(RunGenerator(c.set, dir.Path()), 0);
        const std::vector<std::string> names = FilesIn(dir.Path());
        EXPECT_EQ(names.size(), c.files);
        // Comparing counts on both sides catches a built file the rerun no longer writes, which
        // the loop below, going only over the new names, would miss.
        EXPECT_EQ(FilesIn(c.built).size(), c.files);
        for (const std::string &name : names) {
            const std::string again = ReadWholeFile(dir.File(name));
            ASSERT_FALSE(again.empty()) << name;
            EXPECT_TRUE(again == ReadWholeFile(c.built + "/" + name)) << name;
        }
    }
}
