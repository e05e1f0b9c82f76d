#ifndef _included_profile_section_h
#define _included_profile_section_h

// A named section of the frame profiler for the length of a scope. It costs
// nothing unless the profiler window made the profiler.

#include "misc/profiler.h"

class ProfileScope
{
public:
    explicit ProfileScope(const char *name) : m_name(name)
    {
        if (g_profiler) g_profiler->BeginSection(m_name);
    }
    ~ProfileScope()
    {
        if (g_profiler) g_profiler->EndSection(m_name);
    }

    ProfileScope(const ProfileScope &) = delete;
    ProfileScope &operator=(const ProfileScope &) = delete;

private:
    const char *m_name;
};

#endif
