/*
 * Keeps a tree of ProfileNodes under an expanded "Root" and a cursor, m_currentElement, that
 * BeginSection moves down to a child found or made by name and EndSection moves back up to the
 * parent. So calls must pair in reverse order within a frame. Advance is called once per frame: it
 * rolls this-second totals into last-second and history across the whole tree once the clock
 * passes m_endOfSecond, and keeps the last 200 frame durations. Every reading comes from m_clock,
 * and an optional GPU wait, set process-wide through SetProfilerGpuFinish, runs before each timed
 * reading.
 */
#include "misc/profiler.h"

#include <cfloat>

#include "misc/debug_utils.h"
#include "misc/hi_res_time.h"
#include "misc/string_utils.h"

Profiler *g_profiler = nullptr;

namespace {

// Null until the window system hands one in; while null, WaitForGpu does nothing.
void (*s_gpuFinish)() = nullptr;

} // namespace

void SetProfilerGpuFinish(void (*finish)())
{
    s_gpuFinish = finish;
}

// m_shortest starts at DBL_MAX so the first timed duration replaces it.
ProfileNode::ProfileNode(const char *name, ProfileNode *parent)
    : m_name(CopyString(name ? name : "")), m_parent(parent), m_children(), m_isExpanded(false),
      m_startTime(0.0), m_thisSecondTime(0.0), m_thisSecondCalls(0), m_lastSecondTime(0.0),
      m_lastSecondCalls(0), m_historyTime(0.0), m_historySeconds(0.0), m_historyCalls(0),
      m_shortest(DBL_MAX), m_longest(DBL_MIN)
{
}

ProfileNode::~ProfileNode()
{
    m_children.EmptyAndDelete();
    delete[] m_name;
}

float ProfileNode::GetMaxChildTime()
{
    // FirstInOrder gives -1 when there are no children.
    int first = m_children.FirstInOrder();
    if (first == -1) return 0.0f;

    double largest = 0.0;
    // The scan covers every valid slot, not name order. For example, children with histories of
    // 0.3 and 0.5 over 2 seconds give 0.25.
    for (unsigned int i = 0; i < m_children.Size(); ++i) {
        if (!m_children.ValidIndex(i)) continue;
        if (m_children[i]->m_historyTime > largest) largest = m_children[i]->m_historyTime;
    }
    // Before the first completed second there is nothing to scale by.
    double seconds = m_children[first]->m_historySeconds;
    if (seconds <= 0.0) return 0.0f;
    return static_cast<float>(largest) / static_cast<float>(seconds);
}

// The whole subtree rolls over together, because Advance calls this only on the root.
void ProfileNode::RollOverSecond()
{
    m_lastSecondTime = m_thisSecondTime;
    m_lastSecondCalls = m_thisSecondCalls;
    m_thisSecondTime = 0.0;
    m_thisSecondCalls = 0;
    m_historyTime += m_lastSecondTime;
    m_historySeconds += 1.0;
    m_historyCalls += m_lastSecondCalls;
    for (unsigned int i = 0; i < m_children.Size(); ++i) {
        if (m_children.ValidIndex(i)) m_children[i]->RollOverSecond();
    }
}

// This-second and last-second counters are kept; only the accumulated history and the extremes
// start again.
void ProfileNode::ResetHistory()
{
    m_historyTime = 0.0;
    m_historySeconds = 0.0;
    m_historyCalls = 0;
    m_shortest = DBL_MAX;
    m_longest = DBL_MIN;
    for (unsigned int i = 0; i < m_children.Size(); ++i) {
        if (m_children.ValidIndex(i)) m_children[i]->ResetHistory();
    }
}

Profiler::Profiler()
    : m_rootElement(new ProfileNode("Root", nullptr)), m_currentElement(nullptr),
      m_doGlFinish(false), m_glFinishAllowed(false), m_endOfSecond(0.0), m_lastFrameStart(-1.0),
      m_frameTimes(), m_clock(HighResTime)
{
    // The root is expanded so that its direct children are timed; BeginSection fails fatally if
    // that is ever undone.
    m_rootElement->m_isExpanded = true;
    m_currentElement = m_rootElement;
    m_endOfSecond = m_clock() + 1.0;
}

Profiler::~Profiler()
{
    delete m_rootElement;
}

void Profiler::SetClock(double (*clock)())
{
    m_clock = clock ? clock : HighResTime;
}

void Profiler::WaitForGpu()
{
    if (m_doGlFinish && m_glFinishAllowed && s_gpuFinish) s_gpuFinish();
}

void Profiler::BeginSection(const char *name)
{
    if (!name) name = "";
    ProfileNode *parent = m_currentElement;
    // An existing child is reused, so a section entered repeatedly adds up in one node.
    int index = parent->m_children.GetIndex(name);
    ProfileNode *child;
    if (index == -1) {
        child = new ProfileNode(name, parent);
        parent->m_children.PutData(name, child);
    } else {
        child = parent->m_children[index];
    }

    if (!m_rootElement->m_isExpanded) FatalError("Profiler root element has been un-expanded");

    // Inside a collapsed node nothing is timed, so closed parts of the tree
    // cost no clock read.
    if (parent->m_isExpanded) {
        WaitForGpu();
        child->m_startTime = m_clock();
    }
    // The cursor moves even when nothing was timed, so the matching EndSection still climbs back
    // to this parent.
    m_currentElement = child;
}

void Profiler::EndSection(const char * /*name*/)
{
    ProfileNode *node = m_currentElement;
    // At the root, an extra EndSection leaves the cursor where it is.
    if (!node || !node->m_parent) return;

    // This is the same test on the parent as in BeginSection, so only sections whose start was
    // read get a duration.
    if (node->m_parent->m_isExpanded) {
        WaitForGpu();
        double duration = m_clock() - node->m_startTime;
        ++node->m_thisSecondCalls;
        node->m_thisSecondTime += duration;
        if (duration > node->m_longest) node->m_longest = duration;
        if (duration < node->m_shortest) node->m_shortest = duration;
    }
    m_currentElement = node->m_parent;
}

void Profiler::Advance()
{
    double now = m_clock();
    // The next boundary is counted from now, not from the old one. With a boundary at 10.0 and now
    // at 10.3, the next roll comes after 11.3.
    if (now > m_endOfSecond) {
        m_endOfSecond = now + 1.0;
        m_rootElement->RollOverSecond();
    }
    // A negative start means no earlier frame, so the first call only records its start.
    if (m_lastFrameStart >= 0.0) {
        // Truncated: 0.0167 s gives 16 ms.
        int milliseconds = static_cast<int>((now - m_lastFrameStart) * 1000.0);
        m_frameTimes.PutDataAtStart(milliseconds);
        // Newest entries go first and the oldest are trimmed from the end.
        while (m_frameTimes.Size() > PROFILER_FRAME_HISTORY) {
            m_frameTimes.RemoveData(m_frameTimes.Size() - 1);
        }
    }
    m_lastFrameStart = now;
}

void Profiler::ResetHistory()
{
    m_rootElement->ResetHistory();
}

void StartProfiler()
{
    // A second start keeps the existing profiler; stop deletes the whole tree and nulls the
    // pointer so timing sites skip.
    if (!g_profiler) g_profiler = new Profiler();
}

void StopProfiler()
{
    delete g_profiler;
    g_profiler = nullptr;
}
