/*
 * Tests the windowing library through subclasses whose overrides append "name:Call(args)" strings
 * to g_events and count live instances. Each test registers windows, drives them through the Wyv*
 * mouse, keyboard, render and update calls, and compares the log or the windows' fields with what
 * it expects. The fixture shuts the library down and re-initialises it at 1024 x 768 before every
 * test. Afterwards it shuts down again and expects zero live windows and buttons, which shows the
 * library deleting everything registered with it. Callback members let a test remove or register
 * windows from inside the library's own dispatch.
 */
#include "wyvarn/wyvarn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "misc/hi_res_time.h"
#include "misc/profiler.h"
#include "test_support.h"

namespace {

// Every call the library makes on a test window or button, in order.
std::vector<std::string> g_events;
// Incremented in the constructors and decremented in the destructors. TearDown expects both counts
// back at zero.
int g_liveWindows = 0;
int g_liveButtons = 0;

std::string Events()
{
    // Each event is followed by a space, so expected strings end with one, and an empty log gives
    // "".
    std::string text;
    for (const std::string &event : g_events) text += event + " ";
    return text;
}

bool Has(const std::string &event)
{
    for (const std::string &e : g_events) {
        if (e == event) return true;
    }
    return false;
}

int Count(const std::string &event)
{
    int count = 0;
    // The bool comparison adds 0 or 1.
    for (const std::string &e : g_events) count += e == event;
    return count;
}

class TestButton : public WyvButton
{
public:
    // Run from inside the library's dispatch, so a test can remove windows or lock focus mid-call.
    std::function<void(TestButton *)> m_onMouseUp;
    std::function<void(TestButton *)> m_onMouseDown;
    int m_mouseUps = 0;

    TestButton() { ++g_liveButtons; }
    ~TestButton() override { --g_liveButtons; }

    void Render(int realX, int realY, bool highlighted, bool clicked) override
    {
        // For example, "f:Render(500,500,h,c)" is a highlighted button that is also held down.
        g_events.push_back(std::string(m_name) + ":Render(" + std::to_string(realX) + "," +
                           std::to_string(realY) + (highlighted ? ",h" : "") +
                           (clicked ? ",c" : "") + ")");
    }
    void MouseUp() override
    {
        g_events.push_back(std::string(m_name) + ":MouseUp");
        if (m_onMouseUp) m_onMouseUp(this);
        ++m_mouseUps;   // after the callback: still our memory even if it removed the window
    }
    void MouseDown() override
    {
        g_events.push_back(std::string(m_name) + ":MouseDown");
        if (m_onMouseDown) m_onMouseDown(this);
    }
    void Keypress(int keyCode, bool, bool, bool, unsigned char ascii) override
    {
        g_events.push_back(std::string(m_name) + ":Key(" + std::to_string(keyCode) + "," +
                           std::to_string(ascii) + ")");
    }
};

struct ButtonLayout
{
    std::string name;
    // One TestButton is built from each entry every time Create runs. Positions are relative to
    // the window.
    int x, y, w, h;
};

class TestWindow : public WyvWindow
{
public:
    std::vector<ButtonLayout> m_layouts;
    std::function<void(TestWindow *)> m_onRender;
    std::function<void(TestWindow *)> m_onUpdate;
    int m_renders = 0;

    TestWindow(const char *name, int x, int y, int w, int h, std::vector<ButtonLayout> layouts = {})
        : WyvWindow(name), m_layouts(std::move(layouts))
    {
        // Registration may clamp this position to the screen afterwards.
        SetPosition(x, y);
        m_w = w;
        m_h = h;
        ++g_liveWindows;
    }
    ~TestWindow() override { --g_liveWindows; }

    void Create() override
    {
        // Logs the size at creation time, so a resize shows up as Remove followed by Create with
        // the new size.
        g_events.push_back(std::string(m_name) + ":Create(" + std::to_string(m_w) + "x" +
                           std::to_string(m_h) + ")");
        // Buttons are rebuilt from m_layouts on every Create, which keeps them present after a
        // resize rebuild.
        for (const ButtonLayout &layout : m_layouts) {
            TestButton *button = new TestButton();
            button->SetProperties(layout.name.c_str(), layout.x, layout.y, layout.w, layout.h);
            RegisterButton(button);
        }
    }
    void Remove() override
    {
        g_events.push_back(std::string(m_name) + ":Remove");
        WyvWindow::Remove();
    }
    void Update() override
    {
        g_events.push_back(std::string(m_name) + ":Update");
        if (m_onUpdate) m_onUpdate(this);
    }
    void Render(bool hasFocus) override
    {
        // The base Render runs after this, so the window's entry precedes its buttons' entries in
        // the log.
        g_events.push_back(std::string(m_name) + ":Render" + (hasFocus ? "(focus)" : ""));
        if (m_onRender) m_onRender(this);
        ++m_renders;   // after the callback, as a real window goes on drawing
        WyvWindow::Render(hasFocus);
    }
    void MouseEvent(bool, bool, bool up, bool down) override
    {
        // Only the up and down flags are logged, as "up" or "down".
        g_events.push_back(std::string(m_name) + ":MouseEvent(" + (up ? "up" : "") +
                           (down ? "down" : "") + ")");
    }

