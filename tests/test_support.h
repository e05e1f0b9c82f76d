#ifndef _included_test_support_h
#define _included_test_support_h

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

std::string ReadWholeFile(const std::string &path);
void WriteWholeFile(const std::string &path, const std::string &contents);
bool FileExists(const std::string &path);

#endif
