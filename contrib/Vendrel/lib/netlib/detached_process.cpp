#include "netlib/detached_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "misc/debug_utils.h"

extern char **environ;

namespace {

// The standard files of the new program, all on "/dev/null": nothing it
// reads or writes reaches this program's terminal or pipes.
bool SetNullStandardFiles(posix_spawn_file_actions_t &actions)
{
    return posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
           posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
           posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0;
}

}  // namespace

bool LaunchDetachedProcess(const char *path, const char *const arguments[])
{
    if (!path || !path[0]) return false;
    std::vector<char *> argv;
    if (arguments) {
        for (const char *const *argument = arguments; *argument; ++argument) {
            argv.push_back(const_cast<char *>(*argument));
        }
    }
    if (argv.empty()) argv.push_back(const_cast<char *>(path));
    if (!argv[0][0]) argv[0] = const_cast<char *>(path);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    int error = -1;
    pid_t pid = 0;
    if (SetNullStandardFiles(actions) && posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID) == 0) {
        error = posix_spawnp(&pid, path, &actions, &attributes, argv.data(), environ);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        LogWrite("Failed to start %s (error %d)\n", path, error);
        return false;
    }

    // The program may outlive this one's interest in it by far: it is
    // reaped on the side, so the caller never waits and no zombie is left.
    std::thread([pid]() {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}
