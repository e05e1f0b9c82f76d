#ifndef _included_sound_local_h
#define _included_sound_local_h

// Helpers that only the sound engine's own files use.

#include "misc/preferences.h"
#include "misc/profiler.h"

// A profiler section for the length of a scope; nothing while no profiler
// exists.
class SoundProfileSection
{
public:
    explicit SoundProfileSection(const char *name) : m_name(name)
    {
        if (g_profiler) g_profiler->BeginSection(m_name);
    }
    ~SoundProfileSection()
    {
        if (g_profiler) g_profiler->EndSection(m_name);
    }

    SoundProfileSection(const SoundProfileSection &) = delete;
    SoundProfileSection &operator=(const SoundProfileSection &) = delete;

private:
    const char *m_name;
};

// A preference with the call site's default, also before any preferences
// exist (tests, tools).
inline int SoundPreference(const char *key, int defaultValue)
{
    return g_preferences ? g_preferences->GetInt(key, defaultValue) : defaultValue;
}

#endif