    // Every button these tests register is a TestButton, so the cast holds.
    TestButton *Button(const char *name) { return static_cast<TestButton *>(GetButton(name)); }
};

TestWindow *Register(const char *name, int x, int y, int w, int h,
                     std::vector<ButtonLayout> layouts = {}, WyvWindow *parent = nullptr)
{
    // The library takes ownership after registration; TearDown's count checks depend on it freeing
    // the window.
    TestWindow *window = new TestWindow(name, x, y, w, h, std::move(layouts));
    WyvRegisterWindow(window, parent);
    return window;
}

TestWindow *Window(const char *name)
{
    return static_cast<TestWindow *>(WyvGetWindow(name));
}

void Click(int x, int y)
{
    // Press then release at the same point: the library sees both transitions from two separate
    // calls.
    WyvUpdateMouse(x, y, true, false);
    WyvUpdateMouse(x, y, false, false);
}

class Wyvarn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Shutting down first clears anything left over before this test. The log is cleared after
        // Initialise so that only the test's own calls are recorded.
        WyvShutdown();
        WyvInitialise(1024, 768);
        g_events.clear();
    }
    void TearDown() override
    {
        WyvShutdown();
        EXPECT_EQ(g_liveWindows, 0);
        EXPECT_EQ(g_liveButtons, 0);
    }
};

TEST_F(Wyvarn, NewestWindowIsInFrontAndFocused)
{
    Register("A", 10, 10, 100, 100);
    Register("B", 50, 50, 100, 100);

    // Registration order sets the stacking: the newest window is at index 0, and an unknown name
    // gives -1.
    EXPECT_EQ(WyvGetWindowIndex("B"), 0);
    EXPECT_EQ(WyvGetWindowIndex("A"), 1);
    EXPECT_EQ(WyvGetWindowIndex("C"), -1);
    EXPECT_STREQ(WyvGetCurrentFocus(), "B");
    EXPECT_EQ(WyvGetWindowAt(60, 60), WyvGetWindow("B"));
    EXPECT_EQ(WyvGetWindowAt(10, 10), WyvGetWindow("A"));
    EXPECT_EQ(WyvGetWindowAt(150, 150), WyvGetWindow("B"));   // edges count as inside
    EXPECT_EQ(WyvGetWindowAt(151, 151), nullptr);
    EXPECT_EQ(Events(), "A:Create(100x100) B:Create(100x100) ");

    WyvBringWindowToFront("A");
    EXPECT_EQ(WyvGetWindowIndex("A"), 0);
    EXPECT_EQ(WyvGetWindows()->Size(), 2);
}

TEST_F(Wyvarn, RegistrationClampsToTheScreen)
{
    struct Case { int x, y, w, h; int expectedX, expectedY; };
    const Case cases[] = {
        {900, 10, 200, 100, 824, 10},
        {-30, -5, 100, 100, 0, 0},
        {10, 700, 100, 100, 10, 668},
        {0, 0, 2000, 1000, -976, -232},   // larger than the screen: ends negative
    };
    int n = 0;
    for (const Case &c : cases) {
        const std::string name = "W" + std::to_string(n++);
        TestWindow *window = Register(name.c_str(), c.x, c.y, c.w, c.h);
        EXPECT_EQ(window->m_x, c.expectedX) << name;
        EXPECT_EQ(window->m_y, c.expectedY) << name;
    }
}

TEST_F(Wyvarn, ChildLandsBesideItsParent)
{
    struct Case { int parentX, parentY; bool right, below; };
    // The screen is 1024 x 768 and the child 100 x 80: the child goes right
    // of (below) the parent's corner when the parent lies more than half the
    // child's size left of (above) the centre.
    const Case cases[] = {
        {100, 100, true, true},
        {600, 500, false, false},
        {461, 100, true, true},    // 512 - 461 = 51 > 50
        {462, 100, false, true},   // 50 is not above 50
    };
    for (const Case &c : cases) {
        // The checks are ranges, not exact places. Each case repeats 40 times so that any
        // placement inside those ranges must pass every time.
        for (int i = 0; i < 40; ++i) {
            TestWindow *parent = Register("Parent", c.parentX, c.parentY, 200, 150);
            TestWindow *child = Register("Child", 0, 0, 100, 80, {}, parent);
            if (c.right) {
                EXPECT_GE(child->m_x, c.parentX);
                EXPECT_LT(child->m_x, c.parentX + 200);
            } else {
                EXPECT_LE(child->m_x, c.parentX);
                EXPECT_GE(child->m_x, c.parentX - 100);
            }
            if (c.below) {
                EXPECT_GE(child->m_y, c.parentY);
                EXPECT_LT(child->m_y, c.parentY + 150);
            } else {
                EXPECT_LE(child->m_y, c.parentY);
                EXPECT_GE(child->m_y, c.parentY - 40);   // half the child's height
            }
            // Clears both windows so the names "Parent" and "Child" can be registered again.
            WyvRemoveAllWindows();
        }
    }

    // A window not at 0, 0 keeps its place.
    TestWindow *parent = Register("Parent", 100, 100, 200, 150);
    // Only a window registered at 0, 0 is placed beside its parent.
    TestWindow *placed = Register("Placed", 5, 0, 100, 80, {}, parent);
    EXPECT_EQ(placed->m_x, 5);
    EXPECT_EQ(placed->m_y, 0);
}

