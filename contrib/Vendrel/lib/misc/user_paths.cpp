/*
 * Builds the program's per-user folders from XDG environment variables, falling back to the home
 * directory. It also creates a directory path one component at a time.
 */
#include "misc/user_paths.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// XDG says relative values are to be ignored.
std::string AbsoluteEnv(const char *name)
{
    const char *value = getenv(name);
    // An unset or relative value gives an empty string, which makes the caller use its fallback.
    if (value && value[0] == '/') return value;
    return std::string();
}

} // namespace

std::string UserHomeDirectory()
{
    const char *home = getenv("HOME");
    // An empty HOME counts as unset; then the password database is tried, and "." is the last
    // resort.
    if (home && home[0]) return home;
    struct passwd *pw = getpwuid(getuid());
    if (pw && pw->pw_dir && pw->pw_dir[0]) return pw->pw_dir;
    return ".";
}

std::string UserDataDirectory()
{
    std::string base = AbsoluteEnv("XDG_DATA_HOME");
    if (base.empty()) base = UserHomeDirectory() + "/.local/share";
    return base + "/korvex";
}

std::string UserConfigDirectory()
{
    std::string base = AbsoluteEnv("XDG_CONFIG_HOME");
    if (base.empty()) base = UserHomeDirectory() + "/.config";
    return base + "/korvex";
}

std::string UserPicturesDirectory()
{
    std::string dir = AbsoluteEnv("XDG_PICTURES_DIR");
    if (dir.empty()) dir = UserHomeDirectory() + "/Pictures";
    return dir;
}

bool CreateDirectoryPath(const std::string &path)
{
    if (path.empty()) return false;
    std::string partial;
    size_t pos = 0;
    // Each pass takes the path up to the next '/'. "/a/b" tries "/a" and then "/a/b"; a leading
    // "/" alone is skipped.
    while (pos != std::string::npos) {
        size_t next = path.find('/', pos + 1);
        partial = path.substr(0, next);
        if (!partial.empty() && partial != "/") {
            // Components that already exist pass through EEXIST; any other error stops at once.
            if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
        pos = next;
    }
    struct stat st;
    // EEXIST also covers an existing file, so the final stat confirms that a directory really
    // stands there.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
