/*
 * Drives WindowManagerSDL against a FakeDisplay that records what the manager asks of it: modes,
 * GL attributes, window placement, printed notices, cursor, mouse and event state. Each test
 * builds a fake with FakeDisplay::Single, adjusts its displays, mouse position or acceptance
 * callbacks, hands it to a WindowManagerSDL and then checks both the manager's own fields and what
 * the fake saw. Tests that install a global input manager rely on the fixture to reset
 * g_inputManager before and delete it after, and on the fallback record being cleared between
 * tests.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstring>
#include <string>
#include <vector>

#include "fake_display.h"
#include "jorrel/input_manager_sdl.h"
#include "jorrel/window_manager_sdl.h"

namespace {

// Counts what the input manager was handed, and takes only key events.
class KeysOnlyInputManager : public InputManagerSDL
{
public:
    KeysOnlyInputManager() : InputManagerSDL(false) {}
    // Counts every event handed over, lets the base class handle only key presses and releases,
    // and returns -1 for every other type; the routing test expects those other types to reach the
    // fallback handler instead.
    int EventHandler(unsigned int type, const SDL_Event *event) override
    {
        ++m_events;
        if (type == SDL_KEYDOWN || type == SDL_KEYUP) return InputManagerSDL::EventHandler(type, event);
        return -1;
    }
    int m_events = 0;

protected:
    // Empty overrides keep forwarded mouse and keyboard input from going anywhere, so the routing
    // test sees key handling only through g_keys.
    void ForwardMouse(int, int, bool, bool) override {}
    void ForwardKeyboard(int, bool, bool, bool, unsigned char) override {}
};

// Event types the fallback handler received, in arrival order; SetUp clears it so each test starts
// empty.
std::vector<unsigned int> s_fallbackTypes;

// Records each type it is given and expects the extra argument to be zero on every call the
// manager makes here.
void RecordFallback(unsigned int type, const SDL_Event *, int extra)
{
    EXPECT_EQ(extra, 0);
    s_fallbackTypes.push_back(type);
}

// A second handler, used only to show that a later SetFallbackEventHandler call does not replace
// the first one.
void OtherFallback(unsigned int, const SDL_Event *, int) {}

// Walks the manager's resolution list by index through GetResolution, giving width and height
// pairs that whole-list comparisons can check in order.
std::vector<std::pair<int, int>> Sizes(WindowManager &windows)
{
    std::vector<std::pair<int, int>> sizes;
    for (int i = 0; i < windows.m_resolutions.Size(); ++i) {
        Resolution *resolution = windows.GetResolution(i);
        sizes.push_back({resolution->m_width, resolution->m_height});
    }
    return sizes;
}

SDL_Event TypedEvent(Uint32 type)
{
    // Zeroing the event first means any field the manager reads beyond the type holds zero rather
    // than leftover stack bytes.
    SDL_Event event;
    memset(&event, 0, sizeof(event));
    event.type = type;
    return event;
}

SDL_Event WindowEvent(Uint8 kind)
{
    SDL_Event event = TypedEvent(SDL_WINDOWEVENT);
    event.window.event = kind;
    return event;
}

// A 1440 x 900 display whose top panel takes 23 points, like a desktop with
// a menu bar.
FakeDisplay *PanelDisplay()
{
    FakeDisplay *fake = FakeDisplay::Single(1440, 900);
    // Rectangles are x, y, width, height, so the usable area starts 23 rows down and is 900 - 23 =
    // 877 high.
    fake->m_displays[0].usable = {0, 23, 1440, 877};
    return fake;
}

class WindowManagerTest : public ::testing::Test
{
protected:
    // The global input manager is cleared so a test without one exercises the path where events go
    // straight to the fallback handler.
    void SetUp() override
    {
        g_inputManager = nullptr;
        s_fallbackTypes.clear();
    }
    void TearDown() override
    {
        delete g_inputManager;
        g_inputManager = nullptr;
    }
};

} // namespace

TEST_F(WindowManagerTest, ResolutionListKeepsUsableModesOnceEach)
{
    FakeDisplay *fake = FakeDisplay::Single(1440, 900);
    // Expected result: 800x600 is kept once though listed at 16 and 32 bits, 640x480 at 15 bits
    // and 1440x900 at 24 are kept, while 640x400, the 8-bit 1024x768, the 1920x1080 mode larger
    // than the display and 1440x901 are left out; the order follows this list.
    fake->m_displays[0].modes = {
        {800, 600, 16}, {800, 600, 32}, {640, 400, 32}, {1024, 768, 8},
        {1920, 1080, 32},   // larger than the display
        {640, 480, 15}, {1440, 900, 24}, {1440, 901, 24},
    };
    WindowManagerSDL windows(fake);
    std::vector<std::pair<int, int>> expected = {{800, 600}, {640, 480}, {1440, 900}};
    EXPECT_EQ(Sizes(windows), expected);
}

TEST_F(WindowManagerTest, ResolutionLookups)
{
    FakeDisplay *fake = FakeDisplay::Single(1440, 900);
    fake->m_displays[0].modes = {{800, 600, 32}, {1024, 768, 32}};
    WindowManagerSDL windows(fake);
    // Lookup needs both width and height to match, so 1024x600 finds nothing, and indexes of -1 or
    // Size() return nullptr.
    EXPECT_EQ(windows.GetResolutionIndex(1024, 768), 1);
    EXPECT_EQ(windows.GetResolutionIndex(1024, 600), -1);
    EXPECT_EQ(windows.GetResolution(-1), nullptr);
    EXPECT_EQ(windows.GetResolution(windows.m_resolutions.Size()), nullptr);
    ASSERT_NE(windows.GetResolution(0), nullptr);
    EXPECT_EQ(windows.GetResolution(0)->m_width, 800);
}

TEST_F(WindowManagerTest, DesktopModeComesFromTheMainDisplayAndTheDisplayUnderTheMouse)
{
    FakeDisplay *fake = FakeDisplay::Single(1920, 1080, 32);
    FakeDisplay::Display second = fake->m_displays[0];
    second.bounds = {1920, 0, 1280, 1024};
    second.desktop = {1280, 1024, 16};
    fake->m_displays.push_back(second);
    // x 2000 lies on the second display, which starts at 1920, so the depth of 16 comes from that
    // display while the expected width, height and 60 Hz are the main display's.
    fake->m_mouseX = 2000;
    WindowManagerSDL windows(fake);

    int w, h, refresh, depth;
    windows.GetDesktopMode(&w, &h, &refresh, &depth);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    EXPECT_EQ(refresh, 60);
    EXPECT_EQ(depth, 16);
}

TEST_F(WindowManagerTest, DisplayUnderMouseUsesHalfOpenBounds)
{
    struct Case
    {
        int x, y;
        int display;
        bool notice;
    };
    // The second display covers x 1440 to 3359 and y 0 to 1079, since 1440 + 1920 = 3360 is
    // excluded. Points at x 3360, at x -1 or at y 900 on the first display lie on no display, so
    // they return display 0 and print the notice.
    const Case cases[] = {
        {0, 0, 0, false}, {1439, 899, 0, false}, {1440, 0, 1, false}, {3359, 1079, 1, false},
        {3360, 10, 0, true}, {-1, 5, 0, true}, {10, 900, 0, true},
    };
    for (const Case &c : cases) {
        FakeDisplay *fake = FakeDisplay::Single(1440, 900);
        FakeDisplay::Display second = fake->m_displays[0];
        second.bounds = {1440, 0, 1920, 1080};
        fake->m_displays.push_back(second);
        WindowManagerSDL windows(fake);
        // Clears anything printed while the manager was built, so only the lookup's own notice is
        // compared.
        fake->m_printed.clear();
        fake->m_mouseX = c.x;
        fake->m_mouseY = c.y;
        EXPECT_EQ(windows.DisplayUnderMouse(), c.display) << c.x << "," << c.y;
        if (c.notice) {
            char expected[200];
            snprintf(expected, sizeof(expected),
                     "GetDisplayIndexForPoint() could not determine which display is under (%d, %d), "
                     "so returning the first display.\n", c.x, c.y);
            EXPECT_EQ(fake->PrintedText(), expected);
        } else {
            EXPECT_EQ(fake->PrintedText(), "");
        }
    }
}

TEST_F(WindowManagerTest, WindowedSizeLeavesRoomForPanelAndTitleBar)
{
    struct Case
    {
        int requestW, requestH;
        int screenW, screenH;
    };
    // The usable area is 1440 x 877. A width over 1440 is cut to 1440 and a height over 854 is cut
    // to 854, leaving 23 of the 877 rows for a title bar; 800x854 fits as asked and 1024x768 is
    // untouched.
    const Case cases[] = {
        {1920, 1200, 1440, 854},
        {1024, 768, 1024, 768},
        {1440, 860, 1440, 854},
        {800, 854, 800, 854},
    };
    for (const Case &c : cases) {
        FakeDisplay *fake = PanelDisplay();
        WindowManagerSDL windows(fake);
        ASSERT_TRUE(windows.CreateWin(c.requestW, c.requestH, true, 32, 60, 24, false, "KORVEX"));
        EXPECT_EQ(windows.m_screenW, c.screenW) << c.requestW << "x" << c.requestH;
        EXPECT_EQ(windows.m_screenH, c.screenH) << c.requestW << "x" << c.requestH;
        EXPECT_EQ(fake->m_windowW, c.screenW);
        EXPECT_EQ(fake->m_windowH, c.screenH);
        EXPECT_FALSE(fake->m_fullscreen);
        EXPECT_TRUE(windows.Windowed());
    }
}

TEST_F(WindowManagerTest, WindowedRequestOfAnUnlistedSizeIsAddedOnce)
{
    FakeDisplay *fake = PanelDisplay();
    WindowManagerSDL windows(fake);
    // 1920x1200 starts out unlisted. The window itself is shrunk to fit, but the requested size is
    // appended at the end of the list, and asking again finds that entry and appends nothing.
    ASSERT_EQ(windows.GetResolutionIndex(1920, 1200), -1);
    ASSERT_TRUE(windows.CreateWin(1920, 1200, true, 32, 60, 24, false, "KORVEX"));
    int index = windows.GetResolutionIndex(1920, 1200);
    EXPECT_EQ(index, windows.m_resolutions.Size() - 1);
    ASSERT_TRUE(windows.CreateWin(1920, 1200, true, 32, 60, 24, false, "KORVEX"));
    EXPECT_EQ(windows.GetResolutionIndex(1920, 1200), index);
    EXPECT_EQ(windows.m_resolutions.Size(), index + 1);
}

TEST_F(WindowManagerTest, FullScreenTakesTheDisplaysCurrentMode)
{
    FakeDisplay *fake = FakeDisplay::Single(1440, 900);
    WindowManagerSDL windows(fake);
    int before = windows.m_resolutions.Size();
    // A full-screen request ignores the asked-for 800x600, takes the display's 1440x900, and,
    // unlike a windowed request, adds no entry to the resolution list.
    ASSERT_TRUE(windows.CreateWin(800, 600, false, 32, 60, 24, false, "KORVEX"));
    EXPECT_EQ(windows.m_screenW, 1440);
    EXPECT_EQ(windows.m_screenH, 900);
    EXPECT_TRUE(fake->m_fullscreen);
    EXPECT_FALSE(windows.Windowed());
    EXPECT_EQ(windows.m_resolutions.Size(), before);
}

TEST_F(WindowManagerTest, WindowOpensAtTheTopLeftOfTheDisplayUnderTheMouse)
{
    FakeDisplay *fake = FakeDisplay::Single(1440, 900);
    FakeDisplay::Display second = fake->m_displays[0];
    // The second display's top-left is (1440, 100); the mouse at (1500, 500) is on it, the window
    // is placed at that corner, and the fake reporting the window on display 1 is what
    // m_displayIndex follows.
    second.bounds = {1440, 100, 1920, 1080};
    second.usable = second.bounds;
    fake->m_displays.push_back(second);
    fake->m_mouseX = 1500;
    fake->m_mouseY = 500;
    fake->m_windowDisplay = 1;
    WindowManagerSDL windows(fake);
    ASSERT_TRUE(windows.CreateWin(1024, 768, true, 32, 60, 24, false, "KORVEX"));
    EXPECT_EQ(fake->m_windowX, 1440);
    EXPECT_EQ(fake->m_windowY, 100);
    EXPECT_EQ(windows.m_displayIndex, 1);
}

TEST_F(WindowManagerTest, ColourBitsFollowTheCurrentModeDepth)
{
    struct Case
    {
        int bitsPerPixel;
        int colourBits;
    };
    // 32 and 24 bits per pixel ask for 8 bits per colour channel, 16 and 15 ask for 5; the depth
    // buffer stays at the requested 24 in every case.
    const Case cases[] = {{32, 8}, {24, 8}, {16, 5}, {15, 5}};
    for (const Case &c : cases) {
        FakeDisplay *fake = FakeDisplay::Single(1024, 768, c.bitsPerPixel);
        WindowManagerSDL windows(fake);
        ASSERT_TRUE(windows.CreateWin(800, 600, true, 32, 60, 24, false, "KORVEX"));
        EXPECT_EQ(fake->m_attributes.colourBits, c.colourBits) << c.bitsPerPixel;
        EXPECT_EQ(fake->m_attributes.depthBits, 24);
    }
}

TEST_F(WindowManagerTest, RefusedWindowsFallBackInOrder)
{
    auto refuseAll = [](const GLAttributes &) { return false; };
    auto refuseMultisample = [](const GLAttributes &a) { return a.multisampleBuffers == 0; };
    auto refuseDeep = [](const GLAttributes &a) { return a.depthBits <= 16; };
    auto acceptAll = [](const GLAttributes &) { return true; };

    struct Case
    {
        const char *what;
        bool antiAlias;
        int zDepth;
        std::function<bool(const GLAttributes &)> acceptWindow;
        std::function<bool(const GLAttributes &)> acceptContext;
        bool result;
        size_t attempts;
        std::string printed;
    };
    const std::string aaLine = "Falling back to not anti-aliased.\n";
    const std::string depthLine = "Falling back to z-depth of 16.\n";
    // The fallback order is: with anti-aliasing, drop multisampling first, then fall back to a
    // 16-bit depth buffer. So refusing everything at depth 24 with anti-aliasing makes three
    // attempts and prints both lines, while depth 16 without anti-aliasing has nothing to drop and
    // makes one. A refused context also triggers the depth fallback, giving two window attempts
    // before the context error.
    const Case cases[] = {
        {"everything refused", true, 24, refuseAll, acceptAll, false, 3,
         aaLine + depthLine + "SDL failed to open 1024 x 768 window"},
        {"nothing to fall back on", false, 16, refuseAll, acceptAll, false, 1,
         "SDL failed to open 1024 x 768 window"},
        {"no multisampling", true, 24, refuseMultisample, acceptAll, true, 2, aaLine},
        {"shallow depth only", false, 32, refuseDeep, acceptAll, true, 2, depthLine},
        {"context refused", false, 24, acceptAll, refuseAll, false, 2,
         depthLine + "Could not create SDL OpenGL context: no visual\n"},
        {"first try", true, 24, acceptAll, acceptAll, true, 1, ""},
    };
    for (const Case &c : cases) {
        FakeDisplay *fake = FakeDisplay::Single(1440, 900);
        fake->m_acceptWindow = c.acceptWindow;
        fake->m_acceptContext = c.acceptContext;
        WindowManagerSDL windows(fake);
        EXPECT_EQ(windows.CreateWin(1024, 768, true, 32, 60, c.zDepth, c.antiAlias, "KORVEX"), c.result)
            << c.what;
        EXPECT_EQ(fake->m_windowAttempts.size(), c.attempts) << c.what;
        EXPECT_EQ(fake->PrintedText(), c.printed) << c.what;
        // A failure leaves nothing half-open behind.
        EXPECT_EQ(fake->m_windowOpen, c.result) << c.what;
        EXPECT_EQ(fake->m_contextOpen, c.result) << c.what;
    }
}

TEST_F(WindowManagerTest, AntiAliasingAsksForOneMultisampleBufferOfFourSamples)
{
    FakeDisplay *fake = FakeDisplay::Single(1440, 900);
    WindowManagerSDL windows(fake);
    ASSERT_TRUE(windows.CreateWin(1024, 768, true, 32, 60, 24, true, "KORVEX"));
    // Anti-aliasing asks for one buffer of four samples, and the next CreateWin without it sets
    // both back to zero, so attributes do not carry over between windows.
    EXPECT_EQ(fake->m_attributes.multisampleBuffers, 1);
    EXPECT_EQ(fake->m_attributes.multisampleSamples, 4);
    ASSERT_TRUE(windows.CreateWin(1024, 768, true, 32, 60, 24, false, "KORVEX"));
    EXPECT_EQ(fake->m_attributes.multisampleBuffers, 0);
    EXPECT_EQ(fake->m_attributes.multisampleSamples, 0);
}

TEST_F(WindowManagerTest, ContextThatCannotBeMadeCurrentIsReleased)
{
    FakeDisplay *fake = FakeDisplay::Single(1440, 900);
    fake->m_makeCurrentSucceeds = false;
    WindowManagerSDL windows(fake);
    // A context that cannot be made current fails the whole call: the notice is printed and both
    // the window and the context are closed again.
    EXPECT_FALSE(windows.CreateWin(1024, 768, true, 32, 60, 24, false, "KORVEX"));
    EXPECT_EQ(fake->PrintedText(), "Could not make SDL OpenGL context current: no visual\n");
    EXPECT_FALSE(fake->m_windowOpen);
    EXPECT_FALSE(fake->m_contextOpen);
}

TEST_F(WindowManagerTest, RecreatingReplacesTheWindowAndKeepsPointerState)
{
    FakeDisplay *fake = FakeDisplay::Single(1440, 900);
    WindowManagerSDL windows(fake);
    ASSERT_TRUE(windows.CreateWin(1024, 768, true, 32, 60, 24, false, "KORVEX"));
    windows.HideMousePointer();
    windows.CaptureMouse();
    ASSERT_TRUE(windows.IsMouseCaptured());

    // Something outside undoes both; the new window must get them again.
    fake->m_cursorShown = true;
    fake->m_relativeMouse = false;
    ASSERT_TRUE(windows.CreateWin(800, 600, true, 32, 60, 24, false, "KORVEX"));
    EXPECT_EQ(fake->m_windowW, 800);
    // The manager applies its own record of a hidden cursor and a captured mouse to the new
    // window, whatever the fake's state was before.
    EXPECT_FALSE(fake->m_cursorShown);
    EXPECT_TRUE(fake->m_relativeMouse);
    EXPECT_FALSE(windows.m_mousePointerVisible);

    // Undoing both afterwards reaches the fake as well, so the recorded state is not stuck on.
    windows.UnhideMousePointer();
    windows.UncaptureMouse();
    EXPECT_TRUE(fake->m_cursorShown);
    EXPECT_FALSE(fake->m_relativeMouse);
    EXPECT_FALSE(windows.IsMouseCaptured());
}

TEST_F(WindowManagerTest, HighDensityScaleIsDrawablePixelsPerPoint)
{
    FakeDisplay *fake = FakeDisplay::Single(1440, 900);
    fake->m_drawableScale = 2;
    WindowManagerSDL windows(fake);
    // Before any window exists the scale is 1; once a window is created it is the fake's
    // drawable-to-window ratio, 2 on both axes.
    EXPECT_EQ(windows.GetHighDPIScaleX(), 1.0f);
    ASSERT_TRUE(windows.CreateWin(1024, 768, true, 32, 60, 24, false, "KORVEX"));
    EXPECT_EQ(windows.GetHighDPIScaleX(), 2.0f);
    EXPECT_EQ(windows.GetHighDPIScaleY(), 2.0f);
}

TEST_F(WindowManagerTest, CaptureWaitsForTheMouseToEnterTheWindow)
{
    FakeDisplay *fake = FakeDisplay::Single(1440, 900);
    fake->m_mouseFocus = false;
    WindowManagerSDL windows(fake);
    ASSERT_TRUE(windows.CreateWin(1024, 768, true, 32, 60, 24, false, "KORVEX"));

    // With the mouse outside the window, CaptureMouse only marks the capture as pending. Each
    // PollForMessages retries it, and the first poll after the mouse has focus captures it, turns
    // on relative mode and clears the mark.
    windows.CaptureMouse();
    EXPECT_FALSE(windows.IsMouseCaptured());
    EXPECT_TRUE(windows.m_captureMousePending);
    windows.PollForMessages();
    EXPECT_FALSE(windows.IsMouseCaptured());

    fake->m_mouseFocus = true;
    windows.PollForMessages();
    EXPECT_TRUE(windows.IsMouseCaptured());
    EXPECT_FALSE(windows.m_captureMousePending);
    EXPECT_TRUE(fake->m_relativeMouse);
}

TEST_F(WindowManagerTest, CaptureIsIgnoredWhileTheWindowLacksInputFocus)
{
    g_inputManager = new KeysOnlyInputManager();
    g_inputManager->m_windowHasFocus = false;
    FakeDisplay *fake = FakeDisplay::Single(1440, 900);
    WindowManagerSDL windows(fake);
    ASSERT_TRUE(windows.CreateWin(1024, 768, true, 32, 60, 24, false, "KORVEX"));
    // When the input manager reports that the window has no focus, the request is dropped
    // outright: no capture and no pending mark.
    windows.CaptureMouse();
    EXPECT_FALSE(windows.IsMouseCaptured());
    EXPECT_FALSE(windows.m_captureMousePending);
    EXPECT_FALSE(fake->m_relativeMouse);
}

TEST_F(WindowManagerTest, EventsTheInputManagerLeavesGoToTheFallbackHandler)
{
    KeysOnlyInputManager *input = new KeysOnlyInputManager();
    g_inputManager = input;
    FakeDisplay *fake = FakeDisplay::Single(1440, 900);
    WindowManagerSDL windows(fake);
    windows.SetFallbackEventHandler(RecordFallback);
    windows.SetFallbackEventHandler(OtherFallback);
    EXPECT_EQ(windows.GetFallbackEventHandler(), &RecordFallback);

    SDL_Event key = TypedEvent(SDL_KEYDOWN);
    key.key.keysym.sym = SDLK_q;
    fake->m_events = {key, TypedEvent(SDL_MOUSEMOTION), TypedEvent(SDL_JOYBUTTONDOWN)};
    // Flip drains the queue: all three events reach the input manager, the key press sets g_keys
    // for Q, the motion and joystick events go on to the fallback in order, and the buffers are
    // swapped once.
    windows.Flip();
    EXPECT_EQ(input->m_events, 3);
    std::vector<unsigned int> expected = {SDL_MOUSEMOTION, SDL_JOYBUTTONDOWN};
    EXPECT_EQ(s_fallbackTypes, expected);
    EXPECT_EQ(g_keys[KEY_Q], 1);
    EXPECT_EQ(fake->m_swaps, 1);
}

TEST_F(WindowManagerTest, EventsBeforeTheInputManagerExistsAreNotLost)
{
    FakeDisplay *fake = FakeDisplay::Single(1440, 900);
    WindowManagerSDL windows(fake);
    windows.SetFallbackEventHandler(RecordFallback);
    fake->m_events = {TypedEvent(SDL_KEYDOWN)};
    // With no input manager installed, polled events go straight to the fallback handler.
    windows.PollForMessages();
    std::vector<unsigned int> expected = {SDL_KEYDOWN};
    EXPECT_EQ(s_fallbackTypes, expected);
}

TEST_F(WindowManagerTest, MovingToAnotherDisplayRebuildsItsSizesAndScale)
{
    FakeDisplay *fake = FakeDisplay::Single(1440, 900);
    fake->m_displays[0].modes = {{1024, 768, 32}};
    FakeDisplay::Display second = fake->m_displays[0];
    second.bounds = {1440, 0, 2560, 1440};
    second.modes = {{2560, 1440, 32}, {1920, 1080, 32}};
    fake->m_displays.push_back(second);
    WindowManagerSDL windows(fake);
    ASSERT_TRUE(windows.CreateWin(1024, 768, true, 32, 60, 24, false, "KORVEX"));

    fake->m_windowDisplay = 1;
    fake->m_drawableScale = 2;
    // A MOVED event makes the manager ask which display now holds the window; on display 1 it
    // rebuilds the list from that display's modes, in their listed order, and takes its scale of
    // 2.
    fake->m_events = {WindowEvent(SDL_WINDOWEVENT_MOVED)};
    windows.PollForMessages();
    EXPECT_EQ(windows.m_displayIndex, 1);
    EXPECT_EQ(windows.GetHighDPIScaleX(), 2.0f);
    std::vector<std::pair<int, int>> expected = {{2560, 1440}, {1920, 1080}};
    EXPECT_EQ(Sizes(windows), expected);
}

TEST_F(WindowManagerTest, HidingTheWindowMinimisesIt)
{
    FakeDisplay *fake = FakeDisplay::Single(1440, 900);
    WindowManagerSDL windows(fake);
    ASSERT_TRUE(windows.CreateWin(1024, 768, true, 32, 60, 24, false, "KORVEX"));
    windows.HideWin();
    EXPECT_TRUE(fake->m_minimised);
}
