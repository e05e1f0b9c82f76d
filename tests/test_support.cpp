/*
 * Helpers the tests share: temporary folders removed with their contents, scoped changes of
 * working directory, environment and log destination, whole-file reads and writes, and lookups of
 * installed programs that decide whether a test skips or fails.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "misc/debug_utils.h"

namespace {

// Called by nftw for each entry; with FTW_DEPTH a folder's contents come before the folder, so
// remove() finds it empty, and a nonzero return stops the walk.
int RemoveEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return remove(path);
}

} // namespace

TempDir::TempDir()
{
    const char *base = getenv("TMPDIR");
    // TMPDIR when set and non-empty, else /tmp; mkdtemp rewrites the six X's in place, so it needs
    // the writable copy in buffer.
    std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/korvex-test-XXXXXX";
    char buffer[4096];
    snprintf(buffer, sizeof(buffer), "%s", pattern.c_str());
    if (!mkdtemp(buffer)) abort();
    m_path = buffer;
}

TempDir::~TempDir()
{
    // A test may have made the folder unreadable or unwritable, so its own permissions are
    // restored before the walk lists and empties it. FTW_PHYS removes links rather than following
    // them.
    chmod(m_path.c_str(), 0755);
    nftw(m_path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

ScopedChdir::ScopedChdir(const std::string &path)
{
    char buffer[4096];
    // If the current folder cannot be read, m_previous stays empty and the destructor leaves the
    // working directory where it is.
    if (getcwd(buffer, sizeof(buffer))) m_previous = buffer;
    if (chdir(path.c_str()) != 0) abort();
}

ScopedChdir::~ScopedChdir()
{
    if (!m_previous.empty() && chdir(m_previous.c_str()) != 0) abort();
}

ScopedEnv::ScopedEnv(const char *name, const char *value)
    : m_name(name)
{
    const char *previous = getenv(name);
    // Kept apart from m_previous so that an empty value and an unset variable are each restored as
    // they were.
    m_hadPrevious = previous != nullptr;
    if (previous) m_previous = previous;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (m_hadPrevious) setenv(m_name.c_str(), m_previous.c_str(), 1);
    else unsetenv(m_name.c_str());
}

std::string ReadWholeFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteWholeFile(const std::string &path, const std::string &contents)
{
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

bool FileExists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

ScopedLogFile::ScopedLogFile() : m_path(m_dir.File("debug.txt"))
{
    SetLogFile(m_path.c_str());
}

ScopedLogFile::~ScopedLogFile()
{
    SetLogFile("");
}

std::string ScopedLogFile::Text() const
{
    return ReadWholeFile(m_path);
}

void ScopedLogFile::Clear() const
{
    WriteWholeFile(m_path, "");
}

LogCapture::LogCapture()
{
    ::testing::internal::CaptureStderr();
}

LogCapture::~LogCapture()
{
    // Ends a capture that Text() never ended, so the next capture can start.
    Text();
}

const std::string &LogCapture::Text()
{
    if (!m_done) {
        m_text = ::testing::internal::GetCapturedStderr();
        m_done = true;
    }
    return m_text;
}

std::string FindProgram(const char *name)
{
    for (const char *folder : { "/usr/bin/", "/usr/local/bin/", "/bin/" }) {
        const std::string path = std::string(folder) + name;
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    return "";
}

std::string MissingPrograms(std::initializer_list<NeededProgram> programs)
{
    std::string missing;
    for (const NeededProgram &program : programs) {
        if (!FindProgram(program.name).empty()) continue;
        // With two programs missing this gives "needs Xvfb (Debian package xvfb), xdotool (Debian
        // package xdotool)".
        missing += missing.empty() ? "needs " : ", ";
        missing += std::string(program.name) + " (Debian package " + program.package + ")";
    }
    return missing;
}

bool RunningOnCi()
{
    const char *ci = getenv("CI");
    // Only the exact value "true" counts; "1" or "TRUE" do not.
    return ci && std::string(ci) == "true";
}
