/*
 * Tests the profiler's tree of timed sections on a fake clock that moves only when a test adds to
 * s_now. BeginSection enters the child node for a name under the current node, creating it on
 * first use, and EndSection returns to the parent. Time is counted only when the enclosing node is
 * expanded. Advance rolls this second's counts into last-second and history fields once the clock
 * passes m_endOfSecond, and keeps recent frame lengths in whole milliseconds.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "misc/profiler.h"
#include "test_support.h"

namespace {

// Time stands still unless a test moves it.
double s_now = 100.0;
// Handed to SetClock, so every time the profiler reads is s_now.
double TestClock()
{
    return s_now;
}

class ProfilerTest : public ::testing::Test
{
protected:
    // s_now is a file-level static shared by all tests, so each test starts it from the same
    // value.
    void SetUp() override
    {
        s_now = 100.0;
        m_profiler.SetClock(TestClock);
        // The profiler reads the clock at construction; start it again on the
        // test clock.
        m_profiler.m_endOfSecond = s_now + 1.0;
    }

    // GetIndex answers -1 for a name with no child, which becomes null here.
    ProfileNode *Child(ProfileNode *parent, const char *name)
    {
        int slot = parent->m_children.GetIndex(name);
        return slot == -1 ? nullptr : parent->m_children[slot];
    }

    // The clock moves by exactly seconds between begin and end, so that is the section's measured
    // time.
    void TimeSection(const char *name, double seconds)
    {
        m_profiler.BeginSection(name);
        s_now += seconds;
        m_profiler.EndSection(name);
    }

    Profiler m_profiler;
};

} // namespace

// Names match ignoring case under the same parent, and the node keeps its first spelling. Both
// root-level runs land in one node: 2 calls, 0.25 + 0.125 = 0.375 seconds, shortest 0.125 and
// longest 0.25.
TEST_F(ProfilerTest, SectionsShareANodePerNameAndParent)
{
    TimeSection("World Update", 0.25);
    TimeSection("world update", 0.125);
    m_profiler.BeginSection("Render");
    TimeSection("World Update", 0.5);
    m_profiler.EndSection("Render");

    ProfileNode *root = m_profiler.m_rootElement;
    ProfileNode *world = Child(root, "WORLD UPDATE");
    ASSERT_NE(world, nullptr);
    EXPECT_STREQ(world->m_name, "World Update");
    EXPECT_EQ(world->m_thisSecondCalls, 2);
    EXPECT_DOUBLE_EQ(world->m_thisSecondTime, 0.375);
    EXPECT_DOUBLE_EQ(world->m_shortest, 0.125);
    EXPECT_DOUBLE_EQ(world->m_longest, 0.25);

    // "Render" is collapsed: what runs inside it gets a node of its own but
    // no time.
    ProfileNode *render = Child(root, "Render");
    ASSERT_NE(render, nullptr);
    ProfileNode *inner = Child(render, "World Update");
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner, world);
    EXPECT_EQ(inner->m_parent, render);
    EXPECT_EQ(inner->m_thisSecondCalls, 0);
    EXPECT_DOUBLE_EQ(inner->m_thisSecondTime, 0.0);
    EXPECT_EQ(render->m_thisSecondCalls, 1);
    EXPECT_EQ(m_profiler.m_currentElement, root);

    // Once Render is expanded, the inner node starts counting: one call of 0.5 seconds.
    render->m_isExpanded = true;
    TimeSection("Render", 0.0);
    m_profiler.BeginSection("Render");
    TimeSection("World Update", 0.5);
    m_profiler.EndSection("Render");
    EXPECT_EQ(inner->m_thisSecondCalls, 1);
    EXPECT_DOUBLE_EQ(inner->m_thisSecondTime, 0.5);
}

// Children are visited in name order ignoring case, so "Client Main Loop" comes first and "sound"
// last.
TEST_F(ProfilerTest, ChildrenAreListedInNameOrder)
{
    for (const char *name : {"sound", "Interface", "render", "Client Main Loop"}) TimeSection(name, 0.0);
    OrderedHashTable<ProfileNode *> &children = m_profiler.m_rootElement->m_children;
    std::string order;
    for (int slot = children.FirstInOrder(); slot != -1; slot = children.NextInOrder()) {
        order += children[slot]->m_name;
        order += ";";
    }
    EXPECT_EQ(order, "Client Main Loop;Interface;render;sound;");
}

// An end with nothing open keeps the current node at the root and does not step above it.
TEST_F(ProfilerTest, UnmatchedEndAtTheRootIsIgnored)
{
    m_profiler.EndSection("nothing open");
    EXPECT_EQ(m_profiler.m_currentElement, m_profiler.m_rootElement);
}

// The first Advance is at 100.5, before m_endOfSecond at 101, so nothing rolls. At 101.1 this
// second's 2 calls and 0.5 seconds move to last-second, history gains one second, and the next end
// is set a full second later. After the next second the root's GetMaxChildTime is 0.5: AI's
// history time of 1.0 over 2.0 history seconds.
TEST_F(ProfilerTest, SecondsRollOverIntoLastSecondAndHistory)
{
    TimeSection("AI", 0.25);
    TimeSection("AI", 0.25);
    m_profiler.Advance();  // still inside the first second
    ProfileNode *ai = Child(m_profiler.m_rootElement, "AI");
    EXPECT_EQ(ai->m_lastSecondCalls, 0);
    EXPECT_FLOAT_EQ(m_profiler.m_rootElement->GetMaxChildTime(), 0.0f);

    s_now += 0.6;
    m_profiler.Advance();
    EXPECT_EQ(ai->m_lastSecondCalls, 2);
    EXPECT_DOUBLE_EQ(ai->m_lastSecondTime, 0.5);
    EXPECT_EQ(ai->m_thisSecondCalls, 0);
    EXPECT_EQ(ai->m_historyCalls, 2);
    EXPECT_DOUBLE_EQ(ai->m_historySeconds, 1.0);
    EXPECT_DOUBLE_EQ(m_profiler.m_endOfSecond, s_now + 1.0);

    TimeSection("AI", 0.5);
    s_now += 1.0;
    m_profiler.Advance();
    EXPECT_DOUBLE_EQ(ai->m_historyTime, 1.0);
    EXPECT_DOUBLE_EQ(ai->m_historySeconds, 2.0);
    EXPECT_FLOAT_EQ(m_profiler.m_rootElement->GetMaxChildTime(), 0.5f);
    EXPECT_FLOAT_EQ(ai->GetMaxChildTime(), 0.0f);

    // ResetHistory clears the history totals and sets shortest and longest back to DBL_MAX and
    // DBL_MIN, but keeps the last-second counts.
    m_profiler.ResetHistory();
    EXPECT_EQ(ai->m_historyCalls, 0);
    EXPECT_DOUBLE_EQ(ai->m_historyTime, 0.0);
    EXPECT_DOUBLE_EQ(ai->m_shortest, DBL_MAX);
    EXPECT_DOUBLE_EQ(ai->m_longest, DBL_MIN);
    EXPECT_EQ(ai->m_lastSecondCalls, 1);
    // Scaling by the children's history must not divide by zero seconds.
    EXPECT_FLOAT_EQ(m_profiler.m_rootElement->GetMaxChildTime(), 0.0f);
}

// Frame lengths are cut to whole milliseconds, so 12.9 ms is stored as 12. The newest entry is at
// index 0, and only PROFILER_FRAME_HISTORY entries are kept, so after that many more frames the 12
// has dropped out.
TEST_F(ProfilerTest, FrameTimesKeepTheNewestTwoHundredInWholeMilliseconds)
{
    m_profiler.Advance();
    EXPECT_EQ(m_profiler.m_frameTimes.Size(), 0);

    s_now += 0.0129;
    m_profiler.Advance();
    ASSERT_EQ(m_profiler.m_frameTimes.Size(), 1);
    EXPECT_EQ(m_profiler.m_frameTimes.GetData(0), 12);

    for (int frame = 0; frame < PROFILER_FRAME_HISTORY; ++frame) {
        s_now += 0.0205;
        m_profiler.Advance();
    }
    EXPECT_EQ(m_profiler.m_frameTimes.Size(), PROFILER_FRAME_HISTORY);
    EXPECT_EQ(m_profiler.m_frameTimes.FindData(12), -1);

    s_now += 0.0401;
    m_profiler.Advance();
    EXPECT_EQ(m_profiler.m_frameTimes.GetData(0), 40);
    EXPECT_EQ(m_profiler.m_frameTimes.Size(), PROFILER_FRAME_HISTORY);
}

// g_profiler must be null when this test starts. A second start keeps the same object. Stop
// deletes it even with a section still open, and a second stop is harmless.
TEST(ProfilerLifetime, StartCreatesOnceAndStopDeletes)
{
    ASSERT_EQ(g_profiler, nullptr);
    StartProfiler();
    Profiler *first = g_profiler;
    ASSERT_NE(first, nullptr);
    StartProfiler();
    EXPECT_EQ(g_profiler, first);
    g_profiler->BeginSection("Open");
    StopProfiler();
    EXPECT_EQ(g_profiler, nullptr);
    StopProfiler();
    EXPECT_EQ(g_profiler, nullptr);
}

// A section begun under a collapsed root ends the process with this message.
TEST(ProfilerDeathTest, CollapsedRootIsFatal)
{
    TempDir dir;
    EXPECT_DEATH(
        {
            ScopedChdir chdir(dir.Path());
            Profiler profiler;
            profiler.m_rootElement->m_isExpanded = false;
            profiler.BeginSection("Render");
        },
        "Profiler root element has been un-expanded");
}