TEST_F(Wyvarn, PressRaisesAndFocusesEvenOnAButton)
{
    Register("Back", 0, 0, 300, 300, {{"ok", 10, 10, 50, 20}});
    Register("Front", 200, 200, 300, 300);
    g_events.clear();

    WyvUpdateMouse(20, 20, true, false);
    EXPECT_STREQ(WyvGetCurrentFocus(), "Back");
    EXPECT_EQ(WyvGetWindowIndex("Back"), 0);
    EXPECT_STREQ(WyvGetClickedButton(), "ok");
    // A press on a button reaches only the button: the window gets no MouseEvent, yet it is still
    // raised and focused.
    EXPECT_EQ(Events(), "ok:MouseDown ");
    WyvUpdateMouse(20, 20, false, false);
    EXPECT_EQ(Events(), "ok:MouseDown ok:MouseUp ");
    // "None" is the name reported when no button is held.
    EXPECT_STREQ(WyvGetClickedButton(), "None");
}

TEST_F(Wyvarn, KeysGoToTheFocusedWindowsTextEditButton)
{
    TestWindow *a = Register("A", 0, 0, 100, 100, {{"field", 0, 0, 50, 20}, {"other", 0, 30, 50, 20}});
    Register("B", 500, 500, 100, 100);
    g_events.clear();

    a->BeginTextEdit("field");
    WyvUpdateKeyboard(65, false, false, false, 0);
    EXPECT_EQ(Events(), "");   // B has the focus and no text edit

    WyvSetCurrentFocus("A");
    WyvUpdateKeyboard(0, false, false, false, 'x');
    // 120 is the code of 'x', passed through as the ascii argument.
    EXPECT_EQ(Events(), "field:Key(0,120) ");

    // A press outside every window clears the focus: keys go nowhere.
    Click(400, 10);
    EXPECT_STREQ(WyvGetCurrentFocus(), "None");
    WyvUpdateKeyboard(66, false, false, false, 0);
    // Counted rather than compared, because the earlier entry "field:Key(0,120)" is still in the
    // log.
    EXPECT_EQ(Count("field:Key(66,0)"), 0);

    a->EndTextEdit();
    WyvSetCurrentFocus("A");
    WyvUpdateKeyboard(67, false, false, false, 0);
    // The log is unchanged after EndTextEdit, so with no text edit active the key reaches no
    // button.
    EXPECT_EQ(Events(), "field:Key(0,120) ");
}

TEST_F(Wyvarn, OverlappingButtonsFavourTheNewest)
{
    TestWindow *window = Register("W", 0, 0, 200, 200, {{"old", 10, 10, 50, 50}, {"new", 30, 30, 50, 50}});
    g_events.clear();

    // "new" spans 30..80 and was registered after "old", so the newer button wins where they
    // overlap.
    EXPECT_STREQ(window->GetButton(40, 40)->m_name, "new");
    EXPECT_STREQ(window->GetButton(15, 15)->m_name, "old");
    EXPECT_STREQ(window->GetButton(80, 80)->m_name, "new");   // edge included
    EXPECT_EQ(window->GetButton(81, 81), nullptr);

    Click(40, 40);
    EXPECT_EQ(Events(), "new:MouseDown new:MouseUp ");

    // Drawn oldest first so the newest is on top.
    WyvUpdateMouse(70, 70, false, false);
    g_events.clear();
    WyvRender();
    EXPECT_EQ(Events(), "W:Render(focus) old:Render(10,10) new:Render(30,30,h) ");
}

TEST_F(Wyvarn, RenderGoesBackToFrontAndMarksTheClickedButton)
{
    Register("Back", 0, 0, 100, 100, {{"b", 0, 0, 10, 10}});
    Register("Front", 500, 500, 100, 100, {{"f", 0, 0, 10, 10}});
    g_events.clear();

    WyvUpdateMouse(505, 505, true, false);
    WyvRender();
    // Back is drawn before Front. f's position is reported in screen terms: 500 + 0 = 500. The
    // held press adds ",c".
    EXPECT_EQ(Events(), "f:MouseDown Back:Render b:Render(0,0) Front:Render(focus) f:Render(500,500,h,c) ");
    // Releases the press before the test ends.
    WyvUpdateMouse(505, 505, false, false);
}

TEST_F(Wyvarn, EachWindowIsAProfilerSectionWhileTheProfilerRuns)
{
    Register("Map", 0, 0, 100, 100);
    Register("Chat", 0, 0, 100, 100);
    WyvRender();   // no profiler: nothing to time

    StartProfiler();
    WyvRender();
    WyvRender();
    ProfileNode *root = g_profiler->m_rootElement;
    ASSERT_NE(root->m_children.GetData("Map"), nullptr);
    // Two calls each, from the two renders after StartProfiler; each window's render is a child
    // section of the root, named after the window.
    EXPECT_EQ(root->m_children.GetData("Map")->m_thisSecondCalls, 2);
    EXPECT_EQ(root->m_children.GetData("Chat")->m_thisSecondCalls, 2);
    // The current element is back at the root, so every window's section was closed.
    EXPECT_EQ(g_profiler->m_currentElement, root);
    StopProfiler();
}

