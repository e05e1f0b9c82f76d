#ifndef _included_test_support_h
#define _included_test_support_h

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

// A fresh folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    const std::string &Path() const { return m_path; }
    std::string File(const std::string &name) const { return m_path + "/" + name; }

    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

private:
    std::string m_path;
};

// Changes the working directory for the lifetime of the object.
class ScopedChdir
{
public:
    explicit ScopedChdir(const std::string &path);
    ~ScopedChdir();

private:
    std::string m_previous;
};

// Sets (or, with null, unsets) an environment variable for the lifetime of
// the object.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const char *value);
    ~ScopedEnv();

private:
    std::string m_name;
    std::string m_previous;
    bool m_hadPrevious;
};

// For death tests that run in a fork of the test: "fast" death tests do not
// re-run the test body, so the child writes its report into this test's own
// folder.
class FastDeathTest : public ::testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
    void TearDown() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    TempDir m_dir;
};

// Sends the debug log to a file of its own for the lifetime of the object,
// and back to standard error after.
class ScopedLogFile
{
public:
    ScopedLogFile();
    ~ScopedLogFile();
    ScopedLogFile(const ScopedLogFile &) = delete;
    ScopedLogFile &operator=(const ScopedLogFile &) = delete;

    std::string Text() const;
    void Clear() const;

private:
    TempDir m_dir;
    std::string m_path;
};

// The debug log goes to standard error while no log file is chosen; this
// collects it for the lifetime of the object.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // Ends the capture on first use.
    const std::string &Text();

private:
    std::string m_text;
    bool m_done = false;
};

// The path of an installed program (in /usr/bin, /usr/local/bin or /bin),
// empty when there is none.
std::string FindProgram(const char *name);

// A program a test runs and the Debian package that installs it.
struct NeededProgram
{
    const char *name;
    const char *package;
};

// The programs the tests run, with their packages.
inline constexpr NeededProgram XVFB_PROGRAM = { "Xvfb", "xvfb" };
inline constexpr NeededProgram XWD_PROGRAM = { "xwd", "x11-apps" };
inline constexpr NeededProgram XDOTOOL_PROGRAM = { "xdotool", "xdotool" };
inline constexpr NeededProgram PYTHON3_PROGRAM = { "python3", "python3" };

// Empty when every program is installed; else what is missing and which
// packages bring it.
std::string MissingPrograms(std::initializer_list<NeededProgram> programs);

// Whether this is a CI run (CI=true in the environment).
bool RunningOnCi();

// A test that cannot run without something the machine lacks skips, except
// on CI, where the missing install step must show: there it fails, naming
// the package. `missing` is empty when nothing is missing.
#define SKIP_OR_FAIL_IF_MISSING(missing)                                                                    \
    do {                                                                                                     \
        const std::string missingOnThisMachine_ = (missing);                                                 \
        if (!missingOnThisMachine_.empty()) {                                                                \
            if (RunningOnCi()) FAIL() << missingOnThisMachine_ << " (CI=true: tools/install_deps.sh installs it)"; \
            GTEST_SKIP() << missingOnThisMachine_;                                                            \
        }                                                                                                    \
    } while (0)

std::string ReadWholeFile(const std::string &path);
void WriteWholeFile(const std::string &path, const std::string &contents);
bool FileExists(const std::string &path);

#endif
