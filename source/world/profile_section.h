#ifndef _included_profile_section_h
#define _included_profile_section_h

// A profiler section for the lifetime of the object; costs nothing unless
// the profiler window made a profiler.

#include "misc/profiler.h"

class ProfileSection
{
public:
    explicit ProfileSection(const char *name) : m_name(name)
    {
        if (g_profiler) g_profiler->BeginSection(m_name);
    }
    ~ProfileSection()
    {
        if (g_profiler) g_profiler->EndSection(m_name);
    }

    ProfileSection(const ProfileSection &) = delete;
    ProfileSection &operator=(const ProfileSection &) = delete;

private:
    const char *m_name;
};

#endif