TEST_F(Wyvarn, DraggingMovesOnlyMovableWindows)
{
    TestWindow *movable = Register("Movable", 100, 100, 200, 200);
    // The press is 50, 50 inside the window. The window keeps that offset, so the pointer at -500
    // puts it at -550.
    WyvUpdateMouse(150, 150, true, false);
    WyvUpdateMouse(180, 120, true, false);
    WyvUpdateMouse(-500, -500, true, false);   // the drag is not clamped
    EXPECT_EQ(movable->m_x, -550);
    EXPECT_EQ(movable->m_y, -550);
    WyvUpdateMouse(160, 170, true, false);
    WyvUpdateMouse(160, 170, false, false);
    EXPECT_EQ(movable->m_x, 110);
    EXPECT_EQ(movable->m_y, 120);
    // Exactly one down and one up, although the button was reported held on five calls.
    EXPECT_EQ(Count("Movable:MouseEvent(down)"), 1);
    EXPECT_EQ(Count("Movable:MouseEvent(up)"), 1);

    TestWindow *fixed = Register("Fixed", 500, 300, 200, 200);
    fixed->SetMovable(false);
    // The window spans 500..700, so 698, 498 lies in both the right and bottom edges; a
    // non-movable window neither moves nor resizes.
    WyvUpdateMouse(698, 498, true, false);   // inside both resize edges
    WyvUpdateMouse(900, 700, true, false);
    WyvUpdateMouse(100, 100, true, false);
    WyvUpdateMouse(100, 100, false, false);
    EXPECT_EQ(fixed->m_x, 500);
    EXPECT_EQ(fixed->m_y, 300);
    EXPECT_EQ(fixed->m_w, 200);
    EXPECT_EQ(fixed->m_h, 200);
}

TEST_F(Wyvarn, EdgeResizeRebuildsAndRespectsTheMinimum)
{
    struct Case { int pressX, pressY, dragX, dragY; int w, h; };
    // Window at 100, 100, 200 x 200: the last six pixels are the edges.
    const Case cases[] = {
        {298, 150, 400, 400, 300, 200},   // right edge: width only
        {298, 150, 110, 400, 60, 200},    // not below m_minW
        {150, 298, 400, 350, 200, 250},   // bottom edge: height only
        {150, 298, 400, 105, 200, 40},    // not below m_minH
        {298, 298, 350, 360, 250, 260},   // corner: both
        {294, 150, 400, 400, 200, 200},   // six pixels in is still a drag
    };
    for (const Case &c : cases) {
        TestWindow *window = Register("W", 100, 100, 200, 200);
        g_events.clear();
        WyvUpdateMouse(c.pressX, c.pressY, true, false);
        WyvUpdateMouse(c.dragX, c.dragY, true, false);
        WyvUpdateMouse(c.dragX, c.dragY, false, false);
        EXPECT_EQ(window->m_w, c.w) << c.pressX << "," << c.pressY;
        EXPECT_EQ(window->m_h, c.h) << c.pressX << "," << c.pressY;
        // A rebuild (Remove, then Create at the new size) is expected only when the size actually
        // changed.
        if (c.w != 200 || c.h != 200) {
            EXPECT_TRUE(Has("W:Remove")) << Events();
            EXPECT_TRUE(Has("W:Create(" + std::to_string(c.w) + "x" + std::to_string(c.h) + ")"))
                << Events();
        }
        // Frees the name "W" for the next case.
        WyvRemoveWindow("W");
    }

    // SetSize makes the size the minimum as well.
    TestWindow *window = Register("Sized", 100, 100, 10, 10);
    window->SetSize(200, 200);
    WyvUpdateMouse(298, 298, true, false);
    WyvUpdateMouse(150, 150, true, false);
    // The corner drag asks for 50 x 50, but SetSize raised the minimum to 200, so the size stays.
    WyvUpdateMouse(150, 150, false, false);
    EXPECT_EQ(window->m_w, 200);
    EXPECT_EQ(window->m_h, 200);
}

TEST_F(Wyvarn, HeldPressRepeatsOnWhicheverButtonIsUnderThePointer)
{
    Register("W", 0, 0, 300, 300, {{"one", 10, 10, 40, 40}, {"two", 100, 10, 40, 40}});
    Register("Other", 500, 0, 100, 100, {{"far", 0, 0, 50, 50}});
    // Other was registered later and would otherwise be in front and focused.
    WyvBringWindowToFront("W");
    g_events.clear();

    // While held, every update over one of the pressed window's buttons repeats MouseDown on that
    // button. 110 and 111 both lie over "two".
    WyvUpdateMouse(20, 20, true, false);
    WyvUpdateMouse(110, 20, true, false);
    WyvUpdateMouse(111, 20, true, false);
    WyvUpdateMouse(200, 200, true, false);   // background: nothing, and no drag
    WyvUpdateMouse(510, 10, true, false);    // another window's button: nothing
    EXPECT_EQ(Events(), "one:MouseDown two:MouseDown two:MouseDown ");
    EXPECT_EQ(WyvGetWindow("W")->m_x, 0);

    // The release goes to whatever is under the pointer now.
    WyvUpdateMouse(510, 10, false, false);
    EXPECT_EQ(Events(), "one:MouseDown two:MouseDown two:MouseDown far:MouseUp ");
}

