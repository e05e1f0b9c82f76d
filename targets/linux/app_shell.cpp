/*
 * Prepares the process and then hands control to the application. The executable registers its
 * main routine first. ProgramMain then moves into the data directory, unless only the version is
 * asked for. RunApplication prints the version, or logs the SDL versions, stores the command line
 * and calls the registered routine. The data directory is found from the executable's own path, so
 * it works both for a build folder holding main.dat beside the binary and for an installed layout
 * with the data in a share folder. Document paths are built from the working directory, which
 * SetupWorkingDirectory has made the data directory.
 */
#include "app_shell.h"

#include <SDL.h>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "jorrel/desktop_opener.h"
#include "misc/app_version.h"
#include "misc/debug_utils.h"

// Filled only by RunApplication, just before the application runs; they are zero and null until
// then.
int g_argc = 0;
char **g_argv = nullptr;

namespace {

// Null until SetApplicationMain is called; while it is null, RunApplication logs this and returns
// 1.
ApplicationMain s_applicationMain = nullptr;

std::string ExecutableDirectory()
{
    char path[PATH_MAX];
    // readlink adds no terminator, so one byte is kept free for it; a failed or empty read falls
    // back to the current directory.
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0) return ".";
    path[length] = '\0';
    char *slash = strrchr(path, '/');
    if (!slash) return ".";
    // A binary at the root, such as /game, gives "/" rather than an empty path, while
    // /usr/bin/game gives /usr/bin.
    if (slash == path) return "/";
    *slash = '\0';
    return path;
}

bool IsReadableFile(const std::string &path)
{
    return access(path.c_str(), R_OK) == 0;
}

} // namespace

void SetApplicationMain(ApplicationMain appMain)
{
    s_applicationMain = appMain;
}

bool IsVersionRequest(int argc, char **argv)
{
    // Only the first two characters are compared, so "-v", "-version" and "-verbose" all count as
    // a version request.
    return argc >= 2 && argv[1] && strncmp(argv[1], "-v", 2) == 0;
}

std::string ResourceDirectoryFor(const std::string &executableDir)
{
    // A build folder is recognised by a readable main.dat; otherwise /usr/bin, for example, leads
    // to the game's folder under /usr/bin/../share.
    if (IsReadableFile(executableDir + "/main.dat")) return executableDir;
    return executableDir + "/../share/korvex";
}

void SetupWorkingDirectory()
{
    std::string resourceDir = ResourceDirectoryFor(ExecutableDirectory());
    const char *dir = resourceDir.c_str();
    EngineAssert(chdir(dir) == 0);
}

int ProgramMain(int argc, char **argv)
{
    // The version answer needs neither the data nor a display.
    if (!IsVersionRequest(argc, argv)) SetupWorkingDirectory();
    // RunApplication checks for the version request again itself, so it also works when called
    // directly.
    return RunApplication(argc, argv);
}

int RunApplication(int argc, char **argv)
{
    if (IsVersionRequest(argc, argv)) {
        printf("%s\n", APP_VERSION);
        return 0;
    }

    // compiled holds the SDL headers' version at build time and linked the library loaded now, so
    // the log shows any mismatch.
    SDL_version compiled;
    SDL_version linked;
    SDL_VERSION(&compiled);
    SDL_GetVersion(&linked);
    LogWrite("SDL Version: Compiled against %d.%d.%d, running with %d.%d.%d\n",
             compiled.major, compiled.minor, compiled.patch,
             linked.major, linked.minor, linked.patch);

    // The command line is published before the application starts so its own option handling can
    // read it.
    g_argc = argc;
    g_argv = argv;
    if (!s_applicationMain) {
        LogWrite("No application to run\n");
        return 1;
    }
    // The routine normally ends the process itself, so 0 is returned only if it comes back.
    s_applicationMain();
    return 0;
}

std::string BundleResourcePath(const char *name, const char *extension)
{
    // A null name or extension gives the empty path, which both callers below treat as failure.
    if (!name || !extension) return "";
    // The resource directory is the working directory (SetupWorkingDirectory).
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof(cwd))) return "";
    // With /opt/game as the working directory, name "manual" and extension "pdf" give
    // /opt/game/manual.pdf.
    return std::string(cwd) + "/" + name + "." + extension;
}

bool BundleResourceExists(const char *name, const char *extension)
{
    const std::string path = BundleResourcePath(name, extension);
    struct stat info;
    // Only a regular file counts, so a directory with that name gives false.
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool OpenBundleResource(const char *name, const char *extension)
{
    const std::string path = BundleResourcePath(name, extension);
    return !path.empty() && OpenLocalDocument(path.c_str());
}
