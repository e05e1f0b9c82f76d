#ifndef _included_fake_opener_h
#define _included_fake_opener_h

#include <chrono>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "test_support.h"

// Puts a stand-in "xdg-open" first on PATH that writes its argument count and
// each argument in brackets to a file.
class FakeOpener
{
public:
    FakeOpener()
        : m_output(m_dir.File("opened.txt")),
          m_path("PATH", (m_dir.Path() + ":/usr/bin:/bin").c_str())
    {
        std::string script = m_dir.File("xdg-open");
        WriteWholeFile(script,
                       "#!/bin/sh\n"
                       "out='" + m_output + "'\n"
                       "echo $# > \"$out.tmp\"\n"
                       "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$out.tmp\"; done\n"
                       "mv \"$out.tmp\" \"$out\"\n");
        chmod(script.c_str(), 0755);
    }

    // What the opener received, once it has run; empty after 5 seconds.
    std::string Received() const
    {
        for (int i = 0; i < 500; ++i) {
            if (FileExists(m_output)) return ReadWholeFile(m_output);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::string();
    }

    const TempDir &Dir() const { return m_dir; }

private:
    TempDir m_dir;
    std::string m_output;
    ScopedEnv m_path;
};

#endif