TEST_F(Wyvarn, ButtonLockKeepsTheHeldPressOnTheCurrentButton)
{
    TestWindow *window = Register("W", 0, 0, 300, 300, {{"track", 10, 10, 20, 100}});
    // Locking from inside MouseDown keeps the repeats on "track" wherever the pointer goes.
    window->Button("track")->m_onMouseDown = [](TestButton *) { WyvLockButtonFocus(); };
    g_events.clear();

    WyvUpdateMouse(15, 15, true, false);
    WyvUpdateMouse(200, 250, true, false);
    WyvUpdateMouse(900, 700, true, false);   // outside the window altogether
    // One MouseDown for each of the three held updates, including the one outside the window.
    EXPECT_EQ(Count("track:MouseDown"), 3);
    WyvUpdateMouse(900, 700, false, false);

    // The release cleared the lock.
    window->Button("track")->m_onMouseDown = nullptr;
    WyvUpdateMouse(15, 15, true, false);
    WyvUpdateMouse(200, 250, true, false);
    WyvUpdateMouse(200, 250, false, false);
    // Without the lock, only the update over "track" repeats: 3 + 1 = 4.
    EXPECT_EQ(Count("track:MouseDown"), 4);
}

TEST_F(Wyvarn, HoverTracksTheButtonAndFeedsTheTooltip)
{
    HighResTime();   // a hover at the clock's very first reading would count as none
    // Static so the capture-less lambda below can reach them.
    static WyvWindow *s_window;
    static WyvButton *s_button;
    static int s_calls;
    s_window = nullptr;
    s_button = nullptr;
    s_calls = 0;
    // The callback fires during WyvRender with the hovered window and button and the hover time.
    WyvRegisterTooltipCallback([](WyvWindow *window, WyvButton *button, float seconds) {
        s_window = window;
        s_button = button;
        EXPECT_GE(seconds, 0.0f);
        ++s_calls;
    });

    TestWindow *window = Register("W", 0, 0, 300, 300, {{"a", 10, 10, 40, 40}, {"b", 100, 10, 40, 40}});

    WyvUpdateMouse(20, 20, false, false);
    EXPECT_STREQ(WyvGetHighlightedButton(), "a");
    WyvRender();
    EXPECT_EQ(s_window, window);
    EXPECT_EQ(s_button, window->GetButton("a"));

    // The right button alone freezes hover tracking.
    WyvUpdateMouse(110, 20, false, true);
    EXPECT_STREQ(WyvGetHighlightedButton(), "a");
    WyvUpdateMouse(110, 20, false, false);
    EXPECT_STREQ(WyvGetHighlightedButton(), "b");
    // Hover changes produce no Mouse events on any button or window.
    EXPECT_TRUE(g_events.end() == std::find_if(g_events.begin(), g_events.end(), [](const std::string &e) {
                    return e.find("Mouse") != std::string::npos;
                }))
        << Events();

    WyvUpdateMouse(200, 200, false, false);
    EXPECT_STREQ(WyvGetHighlightedButton(), "None");
    const int calls = s_calls;
    WyvRender();
    // With nothing hovered, rendering does not call the tooltip callback.
    EXPECT_EQ(s_calls, calls);
}

// A dialog closed by its button leaves the pointer where it was, now over the
// window beneath. What the pointer hovers is that window's, never the gone
// button's name looked up there (every window has a "Close", whose tooltip
// would show over the menu).
TEST_F(Wyvarn, ClosingAWindowUnderAStillPointerHoversWhatIsBeneath)
{
    HighResTime();   // a hover at the clock's very first reading would count as none
    static std::vector<std::string> s_tips;
    WyvRegisterTooltipCallback([](WyvWindow *window, WyvButton *button, float) {
        s_tips.push_back(std::string(window->m_name) + "/" + button->m_name);
    });
    Register("Menu", 0, 0, 300, 300, {{"Close", 280, 4, 13, 13}, {"Mods", 20, 150, 200, 20}});

    // Dialog at y 50 leaves the pointer at 70, 70 over the menu's background. At y 140 it is at
    // 70, 160, inside Mods (20..220, 150..170).
    struct Case { int dialogY; const char *hovered; int cursor; std::vector<std::string> tips; };
    const Case cases[] = {
        {50, "None", WYV_CURSOR_WINDOW, {}},                  // over the menu's background
        {140, "Mods", WYV_CURSOR_BUTTON, {"Menu/Mods"}},      // over one of its buttons
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dialogY);
        TestWindow *dialog = Register("Dialog", 50, c.dialogY, 200, 100, {{"Close", 10, 10, 40, 20}});
        dialog->Button("Close")->m_onMouseUp = [](TestButton *self) { WyvRemoveWindow(self->m_parent->m_name); };
        // Inside the dialog's Close: x 60..100 and y dialogY + 10..30.
        const int x = 70, y = c.dialogY + 20;
        WyvUpdateMouse(x, y, false, false);
        ASSERT_STREQ(WyvGetHighlightedButton(), "Close");
        s_tips.clear();
        WyvRender();
        EXPECT_EQ(s_tips, std::vector<std::string>{"Dialog/Close"});

        Click(x, y);
        ASSERT_EQ(WyvGetWindow("Dialog"), nullptr);
        EXPECT_STREQ(WyvGetHighlightedButton(), c.hovered);
        // The cursor shape is recomputed for what lies beneath once the dialog is gone.
        EXPECT_EQ(WyvGetMouseCursorType(), c.cursor);
        s_tips.clear();
        WyvRender();
        EXPECT_EQ(s_tips, c.tips);
    }

    // A window opening under the still pointer takes the hover as well.
    Register("Cover", 0, 0, 300, 300);
    // The new window covers the pointer and has no buttons, so nothing is hovered.
    EXPECT_STREQ(WyvGetHighlightedButton(), "None");
    s_tips.clear();
    WyvRender();
    EXPECT_TRUE(s_tips.empty());
}

