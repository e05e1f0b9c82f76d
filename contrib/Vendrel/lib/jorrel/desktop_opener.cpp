#include "jorrel/desktop_opener.h"

#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

#include "misc/debug_utils.h"

extern char **environ;

namespace {

bool StartOpener(const char *argument)
{
    char program[] = "xdg-open";
    char *argv[] = {program, const_cast<char *>(argument), nullptr};
    pid_t pid = 0;
    int error = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    if (error != 0) {
        LogWrite("Failed to start xdg-open (error %d)\n", error);
        return false;
    }

    // The opener may run as long as the browser does; reap it on the side so
    // the game neither waits nor leaves a zombie behind.
    std::thread([pid]() {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace

bool IsWebAddress(const char *address)
{
    if (!address) return false;
    size_t schemeLength = 0;
    if (strncasecmp(address, "http://", 7) == 0) {
        schemeLength = 7;
    } else if (strncasecmp(address, "https://", 8) == 0) {
        schemeLength = 8;
    } else {
        return false;
    }
    if (address[schemeLength] == '\0') return false;
    for (const unsigned char *c = (const unsigned char *)address; *c; ++c) {
        if (*c < 0x20 || *c == 0x7f) return false;
    }
    return true;
}

bool OpenWebAddress(const char *address)
{
    if (!IsWebAddress(address)) {
        LogWrite("Refused to open a link that is not an http or https address\n");
        return false;
    }
    return StartOpener(address);
}

bool OpenLocalDocument(const char *path)
{
    struct stat info;
    // An absolute path can be neither an option nor a link to the opener.
    if (!path || path[0] != '/' || stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return StartOpener(path);
}
