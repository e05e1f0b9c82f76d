#ifndef _included_profiler_h
#define _included_profiler_h

// Times named, nested sections of the frame for the profile window. The
// profiler exists only while that window does; every timing site tests
// g_profiler first so that timing costs nothing otherwise.

#include "zorbin/llist.h"
#include "zorbin/ordered_hash_table.h"

#define PROFILER_FRAME_HISTORY 200

class ProfileNode
{
public:
    ProfileNode(const char *name, ProfileNode *parent);
    ~ProfileNode();

    ProfileNode(const ProfileNode &) = delete;
    ProfileNode &operator=(const ProfileNode &) = delete;

    // Largest history total of the children over the history seconds of the
    // first child in name order; 0 without children or before the first
    // completed second, so callers can scale by it without a zero test.
    float GetMaxChildTime();

    void RollOverSecond();
    void ResetHistory();

    char *m_name;
    ProfileNode *m_parent;
    OrderedHashTable<ProfileNode *> m_children;  // case-insensitive name order
    bool m_isExpanded;                           // children are timed only when set

    double m_startTime;

    double m_thisSecondTime;
    int m_thisSecondCalls;
    double m_lastSecondTime;
    int m_lastSecondCalls;

    double m_historyTime;
    double m_historySeconds;
    int m_historyCalls;

    double m_shortest;
    double m_longest;
};

class Profiler
{
public:
    Profiler();
    ~Profiler();

    Profiler(const Profiler &) = delete;
    Profiler &operator=(const Profiler &) = delete;

    void BeginSection(const char *name);
    void EndSection(const char *name);  // sections close in reverse order; the name is not checked
    void Advance();
    void ResetHistory();

    void AllowGlFinish() { m_glFinishAllowed = true; }
    void ForbidGlFinish() { m_glFinishAllowed = false; }

    // The clock every reading comes from; HighResTime unless a test steps
    // time by hand. Null restores HighResTime.
    void SetClock(double (*clock)());

    ProfileNode *m_rootElement;
    ProfileNode *m_currentElement;
    bool m_doGlFinish;
    bool m_glFinishAllowed;
    double m_endOfSecond;
    double m_lastFrameStart;
    LList<int> m_frameTimes;  // milliseconds, newest first

private:
    void WaitForGpu();

    double (*m_clock)();
};

// The engine library has no GL: the window system hands in its glFinish.
void SetProfilerGpuFinish(void (*finish)());

void StartProfiler();
void StopProfiler();

extern Profiler *g_profiler;

#endif