TEST_F(Wyvarn, CursorTypeFollowsTheEdges)
{
    Register("W", 100, 100, 200, 200, {{"b", 10, 10, 20, 20}});
    struct Case { int x, y; int expected; };
    const Case cases[] = {
        {50, 50, WYV_CURSOR_NONE},
        {115, 115, WYV_CURSOR_BUTTON},
        {200, 200, WYV_CURSOR_WINDOW},
        {298, 200, WYV_CURSOR_RESIZE_RIGHT},
        {200, 298, WYV_CURSOR_RESIZE_BOTTOM},
        {298, 298, WYV_CURSOR_RESIZE_CORNER},
    };
    for (const Case &c : cases) {
        WyvUpdateMouse(c.x, c.y, false, false);
        EXPECT_EQ(WyvGetMouseCursorType(), c.expected) << c.x << "," << c.y;
    }

    // During an edge drag the shape stays when the pointer leaves the window.
    WyvUpdateMouse(298, 200, true, false);
    WyvUpdateMouse(10, 10, true, false);
    // The resize started on the right edge, so its shape holds while the pointer is at 10, 10.
    EXPECT_EQ(WyvGetMouseCursorType(), WYV_CURSOR_RESIZE_RIGHT);
    WyvUpdateMouse(10, 10, false, false);
}

TEST_F(Wyvarn, ButtonMayRemoveItsOwnWindowOnRelease)
{
    TestWindow *window = Register("Dialog", 0, 0, 200, 200, {{"close", 10, 10, 30, 30}});
    Register("Under", 300, 300, 100, 100);
    WyvBringWindowToFront("Dialog");
    TestButton *close = window->Button("close");
    // MouseUp runs this and then touches the button's own counter, so the library must not free
    // the window before MouseUp returns.
    close->m_onMouseUp = [](TestButton *self) { WyvRemoveWindow(self->m_parent->m_name); };

    WyvUpdateMouse(15, 15, true, false);
    WyvUpdateMouse(15, 15, false, false);

    EXPECT_EQ(WyvGetWindow("Dialog"), nullptr);
    // Removing the focused window leaves no focus; it does not pass to Under.
    EXPECT_STREQ(WyvGetCurrentFocus(), "None");
    EXPECT_EQ(g_liveWindows, 1);
    EXPECT_EQ(g_liveButtons, 0);
    EXPECT_TRUE(Has("Dialog:Remove"));
}

TEST_F(Wyvarn, WindowMayRemoveItselfWhileDrawnOrUpdated)
{
    Register("A", 0, 0, 100, 100, {{"a", 0, 0, 10, 10}});
    Register("B", 0, 200, 100, 100, {{"b", 0, 0, 10, 10}});
    Register("C", 0, 400, 100, 100);
    // B removes itself from inside its own Render callback, partway through the render pass.
    Window("B")->m_onRender = [](TestWindow *self) { WyvRemoveWindow(self->m_name); };
    Window("A")->m_onUpdate = [](TestWindow *self) {
        WyvRemoveWindow(self->m_name);
        Register("Late", 500, 500, 50, 50);
    };
    g_events.clear();

    WyvRender();
    EXPECT_EQ(WyvGetWindow("B"), nullptr);
    EXPECT_EQ(Count("A:Render"), 1);
    // C, the front window, still renders once and with focus after B's removal.
    EXPECT_EQ(Count("C:Render(focus)"), 1);
    EXPECT_EQ(g_liveWindows, 2);

    g_events.clear();
    WyvUpdate();
    // A went mid-pass and Late came in: C is updated once, Late waits for
    // the next frame.
    EXPECT_EQ(Events(), "C:Update A:Update A:Remove Late:Create(50x50) ");
    EXPECT_EQ(WyvGetWindow("A"), nullptr);
    // Late is newest, so it takes the focus.
    EXPECT_STREQ(WyvGetCurrentFocus(), "Late");
}

TEST_F(Wyvarn, RemovalClearsFocusAndLogsUnknownNames)
{
    Register("A", 0, 0, 100, 100);
    Register("B", 200, 0, 100, 100);
    WyvRemoveWindow("B");
    // Focus becomes "None" rather than moving to A.
    EXPECT_STREQ(WyvGetCurrentFocus(), "None");
    EXPECT_EQ(g_liveWindows, 1);

    ::testing::internal::CaptureStderr();
    WyvRemoveWindow("Nobody");
    WyvBringWindowToFront("Nobody");
    WyvSetWindowSize("Nobody", 1, 1);
    WyvSetWindowPosition("Nobody", 1, 1);
    // Each call on an unknown name prints one line to stderr and changes nothing.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "WyvRemoveWindow failed on window Nobody\n"
              "WyvBringWindowToFront failed on window Nobody\n"
              "WyvSetWindowSize failed on window Nobody\n"
              "WyvSetWindowPosition failed on window Nobody\n");
    EXPECT_EQ(WyvGetWindows()->Size(), 1);
}

TEST_F(Wyvarn, SetWindowSizeRebuildsWithoutAMinimum)
{
    TestWindow *window = Register("W", 0, 0, 100, 100, {{"b", 0, 0, 10, 10}});
    g_events.clear();
    WyvSetWindowSize("W", 20, 10);
    WyvSetWindowPosition("W", 7, 8);
    // The size change rebuilds the window. The position change produces no event.
    EXPECT_EQ(Events(), "W:Remove W:Create(20x10) ");
    EXPECT_EQ(window->m_w, 20);
    EXPECT_EQ(window->m_h, 10);
    // The width 20 is below the minimum 60; this call does not enforce it, while edge dragging
    // does.
    EXPECT_EQ(window->m_minW, 60);
    EXPECT_EQ(window->m_x, 7);
    EXPECT_EQ(window->m_y, 8);
    EXPECT_NE(window->GetButton("b"), nullptr);
}

TEST_F(Wyvarn, RemoveAllCallsRemoveOnEveryWindow)
{
    Register("A", 0, 0, 100, 100, {{"a", 0, 0, 10, 10}});
    Register("B", 0, 0, 100, 100);
    g_events.clear();
    WyvRemoveAllWindows();
    // Removal goes front first: B, the newest, then A.
    EXPECT_EQ(Events(), "B:Remove A:Remove ");
    EXPECT_EQ(g_liveWindows, 0);
    EXPECT_EQ(g_liveButtons, 0);
}

TEST_F(Wyvarn, MaximisedWindowIsDrawnAloneAndRestored)
{
    TestWindow *window = Register("Big", 10, 20, 300, 200);
    Register("Other", 500, 500, 100, 100);

    WyvMaximiseWindow("Big");
    EXPECT_EQ(window->m_x, 0);
    EXPECT_EQ(window->m_w, 1024);
    EXPECT_EQ(window->m_h, 768);
    EXPECT_STREQ(WyvGetCurrentFocus(), "Big");

    g_events.clear();
    WyvRender();
    // While a window is maximised, only it is drawn.
    EXPECT_EQ(Events(), "Big:Render(focus) ");

    WyvUnMaximiseWindow();
    EXPECT_EQ(window->m_x, 10);
    EXPECT_EQ(window->m_y, 20);
    EXPECT_EQ(window->m_w, 300);
    EXPECT_EQ(window->m_h, 200);
    // The restored size also restores the minimum.
    EXPECT_EQ(window->m_minW, 300);

    // Once the maximised window is gone every window is drawn again.
    WyvMaximiseWindow("Big");
    WyvRemoveWindow("Big");
    g_events.clear();
    WyvRender();
    // Removing the maximised window ends maximised drawing.
    EXPECT_EQ(Events(), "Other:Render ");
}

TEST_F(Wyvarn, UniqueNamesNumberUpwardsAndStayWithinTheLimit)
{
    EXPECT_STREQ(WyvGenerateUniqueWindowName("Chat"), "Chat");
    Register("Chat", 0, 0, 10, 10);
    Register("Chat2", 0, 0, 10, 10);
    // Numbering starts at 2 and skips names already taken: Chat and Chat2 are registered, so Chat3
    // comes next.
    EXPECT_STREQ(WyvGenerateUniqueWindowName("Chat"), "Chat3");

    // A name at the limit gives up characters to its number, so every
    // generated name can be registered.
    const std::string longName(WYV_MAX_NAME_LENGTH, 'x');
    // The first call returns the long name unchanged. Later calls append 2 to 12, so the 12th
    // drops two characters to fit "12".
    for (int i = 0; i < 12; ++i) {
        const char *name = WyvGenerateUniqueWindowName(longName.c_str());
        EXPECT_LE(strlen(name), (size_t)WYV_MAX_NAME_LENGTH);
        Register(name, 0, 0, 10, 10);
    }
    EXPECT_NE(WyvGetWindow((std::string(WYV_MAX_NAME_LENGTH - 2, 'x') + "12").c_str()), nullptr);
}

TEST_F(Wyvarn, OverlongNamesAreCutNotFatal)
{
    ::testing::internal::CaptureStderr();
    const std::string longText(400, 'n');
    const std::string cut(WYV_MAX_NAME_LENGTH, 'n');
    // Constructed directly rather than through Register; it is registered below, so the library
    // still frees it.
    TestWindow *window = new TestWindow(longText.c_str(), 0, 0, 100, 100);
    EXPECT_EQ(std::string(window->m_name), cut);
    EXPECT_EQ(std::string(window->m_title), cut);
    window->SetTitle(longText.c_str(), true);
    EXPECT_EQ(std::string(window->m_title), cut);
    EXPECT_TRUE(window->m_titleIsPhrase);
    // The truncated name is the key, so lookup needs the cut string.
    WyvRegisterWindow(window, nullptr);
    EXPECT_EQ(WyvGetWindow(cut.c_str()), window);

    TestButton *button = new TestButton();
    button->SetProperties(longText.c_str(), 0, 0, 10, 10);
    EXPECT_EQ(std::string(button->m_name), cut);
    window->RegisterButton(button);

    // Focus refuses a name it could not hold rather than cutting it.
    WyvSetCurrentFocus("None");
    WyvSetCurrentFocus(longText.c_str());
    EXPECT_STREQ(WyvGetCurrentFocus(), "None");

    // Truncations are reported on stderr with a message containing "too long".
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("too long"), std::string::npos);
}

TEST_F(Wyvarn, ButtonPropertiesFillInCaptionAndTooltip)
{
    struct Case { const char *caption; const char *tooltip; bool captionIsPhrase, tooltipIsPhrase;
                  const char *expectedCaption; bool expectedCaptionPhrase;
                  const char *expectedTooltip; bool expectedTooltipPhrase; };
    const Case cases[] = {
        {nullptr, nullptr, true, true, "btn", false, " ", false},
        {"dialog_ok", "tooltip_ok", true, true, "dialog_ok", true, "tooltip_ok", true},
        {"Text", "", false, true, "Text", false, " ", false},
        {"Text", " ", false, true, "Text", false, " ", false},
        {"Text", "  ", false, true, "Text", false, "  ", true},
    };
    for (const Case &c : cases) {
        TestButton button;
        EXPECT_STREQ(button.m_name, "New Button");
        button.SetProperties("btn", 1, 2, 3, 4, c.caption, c.tooltip, c.captionIsPhrase,
                             c.tooltipIsPhrase);
        // 1 + 2 + 3 + 4: each geometry value is stored where expected.
        EXPECT_EQ(button.m_x + button.m_y + button.m_w + button.m_h, 10);
        EXPECT_STREQ(button.m_caption, c.expectedCaption);
        EXPECT_EQ(button.m_captionIsPhrase, c.expectedCaptionPhrase);
        EXPECT_STREQ(button.m_tooltip, c.expectedTooltip);
        EXPECT_EQ(button.m_tooltipIsPhrase, c.expectedTooltipPhrase);
    }

    TestButton button;
    button.SetCaption("same", false);
    // The caption's own pointer is handed back, so the text must survive being replaced by itself.
    button.SetCaption(button.m_caption, true);   // its own text handed back
    EXPECT_STREQ(button.m_caption, "same");
    button.SetTooltip(nullptr, false);
    EXPECT_EQ(button.m_tooltip, nullptr);
}

TEST_F(Wyvarn, RemoveButtonTakesEveryButtonOfThatName)
{
    TestWindow *window = Register("W", 0, 0, 100, 100,
                                  {{"dup", 0, 0, 10, 10}, {"keep", 20, 0, 10, 10}, {"dup", 40, 0, 10, 10}});
    EXPECT_EQ(g_liveButtons, 3);
    // The name passed lives inside the first "dup" button, yet the test expects both "dup" buttons
    // removed.
    window->RemoveButton(window->GetButton("dup")->m_name);   // its own name
    EXPECT_EQ(g_liveButtons, 1);
    EXPECT_EQ(window->GetButton("dup"), nullptr);
    EXPECT_NE(window->GetButton("keep"), nullptr);
    window->RemoveButton("absent");
    // An absent name removes nothing.
    EXPECT_EQ(g_liveButtons, 1);
}

TEST_F(Wyvarn, MouseInWindowAndButtonIncludeEdges)
{
    TestWindow *window = Register("W", 100, 100, 50, 50, {{"b", 10, 10, 5, 5}});
    WyvButton *button = window->GetButton("b");
    struct Case { int x, y; bool inWindow, inButton; };
    const Case cases[] = {
        {100, 100, true, false}, {150, 150, true, false}, {151, 150, false, false},
        {110, 110, true, true},  {115, 115, true, true},  {116, 115, true, false},
    };
    for (const Case &c : cases) {
        WyvUpdateMouse(c.x, c.y, false, false);
        EXPECT_EQ(WyvMouseInWindow(window), c.inWindow) << c.x << "," << c.y;
        EXPECT_EQ(WyvMouseInButton(window, button), c.inButton) << c.x << "," << c.y;
    }
}

using WyvarnDeathTest = Wyvarn;

TEST_F(WyvarnDeathTest, MisuseEndsTheProgram)
{
    TempDir dir;
    Register("Taken", 0, 0, 10, 10);
    // Each misuse is expected to end the process with the given message. The statements run from
    // within a temporary directory.
    EXPECT_DEATH(
        {
            ScopedChdir chdir(dir.Path());
            WyvRegisterWindow(new TestWindow("Taken", 0, 0, 10, 10), nullptr);
        },
        "Window Taken already exists");
    EXPECT_DEATH(
        {
            ScopedChdir chdir(dir.Path());
            WyvRegisterWindow(nullptr, nullptr);
        },
        "Assertion failed : 'window'");
    EXPECT_DEATH(
        {
            ScopedChdir chdir(dir.Path());
            WyvMouseInButton(WyvGetWindow("Taken"), nullptr);
        },
        "Assertion failed : 'button'");
}

}  // namespace
